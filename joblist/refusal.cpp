/*
 * Turns a probe's outcome into one reason for refusing a file, puts that reason into words, and
 * sorts out files whose names show they are not audio. refusalOf reads the fields of the
 * ProbedFile and also asks the file system about the path, so its answer depends on the disk at
 * the time of the call. refusalWords maps its result to text, while isPlainlyNotAudio works from
 * the path alone and touches no file.
 */
#include "joblist/refusal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/engine.h"
#include "joblist/path_text.h"

namespace joblist {

namespace {

// A folder walk lists such a link without following it; a folder the user
// names (a link or not) is walked and never reaches the probe.
bool isLinkToFolder(const std::string &path) {
    // is_symlink looks at the link itself and is_directory at what it points to, so both hold only
    // for a link to a folder. With the error_code overloads a dangling link yields false instead
    // of throwing.
    std::error_code error;
    return std::filesystem::is_symlink(path, error) && std::filesystem::is_directory(path, error);
}

}  // namespace

// The order of the tests decides the answer: the specific open failures come first, then a missing
// path, then what the probe found in the file.
Refusal refusalOf(const std::string &path, const ProbedFile &probed) {
    std::error_code error;
    if (probed.status == -1) {
        switch (probed.openFailure) {
        case FAILURE_INPUT_GONE: return Refusal::NoSuchFile;
        case FAILURE_NOT_REGULAR_FILE: return isLinkToFolder(path) ? Refusal::LinkedFolder : Refusal::NotRegularFile;
        case FAILURE_INPUT_EMPTY: return Refusal::EmptyFile;
        case FAILURE_TOO_MANY_OPEN_FILES: return Refusal::TooManyOpenFiles;
        case FAILURE_OUT_OF_MEMORY: return Refusal::OutOfMemory;
        case FAILURE_PATH_TOO_LONG: return Refusal::PathTooLong;
        // Other open failures go on to the tests below and end as NoSuchFile or NotMedia.
        default: break;
        }
    }
    // Comes before the status test, so that a path that is gone is not reported as NotMedia.
    if (!std::filesystem::exists(path, error)) return Refusal::NoSuchFile;
    if (probed.status < 0) return Refusal::NotMedia;
    if (probed.audioStreamIndex < 0) return Refusal::NoAudio;
    if (probed.durationSeconds < 0) return Refusal::NoDuration;
    // Both limits are themselves accepted.
    if (probed.sampleRate < kLowestSampleRate || probed.sampleRate > kHighestSampleRate)
        return Refusal::ImplausibleSampleRate;
    if (!probed.usable()) return Refusal::ImplausibleFormat;
    return Refusal::None;
}

// Without a default case, compilers can warn when a new Refusal has no words here.
const char *refusalWords(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return "";
    case Refusal::NoSuchFile: return "no such file";
    case Refusal::NotRegularFile: return "not a regular file";
    case Refusal::LinkedFolder: return "link to a folder, not followed";
    case Refusal::EmptyFile: return "empty file";
    case Refusal::TooManyOpenFiles: return "too many open files";
    case Refusal::OutOfMemory: return "out of memory";
    case Refusal::PathTooLong: return "path too long";
    case Refusal::ImplausibleSampleRate: return "implausible sample rate";
    case Refusal::NotMedia: return "not media";
    case Refusal::NoAudio: return "no audio";
    case Refusal::NoDuration: return "no duration";
    case Refusal::ImplausibleFormat: return "implausible audio format";
    }
    return "";
}

bool isPlainlyNotAudio(const std::string &path) {
    // The size must match the list: a spare element would be an empty string_view, equal to the
    // extension of every file that has none.
    static constexpr std::array<std::string_view, 26> kExtensions = {
        // pictures
        "jpg", "jpeg", "png", "gif", "bmp", "webp", "tif", "tiff", "ico", "svg",
        // texts and documents
        "txt", "nfo", "log", "md", "pdf", "rtf", "htm", "html",
        // playlists, checksums and rip logs (a cue sheet is its disc's tracks)
        "m3u", "m3u8", "pls", "xspf", "sfv", "md5", "ffp", "accurip",
    };
    std::string extension = pathExtension(lastPathComponent(path));
    // "Cover.JPG" is compared as "jpg"; the unsigned char parameter matters because tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end()) return true;
    // The file managers' own leftovers.
    const std::string name = lastPathComponent(path);
    return name == "Thumbs.db" || name == "desktop.ini";
}

}  // namespace joblist
