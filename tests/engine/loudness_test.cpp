// The loudness measure on generated samples, the ReplayGain texts, and the
// writing of user text frames into the ID3v2 tag of MP3 files made by the
// ffmpeg tool (read back with libavformat).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/album_loudness.h"
#include "engine/id3v2_user_text.h"
#include "engine/loudness.h"
#include "engine/tag_rewrite.h"
#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

constexpr int kRate = 44100;
constexpr int kFrame = 1152;

// A stereo 997 Hz sine of the given peak amplitude, fed in encoder-sized
// frames laid out in `format`.
void feedSine(LoudnessMeasure &measure, AVSampleFormat format, double amplitude, double seconds) {
    const int total = static_cast<int>(seconds * kRate);
    const int bytes = av_get_bytes_per_sample(format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    std::vector<uint8_t> frame(static_cast<size_t>(kFrame) * 2 * bytes);
    for (int start = 0; start < total; start += kFrame) {
        const int n = std::min(kFrame, total - start);
        for (int i = 0; i < n; ++i) {
            const double x = amplitude * std::sin(2 * M_PI * 997.0 * (start + i) / kRate);
            for (int c = 0; c < 2; ++c) {
                uint8_t *at = frame.data() + (planar ? (c * kFrame + i) * bytes : (i * 2 + c) * bytes);
                if (bytes == 2) {
                    const int16_t v = static_cast<int16_t>(std::lround(x * 32767));
                    std::memcpy(at, &v, 2);
                } else if (format == AV_SAMPLE_FMT_S32 || format == AV_SAMPLE_FMT_S32P) {
                    const int32_t v = static_cast<int32_t>(std::llround(x * 2147483647.0));
                    std::memcpy(at, &v, 4);
                } else {
                    const float v = static_cast<float>(x);
                    std::memcpy(at, &v, 4);
                }
            }
        }
        measure.add(frame.data(), format, static_cast<size_t>(kFrame) * bytes, n);
    }
}

LoudnessMeasure sineMeasure(double amplitude, double seconds, AVSampleFormat format = AV_SAMPLE_FMT_S32P) {
    LoudnessMeasure measure;
    EXPECT_TRUE(measure.start(2, kRate));
    feedSine(measure, format, amplitude, seconds);
    measure.finish();
    return measure;
}

// A stereo 1 kHz sine at -23 dBFS measures -23 LUFS (the reference case of
// EBU Tech 3341), and its peak is its amplitude, in every sample format the
// encoders take.
TEST(Loudness, SineAtTheReferenceLevelInEveryFormat) {
    const double amplitude = std::pow(10.0, -23.0 / 20);
    for (const AVSampleFormat format : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S32P,
                                        AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP}) {
        SCOPED_TRACE(av_get_sample_fmt_name(format));
        const LoudnessMeasure measure = sineMeasure(amplitude, 3, format);
        ASSERT_TRUE(measure.usable());
        EXPECT_NEAR(measure.integrated_lufs(), -23.0, 0.1);
        EXPECT_NEAR(measure.sample_peak(), amplitude, 1e-4);
        EXPECT_NEAR(replaygain_values(measure).gain_db, 5.0, 0.1);
    }
}

// Silence has no block above the gate: no loudness, and the gain 0 dB that
// leaves it as it is. A measure given an unknown format is unusable.
TEST(Loudness, SilenceGetsAZeroGainAndAnUnknownFormatNothing) {
    const LoudnessMeasure silence = sineMeasure(0, 2);
    ASSERT_TRUE(silence.usable());
    EXPECT_TRUE(std::isinf(silence.integrated_lufs()));
    EXPECT_EQ(replaygain_gain_text(replaygain_values(silence).gain_db), "0.00 dB");
    EXPECT_EQ(replaygain_peak_text(replaygain_values(silence).peak), "0.000000");

    LoudnessMeasure odd;
    ASSERT_TRUE(odd.start(2, kRate));
    feedSine(odd, AV_SAMPLE_FMT_S16, 0.5, 1);
    const uint8_t bytes[16] = {};
    odd.add(bytes, AV_SAMPLE_FMT_DBL, 8, 1);
    EXPECT_FALSE(odd.usable());
    EXPECT_FALSE(LoudnessMeasure().usable());
}

// Merged measures integrate as one piece of audio: a short loud and a long
// quieter part give what the whole measured at once gives (but for the
// blocks across the join), not the average of their own gains, and the
// higher peak.
TEST(Loudness, MergedMeasuresIntegrateAsOneAudio) {
    LoudnessMeasure whole;
    ASSERT_TRUE(whole.start(2, kRate));
    feedSine(whole, AV_SAMPLE_FMT_S32P, 0.5, 2);
    feedSine(whole, AV_SAMPLE_FMT_S32P, 0.2, 8);
    whole.finish();

    LoudnessMeasure loud = sineMeasure(0.5, 2);
    LoudnessMeasure quiet = sineMeasure(0.2, 8);
    const double averageGain = (replaygain_values(loud).gain_db + replaygain_values(quiet).gain_db) / 2;
    LoudnessMeasure merged;
    merged.merge(std::move(quiet));
    merged.merge(std::move(loud));
    ASSERT_TRUE(merged.usable());
    EXPECT_NEAR(merged.integrated_lufs(), whole.integrated_lufs(), 0.2);
    EXPECT_NEAR(merged.sample_peak(), 0.5, 1e-6);
    EXPECT_GT(std::abs(replaygain_values(merged).gain_db - averageGain), 0.5);

    // Split where nothing changes, the join costs nothing.
    LoudnessMeasure halves = sineMeasure(0.3, 2);
    halves.merge(sineMeasure(0.3, 2));
    EXPECT_NEAR(halves.integrated_lufs(), sineMeasure(0.3, 4).integrated_lufs(), 0.02);
}

TEST(Loudness, ValuesAsTheTagsWriteThem) {
    const struct {
        double value;
        std::string gain, peak;
    } cases[] = {
        {-6.5249, "-6.52 dB", "-6.524900"},
        {3.756, "3.76 dB", "3.756000"},
        {-0.004, "0.00 dB", "-0.004000"},
        {0.9885534, "0.99 dB", "0.988553"},
        {12, "12.00 dB", "12.000000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(replaygain_gain_text(c.value), c.gain);
        EXPECT_EQ(replaygain_peak_text(c.value), c.peak);
        EXPECT_DOUBLE_EQ(replaygain_text_value(c.gain), std::stod(c.gain));
    }
}

// --- The tag writer, on MP3 files of the ffmpeg tool ---

class TagRewriteTest : public ::testing::Test {
protected:
    // A short MP3 with the given ID3v2 version, tags and header padding.
    fs::path mp3(const std::string &name, int version, int padding = -1) {
        const fs::path file = dir / name;
        std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=duration=0.5", "-ac", "2", "-c:a", "libmp3lame",
                                         "-id3v2_version", std::to_string(version), "-metadata", "title=Song",
                                         "-metadata", "replaygain_track_gain=+9.99 dB", "-metadata", "mood=Calm"};
        if (padding >= 0) args.insert(args.end(), {"-metadata_header_padding", std::to_string(padding)});
        args.push_back(file.string());
        EXPECT_TRUE(fixtures::runFfmpeg(args));
        return file;
    }
    static size_t tagSizeOf(const std::string &bytes) {
        return id3v2::tag_size(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    static size_t occurrences(std::string bytes, std::string what) {
        for (auto *s : {&bytes, &what})
            for (char &c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t n = 0;
        for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
        return n;
    }
    size_t filesInDir() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir.path()), {})); }

    const std::vector<id3v2::UserText> texts = {{"REPLAYGAIN_TRACK_GAIN", "-6.52 dB"},
                                                {"REPLAYGAIN_TRACK_PEAK", "0.988553"}};
    fixtures::TempDir dir;
};

// The frames of the same description (in any letter case) are replaced, the
// others kept; the audio is the same bytes; the version stays; the
// permissions stay; nothing else is left in the folder.
TEST_F(TagRewriteTest, ReplacementKeepsEverythingButTheFramesWritten) {
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        const fs::path file = mp3("v" + std::to_string(version) + ".mp3", version);
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        const std::string before = bytesOf(file);
        const int64_t samples = fixtures::readMedia(file).decodedSamples;
        const size_t files = filesInDir();

        ASSERT_TRUE(replace_user_texts(file.string(), texts));
        const std::string after = bytesOf(file);
        EXPECT_EQ(after[3], static_cast<char>(version));
        EXPECT_EQ(after.substr(tagSizeOf(after)), before.substr(tagSizeOf(before)));
        EXPECT_EQ(occurrences(after, "REPLAYGAIN_TRACK_GAIN"), 1u);
        const fixtures::MediaInfo info = fixtures::readMedia(file);
        EXPECT_EQ(info.tags.at("REPLAYGAIN_TRACK_GAIN"), "-6.52 dB");
        EXPECT_EQ(info.tags.at("REPLAYGAIN_TRACK_PEAK"), "0.988553");
        EXPECT_EQ(info.tags.at("title"), "Song");
        EXPECT_EQ(info.tags.at("mood"), "Calm");
        EXPECT_EQ(info.decodedSamples, samples);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(filesInDir(), files);
    }
}

// In place, the frames must fit in the tag as it is: with room in its
// padding the file keeps its length, without it the file is left alone.
TEST_F(TagRewriteTest, InPlaceOnlyWithinThePadding) {
    const struct {
        int padding;
        bool fits;
    } cases[] = {{400, true}, {10, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.padding);
        const fs::path file = mp3("pad" + std::to_string(c.padding) + ".mp3", 4, c.padding);
        const std::string before = bytesOf(file);
        const int fd = open(file.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write_user_texts_in_place(fd, texts), c.fits);
        close(fd);
        const std::string after = bytesOf(file);
        if (!c.fits) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(tagSizeOf(after), tagSizeOf(before));
        EXPECT_EQ(fixtures::readMedia(file).tags.at("REPLAYGAIN_TRACK_GAIN"), "-6.52 dB");
    }
}

// What is not an MP3 with a tag the writer knows stays as it is: no tag, an
// unsynchronised tag, frames running past the tag, a symbolic link.
TEST_F(TagRewriteTest, RefusesWhatItDoesNotKnow) {
    const fs::path good = mp3("good.mp3", 4);
    const std::string tagged = bytesOf(good);
    auto patched = [&](size_t at, char value) {
        std::string bytes = tagged;
        bytes[at] = value;
        return bytes;
    };
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"untagged.mp3", tagged.substr(tagSizeOf(tagged))},
        {"unsynchronised.mp3", patched(5, '\x80')},
        {"overrun.mp3", patched(14, '\x7f')},  // the first frame's size
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        { std::ofstream(file, std::ios::binary) << c.bytes; }
        const size_t files = filesInDir();
        EXPECT_FALSE(replace_user_texts(file.string(), texts));
        EXPECT_EQ(bytesOf(file), c.bytes);
        EXPECT_EQ(filesInDir(), files);
    }
    fs::create_symlink(good, dir / "link.mp3");
    EXPECT_FALSE(replace_user_texts((dir / "link.mp3").string(), texts));
    EXPECT_EQ(bytesOf(good), tagged);
}

// The album step writes the album values into the album's outputs once its
// last entry has ended, from all of their audio; an album with a stopped
// entry gets none; an entry without output is left out.
TEST_F(TagRewriteTest, AlbumValuesOnceTheLastEntryHasEnded) {
    const fs::path a = mp3("a.mp3", 4), b = mp3("b.mp3", 4), c = mp3("c.mp3", 3);
    const int32_t albums[] = {0, 1, 0, 1, 0};
    AlbumLoudness step(true, albums, 5);
    step.entry_ended(0, sineMeasure(0.5, 2), a.string(), true);
    step.entry_ended(4, sineMeasure(0.9, 1), "", true);  // failed: no output
    EXPECT_EQ(fixtures::readMedia(a).tags.count("REPLAYGAIN_ALBUM_GAIN"), 0u);
    step.entry_ended(1, sineMeasure(0.5, 2), b.string(), true);
    step.entry_ended(3, sineMeasure(0.5, 2), "", false);  // stopped
    step.entry_ended(2, sineMeasure(0.05, 6), c.string(), true);

    LoudnessMeasure album = sineMeasure(0.5, 2);
    album.merge(sineMeasure(0.05, 6));
    const ReplayGainValues expected = replaygain_values(album);
    for (const fs::path &file : {a, c}) {
        const fixtures::MediaInfo info = fixtures::readMedia(file);
        EXPECT_EQ(info.tags.at("REPLAYGAIN_ALBUM_GAIN"), replaygain_gain_text(expected.gain_db));
        EXPECT_EQ(info.tags.at("REPLAYGAIN_ALBUM_PEAK"), "0.500000");
    }
    EXPECT_EQ(fixtures::readMedia(b).tags.count("REPLAYGAIN_ALBUM_GAIN"), 0u);
}

}  // namespace
