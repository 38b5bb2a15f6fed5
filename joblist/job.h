// One job: the table's dictionary and the batch's record, always together.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/engine.h"
#include "joblist/track_tags.h"

namespace joblist {

// The record a batch is built from.
struct NodeInfo {
    uint64_t aBitrate = 0;     // bit/s selected when the file was added
    uint64_t aChannels = 0;    // input audio channels
    uint64_t aSamplerate = 0;  // input audio sample rate (Hz)
    std::string aEncoder;      // input decoder's name, in capitals
    std::string inputFile;     // full path of the source
    std::string outputFile;    // full path of the MP3 to write; "" until named
    uint64_t aDuration = 0;    // milliseconds
    // outputFile without ".mp3" and without the number the naming gave it:
    // the stem the engine numbers from when the name is taken meanwhile.
    std::string outputStem;
    // The folder the file was found in relative to the parent of a folder
    // the user added ("D/sub"); "" for a file added by itself.
    std::string relativeFolder;
    // The source's tags that name patterns are made from (from its probe).
    TrackTags tags;
    // The part of the source converted (a cue sheet's track); the whole
    // file by default.
    SourceSpan span;
    // Tags written in place of the source's own (a track's, from its
    // sheet); empty: the source's.
    TagList writtenTags;
    // The output name (no folder, no extension) the naming pass starts from;
    // "": the source's name (see plannedOutputStem).
    std::string outputName;
    // How the job is named when it is not a whole file ("disc.cue#3"); it is
    // listed once under this name. "" for a whole file.
    std::string label;
    // The source's audio codec (AVCodecID) and bit rate (bit/s, 0 when not
    // known): whether an MP3 source can be copied as it is.
    int32_t sourceCodecId = 0;
    int64_t sourceBitRate = 0;
    // The demuxer the source's probe found (BatchEntry::input_format).
    const AVInputFormat *sourceFormat = nullptr;
};

// The table's row: text keys "File", "Path", "Duration" and "OutputPath".
using JobDictionary = std::map<std::string, std::string>;

inline constexpr const char *kFileKey = "File";
inline constexpr const char *kPathKey = "Path";
inline constexpr const char *kDurationKey = "Duration";
inline constexpr const char *kOutputPathKey = "OutputPath";
// The name of the output file in "OutputPath" (set by the naming pass).
inline constexpr const char *kOutputNameKey = "OutputName";

struct Job {
    JobDictionary dictionary;
    NodeInfo node;
};

// The dictionary of a newly probed file: "File" its name, "Path" and
// "OutputPath" its folder, "Duration" the duration text.
JobDictionary makeJobDictionary(const std::string &inputPath, int64_t durationUs);

// Duration text "%02lu:%02lu:%06.3f" (hours, minutes, seconds with
// milliseconds; sub-millisecond digits dropped) of a duration in microseconds.
std::string second2TimeString(int64_t durationUs);

// True when the extension (without its dot) is one of the video extensions,
// in any letter case.
bool isVideoFormat(const std::string &extension);

}  // namespace joblist
