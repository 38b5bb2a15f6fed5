// probe_media_file on the kinds of files the window hands it.
#include <gtest/gtest.h>
#include <syslog.h>

#include <memory>

#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

// Generates small media files once for the suite, runs probe_media_file on them and compares what
// it leaves in the context with known values. The input goes in through ctx->probe_path, a plain
// pointer into a string owned by the test, so that string must outlive the call. Results come back
// in fields of the same context, which is why each test ends by pointing probe_path at a literal.
class ProbeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        const std::string video = "testsrc=size=64x48:rate=10:duration=1";
        makeAll({
            toneArgs(44100, 44100, 2, {"-c:a", "flac", (d / "tone.flac").string()}),
            // video at stream 0, audio at stream 1
            {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", "sine=sample_rate=22050:duration=1", "-map", "0",
             "-map", "1", "-c:v", "mpeg4", "-c:a", "aac", "-ac", "1", (d / "video.mp4").string()},
            // audio at streams 1 and 2: the last one is taken
            {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", "sine=sample_rate=22050:duration=1", "-f", "lavfi",
             "-i", "sine=sample_rate=32000:duration=1", "-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg4",
             "-c:a", "flac", "-ac:a:0", "1", "-ac:a:1", "2", (d / "two_audio.mkv").string()},
            {"-f", "lavfi", "-i", video, "-c:v", "mpeg4", (d / "silent.mkv").string()},
            // a live Matroska stream carries no duration
            toneArgs(44100, 44100, 2, {"-c:a", "flac", "-f", "matroska", "-live", "1", (d / "live.mkv").string()}),
            // 479 999 samples at 8 kHz: 59.999875 s
            toneArgs(479999, 8000, 1, {(d / "almost_minute.wav").string()}),
        });
        // Random content under an unfamiliar extension, so that neither the bytes nor the name
        // points to a format and opening has to fail.
        fixtures::writeRandomBytes(d / "noise.xyzq", 4096);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> ProbeTest::dir_;

// One row of the table below. Where result is -1 only the log line and the released contexts are
// compared, so the other values in such rows are placeholders.
struct ProbeCase {
    const char *file;
    int result;
    int streamIndex;
    AVCodecID codec;
    int sampleRate;
    int channels;
    const char *decoderName;  // nullptr: no decoder
    int64_t durationSeconds;
    // A fragment to find anywhere in the captured log, not a complete line.
    const char *logLine;
};

TEST_F(ProbeTest, ReportsLastAudioStreamDurationAndLogs) {
    // The two audio streams of two_audio.mkv differ in rate and channels, so 32000 and 2 show that
    // the data belongs to stream 2, not stream 1. For almost_minute.wav, 479999 / 8000 is
    // 59.999875 s: the log holds 59999875 microseconds, and the whole seconds are cut to 59, not
    // rounded to 60.
    const ProbeCase cases[] = {
        {"tone.flac", 0, 0, AV_CODEC_ID_FLAC, 44100, 2, "flac", 1, "abitrate:"},
        {"video.mp4", 0, 1, AV_CODEC_ID_AAC, 22050, 1, "aac", 1, "get file duration:"},
        {"two_audio.mkv", 0, 2, AV_CODEC_ID_FLAC, 32000, 2, "flac", 1, "abitrate:"},
        {"silent.mkv", 0, -1, AV_CODEC_ID_NONE, 0, 0, nullptr, 1, "not find audio track"},
        {"almost_minute.wav", 0, 0, AV_CODEC_ID_PCM_S16LE, 8000, 1, "pcm_s16le", 59, "get file duration:59999875"},
        {"noise.xyzq", -1, -1, AV_CODEC_ID_NONE, 0, 0, nullptr, 0, "open failed"},
        {"missing.flac", -1, -1, AV_CODEC_ID_NONE, 0, 0, nullptr, 0, "open failed"},
    };
    // Copy the log lines to stderr as well, where the test can see them.
    openlog("mp3mill-test", LOG_PERROR, LOG_USER);
    AVConvert *ctx = convert_context_get();
    for (const ProbeCase &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (*dir_ / c.file).string();
        ctx->probe_path = path.c_str();
        ::testing::internal::CaptureStderr();
        const int result = probe_media_file(ctx);
        // Ends the capture before any check or the continue below, since gtest allows only one
        // stderr capture at a time.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        // Checked ahead of the continue, because both contexts must be null after a failed probe
        // as well as a successful one.
        EXPECT_EQ(ctx->input_context, nullptr);
        EXPECT_EQ(ctx->audio_decoder_context, nullptr);
        if (c.result != 0) continue;
        EXPECT_EQ(ctx->audio_stream_index, c.streamIndex);
        EXPECT_EQ(ctx->audio_codec_id, c.codec);
        EXPECT_EQ(ctx->audio_sample_rate, c.sampleRate);
        EXPECT_EQ(ctx->audio_channels, c.channels);
        // A file without audio still probes successfully; it must then show no decoder, a zero bit
        // rate and no bit rate line in the log.
        if (c.decoderName == nullptr) {
            EXPECT_EQ(ctx->audio_decoder, nullptr);
            EXPECT_EQ(ctx->audio_bit_rate, 0);
            EXPECT_EQ(log.find("abitrate:"), std::string::npos);
        } else {
            ASSERT_NE(ctx->audio_decoder, nullptr);
            EXPECT_STREQ(ctx->audio_decoder->name, c.decoderName);
        }
        EXPECT_GT(ctx->duration_us, 0);
        EXPECT_EQ(ctx->duration_seconds, c.durationSeconds);
    }
    // The last path string ended with its loop pass, so the context must not keep pointing into
    // it.
    ctx->probe_path = "";
    closelog();
}

TEST_F(ProbeTest, ContainerWithoutDurationGivesNegativeSeconds) {
    AVConvert *ctx = convert_context_get();
    const std::string path = (*dir_ / "live.mkv").string();
    ctx->probe_path = path.c_str();
    ASSERT_EQ(probe_media_file(ctx), 0);
    EXPECT_EQ(ctx->duration_us, AV_NOPTS_VALUE);
    // AV_NOPTS_VALUE is the lowest 64-bit integer; only the sign of the seconds is fixed here, not
    // their value.
    EXPECT_LT(ctx->duration_seconds, 0);
    EXPECT_EQ(ctx->audio_sample_rate, 44100);
    ctx->probe_path = "";
}

TEST_F(ProbeTest, PcmBitRateIsReported) {
    AVConvert *ctx = convert_context_get();
    const std::string path = (*dir_ / "almost_minute.wav").string();
    ctx->probe_path = path.c_str();
    ASSERT_EQ(probe_media_file(ctx), 0);
    // 8000 samples a second of 16 bits in one channel: 128000 bit/s.
    EXPECT_EQ(ctx->audio_bit_rate, 8000 * 16);
    ctx->probe_path = "";
}

}  // namespace
