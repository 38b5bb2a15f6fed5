// From a cue sheet to one job per track: each track a span of its file,
// with its name and its tags.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "joblist/cue_sheet.h"

namespace joblist {

// One track as a job: the span of its file it converts, what reports call
// it, the output name it gets by default and the tags written for it.
struct CueTrackJob {
    std::string image;   // the media file the track lies in
    SourceSpan span;     // in CD frames (kCueFramesPerSecond); end 0: to the end of the file
    int64_t durationUs = 0;
    int number = 0;      // 1 .. total
    int total = 0;
    std::string label;   // "<sheet>#<number>", how reports name the track
    std::string name;    // "NN Title": the output name without its extension
    TagList tags;        // stand in for the image's own
};

// The spans of the tracks: track n from its INDEX 01 to the next track's
// INDEX 01 in the same file (its pregap belongs to the track before), the
// first track of a file from the file's start, the last one to its end.
// Tracks of other files never meet. files[i] is track i's resolved file,
// lengthsUs[i] that file's duration. PastTheEnd when a track starts at or
// after the end of its file, OutOfOrder when one starts where the track
// before it in its file starts, or earlier.
CueProblem trackSpans(const CueSheet &sheet, const std::vector<std::string> &files,
                      const std::vector<int64_t> &lengthsUs, std::vector<SourceSpan> &spans,
                      std::vector<int64_t> &durationsUs);

// The tags of track `index` of the sheet: title, artist (the track's
// performer, else the disc's), composer, ISRC, album, album artist, date,
// genre, catalog number and "n/N" as the track number; empty values left out.
TagList cueTrackTags(const CueSheet &sheet, std::size_t index);

// The default output name of a track, "NN Title" (the sheet's own name when
// the track has no title); '/' becomes '-', a control byte '_'. The naming
// pass cleans it further for the output's file system.
std::string cueTrackName(const CueSheet &sheet, std::size_t index, const std::string &sheetStem);

// The file a FILE line names, looked up beside the sheet: the name itself,
// else a file of the same stem with one of the usual audio extensions (the
// sheet says disc.wav, the folder holds disc.flac), in any letter case.
// "" when there is none.
std::string resolveCueFile(const std::string &sheetFolder, const std::string &named);

}  // namespace joblist
