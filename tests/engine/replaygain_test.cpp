// Loudness tags of whole batches: the track and album values in the MP3s
// against an independent scanner (loudgain, report only) reading the same
// files, their form in both ID3v2 versions, and the source's own values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/loudness.h"
#include "engine/split_entry.h"
#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

struct Scanned {
    std::map<std::string, double> trackGain;  // by file name; inf for silence
    double albumGain = NAN;
};

bool haveScanner() { return std::system("command -v loudgain >/dev/null 2>&1") == 0; }

// loudgain's tab-separated report (-O) of the files as one album (-a).
Scanned scan(const std::vector<fs::path> &files) {
    std::string command = "loudgain -a -O -q";
    for (const fs::path &f : files) command += " '" + f.string() + "'";
    command += " 2>/dev/null";
    Scanned scanned;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return scanned;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
        if (fields.size() < 9 || fields[0] == "File") continue;
        const double gain = std::strtod(fields[8].c_str(), nullptr);  // "3.75 dB", "inf dB"
        if (fields[0] == "Album")
            scanned.albumGain = gain;
        else
            scanned.trackGain[fs::path(fields[0]).filename().string()] = gain;
    }
    pclose(pipe);
    return scanned;
}

double gainOf(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

class ReplayGainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        auto lavfi = [&](const std::string &graph, const std::vector<std::string> &more, const std::string &name) {
            std::vector<std::string> args = {"-f", "lavfi", "-i", graph};
            args.insert(args.end(), more.begin(), more.end());
            args.push_back((d / name).string());
            return args;
        };
        // A voice-like sound: a 140 Hz buzz with its harmonics, syllables
        // and pauses, far below full scale.
        const std::string speech =
            "aevalsrc=0.03*(sin(2*PI*140*t)+0.5*sin(2*PI*280*t)+0.3*sin(2*PI*420*t)+0.2*sin(2*PI*700*t))"
            "*(0.5+0.5*sin(2*PI*4*t))*gt(sin(2*PI*0.7*t)\\,-0.3):s=44100:d=6";
        const std::string pop = "anoisesrc=color=pink:amplitude=0.9:seed=1:d=3[a];"
                                "anoisesrc=color=pink:amplitude=0.9:seed=2:d=3[b];[a][b]amerge";
        const std::string surround =
            "aevalsrc=0.3*sin(2*PI*220*t)|0.3*sin(2*PI*330*t)|0.3*sin(2*PI*440*t)|0.1*sin(2*PI*50*t)"
            "|0.2*sin(2*PI*550*t)|0.2*sin(2*PI*660*t):s=48000:c=5.1:d=3";
        ASSERT_TRUE(makeAll({
            lavfi(speech, {"-ac", "2", "-c:a", "flac"}, "speech.flac"),
            lavfi(pop, {"-c:a", "flac", "-metadata", "REPLAYGAIN_TRACK_GAIN=+9.99 dB"}, "pop.flac"),
            lavfi(surround, {"-c:a", "flac"}, "surround.flac"),
            lavfi("anoisesrc=color=pink:amplitude=0.3:r=96000:seed=3:d=3", {"-ac", "2", "-c:a", "flac"}, "hires.flac"),
            lavfi("sine=frequency=330:duration=3", {"-af", "volume=0.6", "-ac", "1"}, "mono.wav"),
            lavfi("anullsrc=r=44100:cl=stereo", {"-t", "3", "-c:a", "flac"}, "silence.flac"),
            // Compressed: decoded once in order for their segments.
            lavfi(pop, {"-c:a", "aac", "-b:a", "64k"}, "pop_aac.m4a"),
            lavfi(surround, {"-c:a", "libopus", "-b:a", "128k"}, "surround_opus.webm"),
        }));
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path in(const std::string &name) { return *dir_ / name; }

    // Converts the inputs as one batch, entry i in album albums[i]; true
    // when every entry is done.
    static bool convert(const std::vector<std::string> &inputs, const std::vector<int32_t> &albums,
                        const std::string &outFolder, BatchSettings settings) {
        fs::create_directories(*dir_ / outFolder);
        std::vector<BatchEntry> entries;
        for (size_t i = 0; i < inputs.size(); ++i) {
            BatchEntry entry{in(inputs[i]).string(),
                             (*dir_ / outFolder / (fs::path(inputs[i]).stem().string() + ".mp3")).string()};
            entry.album = albums[i];
            entries.push_back(entry);
        }
        AVConvert *ctx = convert_context_get();
        if (!convert_batch_setup(ctx, entries, settings)) return false;
        convert_batch(ctx);
        return statuses(ctx) == std::vector<int>(inputs.size(), FILE_STATUS_DONE);
    }
    static fs::path out(const std::string &folder, const std::string &input) {
        return *dir_ / folder / (fs::path(input).stem().string() + ".mp3");
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> ReplayGainTest::dir_;

BatchSettings withLoudness(Id3Version id3Version = Id3Version::V2_4, TagMode tagMode = TagMode::TitleArtistAlbum) {
    BatchSettings settings;
    settings.replaygain = true;
    settings.id3_version = id3Version;
    settings.tag_mode = tagMode;
    return settings;
}

// Track gains within 0.1 dB of the scanner's on the same MP3s, the album
// gain too (the album's audio integrated as one, not an average); the
// record holds the values the tags hold; silence gets 0 dB and peak 0.
TEST_F(ReplayGainTest, ValuesAgreeWithAnIndependentScanner) {
    if (!haveScanner()) GTEST_SKIP() << "loudgain is not installed";
    const std::vector<std::string> inputs = {"speech.flac", "pop.flac",  "surround.flac",
                                             "hires.flac",  "mono.wav", "silence.flac"};
    ASSERT_TRUE(convert(inputs, std::vector<int32_t>(inputs.size(), 0), "table", withLoudness()));
    const AVConvert *ctx = convert_context_get();
    std::vector<fs::path> outputs;
    for (const std::string &input : inputs) outputs.push_back(out("table", input));
    const Scanned scanned = scan(outputs);
    ASSERT_EQ(scanned.trackGain.size(), inputs.size());

    std::string albumGain;
    double albumPeak = 0;
    std::set<std::string> albumPeaks;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        const fixtures::MediaInfo info = fixtures::readMedia(outputs[i]);
        expectMp3(info, 320000);
        const std::string gain = info.tags.at("REPLAYGAIN_TRACK_GAIN");
        const std::string peak = info.tags.at("REPLAYGAIN_TRACK_PEAK");
        EXPECT_EQ(ctx->track_gain_db[i], gainOf(gain));
        EXPECT_EQ(ctx->track_peak[i], gainOf(peak));
        if (albumGain.empty()) albumGain = info.tags.at("REPLAYGAIN_ALBUM_GAIN");
        EXPECT_EQ(info.tags.at("REPLAYGAIN_ALBUM_GAIN"), albumGain);
        albumPeak = std::max(albumPeak, gainOf(peak));
        albumPeaks.insert(info.tags.at("REPLAYGAIN_ALBUM_PEAK"));
        const double theirs = scanned.trackGain.at(outputs[i].filename().string());
        if (inputs[i] == "silence.flac") {
            EXPECT_TRUE(std::isinf(theirs));
            EXPECT_EQ(gain, "0.00 dB");
            EXPECT_EQ(peak, "0.000000");
            continue;
        }
        EXPECT_NEAR(gainOf(gain), theirs, 0.1);
        EXPECT_GT(gainOf(peak), 0.0);
        EXPECT_LE(gainOf(peak), 1.0);
    }
    EXPECT_NEAR(gainOf(albumGain), scanned.albumGain, 0.1);
    // The album's peak is its loudest track's.
    EXPECT_EQ(albumPeaks, std::set<std::string>{replaygain_peak_text(albumPeak)});
}

// Two albums in one batch, their entries mixed, in ID3v2.3: each album's
// files get that album's values; a file of no album gets track values only.
TEST_F(ReplayGainTest, EachAlbumItsOwnValuesInId3v23) {
    if (!haveScanner()) GTEST_SKIP() << "loudgain is not installed";
    const std::vector<std::string> inputs = {"speech.flac", "pop.flac", "mono.wav", "hires.flac", "surround.flac"};
    ASSERT_TRUE(convert(inputs, {0, 1, 0, 1, -1}, "albums", withLoudness(Id3Version::V2_3)));
    const std::vector<std::vector<size_t>> albums = {{0, 2}, {1, 3}};
    std::vector<std::string> gains;
    for (const std::vector<size_t> &album : albums) {
        std::vector<fs::path> files;
        for (size_t i : album) files.push_back(out("albums", inputs[i]));
        const double theirs = scan(files).albumGain;
        const std::string ours = fixtures::readMedia(files[0]).tags.at("REPLAYGAIN_ALBUM_GAIN");
        for (const fs::path &file : files) {
            EXPECT_EQ(bytesOf(file)[3], '\x03');
            EXPECT_EQ(fixtures::readMedia(file).tags.at("REPLAYGAIN_ALBUM_GAIN"), ours);
        }
        EXPECT_NEAR(gainOf(ours), theirs, 0.1);
        gains.push_back(ours);
    }
    EXPECT_NE(gains[0], gains[1]);
    const fixtures::MediaInfo alone = fixtures::readMedia(out("albums", "surround.flac"));
    EXPECT_EQ(alone.tags.count("REPLAYGAIN_TRACK_GAIN"), 1u);
    EXPECT_EQ(alone.tags.count("REPLAYGAIN_ALBUM_GAIN"), 0u);
}

// The source's own loudness values describe the source: every tag goes
// over without the option, and the MP3's own values replace them with it.
// Without the option there is no loudness tag where the source had none.
TEST_F(ReplayGainTest, SourceValuesCopiedOnlyWithoutTheOption) {
    BatchSettings allTags;
    allTags.tag_mode = TagMode::AllTagsAndCover;
    ASSERT_TRUE(convert({"pop.flac", "speech.flac"}, {0, 0}, "off", allTags));
    EXPECT_EQ(fixtures::readMedia(out("off", "pop.flac")).tags.at("REPLAYGAIN_TRACK_GAIN"), "+9.99 dB");
    for (const auto &[key, value] : fixtures::readMedia(out("off", "speech.flac")).tags)
        EXPECT_EQ(key.find("REPLAYGAIN"), std::string::npos) << key;
    EXPECT_TRUE(std::isnan(convert_context_get()->track_gain_db[0]));

    ASSERT_TRUE(convert({"pop.flac"}, {0}, "on", withLoudness(Id3Version::V2_4, TagMode::AllTagsAndCover)));
    const std::string gain = fixtures::readMedia(out("on", "pop.flac")).tags.at("REPLAYGAIN_TRACK_GAIN");
    EXPECT_NE(gain, "+9.99 dB");
    EXPECT_EQ(gainOf(gain), convert_context_get()->track_gain_db[0]);
}

// Split entries are measured in one pass of their whole audio beside their
// segments: their track and album values are those of the same entries
// encoded in one piece, to the last digit written (and the record's), at
// every input rate and channel count; the outputs show that they did split.
TEST_F(ReplayGainTest, SplitEntriesGetTheValuesOfOnePieceEncodes) {
    const std::vector<std::string> inputs = {"speech.flac", "pop.flac",  "surround.flac", "hires.flac",
                                             "mono.wav",    "pop_aac.m4a", "surround_opus.webm"};
    const std::vector<int32_t> albums = {0, 0, 0, -1, 0, 1, 1};
    struct Run {
        std::vector<std::map<std::string, std::string>> tags;
        std::vector<double> gains, peaks;
        std::vector<std::string> bytes;
    };
    const auto run = [&](const std::string &folder, bool split) {
        if (split) split::set_segment_size_for_tests(49, 2);
        const bool done = convert(inputs, albums, folder, withLoudness());
        split::set_segment_size_for_tests(0, 0);
        EXPECT_TRUE(done);
        Run r;
        const AVConvert *ctx = convert_context_get();
        for (size_t i = 0; i < inputs.size(); ++i) {
            std::map<std::string, std::string> loudness;
            for (const auto &[key, value] : fixtures::readMedia(out(folder, inputs[i])).tags)
                if (key.find("REPLAYGAIN") != std::string::npos) loudness[key] = value;
            r.tags.push_back(loudness);
            r.gains.push_back(ctx->track_gain_db[i]);
            r.peaks.push_back(ctx->track_peak[i]);
            r.bytes.push_back(bytesOf(out(folder, inputs[i])));
        }
        return r;
    };
    const Run whole = run("whole", false), split = run("split", true);
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        EXPECT_EQ(split.tags[i], whole.tags[i]);
        EXPECT_EQ(split.tags[i].count("REPLAYGAIN_TRACK_GAIN"), 1u);
        EXPECT_EQ(split.tags[i].count("REPLAYGAIN_ALBUM_GAIN"), albums[i] < 0 ? 0u : 1u);
        EXPECT_EQ(split.gains[i], whole.gains[i]);
        EXPECT_EQ(split.peaks[i], whole.peaks[i]);
        EXPECT_TRUE(split.bytes[i] != whole.bytes[i]);  // other encoders made the frames around the joins
    }
}

}  // namespace
