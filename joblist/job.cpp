/*
 * Builds the text row of a job from its path and duration, and tells video files by their
 * extension. The output folder set here is only a starting value, which JobList::assignOutputPaths
 * replaces when it names the outputs.
 */
#include "joblist/job.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "joblist/path_text.h"

namespace joblist {

JobDictionary makeJobDictionary(const std::string &inputPath, int64_t durationUs) {
    const std::string folder = stringByDeletingLastPathComponent(inputPath);
    return JobDictionary{
        {kFileKey, lastPathComponent(inputPath)},
        {kPathKey, folder},
        {kDurationKey, second2TimeString(durationUs)},
        {kOutputPathKey, folder},
    };
}

// Each unit is what the larger ones leave over, cut by integer division. 3725042999 gives 1 hour,
// 2 minutes and 5042 ms, printed as "01:02:05.042".
std::string second2TimeString(int64_t durationUs) {
    const int64_t hours = durationUs / 3600000000LL;
    const int64_t seconds = durationUs / 1000000LL;
    const int64_t minutes = (seconds - (seconds / 3600) * 3600) / 60;
    const int32_t msInHour = static_cast<int32_t>(durationUs / 1000 - hours * 3600000LL);
    const int32_t msInMinute = msInHour - (msInHour / 60000) * 60000;
    // Single precision is enough: below 60 s its error stays far under half a
    // millisecond, so "%.3f" prints exactly msInMinute / 1000.
    const float secondsInMinute = static_cast<float>(msInMinute) / 1000.0f;

    char text[64];
    // JobList::sortByKey compares this text byte by byte; thanks to the zero padding, text order
    // is time order below 100 hours.
    std::snprintf(text, sizeof text, "%02lu:%02lu:%06.3f", static_cast<unsigned long>(hours),
                  static_cast<unsigned long>(minutes), static_cast<double>(secondsInMinute));
    return text;
}

bool isVideoFormat(const std::string &extension) {
    static constexpr std::array<std::string_view, 53> kVideoExtensions = {
        "3gp",  "3gp2", "3gpp", "amv",   "asf",   "avi",   "axv",  "divx", "dv",   "flv",  "f4v",
        "gvi",  "gxf",  "m1v",  "m2p",   "m2t",   "m2ts",  "m2v",  "m4v",  "mks",  "mkv",  "moov",
        "mov",  "mp2v", "mp4",  "mpeg",  "mpeg1", "mpeg2", "mpeg4", "mpg", "mpv",  "mt2s", "mts",
        "mxf",  "mxg",  "nsv",  "nuv",   "spx",   "ps",    "qt",   "rec",  "rm",   "rmvb", "tod",
        "ts",   "tts",  "vob",  "vro",   "webm",  "wm",    "wmv",  "wtv",  "xesc",
    };
    if (extension.empty()) return false;
    // Folds A to Z only, so the result does not depend on the locale. The whole text must match:
    // "MKV" is found, ".mkv" is not.
    std::string lower(extension);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view known : kVideoExtensions)
        if (lower == known) return true;
    return false;
}

}  // namespace joblist
