#include "joblist/cue_sheet.h"

#include <libcue.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "joblist/path_text.h"
#include "joblist/text_encoding.h"

namespace joblist {

namespace {

// A sheet is a few kilobytes; anything far larger is no sheet.
constexpr std::streamsize kLargestSheet = 1 << 20;

struct CdDeleter {
    void operator()(Cd *cd) const { cd_delete(cd); }
};

std::string valueOr(const char *value) { return value != nullptr ? value : ""; }

std::string upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// True when a line of the text starts with the keyword.
bool hasKeyword(const std::string &text, const std::string &wanted) {
    std::istringstream lines(text);
    std::string line, keyword;
    while (std::getline(lines, line))
        if (std::istringstream(line) >> keyword && upper(keyword) == wanted) return true;
    return false;
}

// The disc's CATALOG line, which this libcue parses but does not hand out:
// the value after the keyword, up to the end of its line.
std::string catalogOf(const std::string &text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, value;
        words >> keyword;
        if (upper(keyword) == "TRACK") break;  // only the disc's own lines
        if (upper(keyword) == "CATALOG" && (words >> value)) return value;
    }
    return "";
}

// The FILE each track's INDEX 01 lies in, in track order. This libcue
// gives a track after one whose pregap ends a file (FILE a, TRACK 02,
// INDEX 00, FILE b, INDEX 01, TRACK 03) the file before, so the files are
// taken from the text: the FILE line last seen when a track's INDEX 01 comes.
std::vector<std::string> filesOfTracks(const std::string &text) {
    std::vector<std::string> files;
    std::istringstream lines(text);
    std::string line, current;
    bool waiting = false;  // a TRACK whose INDEX 01 has not come yet
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string keyword, argument;
        words >> keyword >> argument;
        keyword = upper(keyword);
        if (keyword == "FILE") {
            const size_t open = line.find('"');
            const size_t close = line.rfind('"');
            current = open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : argument;
        } else if (keyword == "TRACK") {
            waiting = true;
        } else if (keyword == "INDEX" && waiting && std::atoi(argument.c_str()) == 1) {
            files.push_back(current);
            waiting = false;
        }
    }
    return files;
}

}  // namespace

std::optional<CueSheet> parseCueSheet(const std::string &text, CueProblem &problem) {
    // libcue refuses a sheet without tracks as a syntax error (and reports
    // every stray character of a file that is no sheet on stderr): such
    // text is told apart first.
    if (!hasKeyword(text, "TRACK")) {
        problem = CueProblem::NoTrack;
        return std::nullopt;
    }
    // libcue's parser keeps its state in globals: one sheet at a time.
    static std::mutex parser;
    std::unique_ptr<Cd, CdDeleter> cd;
    {
        std::lock_guard<std::mutex> lock(parser);
        cd.reset(cue_parse_string(text.c_str()));
    }
    if (cd == nullptr) {
        problem = CueProblem::Unreadable;
        return std::nullopt;
    }
    CueSheet sheet;
    const Cdtext *discText = cd_get_cdtext(cd.get());
    sheet.title = valueOr(cdtext_get(PTI_TITLE, discText));
    sheet.performer = valueOr(cdtext_get(PTI_PERFORMER, discText));
    sheet.genre = valueOr(cdtext_get(PTI_GENRE, discText));  // libcue reads REM GENRE into it
    sheet.date = valueOr(rem_get(REM_DATE, cd_get_rem(cd.get())));
    sheet.catalog = catalogOf(text);

    const int count = cd_get_ntrack(cd.get());
    const std::vector<std::string> files = filesOfTracks(text);
    for (int i = 1; i <= count; ++i) {
        const Track *track = cd_get_track(cd.get(), i);
        if (track == nullptr) continue;
        CueTrack entry;
        entry.number = i;
        entry.file = files.size() == static_cast<size_t>(count) ? files[static_cast<size_t>(i - 1)]
                                                                : valueOr(track_get_filename(track));
        entry.start = track_get_index(track, 1);
        entry.pregap = track_get_index(track, 0);
        const Cdtext *trackText = track_get_cdtext(track);
        entry.title = valueOr(cdtext_get(PTI_TITLE, trackText));
        entry.performer = valueOr(cdtext_get(PTI_PERFORMER, trackText));
        entry.songwriter = valueOr(cdtext_get(PTI_SONGWRITER, trackText));
        entry.isrc = valueOr(track_get_isrc(track));
        if (entry.start < 0 || entry.file.empty()) {
            problem = CueProblem::Unreadable;
            return std::nullopt;
        }
        const bool firstOfFile = sheet.tracks.empty() || sheet.tracks.back().file != entry.file;
        // A pregap may lie at the end of the file before ("FILE a, TRACK 02,
        // INDEX 00, FILE b, INDEX 01"): libcue gives the track b's file and
        // the pregap's time in a. It stays with the track before, at the end
        // of its file.
        if (firstOfFile && !sheet.tracks.empty() && entry.pregap > entry.start) entry.pregap = -1;
        if (entry.pregap > entry.start) {
            problem = CueProblem::OutOfOrder;
            return std::nullopt;
        }
        if (!firstOfFile) {
            const CueTrack &before = sheet.tracks.back();
            if (entry.start <= before.start || (entry.pregap >= 0 && entry.pregap < before.start)) {
                problem = CueProblem::OutOfOrder;
                return std::nullopt;
            }
        }
        sheet.tracks.push_back(std::move(entry));
    }
    if (sheet.tracks.empty()) {
        problem = CueProblem::NoTrack;
        return std::nullopt;
    }
    problem = CueProblem::None;
    return sheet;
}

std::optional<CueSheet> readCueSheet(const std::string &path, CueProblem &problem) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(kLargestSheet) + 1, '\0');
    file.read(bytes.data(), kLargestSheet + 1);
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (!file.eof() || bytes.empty()) {
        problem = file.eof() ? CueProblem::NoTrack : CueProblem::Unreadable;
        return std::nullopt;
    }
    return parseCueSheet(textToUtf8(bytes), problem);
}

bool isCueSheetPath(const std::string &path) { return upper(pathExtension(path)) == "CUE"; }

}  // namespace joblist
