// prepare_entry / release_entry and the sample pipeline driven step by step
// on one entry's working state, where the set-up's decisions are visible.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "engine/conversion_entry.h"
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
    static std::unique_ptr<ConversionEntry> prepare(const std::string &input, const std::string &output,
                                                    int32_t bitRate = 320000) {
        AVConvert *ctx = prepareBatch({{*dir_ / input, *dir_ / output}}, bitRate);
        auto entry = std::make_unique<ConversionEntry>(*ctx, 0);
        if (!prepare_entry(*entry)) return nullptr;
        return entry;
    }

    // Reads, decodes and queues up to `packets` packets of the input and
    // encodes what became ready, as the batch loop does. At the end of the
    // input the decoder is drained and false returned.
    static bool feedPackets(ConversionEntry &entry, int packets) {
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        bool more = true;
        for (int n = 0; n < packets && more; ++n) {
            more = av_read_frame(entry.input_context.get(), packet) >= 0;  // then an empty packet drains
            if (avcodec_send_packet(entry.audio_decoder_context.get(), more ? packet : nullptr) >= 0)
                while (avcodec_receive_frame(entry.audio_decoder_context.get(), frame) >= 0) {
                    EXPECT_EQ(queue_decoded_frame(entry, frame), QueueResult::Continue);
                    encode_ready_frames(entry);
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

    static void expectReleased(const ConversionEntry &entry) {
        EXPECT_EQ(entry.input_context, nullptr);
        EXPECT_EQ(entry.audio_decoder_context, nullptr);
        EXPECT_EQ(entry.output_context, nullptr);
        EXPECT_EQ(entry.output_stream, nullptr);
        EXPECT_EQ(entry.encoder_context, nullptr);
        EXPECT_EQ(entry.resampler, nullptr);
        EXPECT_EQ(entry.sample_fifos[0], nullptr);
        EXPECT_EQ(entry.sample_fifos[1], nullptr);
        EXPECT_EQ(entry.encode_buffer, nullptr);
        EXPECT_EQ(entry.input_packet, nullptr);
        EXPECT_EQ(entry.decoded_frame, nullptr);
        EXPECT_EQ(entry.encoder_frame, nullptr);
        EXPECT_EQ(entry.resample_planes, nullptr);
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        std::unique_ptr<ConversionEntry> entry = prepare(c.input, std::string(c.input) + ".mp3");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->resampler != nullptr, c.resampler);
        EXPECT_EQ(entry->audio_stream_index, 0);
        ASSERT_NE(entry->encoder_context, nullptr);
        EXPECT_EQ(entry->encoder_context->codec_id, AV_CODEC_ID_MP3);
        EXPECT_EQ(entry->encoder_context->sample_fmt, AV_SAMPLE_FMT_S32P);
        EXPECT_EQ(entry->encoder_context->sample_rate, 44100);
        EXPECT_EQ(entry->encoder_context->ch_layout.nb_channels, 2);
        EXPECT_EQ(entry->encoder_context->bit_rate, 320000);
        EXPECT_EQ(entry->encoder_context->frame_size, 1152);
        EXPECT_EQ(entry->encoder_context->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
        EXPECT_EQ(entry->output_stream->codecpar->codec_id, AV_CODEC_ID_MP3);
        EXPECT_EQ(entry->output_stream->codecpar->bit_rate, 320000);
        EXPECT_NE(entry->sample_fifos[0], nullptr);
        EXPECT_NE(entry->sample_fifos[1], nullptr);  // one queue per plane
        EXPECT_EQ(entry->frame_bytes, 9216);
        release_entry(*entry);
        expectReleased(*entry);
    }
}

// MP4-family muxers want the codec headers out of band (.mp3 does not: see above).
TEST_F(EntryTest, Mp4OutputAsksForGlobalHeaders) {
    std::unique_ptr<ConversionEntry> entry = prepare("s16.flac", "global.mp4");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->encoder_context->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
    release_entry(*entry);
    expectReleased(*entry);
}

// The sample counter runs past 2^31 samples (13.5 hours) without wrapping:
// the timestamps, and with them the written position, keep growing.
TEST_F(EntryTest, TimestampsBeyondThirtyTwoBitsKeepIncreasing) {
    std::unique_ptr<ConversionEntry> entry = prepare("s16.flac", "long.mp3");
    ASSERT_TRUE(entry);
    const int64_t start = int64_t{1} << 32;
    entry->sample_counter = start;

    feedPackets(*entry, INT_MAX);
    flush_sample_queue(*entry);
    flush_encoder(*entry);
    av_write_trailer(entry->output_context.get());
    const int64_t encoded = entry->sample_counter - start;
    const double position = entry->position_seconds;
    release_entry(*entry);

    EXPECT_EQ(encoded, 22050);
    EXPECT_GT(position, static_cast<double>(start) / 44100);
    EXPECT_FALSE(entry->failed);
}

// Every encoder frame carries frame_size samples stamped with the samples
// before it (0, frame_size, ...). At the end of the input the 1000 samples
// left go as a last frame of 1000 to an encoder that takes a short last
// frame (the MP3 encoder), and are followed by silence up to a whole frame
// for any other (the WMA encoder).
TEST_F(EntryTest, FramesAreStampedInSamplesAndTheLastIsShortOrPaddedWithSilence) {
    struct Case {
        const char *output;
        int32_t codecId;
        AVSampleFormat format;  // the encoder's, planar 32-bit in both
        bool shortLast;
    };
    const Case cases[] = {
        {"short_last.mp3", AV_CODEC_ID_MP3, AV_SAMPLE_FMT_S32P, true},
        {"padded_last.wma", AV_CODEC_ID_WMAV2, AV_SAMPLE_FMT_FLTP, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        AVConvert *ctx = prepareBatch({{*dir_ / "s32p.m4a", *dir_ / c.output}}, 128000, c.codecId);
        auto entry = std::make_unique<ConversionEntry>(*ctx, 0);
        ASSERT_TRUE(prepare_entry(*entry));
        ASSERT_EQ(entry->encoder_context->sample_fmt, c.format);
        EXPECT_EQ((entry->encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0, c.shortLast);
        entry->sample_counter = 0;  // as the batch loop starts every entry
        const int frameSize = entry->encoder_context->frame_size;
        // Frames in the encoder's format go to the queues as they are; the
        // values are tiny but valid floats as well.
        AVFrame *frame = makeFrame(c.format, 44100, 2, frameSize + 1000);
        ASSERT_NE(frame, nullptr);
        const auto sample = [](int ch, int i) { return static_cast<int32_t>((ch + 1) << 24 | (i + 1)); };
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frame->nb_samples; ++i)
                reinterpret_cast<int32_t *>(frame->extended_data[ch])[i] = sample(ch, i);
        // Not zero to begin with, so that the padding has to be written.
        entry->encode_buffer.reset(static_cast<uint8_t *>(av_malloc(entry->frame_bytes)));
        memset(entry->encode_buffer.get(), 0x55, entry->frame_bytes);
        const auto plane = [&entry, frameSize](int ch) {
            return reinterpret_cast<const int32_t *>(entry->encode_buffer.get()) + ch * frameSize;
        };

        ASSERT_EQ(queue_decoded_frame(*entry, frame), QueueResult::Continue);
        EXPECT_EQ(entry->resampler, nullptr);
        encode_ready_frames(*entry);
        ASSERT_NE(entry->encoder_frame, nullptr);
        EXPECT_EQ(entry->encoder_frame->pts, 0);
        EXPECT_EQ(entry->encoder_frame->nb_samples, frameSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frameSize; ++i) ASSERT_EQ(plane(ch)[i], sample(ch, i)) << ch << ":" << i;

        flush_sample_queue(*entry);
        EXPECT_EQ(entry->encoder_frame->pts, frameSize);
        EXPECT_EQ(entry->encoder_frame->nb_samples, c.shortLast ? 1000 : frameSize);
        EXPECT_EQ(entry->sample_counter, frameSize + (c.shortLast ? 1000 : frameSize));
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < 1000; ++i) ASSERT_EQ(plane(ch)[i], sample(ch, frameSize + i)) << ch << ":" << i;
            if (!c.shortLast) {
                for (int i = 1000; i < frameSize; ++i) ASSERT_EQ(plane(ch)[i], 0) << ch << ":" << i;
            }
        }
        flush_encoder(*entry);
        EXPECT_FALSE(entry->failed);
        av_frame_free(&frame);
        release_entry(*entry);
        expectReleased(*entry);
    }
}

// An entry stopped part way (here after a few packets of the input) is
// finalised like one at its end: the encoder is given exactly the samples
// that were queued, and the output decodes to exactly those, also when they
// end within a frame.
TEST_F(EntryTest, OutputOfAnEntryEndedPartWayHoldsExactlyTheSamplesEncoded) {
    for (int packets : {1, 2, 3}) {
        SCOPED_TRACE(packets);
        const std::string output = "part_" + std::to_string(packets) + ".mp3";
        std::unique_ptr<ConversionEntry> entry = prepare("s32p_48k.m4a", output);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(feedPackets(*entry, packets)) << "the input ended before the stop";
        EXPECT_EQ(drain_resampler(*entry), QueueResult::Continue);
        const int64_t queued = entry->sample_counter + static_cast<int64_t>(av_fifo_can_read(entry->sample_fifos[0].get())) /
                                                           entry->bytes_per_sample;  // planar: one channel per queue
        flush_sample_queue(*entry);
        flush_encoder(*entry);
        finish_entry_output(*entry);
        const int64_t encoded = entry->sample_counter;
        EXPECT_FALSE(entry->failed);
        release_entry(*entry);

        EXPECT_NE(queued % kEncoderFrame, 0) << "the last frame is short";
        EXPECT_EQ(encoded, queued);
        EXPECT_EQ(fixtures::readMedia(*dir_ / output).decodedSamples, queued);
    }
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
    std::unique_ptr<ConversionEntry> entry = prepare("s16.flac", "write_fails.mp3");
    ASSERT_TRUE(entry);
    AVFormatContext *output = entry->output_context.get();
    AVIOContext *file = output->pb;  // the header is in the file; the packets go to the writer
    Writer writer;
    constexpr int kBuffer = 4096;
    output->pb = avio_alloc_context(static_cast<uint8_t *>(av_malloc(kBuffer)), kBuffer, 1, &writer, nullptr,
                                    &Writer::write, nullptr);
    ASSERT_NE(output->pb, nullptr);
    output->flush_packets = 1;  // each packet reaches the writer within its own write call

    bool more = true;
    while (more && !entry->failed) more = feedPackets(*entry, 1);
    ASSERT_TRUE(entry->failed);
    ASSERT_TRUE(more) << "the first write failed only at the end of the input";
    EXPECT_GE(writer.calls, 1);
    EXPECT_EQ(writer.accepted, 0);

    // The device takes data again (its error, sticky in the I/O context, cleared).
    writer.failing = false;
    output->pb->error = 0;
    const int refused = writer.calls;
    while (feedPackets(*entry, 1)) {
    }
    EXPECT_GT(writer.calls, refused);
    EXPECT_GE(writer.accepted, 5 * 1040);  // 5 of the 20 frames at 320 kbit/s, at least, before the end
    flush_sample_queue(*entry);
    flush_encoder(*entry);
    EXPECT_TRUE(entry->failed);

    av_freep(&output->pb->buffer);
    avio_context_free(&output->pb);
    output->pb = file;  // the entry's own writer, released with it
    release_entry(*entry);
    expectReleased(*entry);
}

// A decoder that changes rate and channels mid-stream: the resampler built
// for the old format gives up what it still holds before it is replaced, so
// both parts arrive whole (4800 samples at 48 kHz and 2205 at 22.05 kHz are
// 4410 samples each at 44.1 kHz).
TEST_F(EntryTest, ResamplerIsDrainedBeforeAFormatChangeReplacesIt) {
    std::unique_ptr<ConversionEntry> entry = prepare("s16.flac", "format_change.mp3");
    ASSERT_TRUE(entry);
    AVFrame *before = makeFrame(AV_SAMPLE_FMT_FLTP, 48000, 2, 4800);
    AVFrame *after = makeFrame(AV_SAMPLE_FMT_S16, 22050, 1, 2205);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(queue_decoded_frame(*entry, before), QueueResult::Continue);
    EXPECT_EQ(queue_decoded_frame(*entry, after), QueueResult::Continue);
    EXPECT_EQ(drain_resampler(*entry), QueueResult::Continue);
    const size_t bytes = av_fifo_can_read(entry->sample_fifos[0].get());
    EXPECT_EQ(av_fifo_can_read(entry->sample_fifos[1].get()), bytes);
    EXPECT_EQ(static_cast<int64_t>(bytes) / entry->bytes_per_sample, 4410 + 4410);
    av_frame_free(&before);
    av_frame_free(&after);
    release_entry(*entry);
    expectReleased(*entry);
}

}  // namespace
