// Probing the files of one intake, several at once: each probe runs on a
// record of its own, so the results do not depend on how many run together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "joblist/track_tags.h"

struct AVInputFormat;

namespace joblist {

// What the probe of one file found.
struct ProbedFile {
    int status = -1;                  // 0 probed; negative: does not open as media
    int64_t durationUs = 0;           // container duration (AV_TIME_BASE units)
    int64_t durationSeconds = -1;     // negative when the container gives none
    int32_t audioStreamIndex = -1;    // -1: no audio stream
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::string decoderName;          // "" without a decoder
    // Why a file that does not open did not (the engine's FailureReason:
    // gone, empty, not a regular file, out of descriptors; else not media).
    uint8_t openFailure = 0;
    TrackTags tags;                   // what output names can be made from
    std::string cueSheet;             // the sheet in its tags (a disc image's); "" when none
    int32_t codecId = 0;              // of the audio stream (AVCodecID)
    int64_t bitRate = 0;              // of the audio stream, bit/s; 0 when not known
    // The demuxer that opened it (BatchEntry::input_format); NULL when it did not open.
    const AVInputFormat *format = nullptr;

    // A file that becomes a job: it opens as media, has a duration and an
    // audio stream of a format real audio can have.
    bool usable() const;
};

// Probes one file on a record of its own.
ProbedFile probeFile(const std::string &path);

// Probes every path, up to one per CPU at once; result i is that of path i.
std::vector<ProbedFile> probeFiles(const std::vector<std::string> &paths);

}  // namespace joblist
