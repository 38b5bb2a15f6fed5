/*
 * Checks the small functions that give a job its texts: a duration in microseconds as hours,
 * minutes, seconds and milliseconds, an input path split into dictionary entries, and the test
 * whether an extension means video. Each is called directly with tables of inputs and expected
 * results; the tests share no state and can run in any order.
 */
#include "joblist/job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using joblist::second2TimeString;

TEST(DurationText, KnownDurations) {
    const struct {
        int64_t us;
        const char *text;
    } cases[] = {
        {0, "00:00:00.000"},
        {999, "00:00:00.000"},  // below a millisecond: dropped, not rounded
        {1999999, "00:00:01.999"},
        {59999999, "00:00:59.999"},
        {60000000, "00:01:00.000"},
        {3599999999, "00:59:59.999"},
        {3600000000, "01:00:00.000"},
        {3723456789, "01:02:03.456"},
        {86400000000, "24:00:00.000"},  // hours do not wrap at a day
        {360000000000, "100:00:00.000"},
    };
    for (const auto &c : cases) EXPECT_EQ(second2TimeString(c.us), c.text) << c.us;
}

// The seconds go through single precision; every millisecond of a minute
// must still print as exactly its own three decimals.
TEST(DurationText, EveryMillisecondOfAMinuteIsExact) {
    // 2 h 3 min is 7,380,000,000 microseconds, more than 32 bits hold, so the LL factor makes the
    // product 64 bits wide.
    const int64_t base = (2 * 3600 + 3 * 60) * 1000000LL;
    for (int ms = 0; ms < 60000; ++ms) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "02:03:%02d.%03d", ms / 1000, ms % 1000);
        // The added 999 microseconds are the largest part below a millisecond. They must be
        // dropped: ms = 59999 has to print 59.999 and not roll over to the next minute.
        const int64_t us = base + ms * 1000LL + 999;
        // ASSERT stops at the first wrong value instead of printing up to 60,000 failures.
        ASSERT_EQ(second2TimeString(us), expected) << ms;
    }
}

TEST(JobDictionary, HoldsNameFolderAndDuration) {
    const struct {
        const char *input, *file, *folder;
    } cases[] = {
        {"/music/song.flac", "song.flac", "/music"},
        {"/a.wav", "a.wav", "/"},
        {"/m/Äu ß #1 %20?;x.ogg", "Äu ß #1 %20?;x.ogg", "/m"},
    };
    for (const auto &c : cases) {
        const auto d = joblist::makeJobDictionary(c.input, 3723456789);
        // The exact size means that a key added to the dictionary has to be added to this test
        // too.
        EXPECT_EQ(d.size(), 4u);
        EXPECT_EQ(d.at(joblist::kFileKey), c.file);
        EXPECT_EQ(d.at(joblist::kPathKey), c.folder);
        // The output folder starts out as the input's own folder.
        EXPECT_EQ(d.at(joblist::kOutputPathKey), c.folder);
        EXPECT_EQ(d.at(joblist::kDurationKey), "01:02:03.456");
    }
}

// The extensions as the intake's regular expression lists them.
std::vector<std::string> videoExtensions() {
    std::istringstream list(
        "3gp|3gp|3gp2|3gpp|amv|asf|avi|axv|divx|dv|flv|f4v|gvi|gxf|m1v|m2p|m2t|m2ts|m2v|m4v|mks|mkv|moov|"
        "mov|mp2v|mp4|mpeg|mpeg1|mpeg2|mpeg4|mpg|mpv|mt2s|mts|mxf|mxg|nsv|nuv|spx|ps|qt|rec|rm|rmvb|tod|ts|"
        "tts|vob|vro|webm|wm|wmv|wtv|xesc");
    std::vector<std::string> out;
    // getline also returns the text after the last '|', so the final extension is included. The
    // doubled 3gp is only tested twice.
    for (std::string e; std::getline(list, e, '|');) out.push_back(e);
    return out;
}

std::string upper(std::string s) {
    // Only ASCII letters change, whatever the locale, and digits stay: "3gp2" becomes "3GP2".
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(VideoTest, EveryListedExtensionInAnyCase) {
    for (const auto &e : videoExtensions()) {
        EXPECT_TRUE(joblist::isVideoFormat(e)) << e;
        EXPECT_TRUE(joblist::isVideoFormat(upper(e))) << e;
    }
    for (const char *e : {"MP4", "mkv", "Ts", "mOv", "WebM"}) EXPECT_TRUE(joblist::isVideoFormat(e)) << e;
}

TEST(VideoTest, OtherExtensionsAreNotVideo) {
    // The whole extension must match, without dot or blank: "3g" is too short, "mkvx" too long,
    // "xts" only ends in a listed one, and "mpeg3" lies between two listed ones.
    for (const char *e : {"", "mp3", "m4a", "mp2", "wav", "flac", "ogg", "3g", "mp", "mp44", "mkvx", "xts",
                          ".mp4", "mp4 ", "a.mp4", "mpeg3"})
        EXPECT_FALSE(joblist::isVideoFormat(e)) << '"' << e << '"';
}

}  // namespace
