#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/engine_state.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

namespace engine_state {
AVFrame *decoded_frame = nullptr;
AVFrame *encoder_frame = nullptr;
AVPacket *output_packet = nullptr;
uint8_t **resample_planes = nullptr;
int resample_linesize = 0;
int resample_capacity = 0;
int bytes_per_sample = 0;
int frame_bytes = 0;
int64_t sample_counter = 0;
const char *tag_title = nullptr;
const char *tag_artist = nullptr;
const char *tag_album = nullptr;
int input_sample_rate = 0;
int input_channels = 0;
AVSampleFormat input_sample_format = AV_SAMPLE_FMT_NONE;
}  // namespace engine_state

using namespace engine_state;

namespace {

void mark_failed(AVConvert *ctx) {
    const int32_t i = ctx->current_index.load(std::memory_order_relaxed);
    if (i >= 0 && i < MAX_BATCH_FILES) ctx->file_status[i].store(FILE_STATUS_FAILED, std::memory_order_relaxed);
}

bool is_planar(const AVConvert *ctx) {
    return av_sample_fmt_is_planar(ctx->encoder_context->sample_fmt) != 0;
}

// Number of queues in use and the bytes of one encoder frame in each.
int queue_count(const AVConvert *ctx) {
    return is_planar(ctx) ? ctx->encoder_context->ch_layout.nb_channels : 1;
}

size_t frame_unit(const AVConvert *ctx) {
    return is_planar(ctx) ? static_cast<size_t>(ctx->encoder_context->frame_size) * bytes_per_sample
                          : static_cast<size_t>(frame_bytes);
}

// The fill level common to all queues (they only differ after a failed append).
size_t queued_bytes(const AVConvert *ctx) {
    size_t level = av_fifo_can_read(ctx->sample_fifos[0]);
    for (int q = 1; q < queue_count(ctx); ++q) level = std::min(level, av_fifo_can_read(ctx->sample_fifos[q]));
    return level;
}

bool append(AVFifo *queue, const uint8_t *data, size_t bytes) {
    if (bytes == 0) return true;
    const size_t room = av_fifo_can_write(queue);
    if (room < bytes && av_fifo_grow2(queue, bytes - room) < 0) return false;
    return av_fifo_write(queue, data, bytes) >= 0;
}

// Appends samples in the encoder's format: one plane per queue when planar,
// interleaved samples in queue 0 otherwise.
bool append_samples(AVConvert *ctx, uint8_t *const *planes, int samples) {
    if (samples <= 0) return true;
    const size_t plane_bytes = static_cast<size_t>(samples) * bytes_per_sample;
    if (is_planar(ctx)) {
        for (int c = 0; c < queue_count(ctx); ++c)
            if (!append(ctx->sample_fifos[c], planes[c], plane_bytes)) return false;
        return true;
    }
    return append(ctx->sample_fifos[0], planes[0], plane_bytes * ctx->encoder_context->ch_layout.nb_channels);
}

enum class Adapt { Ready, SkipFrame, EndInput };

// A decoder may deliver a format other than the one its context announced
// at set-up (or change it mid-stream); the queues are then fed through a
// resampler built for what actually arrives. The old resampler still holds
// the tail of the audio before the change, which goes to the queues first.
Adapt adapt_to_frame(AVConvert *ctx, const AVFrame *frame) {
    if (frame->sample_rate == input_sample_rate && frame->ch_layout.nb_channels == input_channels &&
        frame->format == input_sample_format)
        return Adapt::Ready;
    AVCodecContext *encoder = ctx->encoder_context;  // FFmpeg 5.1's swr_alloc_set_opts2 wants non-const
    if (drain_resampler(ctx) == QueueResult::EndInput) return Adapt::EndInput;
    swr_free(&ctx->resampler);
    input_sample_rate = frame->sample_rate;
    input_channels = frame->ch_layout.nb_channels;
    input_sample_format = static_cast<AVSampleFormat>(frame->format);
    if (input_sample_rate == encoder->sample_rate && input_channels == encoder->ch_layout.nb_channels &&
        input_sample_format == encoder->sample_fmt)
        return Adapt::Ready;

    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, input_channels);
    else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
        return Adapt::SkipFrame;
    const bool ok = swr_alloc_set_opts2(&ctx->resampler, &encoder->ch_layout, encoder->sample_fmt,
                                        encoder->sample_rate, &layout, input_sample_format, input_sample_rate,
                                        0, nullptr) >= 0 &&
                    swr_init(ctx->resampler) >= 0;
    av_channel_layout_uninit(&layout);
    if (!ok) {
        swr_free(&ctx->resampler);
        input_sample_format = AV_SAMPLE_FMT_NONE;  // try again with the next frame
    }
    return ok ? Adapt::Ready : Adapt::SkipFrame;
}

bool ensure_resample_capacity(AVConvert *ctx, int64_t samples) {
    const AVCodecContext *encoder = ctx->encoder_context;
    if (samples > INT32_MAX / 16) return false;
    const int wanted = static_cast<int>(std::max<int64_t>(samples, 1));
    if (resample_planes == nullptr) {
        if (av_samples_alloc_array_and_samples(&resample_planes, &resample_linesize, encoder->ch_layout.nb_channels,
                                               wanted, encoder->sample_fmt, 0) < 0)
            return false;
        resample_capacity = wanted;
        return true;
    }
    if (wanted <= resample_capacity) return true;
    av_freep(&resample_planes[0]);
    if (av_samples_alloc(resample_planes, &resample_linesize, encoder->ch_layout.nb_channels, wanted,
                         encoder->sample_fmt, 0) < 0) {
        resample_capacity = 0;
        return false;
    }
    resample_capacity = wanted;
    return true;
}

bool ensure_encode_buffer(AVConvert *ctx) {
    if (ctx->encode_buffer == nullptr) ctx->encode_buffer = static_cast<uint8_t *>(av_malloc(frame_bytes));
    return ctx->encode_buffer != nullptr;
}

// Moves up to one frame's worth from each queue into encode_buffer and pads
// the rest of each plane with zero bytes (silence in every encoder format).
void take_frame(AVConvert *ctx) {
    const size_t unit = frame_unit(ctx);
    for (int q = 0; q < queue_count(ctx); ++q) {
        uint8_t *plane = ctx->encode_buffer + q * unit;
        const size_t n = std::min(unit, av_fifo_can_read(ctx->sample_fifos[q]));
        if (n > 0) av_fifo_read(ctx->sample_fifos[q], plane, n);
        if (n < unit) memset(plane + n, 0, unit - n);
    }
}

}  // namespace

void release_working_values() {
    av_frame_free(&decoded_frame);
    av_frame_free(&encoder_frame);
    av_packet_free(&output_packet);
    if (resample_planes != nullptr) {
        av_freep(&resample_planes[0]);
        av_freep(&resample_planes);
    }
    resample_linesize = 0;
    resample_capacity = 0;
}

int32_t progress_from_position(double position_seconds, int64_t duration_us) {
    if (duration_us <= 0) return 0;
    const double percent = position_seconds * 100000000.0 / static_cast<double>(duration_us);
    if (percent >= 100.0) return 100;
    if (!(percent > 0.0)) return 0;  // also NaN; the encoder's first packets start before 0
    return static_cast<int32_t>(percent);
}

QueueResult queue_decoded_frame(AVConvert *ctx, const AVFrame *frame) {
    if (frame == nullptr || frame->nb_samples <= 0) return QueueResult::Continue;
    switch (adapt_to_frame(ctx, frame)) {
    case Adapt::Ready: break;
    case Adapt::SkipFrame: return QueueResult::Continue;  // the frame adds no samples
    case Adapt::EndInput: return QueueResult::EndInput;
    }

    if (ctx->resampler == nullptr) {
        if (!append_samples(ctx, frame->extended_data, frame->nb_samples)) return QueueResult::EndInput;
        return QueueResult::Continue;
    }

    const int64_t out_rate = ctx->encoder_context->sample_rate;
    if (resample_planes == nullptr &&
        !ensure_resample_capacity(ctx, av_rescale_rnd(frame->nb_samples, out_rate, input_sample_rate, AV_ROUND_UP))) {
        mark_failed(ctx);
        return QueueResult::EndInput;
    }
    // The most the resampler can emit now, including what it still holds back.
    const int64_t needed = av_rescale_rnd(swr_get_delay(ctx->resampler, input_sample_rate) + frame->nb_samples,
                                          out_rate, input_sample_rate, AV_ROUND_UP);
    if (!ensure_resample_capacity(ctx, needed)) {
        mark_failed(ctx);
        return QueueResult::EndInput;
    }
    int converted = swr_convert(ctx->resampler, resample_planes, static_cast<int>(needed),
                                const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (converted < 0) converted = 0;
    if (!append_samples(ctx, resample_planes, converted)) return QueueResult::EndInput;
    return QueueResult::Continue;
}

QueueResult drain_resampler(AVConvert *ctx) {
    if (ctx->resampler == nullptr || resample_planes == nullptr) return QueueResult::Continue;
    for (;;) {
        const int converted = swr_convert(ctx->resampler, resample_planes, resample_capacity, nullptr, 0);
        if (converted <= 0) return QueueResult::Continue;
        if (!append_samples(ctx, resample_planes, converted)) return QueueResult::EndInput;
    }
}

void encode_ready_frames(AVConvert *ctx) {
    if (!ensure_encode_buffer(ctx)) {
        mark_failed(ctx);
        return;
    }
    const size_t unit = frame_unit(ctx);
    while (queued_bytes(ctx) >= unit) {
        take_frame(ctx);
        if (encode_and_write_frame(ctx, true) == WriteResult::Failed) return;
    }
}

WriteResult encode_and_write_frame(AVConvert *ctx, bool with_frame) {
    AVCodecContext *encoder = ctx->encoder_context;
    if (encoder == nullptr) return WriteResult::NoPacket;
    if (output_packet == nullptr && (output_packet = av_packet_alloc()) == nullptr) {
        mark_failed(ctx);
        return WriteResult::Failed;
    }

    if (with_frame) {
        if (encoder_frame == nullptr) {
            encoder_frame = av_frame_alloc();
            if (encoder_frame == nullptr || av_channel_layout_copy(&encoder_frame->ch_layout, &encoder->ch_layout) < 0) {
                mark_failed(ctx);
                return WriteResult::Failed;
            }
            encoder_frame->format = encoder->sample_fmt;
            encoder_frame->sample_rate = encoder->sample_rate;
        }
        const int channels = encoder->ch_layout.nb_channels;
        encoder_frame->nb_samples = encoder->frame_size;
        const int size = av_samples_get_buffer_size(nullptr, channels, encoder->frame_size, encoder->sample_fmt, 0);
        const int filled = avcodec_fill_audio_frame(encoder_frame, channels, encoder->sample_fmt,
                                                    ctx->encode_buffer, size, 0);
        encoder_frame->pts = sample_counter;
        sample_counter += encoder->frame_size;
        // An encoder error loses this frame's samples; the timeline goes on.
        if (filled >= 0) (void)avcodec_send_frame(encoder, encoder_frame);
    } else {
        (void)avcodec_send_frame(encoder, nullptr);  // AVERROR_EOF once already flushing
    }

    WriteResult result = WriteResult::NoPacket;
    const AVRational stream_time_base = ctx->output_stream->time_base;
    while (avcodec_receive_packet(encoder, output_packet) >= 0) {
        av_packet_rescale_ts(output_packet, encoder->time_base, stream_time_base);
        output_packet->stream_index = ctx->output_stream->index;
        if (output_packet->pts != AV_NOPTS_VALUE)
            ctx->position_seconds = static_cast<double>(output_packet->pts) * stream_time_base.num / stream_time_base.den;
        if (av_interleaved_write_frame(ctx->output_context, output_packet) < 0) {
            mark_failed(ctx);
            result = WriteResult::Failed;
        } else if (result == WriteResult::NoPacket) {
            result = WriteResult::Written;
        }
        av_packet_unref(output_packet);
    }
    return result;
}

void flush_sample_queue(AVConvert *ctx) {
    if (ctx->sample_fifos[0] == nullptr || queued_bytes(ctx) == 0) return;
    if (!ensure_encode_buffer(ctx)) {
        mark_failed(ctx);
        return;
    }
    while (av_fifo_can_read(ctx->sample_fifos[0]) > 0) {
        take_frame(ctx);
        if (encode_and_write_frame(ctx, true) == WriteResult::Failed) return;
    }
}

void flush_encoder(AVConvert *ctx) {
    while (encode_and_write_frame(ctx, false) == WriteResult::Written) {
    }
}
