// The output options of a batch: which tags and which cover an MP3 gets, its
// ID3v2 version, and variable-quality encoding.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/engine/engine_test_util.h"

extern "C" {
#include <libavutil/avstring.h>
}

namespace {

using namespace enginetest;

class OptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        fs::create_directory(d / "beside");
        fs::create_directory(d / "pictures");
        // The pictures first: the tagged inputs carry them.
        makeAll({
            {"-f", "lavfi", "-i", "color=c=red:size=32x32", "-frames:v", "1", (d / "pictures/red.png").string()},
            {"-f", "lavfi", "-i", "color=c=blue:size=32x24", "-frames:v", "1", (d / "pictures/blue.jpg").string()},
            {"-f", "lavfi", "-i", "color=c=green:size=16x16", "-frames:v", "1", (d / "beside/Cover.JPG").string()},
        });
        const std::vector<std::string> tags = {
            "-metadata", "title=Song",        "-metadata", "artist=Singer",      "-metadata", "album=Record",
            "-metadata", "date=2001",         "-metadata", "genre=Pop",          "-metadata", "track=3/12",
            "-metadata", "album_artist=Band", "-metadata", "composer=Writer",    "-metadata", "mood=Calm"};
        auto with = [](std::vector<std::string> args, const std::vector<std::string> &more) {
            args.insert(args.end() - 1, more.begin(), more.end());
            return args;
        };
        const std::vector<std::string> sine = {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
        auto picture = [&](const std::string &image, const std::vector<std::string> &codec, const std::string &out) {
            std::vector<std::string> args = sine;
            args.insert(args.end(), {"-i", (d / "pictures" / image).string(), "-map", "0", "-map", "1"});
            args.insert(args.end(), codec.begin(), codec.end());
            args.insert(args.end(), {"-c:v", "copy", "-disposition:v", "attached_pic", (d / out).string()});
            return args;
        };
        std::vector<std::string> ogg = sine;
        ogg.insert(ogg.end(), {"-c:a", "libvorbis", (d / "tags.ogg").string()});
        std::vector<std::string> wav = sine;
        wav.insert(wav.end(), {"-metadata", "title=Wave", (d / "beside/plain.wav").string()});
        // Stereo pink noise: LAME spends on it what it spends on music.
        const std::string noise = "anoisesrc=color=pink:amplitude=0.3:seed=1:d=4[a];"
                                  "anoisesrc=color=pink:amplitude=0.3:seed=2:d=4[b];[a][b]amerge";
        makeAll({
            with(picture("red.png", {"-c:a", "flac"}, "pic.flac"), tags),
            with(picture("blue.jpg", {"-c:a", "aac"}, "covr.m4a"),
                 {"-metadata", "title=Tune", "-metadata", "track=5"}),
            with(ogg, {"-metadata", "title=Stream", "-metadata", "artist=Voice", "-metadata", "mood=Calm"}),
            wav,
            {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
             "sine=duration=1", "-map", "0", "-map", "1", "-c:v", "mpeg4", "-c:a", "flac", "-metadata",
             "title=Clip", (d / "video.mkv").string()},
            {"-f", "lavfi", "-i", noise, "-c:a", "flac", (d / "noise.flac").string()},
        });
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path in(const std::string &name) { return *dir_ / name; }
    static fs::path out(const std::string &name) { return *dir_ / ("out_" + name); }

    // Converts one input with the given settings; true when the entry is done.
    static bool convert(const fs::path &input, const fs::path &output, const BatchSettings &settings) {
        AVConvert *ctx = prepareBatch({{input, output}}, settings);
        convert_batch(ctx);
        return statuses(ctx) == std::vector<int>{FILE_STATUS_DONE};
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> OptionsTest::dir_;

BatchSettings withTags(int32_t tagMode, int32_t id3Version = 0) {
    BatchSettings settings;
    // Raw values, as the record holds them: 0 is ID3v2.4 as well as 4.
    settings.tag_mode = static_cast<TagMode>(tagMode);
    settings.id3_version = static_cast<Id3Version>(id3Version);
    return settings;
}

// Mode 1 carries every tag of the container and of the audio stream (ID3v2
// frames for the keys it knows, TXXX for the rest) and the cover, bytes as
// they are: the input's attached picture, else a picture file beside the
// input. A video's picture is no cover. Mode 0 carries title, artist and
// album alone and no cover.
TEST_F(OptionsTest, TagModesCopyTheirTagsAndTheCover) {
    using Tags = std::map<std::string, std::string>;
    const Tags allOfPicFlac = {{"title", "Song"},       {"artist", "Singer"},       {"album", "Record"},
                               {"date", "2001"},        {"genre", "Pop"},           {"track", "3/12"},
                               {"album_artist", "Band"}, {"composer", "Writer"},    {"mood", "Calm"}};
    struct Case {
        const char *input;
        int32_t tagMode;
        Tags tags;
        const char *cover;  // the file whose bytes the cover must be, "" for none
    };
    const Case cases[] = {
        {"pic.flac", 1, allOfPicFlac, "pictures/red.png"},
        {"covr.m4a", 1, {{"title", "Tune"}, {"track", "5"}}, "pictures/blue.jpg"},
        {"tags.ogg", 1, {{"title", "Stream"}, {"artist", "Voice"}, {"mood", "Calm"}}, ""},
        {"beside/plain.wav", 1, {{"title", "Wave"}}, "beside/Cover.JPG"},
        {"video.mkv", 1, {{"title", "Clip"}}, ""},
        {"pic.flac", 0, {{"title", "Song"}, {"artist", "Singer"}, {"album", "Record"}}, ""},
        {"beside/plain.wav", 0, {{"title", "Wave"}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.input) + " mode " + std::to_string(c.tagMode));
        const fs::path output = out(fs::path(c.input).filename().string() + "_" + std::to_string(c.tagMode) + ".mp3");
        ASSERT_TRUE(convert(in(c.input), output, withTags(c.tagMode)));
        const fixtures::MediaInfo info = fixtures::readMedia(output);
        // Vorbis comments may come back in capitals; "encoder" is the
        // muxer's own (its version), not the input's.
        Tags tags;
        for (const auto &[key, value] : info.tags) {
            if (key == "encoder") continue;
            std::string lower = key;
            for (char &ch : lower) ch = static_cast<char>(av_tolower(ch));
            tags[lower] = value;
        }
        EXPECT_EQ(tags, c.tags);
        const std::string bytes = bytesOf(output);
        EXPECT_EQ(bytes.find("TXXX") != std::string::npos, c.tags.count("mood") == 1);
        const std::string cover = *c.cover ? bytesOf(in(c.cover)) : "";
        EXPECT_TRUE(info.attachedPicture == cover) << info.attachedPicture.size() << " vs " << cover.size();
        ASSERT_EQ(info.streams.size(), *c.cover ? 2u : 1u);
        EXPECT_EQ(info.streams[0].codecName, "mp3");
        EXPECT_GT(info.decodedSamples, 0);
    }
}

// The ID3v2 version is the header's fourth byte; the tags and the cover
// read back the same in both.
TEST_F(OptionsTest, Id3VersionSetsTheTagHeader) {
    const std::pair<int32_t, char> cases[] = {{0, '\x04'}, {4, '\x04'}, {3, '\x03'}};
    for (const auto &[version, headerByte] : cases) {
        SCOPED_TRACE(version);
        const fs::path output = out("id3v" + std::to_string(version) + ".mp3");
        ASSERT_TRUE(convert(in("pic.flac"), output, withTags(1, version)));
        EXPECT_EQ(bytesOf(output).substr(0, 4), std::string("ID3") + headerByte);
        const fixtures::MediaInfo info = fixtures::readMedia(output);
        EXPECT_EQ(info.tags.count("title") ? info.tags.at("title") : "", "Song");
        EXPECT_EQ(info.tags.count("date") ? info.tags.at("date") : "", "2001");
        EXPECT_TRUE(info.attachedPicture == bytesOf(in("pictures/red.png")));
    }
}

// Variable quality: the first frame carries a "Xing" header (not the "Info"
// of a constant rate), the decoded audio is as long as at a constant rate,
// and the average rate lies in LAME's range for the V level.
TEST_F(OptionsTest, VariableQualityFollowsTheLevel) {
    BatchSettings cbr;
    ASSERT_TRUE(convert(in("noise.flac"), out("noise_cbr.mp3"), cbr));
    const fixtures::MediaInfo constant = fixtures::readMedia(out("noise_cbr.mp3"));
    ASSERT_EQ(constant.decodedSamples, 4 * 44100);  // exactly the source
    EXPECT_NE(bytesOf(out("noise_cbr.mp3")).substr(0, 8192).find("Info"), std::string::npos);

    struct Case {
        int32_t quality;
        int lowKbps, highKbps;
    };
    const Case cases[] = {{0, 220, 260}, {2, 170, 210}, {4, 140, 185}, {6, 100, 130}, {9, 45, 85}};
    for (const Case &c : cases) {
        SCOPED_TRACE("V" + std::to_string(c.quality));
        BatchSettings vbr;
        vbr.rate_control = RateControl::VariableQuality;
        vbr.vbr_quality = c.quality;
        const fs::path output = out("noise_v" + std::to_string(c.quality) + ".mp3");
        ASSERT_TRUE(convert(in("noise.flac"), output, vbr));
        const std::string head = bytesOf(output).substr(0, 8192);
        EXPECT_NE(head.find("Xing"), std::string::npos);
        EXPECT_EQ(head.find("Info"), std::string::npos);
        const fixtures::MediaInfo info = fixtures::readMedia(output);
        EXPECT_FALSE(fixtures::isCbr(info));
        EXPECT_EQ(info.decodedSamples, constant.decodedSamples);
        int64_t bytes = 0;
        for (const int size : info.packetSizes) bytes += size;
        const double kbps = static_cast<double>(bytes) * 8 / (static_cast<double>(info.decodedSamples) / 44100) / 1000;
        EXPECT_GE(kbps, c.lowKbps);
        EXPECT_LE(kbps, c.highKbps);
    }
}

}  // namespace
