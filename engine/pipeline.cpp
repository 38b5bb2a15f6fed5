#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/conversion_entry.h"
#include "engine/engine.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
}


namespace {


bool is_planar(const ConversionEntry &entry) {
    return av_sample_fmt_is_planar(entry.encoder_context->sample_fmt) != 0;
}

// Number of queues in use and the bytes of one encoder frame in each.
int queue_count(const ConversionEntry &entry) {
    return is_planar(entry) ? entry.encoder_context->ch_layout.nb_channels : 1;
}

size_t frame_unit(const ConversionEntry &entry) {
    return is_planar(entry) ? static_cast<size_t>(entry.encoder_context->frame_size) * entry.bytes_per_sample
                          : static_cast<size_t>(entry.frame_bytes);
}

// The fill level common to all queues (they only differ after a failed append).
size_t queued_bytes(const ConversionEntry &entry) {
    size_t level = av_fifo_can_read(entry.sample_fifos[0].get());
    for (int q = 1; q < queue_count(entry); ++q) level = std::min(level, av_fifo_can_read(entry.sample_fifos[q].get()));
    return level;
}

bool append(AVFifo *queue, const uint8_t *data, size_t bytes) {
    if (bytes == 0) return true;
    const size_t room = av_fifo_can_write(queue);
    if (room < bytes && av_fifo_grow2(queue, bytes - room) < 0) return false;
    return av_fifo_write(queue, data, bytes) >= 0;
}

// Appends samples in the encoder's format: one plane per queue when planar,
// interleaved samples in queue 0 otherwise. An entry with a span keeps only
// the samples inside it.
bool append_samples(ConversionEntry &entry, uint8_t *const *planes, int samples) {
    if (samples <= 0) return true;
    int64_t skip = 0;
    int64_t keep = samples;  // one past the last sample kept
    if (entry.has_span()) {
        const int64_t at = entry.span_position;
        entry.span_position += samples;
        skip = std::clamp<int64_t>(entry.span_first - at, 0, samples);
        if (entry.span_end >= 0) keep = std::clamp<int64_t>(entry.span_end - at, 0, samples);
        if (keep <= skip) return true;
    }
    const size_t plane_bytes = static_cast<size_t>(keep - skip) * entry.bytes_per_sample;
    const size_t offset = static_cast<size_t>(skip) * entry.bytes_per_sample;
    if (is_planar(entry)) {
        for (int c = 0; c < queue_count(entry); ++c)
            if (!append(entry.sample_fifos[c].get(), planes[c] + offset, plane_bytes)) return false;
        return true;
    }
    const size_t channels = static_cast<size_t>(entry.encoder_context->ch_layout.nb_channels);
    return append(entry.sample_fifos[0].get(), planes[0] + offset * channels, plane_bytes * channels);
}

enum class Adapt { Ready, SkipFrame, EndInput };

// A decoder may deliver a format other than the one its context announced
// at set-up (or change it mid-stream); the queues are then fed through a
// resampler built for what actually arrives. The old resampler still holds
// the tail of the audio before the change, which goes to the queues first.
Adapt adapt_to_frame(ConversionEntry &entry, const AVFrame *frame) {
    if (frame->sample_rate == entry.input_sample_rate && frame->ch_layout.nb_channels == entry.input_channels &&
        frame->format == entry.input_sample_format)
        return Adapt::Ready;
    // A frame claiming a rate no real audio has (a damaged stream) would have
    // a resampler built that multiplies it without bound.
    if (!audio_format_is_plausible(frame->sample_rate, frame->ch_layout.nb_channels)) return Adapt::SkipFrame;
    AVCodecContext *encoder = entry.encoder_context.get();  // FFmpeg 5.1's swr_alloc_set_opts2 wants non-const
    if (drain_resampler(entry) == QueueResult::EndInput) return Adapt::EndInput;
    entry.resampler.reset();
    entry.input_sample_rate = frame->sample_rate;
    entry.input_channels = frame->ch_layout.nb_channels;
    entry.input_sample_format = static_cast<AVSampleFormat>(frame->format);
    if (entry.input_sample_rate == encoder->sample_rate && entry.input_channels == encoder->ch_layout.nb_channels &&
        entry.input_sample_format == encoder->sample_fmt)
        return Adapt::Ready;

    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, entry.input_channels);
    else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
        return Adapt::SkipFrame;
    SwrContext *resampler = nullptr;
    const bool ok = swr_alloc_set_opts2(&resampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                                        &layout, entry.input_sample_format, entry.input_sample_rate, 0, nullptr) >= 0 &&
                    swr_init(resampler) >= 0;
    entry.resampler.reset(resampler);
    av_channel_layout_uninit(&layout);
    if (!ok) {
        entry.resampler.reset();
        entry.input_sample_format = AV_SAMPLE_FMT_NONE;  // try again with the next frame
    }
    return ok ? Adapt::Ready : Adapt::SkipFrame;
}

bool ensure_resample_capacity(ConversionEntry &entry, int64_t samples) {
    const AVCodecContext *encoder = entry.encoder_context.get();
    if (samples > INT32_MAX / 16) return false;
    const int wanted = static_cast<int>(std::max<int64_t>(samples, 1));
    if (entry.resample_planes == nullptr) {
        uint8_t **planes = nullptr;
        if (av_samples_alloc_array_and_samples(&planes, &entry.resample_linesize, encoder->ch_layout.nb_channels,
                                               wanted, encoder->sample_fmt, 0) < 0)
            return false;
        entry.resample_planes.reset(planes);
        entry.resample_capacity = wanted;
        return true;
    }
    if (wanted <= entry.resample_capacity) return true;
    uint8_t **planes = entry.resample_planes.get();
    av_freep(&planes[0]);
    if (av_samples_alloc(planes, &entry.resample_linesize, encoder->ch_layout.nb_channels, wanted,
                         encoder->sample_fmt, 0) < 0) {
        entry.resample_capacity = 0;
        return false;
    }
    entry.resample_capacity = wanted;
    return true;
}

bool ensure_encode_buffer(ConversionEntry &entry) {
    if (entry.encode_buffer == nullptr) entry.encode_buffer.reset(static_cast<uint8_t *>(av_malloc(entry.frame_bytes)));
    return entry.encode_buffer != nullptr;
}

// Moves up to one frame's worth from each queue into encode_buffer and pads
// the rest of each plane with zero bytes (silence in every encoder format).
// Returns the samples (per channel) taken.
int take_frame(ConversionEntry &entry) {
    const size_t unit = frame_unit(entry);
    size_t taken = 0;
    for (int q = 0; q < queue_count(entry); ++q) {
        uint8_t *plane = entry.encode_buffer.get() + q * unit;
        const size_t n = std::min(unit, av_fifo_can_read(entry.sample_fifos[q].get()));
        if (n > 0) av_fifo_read(entry.sample_fifos[q].get(), plane, n);
        if (n < unit) memset(plane + n, 0, unit - n);
        taken = q == 0 ? n : std::min(taken, n);
    }
    const size_t sample_bytes = is_planar(entry) ? static_cast<size_t>(entry.bytes_per_sample)
                                                 : unit / static_cast<size_t>(entry.encoder_context->frame_size);
    return static_cast<int>(taken / sample_bytes);
}

// The MP3 muxer takes the end padding it writes into the LAME header from
// the discard count of the last packet alone. The encoder's padding at the
// end can reach over more than one packet (the last ones discard part of
// their samples and then all of them), so each packet's count is carried
// into the next one's: the last packet then states the whole padding.
void carry_end_discard(ConversionEntry &entry, AVPacket *packet) {
    size_t size = 0;
    uint8_t *skip = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    const uint32_t own = skip != nullptr && size >= 10 ? AV_RL32(skip + 4) : 0;
    if (own == 0) {
        entry.end_discard = 0;
        return;
    }
    entry.end_discard += own;
    AV_WL32(skip + 4, static_cast<uint32_t>(std::min<int64_t>(entry.end_discard, UINT32_MAX)));
}

// The first `samples` samples of encode_buffer, the audio about to be
// encoded, to the loudness measure (when there is one).
void measure_frame(ConversionEntry &entry, int samples) {
    entry.loudness.add(entry.encode_buffer.get(), entry.encoder_context->sample_fmt, frame_unit(entry), samples);
}

bool muxer_takes_last_discard(const ConversionEntry &entry) {
    const AVFormatContext *output = entry.output_context.get();
    return output != nullptr && output->oformat != nullptr && strcmp(output->oformat->name, "mp3") == 0;
}

}  // namespace

int32_t progress_from_position(double position_seconds, int64_t duration_us) {
    if (duration_us <= 0) return 0;
    const double percent = position_seconds * 100000000.0 / static_cast<double>(duration_us);
    if (percent >= 100.0) return 100;
    if (!(percent > 0.0)) return 0;  // also NaN; the encoder's first packets start before 0
    return static_cast<int32_t>(percent);
}

QueueResult queue_decoded_frame(ConversionEntry &entry, const AVFrame *frame) {
    if (frame == nullptr || frame->nb_samples <= 0) return QueueResult::Continue;
    if (entry.span_complete()) return QueueResult::EndInput;
    if (entry.has_span()) entry.span_source_position += frame->nb_samples;
    switch (adapt_to_frame(entry, frame)) {
    case Adapt::Ready: break;
    case Adapt::SkipFrame: return QueueResult::Continue;  // the frame adds no samples
    case Adapt::EndInput: return QueueResult::EndInput;
    }

    if (entry.resampler == nullptr) {
        if (!append_samples(entry, frame->extended_data, frame->nb_samples)) return QueueResult::EndInput;
        return entry.span_complete() ? QueueResult::EndInput : QueueResult::Continue;
    }

    const int64_t out_rate = entry.encoder_context->sample_rate;
    if (entry.resample_planes == nullptr &&
        !ensure_resample_capacity(entry, av_rescale_rnd(frame->nb_samples, out_rate, entry.input_sample_rate, AV_ROUND_UP))) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        return QueueResult::EndInput;
    }
    // The most the resampler can emit now, including what it still holds back.
    const int64_t needed = av_rescale_rnd(swr_get_delay(entry.resampler.get(), entry.input_sample_rate) + frame->nb_samples,
                                          out_rate, entry.input_sample_rate, AV_ROUND_UP);
    if (!ensure_resample_capacity(entry, needed)) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        return QueueResult::EndInput;
    }
    int converted = swr_convert(entry.resampler.get(), entry.resample_planes.get(), static_cast<int>(needed),
                                const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (converted < 0) converted = 0;
    if (!append_samples(entry, entry.resample_planes.get(), converted)) return QueueResult::EndInput;
    return entry.span_complete() ? QueueResult::EndInput : QueueResult::Continue;
}

QueueResult drain_resampler(ConversionEntry &entry) {
    if (entry.resampler == nullptr || entry.resample_planes == nullptr) return QueueResult::Continue;
    for (;;) {
        const int converted = swr_convert(entry.resampler.get(), entry.resample_planes.get(), entry.resample_capacity, nullptr, 0);
        if (converted <= 0) return QueueResult::Continue;
        if (!append_samples(entry, entry.resample_planes.get(), converted)) return QueueResult::EndInput;
    }
}

void encode_ready_frames(ConversionEntry &entry) {
    if (!ensure_encode_buffer(entry)) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        return;
    }
    const size_t unit = frame_unit(entry);
    while (queued_bytes(entry) >= unit) {
        take_frame(entry);
        measure_frame(entry, entry.encoder_context->frame_size);
        if (encode_and_write_frame(entry, entry.encoder_context->frame_size) == WriteResult::Failed) return;
    }
}

WriteResult encode_and_write_frame(ConversionEntry &entry, int samples) {
    AVCodecContext *encoder = entry.encoder_context.get();
    if (encoder == nullptr || entry.measure_only) return WriteResult::NoPacket;
    if (entry.output_packet == nullptr) entry.output_packet.reset(av_packet_alloc());
    AVPacket *output_packet = entry.output_packet.get();
    if (output_packet == nullptr) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        return WriteResult::Failed;
    }

    if (samples > 0) {
        if (entry.encoder_frame == nullptr) {
            entry.encoder_frame.reset(av_frame_alloc());
            AVFrame *made = entry.encoder_frame.get();
            if (made == nullptr || av_channel_layout_copy(&made->ch_layout, &encoder->ch_layout) < 0) {
                entry.fail(FAILURE_OUT_OF_MEMORY);
                return WriteResult::Failed;
            }
            made->format = encoder->sample_fmt;
            made->sample_rate = encoder->sample_rate;
        }
        AVFrame *encoder_frame = entry.encoder_frame.get();
        const int channels = encoder->ch_layout.nb_channels;
        // The planes lie a whole frame apart in encode_buffer, also when
        // the frame holds fewer samples.
        encoder_frame->nb_samples = encoder->frame_size;
        const int size = av_samples_get_buffer_size(nullptr, channels, encoder->frame_size, encoder->sample_fmt, 0);
        const int filled = avcodec_fill_audio_frame(encoder_frame, channels, encoder->sample_fmt,
                                                    entry.encode_buffer.get(), size, 0);
        encoder_frame->nb_samples = std::min(samples, encoder->frame_size);
        encoder_frame->pts = entry.sample_counter;
        entry.sample_counter += encoder_frame->nb_samples;
        // An encoder error loses this frame's samples; the timeline goes on.
        if (filled >= 0) (void)avcodec_send_frame(encoder, encoder_frame);
    } else {
        (void)avcodec_send_frame(encoder, nullptr);  // AVERROR_EOF once already flushing
    }

    WriteResult result = WriteResult::NoPacket;
    const bool to_sink = static_cast<bool>(entry.packet_sink);
    const AVRational stream_time_base = to_sink ? encoder->time_base : entry.output_stream->time_base;
    const bool carry_discard = to_sink || muxer_takes_last_discard(entry);
    while (avcodec_receive_packet(encoder, output_packet) >= 0) {
        if (carry_discard) carry_end_discard(entry, output_packet);
        av_packet_rescale_ts(output_packet, encoder->time_base, stream_time_base);
        if (!to_sink) output_packet->stream_index = entry.output_stream->index;
        if (output_packet->pts != AV_NOPTS_VALUE)
            entry.position_seconds = static_cast<double>(output_packet->pts) * stream_time_base.num / stream_time_base.den;
        const bool written = to_sink ? entry.packet_sink(output_packet)
                                     : av_interleaved_write_frame(entry.output_context.get(), output_packet) >= 0;
        if (!written) {
            entry.fail(to_sink ? FAILURE_WRITE : entry.write_failure());
            result = WriteResult::Failed;
        } else {
            ++entry.audio_packets_written;
            if (result == WriteResult::NoPacket) result = WriteResult::Written;
        }
        av_packet_unref(output_packet);
    }
    return result;
}

void flush_sample_queue(ConversionEntry &entry) {
    if (entry.sample_fifos[0] == nullptr || queued_bytes(entry) == 0) return;
    if (!ensure_encode_buffer(entry)) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        return;
    }
    // An encoder that takes a short last frame learns where the audio ends
    // and states its padding; any other gets the frame padded with silence.
    const AVCodecContext *encoder = entry.encoder_context.get();
    const bool short_last_frame = encoder->codec != nullptr && (encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    while (av_fifo_can_read(entry.sample_fifos[0].get()) > 0) {
        const int samples = take_frame(entry);
        if (short_last_frame && samples == 0) continue;  // less than one sample: nothing to encode
        measure_frame(entry, samples);  // the audio, not the padding
        if (encode_and_write_frame(entry, short_last_frame ? samples : encoder->frame_size) == WriteResult::Failed) return;
    }
}

void flush_encoder(ConversionEntry &entry) {
    while (encode_and_write_frame(entry, 0) == WriteResult::Written) {
    }
}
