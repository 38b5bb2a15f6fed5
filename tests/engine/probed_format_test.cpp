// An entry handed the demuxer its probe found (BatchEntry::input_format)
// converts to the same bytes as one whose input is found again. The WAV
// files that hold compressed audio under a 16-bit PCM label are the ones
// libavformat's content probe turns into another stream: the conversion's
// own, cheaper probe must come to the same packets.
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/engine_test_util.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using namespace enginetest;

class ProbedFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        const std::string video = "testsrc=size=64x48:rate=10:duration=2";
        // Raw bitstreams, relabelled as 16-bit PCM below.
        makeAll({
            toneArgs(132300, 44100, 2, {"-c:a", "dca", "-strict", "-2", "-f", "dts", (d / "raw.dts").string()}),
            toneArgs(132300, 44100, 2, {"-c:a", "ac3", "-f", "ac3", (d / "raw.ac3").string()}),
            toneArgs(132300, 44100, 2, {"-c:a", "libmp3lame", "-f", "mp3", (d / "raw.mp3").string()}),
            // A tag longer than the first packet: libavformat finds the
            // frames behind it only in the later probes.
            toneArgs(132300, 44100, 2, {"-c:a", "libmp3lame", "-metadata", "comment=" + std::string(6000, 'x'),
                                        "-f", "mp3", (d / "tagged.mp3").string()}),
            toneArgs(44100, 44100, 2, {(d / "second.wav").string()}),
            toneArgs(300, 44100, 1, {(d / "tiny.wav").string()}),
            toneArgs(441000, 48000, 2, {(d / "ten_seconds.wav").string()}),
            toneArgs(44100, 44100, 2, {"-c:a", "pcm_s24le", (d / "s24.wav").string()}),
            toneArgs(44100, 44100, 2, {"-c:a", "flac", (d / "tone.flac").string()}),
            toneArgs(44100, 44100, 2, {"-c:a", "aac", (d / "tone.m4a").string()}),
            {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2", "-map", "0",
             "-map", "1", "-c:v", "mpeg4", "-c:a", "aac", (d / "video.mp4").string()},
        });
        const auto relabel = [&](const char *from, const char *to) {
            return std::vector<std::string>{"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", (d / from).string(),
                                            "-c", "copy", (d / to).string()};
        };
        makeAll({relabel("raw.dts", "dts_in.wav"), relabel("raw.ac3", "ac3_in.wav"),
                 relabel("raw.mp3", "mp3_in.wav"), relabel("tagged.mp3", "id3_in.wav")});
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static const AVInputFormat *probedFormat(const fs::path &file) {
        ConvertContextPtr probe = convert_context_new();
        const std::string path = file.string();
        probe->probe_path = path.c_str();
        EXPECT_EQ(probe_media_file(probe.get()), 0) << file;
        probe->probe_path = "";
        return probe->probe_input_format;
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> ProbedFormatTest::dir_;

TEST_F(ProbedFormatTest, ConvertsAsAnInputFoundAgain) {
    const char *inputs[] = {"second.wav", "tiny.wav", "ten_seconds.wav", "s24.wav", "dts_in.wav", "ac3_in.wav",
                            "mp3_in.wav", "id3_in.wav", "tone.flac",    "tone.m4a", "raw.mp3",    "video.mp4"};
    const fixtures::TempDir &d = *dir_;
    std::vector<BatchEntry> batch;
    for (const char *name : inputs) {
        const fs::path in = d / name;
        BatchEntry found{in.string(), (d / (std::string("found_") + name + ".mp3")).string()};
        found.input_format = probedFormat(in);
        ASSERT_NE(found.input_format, nullptr) << name;
        batch.push_back(found);
        batch.push_back({in.string(), (d / (std::string("again_") + name + ".mp3")).string()});
    }
    AVConvert *ctx = convert_context_get();
    ASSERT_TRUE(convert_batch_setup(ctx, batch, BatchSettings{}));
    // The compressed frames decoded as PCM make the decoder complain of
    // every odd-sized packet.
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_FATAL);
    convert_batch(ctx);
    av_log_set_level(logLevel);
    for (size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(inputs[i]);
        ASSERT_EQ(ctx->file_status[2 * i].load(), FILE_STATUS_DONE);
        ASSERT_EQ(ctx->file_status[2 * i + 1].load(), FILE_STATUS_DONE);
        const std::string found = bytesOf(batch[2 * i].output);
        const std::string again = bytesOf(batch[2 * i + 1].output);
        ASSERT_GT(found.size(), 1000u);
        EXPECT_TRUE(found == again) << found.size() << " vs " << again.size() << " bytes";
    }
}

}  // namespace
