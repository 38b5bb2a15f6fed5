// prepare_entry / release_entry and the sample pipeline driven step by step
// on the record, where the set-up's decisions are visible.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_state.h"
#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

class EntryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        makeAll({
            toneArgs(22050, 44100, 2, {"-c:a", "flac", (d / "s16.flac").string()}),
            toneArgs(22050, 44100, 2, {"-c:a", "alac", "-sample_fmt", "s32p", (d / "s32p.m4a").string()}),
            toneArgs(22050, 48000, 2, {"-c:a", "alac", "-sample_fmt", "s32p", (d / "s32p_48k.m4a").string()}),
            toneArgs(22050, 44100, 1, {"-c:a", "alac", "-sample_fmt", "s32p", (d / "s32p_mono.m4a").string()}),
            toneArgs(22050, 44100, 2, {"-c:a", "pcm_f32le", (d / "float.wav").string()}),
        });
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Sets up entry 0 of a one-entry batch without running it.
    static bool prepare(const std::string &input, const std::string &output, int32_t bitRate = 320000) {
        AVConvert *ctx = prepareBatch({{*dir_ / input, *dir_ / output}}, bitRate);
        ctx->current_index.store(0);
        ctx->file_status[0].store(FILE_STATUS_PENDING);
        return prepare_entry(ctx);
    }

    static void expectReleased(const AVConvert *ctx) {
        EXPECT_EQ(ctx->input_context, nullptr);
        EXPECT_EQ(ctx->audio_decoder_context, nullptr);
        EXPECT_EQ(ctx->output_context, nullptr);
        EXPECT_EQ(ctx->output_stream, nullptr);
        EXPECT_EQ(ctx->encoder_context, nullptr);
        EXPECT_EQ(ctx->resampler, nullptr);
        EXPECT_EQ(ctx->sample_fifos[0], nullptr);
        EXPECT_EQ(ctx->sample_fifos[1], nullptr);
        EXPECT_EQ(ctx->encode_buffer, nullptr);
        EXPECT_EQ(ctx->input_packet, nullptr);
        EXPECT_EQ(engine_state::decoded_frame, nullptr);
        EXPECT_EQ(engine_state::encoder_frame, nullptr);
        EXPECT_EQ(engine_state::resample_planes, nullptr);
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> EntryTest::dir_;

// A resampler only when the decoded audio is not already planar 32-bit,
// 44100 Hz stereo; the encoder is set up the same way for every input.
TEST_F(EntryTest, ResamplerOnlyWhenDecodedAudioDiffers) {
    struct Case {
        const char *input;
        bool resampler;
    };
    const Case cases[] = {
        {"s32p.m4a", false},
        {"s16.flac", true},        // format
        {"float.wav", true},       // format
        {"s32p_48k.m4a", true},    // rate
        {"s32p_mono.m4a", true},   // channels
    };
    AVConvert *ctx = convert_context_get();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        ASSERT_TRUE(prepare(c.input, std::string(c.input) + ".mp3"));
        EXPECT_EQ(ctx->resampler != nullptr, c.resampler);
        EXPECT_EQ(ctx->audio_stream_index, 0);
        ASSERT_NE(ctx->encoder_context, nullptr);
        EXPECT_EQ(ctx->encoder_context->codec_id, AV_CODEC_ID_MP3);
        EXPECT_EQ(ctx->encoder_context->sample_fmt, AV_SAMPLE_FMT_S32P);
        EXPECT_EQ(ctx->encoder_context->sample_rate, 44100);
        EXPECT_EQ(ctx->encoder_context->ch_layout.nb_channels, 2);
        EXPECT_EQ(ctx->encoder_context->bit_rate, 320000);
        EXPECT_EQ(ctx->encoder_context->frame_size, 1152);
        EXPECT_EQ(ctx->encoder_context->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
        EXPECT_EQ(ctx->output_stream->codecpar->codec_id, AV_CODEC_ID_MP3);
        EXPECT_EQ(ctx->output_stream->codecpar->bit_rate, 320000);
        EXPECT_NE(ctx->sample_fifos[0], nullptr);
        EXPECT_NE(ctx->sample_fifos[1], nullptr);  // one queue per plane
        EXPECT_EQ(engine_state::frame_bytes, 9216);
        release_entry(ctx);
        expectReleased(ctx);
    }
}

// MP4-family muxers want the codec headers out of band (.mp3 does not: see above).
TEST_F(EntryTest, Mp4OutputAsksForGlobalHeaders) {
    AVConvert *ctx = convert_context_get();
    ASSERT_TRUE(prepare("s16.flac", "global.mp4"));
    EXPECT_NE(ctx->encoder_context->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
    release_entry(ctx);
    expectReleased(ctx);
}

// The sample counter runs past 2^31 samples (13.5 hours) without wrapping:
// the timestamps, and with them the written position, keep growing.
TEST_F(EntryTest, TimestampsBeyondThirtyTwoBitsKeepIncreasing) {
    AVConvert *ctx = convert_context_get();
    ASSERT_TRUE(prepare("s16.flac", "long.mp3"));
    const int64_t start = int64_t{1} << 32;
    engine_state::sample_counter = start;

    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool more = true;
    while (more) {
        more = av_read_frame(ctx->input_context, packet) >= 0;  // then an empty packet drains
        if (avcodec_send_packet(ctx->audio_decoder_context, more ? packet : nullptr) >= 0)
            while (avcodec_receive_frame(ctx->audio_decoder_context, frame) >= 0) {
                ASSERT_EQ(queue_decoded_frame(ctx, frame), QueueResult::Continue);
                encode_ready_frames(ctx);
            }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    flush_sample_queue(ctx);
    flush_encoder(ctx);
    av_write_trailer(ctx->output_context);
    const int64_t encoded = engine_state::sample_counter - start;
    const double position = ctx->position_seconds;
    release_entry(ctx);

    EXPECT_EQ(encoded, paddedToFrames(22050));
    EXPECT_GT(position, static_cast<double>(start) / 44100);
    EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_PENDING);  // nothing failed
}

}  // namespace
