// prepare_entry / release_entry and the sample pipeline driven step by step
// on the record, where the set-up's decisions are visible.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "engine/engine_state.h"
#include "tests/engine/engine_test_util.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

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

    // Reads, decodes and queues up to `packets` packets of the input and
    // encodes what became ready, as the batch loop does. At the end of the
    // input the decoder is drained and false returned.
    static bool feedPackets(AVConvert *ctx, int packets) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        bool more = true;
        for (int n = 0; n < packets && more; ++n) {
            more = av_read_frame(ctx->input_context, packet) >= 0;  // then an empty packet drains
            if (avcodec_send_packet(ctx->audio_decoder_context, more ? packet : nullptr) >= 0)
                while (avcodec_receive_frame(ctx->audio_decoder_context, frame) >= 0) {
                    EXPECT_EQ(queue_decoded_frame(ctx, frame), QueueResult::Continue);
                    encode_ready_frames(ctx);
                }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        av_frame_free(&frame);
        return more;
    }

    // A frame as a decoder would deliver it, all samples silent.
    static AVFrame *makeFrame(AVSampleFormat format, int sampleRate, int channels, int samples) {
        AVFrame *frame = av_frame_alloc();
        frame->format = format;
        frame->sample_rate = sampleRate;
        av_channel_layout_default(&frame->ch_layout, channels);
        frame->nb_samples = samples;
        if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
        if (frame != nullptr) av_samples_set_silence(frame->extended_data, 0, samples, channels, format);
        return frame;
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

    feedPackets(ctx, INT_MAX);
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

// Every encoder frame carries frame_size samples stamped with the samples
// before it (0, 1152, ...); at the end of the input the 1000 samples left
// are followed by 152 of silence.
TEST_F(EntryTest, FramesAreStampedInSamplesAndTheLastIsPaddedWithSilence) {
    AVConvert *ctx = convert_context_get();
    ASSERT_TRUE(prepare("s32p.m4a", "padded.mp3"));
    ASSERT_EQ(ctx->resampler, nullptr);  // the planes go to the queues as they are
    engine_state::sample_counter = 0;      // as the batch loop starts every entry
    constexpr int kFrame = kEncoderFrame;
    AVFrame *frame = makeFrame(AV_SAMPLE_FMT_S32P, 44100, 2, kFrame + 1000);
    ASSERT_NE(frame, nullptr);
    const auto sample = [](int c, int i) { return static_cast<int32_t>((c + 1) << 24 | (i + 1)); };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frame->nb_samples; ++i) reinterpret_cast<int32_t *>(frame->extended_data[c])[i] = sample(c, i);
    // Not zero to begin with, so that the padding has to be written.
    ctx->encode_buffer = static_cast<uint8_t *>(av_malloc(engine_state::frame_bytes));
    memset(ctx->encode_buffer, 0x55, engine_state::frame_bytes);
    const auto plane = [ctx](int c) { return reinterpret_cast<const int32_t *>(ctx->encode_buffer) + c * kFrame; };

    ASSERT_EQ(queue_decoded_frame(ctx, frame), QueueResult::Continue);
    encode_ready_frames(ctx);
    ASSERT_NE(engine_state::encoder_frame, nullptr);
    EXPECT_EQ(engine_state::encoder_frame->pts, 0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrame; ++i) ASSERT_EQ(plane(c)[i], sample(c, i)) << c << ":" << i;

    flush_sample_queue(ctx);
    EXPECT_EQ(engine_state::encoder_frame->pts, kFrame);
    EXPECT_EQ(engine_state::sample_counter, 2 * kFrame);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(plane(c)[i], sample(c, kFrame + i)) << c << ":" << i;
        for (int i = 1000; i < kFrame; ++i) ASSERT_EQ(plane(c)[i], 0) << c << ":" << i;
    }
    flush_encoder(ctx);
    av_frame_free(&frame);
    release_entry(ctx);
    expectReleased(ctx);
}

// The output I/O of one entry: counts its calls, refuses them while failing.
struct Writer {
    int calls = 0;
    int64_t accepted = 0;
    bool failing = true;

    static int write(void *opaque, uint8_t *, int size) {
        Writer *writer = static_cast<Writer *>(opaque);
        ++writer->calls;
        if (writer->failing) return AVERROR(EIO);
        writer->accepted += size;
        return size;
    }
};

// A packet that cannot be written in the middle of an entry marks it failed
// (nothing else has looked at the output yet: no trailer, no closing), the
// entry goes on, and the packets after it reach the writer again once it
// takes them; the failure is never cleared.
TEST_F(EntryTest, FailedWriteMidEntryMarksItFailedAndLaterPacketsAreStillWritten) {
    AVConvert *ctx = convert_context_get();
    ASSERT_TRUE(prepare("s16.flac", "write_fails.mp3"));
    AVFormatContext *output = ctx->output_context;
    avio_closep(&output->pb);  // the header is in the file; the packets go to the writer
    Writer writer;
    constexpr int kBuffer = 4096;
    output->pb = avio_alloc_context(static_cast<uint8_t *>(av_malloc(kBuffer)), kBuffer, 1, &writer, nullptr,
                                    &Writer::write, nullptr);
    ASSERT_NE(output->pb, nullptr);
    output->flush_packets = 1;  // each packet reaches the writer within its own write call

    bool more = true;
    while (more && ctx->file_status[0].load() != FILE_STATUS_FAILED) more = feedPackets(ctx, 1);
    ASSERT_EQ(ctx->file_status[0].load(), FILE_STATUS_FAILED);
    ASSERT_TRUE(more) << "the first write failed only at the end of the input";
    EXPECT_GE(writer.calls, 1);
    EXPECT_EQ(writer.accepted, 0);

    // The device takes data again (its error, sticky in the I/O context, cleared).
    writer.failing = false;
    output->pb->error = 0;
    const int refused = writer.calls;
    while (feedPackets(ctx, 1)) {
    }
    EXPECT_GT(writer.calls, refused);
    EXPECT_GE(writer.accepted, 5 * 1040);  // 5 of the 20 frames at 320 kbit/s, at least, before the end
    flush_sample_queue(ctx);
    flush_encoder(ctx);
    EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_FAILED);

    av_freep(&output->pb->buffer);
    avio_context_free(&output->pb);
    release_entry(ctx);
    expectReleased(ctx);
}

// A decoder that changes rate and channels mid-stream: the resampler built
// for the old format gives up what it still holds before it is replaced, so
// both parts arrive whole (4800 samples at 48 kHz and 2205 at 22.05 kHz are
// 4410 samples each at 44.1 kHz).
TEST_F(EntryTest, ResamplerIsDrainedBeforeAFormatChangeReplacesIt) {
    AVConvert *ctx = convert_context_get();
    ASSERT_TRUE(prepare("s16.flac", "format_change.mp3"));
    AVFrame *before = makeFrame(AV_SAMPLE_FMT_FLTP, 48000, 2, 4800);
    AVFrame *after = makeFrame(AV_SAMPLE_FMT_S16, 22050, 1, 2205);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(queue_decoded_frame(ctx, before), QueueResult::Continue);
    EXPECT_EQ(queue_decoded_frame(ctx, after), QueueResult::Continue);
    EXPECT_EQ(drain_resampler(ctx), QueueResult::Continue);
    const size_t bytes = av_fifo_can_read(ctx->sample_fifos[0]);
    EXPECT_EQ(av_fifo_can_read(ctx->sample_fifos[1]), bytes);
    EXPECT_EQ(static_cast<int64_t>(bytes) / engine_state::bytes_per_sample, 4410 + 4410);
    av_frame_free(&before);
    av_frame_free(&after);
    release_entry(ctx);
    expectReleased(ctx);
}

}  // namespace
