// Cue sheets from the file on disk to the tracks converted: the text's
// encoding, the sheets refused, the tracks' boundaries to the sample (read
// back from the MP3s), their tags and names, a sheet inside an image's
// tags, and a folder holding an image and its sheet.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "joblist/cue_sheet.h"
#include "joblist/intake_plan.h"
#include "joblist/job_list.h"
#include "joblist/text_encoding.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using joblist::CueProblem;

constexpr int64_t kFrame = 588;  // samples of one CD frame at 44.1 kHz

// text (UTF-8) in another encoding, by iconv.
std::string encoded(const std::string &text, const char *encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string out(text.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(text.data());
    size_t inLeft = text.size();
    char *to = out.data();
    size_t toLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &toLeft), static_cast<size_t>(-1)) << encoding;
    out.resize(out.size() - toLeft);
    iconv_close(cd);
    return out;
}

void writeFile(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<joblist::IntakeItem> planOf(const std::vector<fs::path> &paths) {
    std::vector<std::string> names;
    for (const fs::path &path : paths) names.push_back(path.string());
    return joblist::planIntake(joblist::expandFolders(names), joblist::probeFiles);
}

// A sheet's text in the usual layout; titles given per track.
std::string sheetText(const std::vector<std::string> &titles, const std::string &discTitle = "Disc") {
    std::string text = "PERFORMER \"Band\"\nTITLE \"" + discTitle + "\"\nFILE \"disc.wav\" WAVE\n";
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const int second = static_cast<int>(i) * 2;
        text += "  TRACK 0" + std::to_string(i + 1) + " AUDIO\n    TITLE \"" + titles[i] + "\"\n    INDEX 01 00:0" +
                std::to_string(second) + ":00\n";
    }
    return text;
}

TEST(CueText, EveryEncodingOfASheetReadsAsItsText) {
    const std::string russian = sheetText({"Прощание славянки", "Очи чёрные", "Калинка моя"}, "Русские песни");
    const std::string japanese = sheetText({"さくらさくら", "ふるさと", "赤とんぼの歌"}, "日本の歌");
    const std::string western = sheetText({"Café Müller", "Señorita", "Œuvre — fin"}, "Déjà vu");
    struct Case {
        const char *name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"utf-8", western, western},
        {"utf-8 with its mark", "\xEF\xBB\xBF" + japanese, japanese},
        {"utf-16 le with its mark", "\xFF\xFE" + encoded(russian, "UTF-16LE"), russian},
        {"utf-16 be with its mark", "\xFE\xFF" + encoded(japanese, "UTF-16BE"), japanese},
        {"windows-1251", encoded(russian, "WINDOWS-1251"), russian},
        {"shift-jis", encoded(japanese, "SHIFT_JIS"), japanese},
        {"windows-1252", encoded(western, "WINDOWS-1252"), western},
        // bytes Windows-1252 leaves unassigned still give text
        {"unassigned bytes", "TITLE \"a\x81\x8D\"", "TITLE \"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joblist::textToUtf8(c.bytes), c.text);
    }
}

class CueFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        // Pink noise, so that a track taken from the wrong place shows.
        const auto noise = [](double seconds, const fs::path &out, std::vector<std::string> extra) {
            std::vector<std::string> args = {"-f", "lavfi", "-i",
                                             "anoisesrc=color=pink:amplitude=0.5:seed=3:sample_rate=44100", "-af",
                                             "atrim=end_sample=" + std::to_string(static_cast<int64_t>(seconds * 44100)),
                                             "-ac", "2"};
            args.insert(args.end(), extra.begin(), extra.end());
            args.push_back(out.string());
            return fixtures::runFfmpeg(args);
        };
        ASSERT_TRUE(noise(12.5, *dir_ / "disc.flac", {"-c:a", "flac"}));
        ASSERT_TRUE(noise(6.2, *dir_ / "second.wav", {"-c:a", "pcm_s16le"}));
        ASSERT_TRUE(noise(4, *dir_ / "embedded.flac",
                          {"-c:a", "flac", "-metadata",
                           "CUESHEET=TITLE \"Inside\"\nFILE \"whatever.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 "
                           "00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Second\"\n    INDEX 01 00:01:50\n"}));
        writeFile(*dir_ / "notes.txt", "not audio");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path in(const std::string &name) { return *dir_ / name; }

    // Writes a sheet under a folder of its own beside the images, so that
    // each test's sheet is found alone.
    static fs::path sheet(const std::string &name, const std::string &text) {
        const fs::path path = *dir_ / name;
        writeFile(path, text);
        return path;
    }

    // Converts the tracks among items (tags all or plain) into out; their MP3s.
    static std::vector<fs::path> convert(const std::vector<joblist::IntakeItem> &items, const std::string &out,
                                         TagMode mode = TagMode::TitleArtistAlbum) {
        joblist::JobList jobs;
        for (const joblist::IntakeItem &item : items) {
            joblist::Job job;
            job.dictionary = joblist::makeJobDictionary(item.path, item.probed.durationUs);
            job.node.inputFile = item.path;
            if (item.track) joblist::makeTrackJob(job, *item.track);
            jobs.append(std::move(job));
        }
        fs::create_directories(*dir_ / out);
        jobs.assignOutputPaths((*dir_ / out).string());
        std::vector<BatchEntry> entries;
        std::vector<fs::path> outputs;
        for (const joblist::NodeInfo &node : jobs.nodeArray()) {
            entries.push_back({node.inputFile, node.outputFile, node.outputStem, node.span, node.writtenTags});
            outputs.push_back(node.outputFile);
        }
        AVConvert *ctx = convert_context_get();
        BatchSettings settings;
        settings.tag_mode = mode;
        EXPECT_TRUE(convert_batch_setup(ctx, entries, settings));
        convert_batch(ctx);
        for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(ctx->file_status[i].load(), FILE_STATUS_DONE) << i;
        return outputs;
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> CueFolder::dir_;

// A hidden pregap before the first track, pregaps (INDEX 00) that stay with
// the track before, two files, each file's last track to its end, and a
// FILE named disc.wav found as disc.flac: every track's MP3 decodes to
// exactly its computed length, starts where its span does, and each file's
// tracks add up to the whole file.
TEST_F(CueFolder, TracksRunFromIndexToIndexToTheSample) {
    const fs::path path = sheet("boundaries.cue",
                                "FILE \"disc.wav\" WAVE\n"
                                "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:01:30\n"
                                "  TRACK 02 AUDIO\n    INDEX 00 00:04:00\n    INDEX 01 00:04:37\n"
                                "  TRACK 03 AUDIO\n    INDEX 01 00:09:74\n"
                                "FILE \"second.wav\" WAVE\n"
                                "  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n"
                                "  TRACK 05 AUDIO\n    INDEX 00 00:02:00\n    INDEX 01 00:02:50\n");
    const int64_t disc = static_cast<int64_t>(12.5 * 44100), second = static_cast<int64_t>(6.2 * 44100);
    struct Expected {
        const char *file;
        int64_t first;    // sample of the file the track starts at
        int64_t samples;  // its length
    } expected[] = {
        {"disc.flac", 0, (4 * 75 + 37) * kFrame},
        {"disc.flac", (4 * 75 + 37) * kFrame, (9 * 75 + 74 - 4 * 75 - 37) * kFrame},
        {"disc.flac", (9 * 75 + 74) * kFrame, disc - (9 * 75 + 74) * kFrame},
        {"second.wav", 0, (2 * 75 + 50) * kFrame},
        {"second.wav", (2 * 75 + 50) * kFrame, second - (2 * 75 + 50) * kFrame},
    };
    const std::vector<joblist::IntakeItem> items = planOf({path});
    ASSERT_EQ(items.size(), std::size(expected));
    const std::vector<fs::path> outputs = convert(items, "boundaries");
    std::map<std::string, int64_t> sums;
    std::map<std::string, std::vector<float>> pcm;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].label, path.string() + "#" + std::to_string(i + 1));
        EXPECT_EQ(fs::path(items[i].path).filename(), expected[i].file);
        const int64_t samples = fixtures::readMedia(outputs[i]).decodedSamples;
        EXPECT_EQ(samples, expected[i].samples);
        EXPECT_NEAR(items[i].track->durationUs, expected[i].samples * 1000000 / 44100, 1);
        sums[expected[i].file] += samples;
        if (pcm.count(expected[i].file) == 0) pcm[expected[i].file] = fixtures::decodedMono(in(expected[i].file));
        EXPECT_EQ(fixtures::bestLag(pcm[expected[i].file], fixtures::decodedMono(outputs[i]), expected[i].first), 0);
    }
    EXPECT_EQ(sums["disc.flac"], disc);
    EXPECT_EQ(sums["second.wav"], second);
}

// A pregap written before the FILE line of its track's file lies at the end
// of the file before: it stays with the track before, which runs to the
// end of its file.
TEST_F(CueFolder, APregapAtTheEndOfTheFileBeforeStaysThere) {
    const fs::path path = sheet("pregap_before_file.cue",
                                "FILE \"disc.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n"
                                "FILE \"second.wav\" WAVE\n    INDEX 01 00:00:00\n"
                                "  TRACK 03 AUDIO\n    INDEX 01 00:03:00\n");
    const std::vector<joblist::IntakeItem> items = planOf({path});
    ASSERT_EQ(items.size(), 3u);
    const struct {
        const char *file;
        SourceSpan span;
    } expected[] = {{"disc.flac", {0, 0, 75}}, {"second.wav", {0, 225, 75}}, {"second.wav", {225, 0, 75}}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(items[i].track.has_value()) << static_cast<int>(items[i].sheetProblem);
        EXPECT_EQ(fs::path(items[i].path).filename(), expected[i].file);
        EXPECT_EQ(items[i].track->span.start, expected[i].span.start);
        EXPECT_EQ(items[i].track->span.end, expected[i].span.end);
    }
}

// The sheet's values stand in for the image's tags: the plain mode writes
// title, artist (the track's performer, else the disc's), album and "n/N";
// every tag adds composer, ISRC, album artist, date, genre and catalog.
// Names are "NN Title", a title never a path.
TEST_F(CueFolder, TracksCarryTheSheetsTagsAndNames) {
    const fs::path path = sheet("tags.cue",
                                "REM GENRE \"Art Rock\"\nREM DATE 1999\nCATALOG 0123456789012\n"
                                "PERFORMER \"The Band\"\nTITLE \"The Disc\"\nFILE \"disc.flac\" WAVE\n"
                                "  TRACK 01 AUDIO\n    TITLE \"Intro/Overture\"\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    TITLE \"Mr. Blue\"\n    PERFORMER \"Guest\"\n"
                                "    SONGWRITER \"Writer\"\n    ISRC GBAYE0000351\n    INDEX 01 00:02:00\n"
                                "  TRACK 03 AUDIO\n    INDEX 01 00:03:00\n");
    const std::vector<joblist::IntakeItem> items = planOf({path});
    ASSERT_EQ(items.size(), 3u);
    const std::vector<fs::path> plain = convert(items, "plain");
    const std::vector<fs::path> all = convert(items, "all", TagMode::AllTagsAndCover);
    const std::vector<std::string> names = {"01 Intro-Overture.mp3", "02 Mr. Blue.mp3", "03 tags.mp3"};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(plain[i].filename(), names[i]);

    using Tags = std::map<std::string, std::string>;
    const auto tagsOf = [](const fs::path &file) {
        Tags tags = fixtures::readMedia(file).tags;
        tags.erase("encoder");
        return tags;
    };
    EXPECT_EQ(tagsOf(plain[1]), (Tags{{"title", "Mr. Blue"}, {"artist", "Guest"}, {"album", "The Disc"}, {"track", "2/3"}}));
    EXPECT_EQ(tagsOf(plain[2]), (Tags{{"artist", "The Band"}, {"album", "The Disc"}, {"track", "3/3"}}));
    EXPECT_EQ(tagsOf(all[1]), (Tags{{"title", "Mr. Blue"},
                                    {"artist", "Guest"},
                                    {"album", "The Disc"},
                                    {"track", "2/3"},
                                    {"composer", "Writer"},
                                    {"TSRC", "GBAYE0000351"},
                                    {"album_artist", "The Band"},
                                    {"date", "1999"},
                                    {"genre", "Art Rock"},
                                    {"CATALOG", "0123456789012"}}));
}

// A sheet that cannot be used is refused, and nothing of it is listed.
TEST_F(CueFolder, UnusableSheetsAreRefusedWhole) {
    const std::string file = "FILE \"disc.flac\" WAVE\n";
    const struct {
        const char *name;
        std::string text;
        CueProblem problem;
    } cases[] = {
        {"garbage", "this is no sheet at all }{", CueProblem::NoTrack},
        {"broken", file + "  TRACK 01 AUDIO\n    INDEX 01 00:00\n", CueProblem::Unreadable},
        {"empty", "", CueProblem::NoTrack},
        {"no track", "TITLE \"Nothing\"\n" + file, CueProblem::NoTrack},
        {"missing file", "FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", CueProblem::MissingFile},
        {"not audio", "FILE \"notes.txt\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", CueProblem::UnusableFile},
        {"past the end", file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:12:40\n",
         CueProblem::PastTheEnd},
        {"backwards", file + "  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n",
         CueProblem::OutOfOrder},
        {"pregap after start", file + "  TRACK 01 AUDIO\n    INDEX 00 00:03:00\n    INDEX 01 00:02:00\n",
         CueProblem::OutOfOrder},
        {"no start", file + "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n", CueProblem::Unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = sheet(std::string("refused_") + c.name + ".cue", c.text);
        const std::vector<joblist::IntakeItem> items = planOf({path});
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].sheetProblem, c.problem);
        EXPECT_EQ(items[0].label, path.string());
        EXPECT_FALSE(items[0].track.has_value());
    }
}

// An image whose tags hold its sheet gives its tracks, whatever file the
// sheet names; alone it converts to tracks adding up to the image.
TEST_F(CueFolder, ASheetInTheImagesTagsGivesItsTracks) {
    const std::vector<joblist::IntakeItem> items = planOf({in("embedded.flac")});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, in("embedded.flac").string() + "#1");
    EXPECT_EQ(items[1].track->name, "02 Second");
    EXPECT_EQ(items[1].path, in("embedded.flac").string());
    const std::vector<fs::path> outputs = convert(items, "embedded");
    EXPECT_EQ(fixtures::readMedia(outputs[0]).decodedSamples, (1 * 75 + 50) * kFrame);
    EXPECT_EQ(fixtures::readMedia(outputs[0]).decodedSamples + fixtures::readMedia(outputs[1]).decodedSamples,
              4 * 44100);
}

// A folder with an image and its sheet lists the tracks, not the tracks
// and the image; other files stay as they are, in their place.
TEST_F(CueFolder, AFolderWithImageAndSheetListsTheTracksOnce) {
    const fs::path folder = *dir_ / "album";
    fs::create_directories(folder);
    fs::copy_file(in("disc.flac"), folder / "disc.flac");
    fs::copy_file(in("second.wav"), folder / "extra.wav");
    writeFile(folder / "disc.cue", sheetText({"One", "Two"}));
    std::vector<std::string> labels;
    for (const joblist::IntakeItem &item : planOf({folder}))
        labels.push_back(fs::path(item.label).lexically_relative(folder).string());
    EXPECT_EQ(labels, (std::vector<std::string>{"disc.cue#1", "disc.cue#2", "extra.wav"}));
}

}  // namespace
