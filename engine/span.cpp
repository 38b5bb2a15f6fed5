// A span of the source: seeking to its start and learning where the decoded
// audio stands. The pipeline (append_samples) keeps exactly the span's
// samples; this file gets the position right.
#include <algorithm>

#include "engine/conversion_entry.h"
#include "engine/engine.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace {

// How far before the span's start the input is sought. Lossless formats
// would need nothing; decoders with overlapping frames (AAC, MP3, Opus) give
// correct audio only after a few frames, and the resampler settles on the
// audio before the span, so that meeting spans join without a seam.
constexpr int64_t kPrerollUs = 500000;

const AVStream *audio_stream(const ConversionEntry &entry) {
    return entry.input_context->streams[entry.audio_stream_index];
}

// The timestamp of the stream's first sample.
int64_t stream_origin(const AVStream *stream) {
    return stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
}

}  // namespace

void set_entry_span(ConversionEntry &entry, const SourceSpan &span) {
    entry.span = span;
    entry.span_first = 0;
    entry.span_end = -1;
    entry.span_placed = false;
    entry.span_sought = false;
    entry.span_rewound = false;
    if (span.whole() || entry.sample_rate <= 0) {
        entry.span.rate = 0;
        return;
    }
    // Rounded the same way for every boundary, so that one span's end is
    // exactly the next one's start.
    const auto at_output_rate = [&](int64_t position) {
        return av_rescale_rnd(position, entry.sample_rate, span.rate, AV_ROUND_NEAR_INF);
    };
    entry.span_first = at_output_rate(std::max<int64_t>(span.start, 0));
    if (span.end > 0) entry.span_end = std::max(entry.span_first, at_output_rate(span.end));
}

int64_t span_duration_us(const ConversionEntry &entry, int64_t source_duration_us) {
    if (!entry.has_span() || entry.sample_rate <= 0) return source_duration_us;
    const int64_t first_us = av_rescale(entry.span_first, AV_TIME_BASE, entry.sample_rate);
    if (entry.span_end >= 0) return av_rescale(entry.span_end, AV_TIME_BASE, entry.sample_rate) - first_us;
    if (source_duration_us <= 0) return source_duration_us;
    return std::max<int64_t>(source_duration_us - first_us, 0);
}

void seek_to_span_start(ConversionEntry &entry) {
    if (!entry.has_span() || entry.input_context == nullptr || entry.audio_stream_index < 0) return;
    const AVStream *stream = audio_stream(entry);
    const int64_t target_us = av_rescale(entry.span_first, AV_TIME_BASE, entry.sample_rate) - kPrerollUs;
    if (target_us <= 0) return;  // close to the beginning: simply read from there
    const int64_t target = stream_origin(stream) + av_rescale_q(target_us, AV_TIME_BASE_Q, stream->time_base);
    // At or before the target, never after it.
    if (avformat_seek_file(entry.input_context.get(), entry.audio_stream_index, INT64_MIN, target, target, 0) < 0)
        return;  // read from the beginning instead
    avcodec_flush_buffers(entry.audio_decoder_context.get());
    entry.span_sought = true;
}

SpanPlacement place_span(ConversionEntry &entry, const AVFrame *frame) {
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const bool may_rewind = entry.span_sought && !entry.span_rewound;
    entry.span_source_rate = frame->sample_rate;
    if (pts == AV_NOPTS_VALUE || frame->sample_rate <= 0) {
        if (may_rewind) return SpanPlacement::Rewind;
        entry.span_position = 0;  // read from the beginning: count from there
        entry.span_source_position = 0;
    } else {
        const AVStream *stream = audio_stream(entry);
        const int64_t from_origin = pts - stream_origin(stream);
        entry.span_position =
            av_rescale_q_rnd(from_origin, stream->time_base, AVRational{1, entry.sample_rate}, AV_ROUND_NEAR_INF);
        entry.span_source_position =
            av_rescale_q_rnd(from_origin, stream->time_base, AVRational{1, frame->sample_rate}, AV_ROUND_NEAR_INF);
        if (entry.span_position > entry.span_first && may_rewind) return SpanPlacement::Rewind;
    }
    entry.span_placed = true;
    return SpanPlacement::Placed;
}

bool rewind_span_input(ConversionEntry &entry) {
    entry.span_rewound = true;
    entry.span_sought = false;
    entry.span_placed = false;
    const AVStream *stream = audio_stream(entry);
    const int64_t origin = stream_origin(stream);
    if (avformat_seek_file(entry.input_context.get(), entry.audio_stream_index, INT64_MIN, origin, origin, 0) < 0)
        return false;
    avcodec_flush_buffers(entry.audio_decoder_context.get());
    return true;
}

void end_span_at_input_end(ConversionEntry &entry) {
    if (!entry.has_span() || !entry.span_placed || entry.span_end >= 0 || entry.span_source_rate <= 0) return;
    entry.span_end = std::max(entry.span_first, av_rescale_rnd(entry.span_source_position, entry.sample_rate,
                                                               entry.span_source_rate, AV_ROUND_NEAR_INF));
}
