/*
 * Turns a parsed cue sheet into what its track jobs need: the media file, the span and duration,
 * the tags and the default name. resolveCueFile comes first, because trackSpans takes the resolved
 * files and their lengths, one of each per track. The tag and name functions depend on the sheet
 * alone and can run in any order. Nothing is kept between calls.
 */
#include "joblist/cue_tracks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace joblist {

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
    // The cast matters: tolower is undefined for negative values, which bytes above 0x7F have
    // where char is signed.
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Rounds to the nearest microsecond: 75 frames give 1000000, a single frame 13333.
int64_t framesToUs(int64_t frames) { return av_rescale(frames, 1000000, kCueFramesPerSecond); }

bool isRegularFile(const fs::path &path) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // file.
    return fs::is_regular_file(path, error);
}

}  // namespace

// files and lengthsUs are indexed by track without a check, so both need an entry for each track.
// After a problem the two result lists hold just the tracks before the failing one.
CueProblem trackSpans(const CueSheet &sheet, const std::vector<std::string> &files,
                      const std::vector<int64_t> &lengthsUs, std::vector<SourceSpan> &spans,
                      std::vector<int64_t> &durationsUs) {
    spans.clear();
    durationsUs.clear();
    const std::size_t count = sheet.tracks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const CueTrack &track = sheet.tracks[i];
        const bool firstOfFile = i == 0 || files[i - 1] != files[i];
        const bool lastOfFile = i + 1 == count || files[i + 1] != files[i];
        if (framesToUs(track.start) >= lengthsUs[i]) return CueProblem::PastTheEnd;
        if (!firstOfFile && track.start <= sheet.tracks[i - 1].start) return CueProblem::OutOfOrder;
        // Tracks starting at frames 150 and 9000 of one file give the spans 0 to 9000 and 9000 to
        // 0. The first begins at 0, not 150, so the audio ahead of its INDEX 01 is kept.
        SourceSpan span{firstOfFile ? 0 : track.start, lastOfFile ? 0 : sheet.tracks[i + 1].start,
                        kCueFramesPerSecond};
        spans.push_back(span);
        // Subtracting two converted positions, rather than converting the difference, lets the
        // durations within a file add up to its length without rounding drift. With a 300 second
        // file, the spans above last 120 and 180 seconds.
        durationsUs.push_back(span.end > 0 ? framesToUs(span.end) - framesToUs(span.start)
                                           : lengthsUs[i] - framesToUs(span.start));
    }
    return CueProblem::None;
}

TagList cueTrackTags(const CueSheet &sheet, std::size_t index) {
    const CueTrack &track = sheet.tracks[index];
    TagList tags;
    const auto add = [&](const char *key, const std::string &value) {
        if (!value.empty()) tags.emplace_back(key, value);
    };
    add("title", track.title);
    add("artist", track.performer.empty() ? sheet.performer : track.performer);
    add("album", sheet.title);
    add("track", std::to_string(track.number) + "/" + std::to_string(sheet.tracks.size()));
    add("composer", track.songwriter);
    add("TSRC", track.isrc);  // the ID3v2 frame of the ISRC
    add("album_artist", sheet.performer);
    add("date", sheet.date);
    add("genre", sheet.genre);
    add("CATALOG", sheet.catalog);
    return tags;
}

std::string cueTrackName(const CueSheet &sheet, std::size_t index, const std::string &sheetStem) {
    const CueTrack &track = sheet.tracks[index];
    char number[16];
    // Track 3 titled "Intro/Outro" becomes "03 Intro-Outro".
    std::snprintf(number, sizeof number, "%02d", track.number);
    std::string name = std::string(number) + " " + (track.title.empty() ? sheetStem : track.title);
    // A title is text, never a path: a folder separator becomes '-' (as in
    // names from tag patterns), a control byte '_'.
    for (char &c : name) {
        // Without the unsigned cast, the bytes of UTF-8 letters could be negative and be taken for
        // control bytes.
        if (c == '/') c = '-';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    return name;
}

std::string resolveCueFile(const std::string &sheetFolder, const std::string &named) {
    static constexpr std::array<std::string_view, 14> kAudioExtensions = {
        ".flac", ".wav", ".ape", ".wv", ".tta", ".tak", ".aiff", ".aif", ".m4a", ".ogg", ".opus", ".mp3", ".wma", ".ofr"};
    // Sheets written on Windows may name the file with its folder and
    // backslashes; the file is looked for beside the sheet.
    std::string name = named;
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path folder = sheetFolder.empty() ? fs::path(".") : fs::path(sheetFolder);
    const fs::path given = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    if (isRegularFile(given)) return given.string();
    const fs::path leaf = fs::path(name).filename();
    if (leaf.empty()) return "";
    // A sheet naming "C:\Rips\disc.wav" gets here on a system where that is no absolute path: the
    // folders are dropped and disc.wav is tried beside the sheet.
    if (isRegularFile(folder / leaf)) return (folder / leaf).string();

    // The same stem with another audio extension; an exact stem first, then
    // one that differs in letter case only; among those by extension order.
    const std::string stem = leaf.stem().string();
    std::string best;
    int bestRank = 0;
    std::error_code error;
    // A folder that cannot be opened yields no candidates, and an error midway ends the search
    // with the best match so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path candidate = it->path();
        const std::string extension = lower(candidate.extension().string());
        const auto known = std::find(kAudioExtensions.begin(), kAudioExtensions.end(), extension);
        if (known == kAudioExtensions.end() || !isRegularFile(candidate)) continue;
        const std::string candidateStem = candidate.stem().string();
        int rank = 0;
        if (candidateStem == stem) rank = 1;
        else if (lower(candidateStem) == lower(stem)) rank = 1 + static_cast<int>(kAudioExtensions.size());
        else continue;
        // The extension's position stays below 100, so it cannot outweigh the stem. An exact stem
        // scores 100 for .flac to 113 for .ofr; one differing in case starts at 1500. The lowest
        // score wins, and a tie keeps the candidate met first.
        rank = rank * 100 + static_cast<int>(known - kAudioExtensions.begin());
        if (best.empty() || rank < bestRank) {
            best = candidate.string();
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace joblist
