// A cue sheet: the tracks of a disc image and what they are called.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace joblist {

// Why a sheet cannot be used; None for one that can.
enum class CueProblem {
    None,
    Unreadable,    // not a cue sheet that can be read (or a track without a start)
    NoTrack,       // it lists no track
    MissingFile,   // a file it names is not there
    UnusableFile,  // a file it names is no audio that can be converted
    PastTheEnd,    // a track starts at or after the end of its file
    OutOfOrder,    // times that go backwards
};

// CD frames per second, the unit of a sheet's times.
inline constexpr int kCueFramesPerSecond = 75;

struct CueTrack {
    int number = 0;
    std::string file;      // the FILE it lies in, as the sheet names it
    int64_t pregap = -1;   // INDEX 00 in CD frames from the file's start; -1 when none
    int64_t start = 0;     // INDEX 01 in CD frames from the file's start
    std::string title, performer, songwriter, isrc;
};

struct CueSheet {
    std::string title, performer, date, genre, catalog;
    std::vector<CueTrack> tracks;  // in sheet order
};

// Parses a sheet's text (UTF-8) with libcue. The problems found without its
// files: Unreadable, NoTrack, OutOfOrder (an INDEX 00 after its INDEX 01,
// a track starting before the one before it in the same file).
std::optional<CueSheet> parseCueSheet(const std::string &text, CueProblem &problem);

// Reads and parses a sheet file in any encoding (see textToUtf8).
std::optional<CueSheet> readCueSheet(const std::string &path, CueProblem &problem);

// True for a path whose extension is .cue in any letter case.
bool isCueSheetPath(const std::string &path);

}  // namespace joblist
