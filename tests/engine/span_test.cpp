// Entries that convert a span of their source: each output holds exactly the
// span's samples, taken from the right place, and tags given for the entry
// stand in for the source's.
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

// Pink noise: any offset between an output and its place in the source
// shows as a lag of the cross-correlation peak.
std::vector<std::string> noiseArgs(int64_t samples, int rate, const std::vector<std::string> &output) {
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "anoisesrc=color=pink:amplitude=0.5:seed=7:sample_rate=" + std::to_string(rate),
                                     "-af", "atrim=end_sample=" + std::to_string(samples), "-ac", "2"};
    args.insert(args.end(), output.begin(), output.end());
    return args;
}

constexpr int64_t kSourceSamples = 5 * 44100 + 321;
constexpr int64_t kSource48kSamples = 5 * 48000 + 77;

class SpanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        makeAll({
            noiseArgs(kSourceSamples, 44100,
                      {"-c:a", "flac", "-metadata", "title=Disc", "-metadata", "artist=Band", "-metadata",
                       "composer=Writer", (d / "noise.flac").string()}),
            noiseArgs(kSourceSamples, 44100, {"-c:a", "pcm_s16le", (d / "noise.wav").string()}),
            noiseArgs(kSourceSamples, 44100, {"-c:a", "wavpack", (d / "noise.wv").string()}),
            noiseArgs(kSource48kSamples, 48000, {"-c:a", "pcm_s16le", (d / "noise48k.wav").string()}),
        });
        for (const char *name : {"noise.flac", "noise48k.wav"}) pcm_[name] = fixtures::decodedMono(d / name);
    }
    static void TearDownTestSuite() {
        dir_.reset();
        pcm_.clear();
    }
    static fs::path in(const std::string &name) { return *dir_ / name; }
    static fs::path out(const std::string &name) { return *dir_ / ("out_" + name + ".mp3"); }

    static AVConvert *run(const std::vector<BatchEntry> &entries, TagMode tagMode = TagMode::TitleArtistAlbum) {
        AVConvert *ctx = convert_context_get();
        BatchSettings settings;
        settings.tag_mode = tagMode;
        EXPECT_TRUE(convert_batch_setup(ctx, entries, settings));
        convert_batch(ctx);
        return ctx;
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
    static std::map<std::string, std::vector<float>> pcm_;
};
std::unique_ptr<fixtures::TempDir> SpanTest::dir_;
std::map<std::string, std::vector<float>> SpanTest::pcm_;

struct SpanCase {
    const char *source;
    SourceSpan span;
    int64_t firstSample;  // at 44100 Hz, where the output starts in the source
    int64_t samples;      // the output's decoded length
};

// Spans at the start, in the middle (seeking, also far from any seek
// point), to the end, in CD frames and in samples, with and without a
// resampler: every output decodes to exactly its span's length and lines up
// with the source at the span's start.
TEST_F(SpanTest, EachSpanHoldsExactlyItsSamplesFromItsPlace) {
    const SpanCase cases[] = {
        {"noise.flac", {0, 75, 75}, 0, 44100},
        {"noise.flac", {40, 150, 75}, 40 * 588, 110 * 588},
        {"noise.flac", {300, 0, 75}, 300 * 588, kSourceSamples - 300 * 588},
        {"noise.flac", {12345, 100001, 44100}, 12345, 100001 - 12345},
        {"noise.wav", {113, 262, 75}, 113 * 588, 149 * 588},
        {"noise.wv", {200, 0, 75}, 200 * 588, kSourceSamples - 200 * 588},
        // 48 kHz: the span's bounds are rounded to the output's 44100 Hz
        {"noise48k.wav", {75, 225, 75}, 44100, 2 * 44100},
        {"noise48k.wav", {48000 * 3 + 5, 0, 48000}, resampledTo44100(48000 * 3 + 5, 48000),
         resampledTo44100(kSource48kSamples, 48000) - resampledTo44100(48000 * 3 + 5, 48000)},
        {"noise48k.wav", {301, 0, 75}, 301 * 588, resampledTo44100(kSource48kSamples, 48000) - 301 * 588},
        {"noise48k.wav", {48000 + 1, 0, 48000}, resampledTo44100(48001, 48000),
         resampledTo44100(kSource48kSamples, 48000) - resampledTo44100(48001, 48000)},
    };
    std::vector<BatchEntry> entries;
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({in(cases[i].source).string(), out("case" + std::to_string(i)).string(), "", cases[i].span});
    const AVConvert *ctx = run(entries);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const SpanCase &c = cases[i];
        ASSERT_EQ(ctx->file_status[i].load(), FILE_STATUS_DONE);
        const fixtures::MediaInfo info = fixtures::readMedia(out("case" + std::to_string(i)));
        expectMp3(info, 320000);
        EXPECT_EQ(info.decodedSamples, c.samples);
        EXPECT_NEAR(ctx->written_ms[i].load(), c.samples * 1000 / 44100, 30);
        const std::string whole = std::string(c.source) == "noise48k.wav" ? "noise48k.wav" : "noise.flac";
        EXPECT_EQ(fixtures::bestLag(pcm_[whole], fixtures::decodedMono(out("case" + std::to_string(i))), c.firstSample),
                  0);
    }
}

// Spans that meet cover the source sample for sample: their lengths add up
// to the whole file's.
TEST_F(SpanTest, MeetingSpansAddUpToTheSource) {
    const SourceSpan spans[] = {{0, 37, 75}, {37, 201, 75}, {201, 202, 75}, {202, 0, 75}};
    std::vector<BatchEntry> entries;
    for (size_t i = 0; i < std::size(spans); ++i)
        entries.push_back({in("noise.flac").string(), out("part" + std::to_string(i)).string(), "", spans[i]});
    const AVConvert *ctx = run(entries);
    int64_t total = 0;
    for (size_t i = 0; i < std::size(spans); ++i) {
        ASSERT_EQ(ctx->file_status[i].load(), FILE_STATUS_DONE) << i;
        total += fixtures::readMedia(out("part" + std::to_string(i))).decodedSamples;
    }
    EXPECT_EQ(total, kSourceSamples);
}

// Tags given for an entry replace the source's: the plain mode writes their
// title, artist, album and track number, every-tag mode all of them; none of
// the source's own tags is written.
TEST_F(SpanTest, EntryTagsStandInForTheSources) {
    const TagList tags = {{"title", "Second"}, {"artist", "Singer"}, {"album", "Disc"},
                          {"track", "2/9"},    {"composer", "Poet"}, {"genre", "Jazz"}};
    for (const TagMode mode : {TagMode::TitleArtistAlbum, TagMode::AllTagsAndCover}) {
        const bool all = mode == TagMode::AllTagsAndCover;
        SCOPED_TRACE(all);
        const fs::path output = out(all ? "tags_all" : "tags_plain");
        const AVConvert *ctx = run({{in("noise.flac").string(), output.string(), "", {75, 150, 75}, tags}}, mode);
        ASSERT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE);
        std::map<std::string, std::string> written = fixtures::readMedia(output).tags;
        written.erase("encoder");
        std::map<std::string, std::string> expected = {
            {"title", "Second"}, {"artist", "Singer"}, {"album", "Disc"}, {"track", "2/9"}};
        if (all) expected.insert({{"composer", "Poet"}, {"genre", "Jazz"}});
        EXPECT_EQ(written, expected);
    }
}

}  // namespace
