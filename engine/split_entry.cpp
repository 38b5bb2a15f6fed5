#include "engine/split_entry.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <syslog.h>
#include <vector>

#include "engine/decoder_open.h"
#include "engine/entry_steps.h"
#include "engine/source_file.h"
#include "engine/split_decode.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
}

namespace split {

namespace {

// Demuxers whose packets after a seek carry their position to the sample
// (the stream's time base is the sample rate), with no priming at the start.
constexpr const char *kExactDemuxers[] = {"wav", "w64", "aiff", "flac", "wv"};

// Demuxers whose audio is decoded in order for all segments (DecodedInput):
// positions after a seek that are estimated or in milliseconds, or codecs
// (AAC, Vorbis, Opus, MP3) whose decoder state a seek loses. Any codec in
// them is exact that way; these are the containers the tests go through.
constexpr const char *kInOrderDemuxers[] = {"mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "ogg", "mp3"};

template <size_t N>
bool named(const AVInputFormat *format, const char *const (&names)[N]) {
    if (format == nullptr) return false;
    return std::any_of(std::begin(names), std::end(names), [format](const char *name) { return strcmp(format->name, name) == 0; });
}

// The samples `frame` brings to the queues: [from, to) of its own.
bool queue_part(ConversionEntry &segment, const AVFrame *frame, int from, int to) {
    // A frame needed whole goes on as it is; otherwise a second frame is made whose pointers lead
    // into the first one's samples, with nothing copied. It is valid only during the queue call.
    if (from == 0 && to == frame->nb_samples) return queue_decoded_frame(segment, frame) == QueueResult::Continue;
    AVFrame *part = av_frame_alloc();
    if (part == nullptr) return false;
    const ffmpeg::FramePtr owned(part);
    part->format = frame->format;
    part->sample_rate = frame->sample_rate;
    if (av_channel_layout_copy(&part->ch_layout, &frame->ch_layout) < 0) return false;
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)) != 0;
    const int planes = planar ? frame->ch_layout.nb_channels : 1;
    // Bytes from one sample to the next within a plane. 16-bit stereo in one plane has a step of
    // 4, so from = 100 moves the pointer 400 bytes; planar 16-bit moves both pointers 200.
    const int step = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format)) *
                     (planar ? 1 : frame->ch_layout.nb_channels);
    std::vector<uint8_t *> pointers(static_cast<size_t>(planes));
    for (int p = 0; p < planes; ++p) pointers[static_cast<size_t>(p)] = frame->extended_data[p] + static_cast<size_t>(from) * step;
    part->extended_data = pointers.data();
    part->nb_samples = to - from;
    const QueueResult queued = queue_decoded_frame(segment, part);
    part->extended_data = nullptr;  // not the frame's to free
    return queued == QueueResult::Continue;
}

// Offset 0 reads the samples to skip at the packet's start, offset 4 those to drop at its end,
// both little-endian. Without such side data, or with too little of it, the answer is 0.
uint32_t skip_field(const AVPacket *packet, int offset) {
    size_t size = 0;
    const uint8_t *skip = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    return skip != nullptr && size >= 10 ? AV_RL32(skip + offset) : 0;
}

}  // namespace

int64_t Plan::to_input(int64_t output_samples) const {
    return av_rescale_rnd(output_samples, input_rate, output_rate, AV_ROUND_UP);
}

namespace {
std::atomic<int> test_segment_frames{0}, test_min_segments{0};
std::atomic<int> test_join_refusal{0};
// Written before a batch starts, only read while it runs.
MemoryFailure test_memory_failure = MemoryFailure::None;
std::string test_memory_failure_input;
int test_memory_failure_segment = -1;
SegmentTap &segment_tap() {
    static SegmentTap tap;
    return tap;
}
}  // namespace

void set_segment_tap_for_tests(SegmentTap tap) { segment_tap() = std::move(tap); }

void set_segment_size_for_tests(int segment_frames, int min_segments) {
    test_segment_frames = segment_frames;
    test_min_segments = min_segments;
}

void set_memory_failure_for_tests(MemoryFailure where, const char *input_path, int segment) {
    test_memory_failure = where;
    test_memory_failure_input = input_path != nullptr ? input_path : "";
    test_memory_failure_segment = segment;
}

bool memory_failure_hit(MemoryFailure where, const char *input_path, int segment) {
    if (test_memory_failure == MemoryFailure::None || where != test_memory_failure || input_path == nullptr) return false;
    return (segment < 0 || segment == test_memory_failure_segment) && test_memory_failure_input == input_path;
}

void memory_failure_point(MemoryFailure where, const char *input_path, int segment) {
    if (memory_failure_hit(where, input_path, segment)) throw std::bad_alloc();
}

void set_join_refusal_for_tests(int every) { test_join_refusal = every; }

int segment_count(int64_t duration_us, int output_rate, int frame_samples, int segment_frames) {
    if (duration_us <= 0 || output_rate <= 0 || frame_samples <= 0) return 0;
    const int64_t samples = av_rescale(duration_us, output_rate, AV_TIME_BASE);
    // Counts a part-filled segment as one: 60 s at 44100 Hz are 2646000 samples, which with 1000
    // frames of 1152 make 2.3 segments, so 3. segment_frames must be above zero, being a divisor.
    // The cap keeps the cast to int in range.
    const int64_t span = int64_t{segment_frames} * frame_samples;
    return static_cast<int>(std::min<int64_t>((samples + span - 1) / span, 1 << 20));
}

std::optional<Plan> plan_entry(const ConversionEntry &entry) {
    if (entry.codec_id != AV_CODEC_ID_MP3 || entry.output_format == nullptr ||
        strcmp(entry.output_format->name, "mp3") != 0 || entry.encoder_context == nullptr ||
        entry.input_context == nullptr || entry.audio_decoder_context == nullptr || entry.has_span())
        return std::nullopt;
    const AVFormatContext *input = entry.input_context.get();
    const AVStream *stream = input->streams[entry.audio_stream_index];
    const int input_rate = stream->codecpar->sample_rate;
    if (input_rate <= 0 || entry.audio_decoder_context->sample_rate != input_rate) return std::nullopt;
    Plan plan;
    if (named(input->iformat, kExactDemuxers)) {
        if (stream->time_base.num != 1 || stream->time_base.den != input_rate) return std::nullopt;
        if (stream->start_time != AV_NOPTS_VALUE && stream->start_time != 0) return std::nullopt;
    } else if (named(input->iformat, kInOrderDemuxers)) {
        plan.decoded_in_order = true;
    } else {
        return std::nullopt;
    }

    plan.output_rate = entry.encoder_context->sample_rate;
    // In order, segments are fed the resampler's output: positions at the output's rate.
    plan.input_rate = plan.decoded_in_order ? plan.output_rate : input_rate;
    plan.frame_samples = entry.encoder_context->frame_size;
    if (plan.output_rate <= 0 || plan.frame_samples <= 0) return std::nullopt;
    // Every encoder start must fall on an input sample.
    if (test_segment_frames > 0) plan.segment_frames = test_segment_frames;
    if ((int64_t{plan.segment_frames} * plan.frame_samples * input_rate) % plan.output_rate != 0) return std::nullopt;
    plan.segments = segment_count(entry.duration_us, plan.output_rate, plan.frame_samples, plan.segment_frames);
    if (plan.segments < (test_min_segments > 0 ? test_min_segments.load() : kMinSegments)) return std::nullopt;
    return plan;
}

void copy_source_settings(const Source &source, ConversionEntry &to) {
    to.input_path = source.input_path;
    to.codec_id = source.codec_id;
    to.bit_rate = source.bit_rate;
    to.sample_rate = source.sample_rate;
    to.channels = source.channels;
    to.rate_control = source.rate_control;
    to.vbr_quality = source.vbr_quality;
}

FailureReason open_source_input(const Source &source, ConversionEntry &to) {
    copy_source_settings(source, to);
    // The entry's set-up found the format and the stream: no probe again.
    // The path is opened as that one file, as the entry opened it: never a
    // protocol its name spells ("pipe:0.wav"), never a pipe put in its place.
    AVFormatContext *opened = nullptr;
    if (const FailureReason open = open_source_file(&opened, source.input_path, source.input_format, nullptr);
        open != FAILURE_NONE)
        return open;
    to.input_context.reset(opened);
    if (source.audio_stream_index >= static_cast<int32_t>(opened->nb_streams)) return FAILURE_OPEN_INPUT;
    to.audio_stream_index = source.audio_stream_index;
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        opened->streams[i]->discard = static_cast<int>(i) == source.audio_stream_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return FAILURE_NONE;
}

SegmentFrames encode_segment(const Source &source, const Plan &plan, int s, DecodedInput *decoded, bool without_reservoir,
                             const std::function<void(int64_t)> &progress, const std::function<bool()> &cancelled,
                             const std::function<bool()> &stopping, LoudnessMeasure *measure_only) {
    SegmentFrames result;
    result.first_frame = s == 0 ? 0 : plan.boundary(s) + kJoinEarliest;
    // Whatever way it ends, the decode in order holds nothing more for it.
    struct Passed {
        DecodedInput *decoded;
        int s;
        ~Passed() {
            if (decoded != nullptr) decoded->passed(s, INT64_MAX);
        }
    } const passed{decoded, s};
    ConversionEntry segment;
    segment.without_reservoir = without_reservoir;
    segment.measure_only = measure_only != nullptr;
    const auto fail = [&result](FailureReason reason) {
        result.failure = reason;
        return std::move(result);
    };

    // In order, the decode has its own input; the segment's decoder then
    // only tells the resampler what it is fed.
    const int stream_index = source.audio_stream_index;
    if (decoded == nullptr) {
        if (const FailureReason open = open_source_input(source, segment); open != FAILURE_NONE) return fail(open);
    } else {
        copy_source_settings(source, segment);
    }
    AVFormatContext *input = segment.input_context.get();
    segment.audio_stream_index = stream_index;

    if (decoded == nullptr) {
        segment.audio_decoder = avcodec_find_decoder(source.parameters->codec_id);
        if (segment.audio_decoder == nullptr) return fail(FAILURE_NO_DECODER);
        // The loudness scan is the one pass over the whole input: its decoder
        // runs beside it (the same samples, a frame at a time in order).
        if (const int open = open_audio_decoder(segment.audio_decoder_context, segment.audio_decoder,
                                                source.parameters.get(), source.time_base, measure_only != nullptr ? 3 : 1);
            open < 0)
            return fail(decoder_open_failure(open));
    } else {
        // In order, the decode has the one decoder: the segment's context only
        // tells its encoder and queues what they are fed, and is never opened
        // (a decoder of many channels holds megabytes, one for each worker).
        segment.audio_decoder_context.reset(avcodec_alloc_context3(nullptr));
        if (segment.audio_decoder_context == nullptr ||
            avcodec_parameters_to_context(segment.audio_decoder_context.get(), source.parameters.get()) < 0)
            return fail(FAILURE_OUT_OF_MEMORY);
    }
    AVCodecContext *decoder = segment.audio_decoder_context.get();
    if (!open_encoder(segment))
        return fail(segment.encoder_out_of_memory ? FAILURE_OUT_OF_MEMORY : FAILURE_ENCODER_SETTINGS);
    if (decoded != nullptr) {
        // It is fed samples in the encoder's own rate and format: no resampler.
        const AVCodecContext *encoder = segment.encoder_context.get();
        decoder->sample_rate = encoder->sample_rate;
        decoder->sample_fmt = encoder->sample_fmt;
        if (av_channel_layout_copy(&decoder->ch_layout, &encoder->ch_layout) < 0) return fail(FAILURE_OUT_OF_MEMORY);
    }
    if (const FailureReason ready = open_resampler_and_queues(segment); ready != FAILURE_NONE) return fail(ready);
    if (segment.measure_only &&
        !segment.loudness.start(segment.encoder_context->ch_layout.nb_channels, segment.encoder_context->sample_rate))
        return fail(FAILURE_OUT_OF_MEMORY);

    // Every packet is one frame: taken apart from the first (the reservoir
    // reaches back), kept from the earliest frame a join may use.
    mp3::StreamUnpacker unpacker;
    int64_t frame_index = plan.encoder_start(s);
    bool unpacked = true;
    segment.packet_sink = [&](AVPacket *packet) {
        mp3::LooseFrame frame;
        if (!unpacker.add({packet->data, static_cast<size_t>(packet->size)}, skip_field(packet, 0), skip_field(packet, 4), frame)) {
            unpacked = false;
            return false;
        }
        if (frame_index++ >= result.first_frame) {
            if (frame_index == plan.boundary(s) + 1) memory_failure_point(MemoryFailure::Encoding, source.input_path, s);
            result.frames.push_back(std::move(frame));
        }
        return true;
    };

    const bool last = s == plan.segments - 1 || segment.measure_only;
    const int64_t start = plan.input_start(s);
    const int64_t cut = last ? INT64_MAX : plan.to_input(plan.input_end_frame(s) * plan.frame_samples);
    const int64_t part_start = plan.boundary(s) * plan.frame_samples;
    const int64_t part_end = last ? INT64_MAX : plan.boundary(s + 1) * plan.frame_samples;
    int64_t reported = part_start;

    // A little before the start, so that decoders with a preroll are settled.
    bool from_beginning = start == 0;
    if (decoded == nullptr && !from_beginning) {
        const int64_t target = std::max<int64_t>(0, start - plan.input_rate / 5);
        if (av_seek_frame(input, stream_index, target, AVSEEK_FLAG_BACKWARD) < 0) {
            from_beginning = true;
            if (av_seek_frame(input, stream_index, 0, AVSEEK_FLAG_BACKWARD) < 0) return fail(FAILURE_READ);
        }
    }

    segment.decoded_frame.reset(av_frame_alloc());
    segment.input_packet.reset(av_packet_alloc());
    if (segment.decoded_frame == nullptr || segment.input_packet == nullptr) return fail(FAILURE_OUT_OF_MEMORY);
    AVFrame *frame = segment.decoded_frame.get();
    AVPacket *packet = segment.input_packet.get();

    int64_t position = -1;  // input sample the next decoded frame starts at
    bool seen_frame = false, at_cut = false, abandoned = false;
    // Hands one decoded frame on, trimmed to [start, cut), whose first
    // sample is input sample `first`. False: stop reading (the cut is
    // reached, or the queues took no more).
    const auto take_frame = [&](int64_t first) -> bool {
        const int samples = frame->nb_samples;
        seen_frame = true;
        position = first + samples;
        const int64_t from = std::max(first, start), to = std::min(first + samples, cut);
        if (from < to) {
            if (const SegmentTap &tap = segment_tap(); tap && !segment.measure_only)
                tap(s, frame, first, static_cast<int>(from - first), static_cast<int>(to - first));
            if (!queue_part(segment, frame, static_cast<int>(from - first), static_cast<int>(to - first))) {
                av_frame_unref(frame);
                segment.fail(FAILURE_OUT_OF_MEMORY);
                return false;
            }
        }
        av_frame_unref(frame);
        if (segment.measure_only) memory_failure_point(MemoryFailure::Scan, source.input_path, -1);
        encode_ready_frames(segment);
        if (segment.failed) return false;
        const int64_t reached = std::clamp<int64_t>(av_rescale(position, plan.output_rate, plan.input_rate), part_start,
                                                    part_end);
        if (reached > reported && progress) progress(reached - reported);
        reported = std::max(reported, reached);
        if (position >= cut) {
            at_cut = true;
            return false;
        }
        return true;
    };
    // The decoder's frames, placed by their time stamps.
    const auto take_frames = [&]() -> bool {
        int received = 0;
        while ((received = avcodec_receive_frame(decoder, frame)) >= 0) {
            const int64_t first = frame->pts != AV_NOPTS_VALUE ? frame->pts : position;
            if (first < 0 && !seen_frame) {
                av_frame_unref(frame);
                segment.fail(FAILURE_READ);  // no position to trim by
                return false;
            }
            if (!seen_frame && first > start) {
                // The seek went past the start: read it from the beginning.
                av_frame_unref(frame);
                if (from_beginning || av_seek_frame(input, stream_index, 0, AVSEEK_FLAG_BACKWARD) < 0) {
                    segment.fail(FAILURE_READ);
                    return false;
                }
                from_beginning = true;
                avcodec_flush_buffers(decoder);
                continue;
            }
            if (!take_frame(first)) return false;
        }
        // A frame the decoder had no memory for would be a gap in the audio.
        if (received == AVERROR(ENOMEM)) {
            segment.fail(FAILURE_OUT_OF_MEMORY);
            return false;
        }
        return true;
    };

    int read = 0;
    // True when the segment ends here: abandoned on a cancel, ended early
    // as a stopped one on the batch's stop.
    const auto ends_here = [&] {
        if (cancelled()) {
            abandoned = true;
        } else if (stopping()) {
            result.stopped = true;
        }
        return abandoned || result.stopped;
    };
    if (decoded != nullptr) {
        // The decode in order: frames from the one holding `start` on.
        const auto give_up = [&] { return cancelled() || stopping(); };
        int64_t at = start;
        for (;;) {
            if (ends_here()) break;
            int64_t first = 0;
            FailureReason why = FAILURE_NONE;
            const DecodedInput::Got got = decoded->frame_after(s, at, frame, first, why, give_up);
            if (got == DecodedInput::Got::Failed) return fail(why);
            if (got == DecodedInput::Got::End) {
                if (!ends_here()) read = AVERROR_EOF;
                break;
            }
            at = first + frame->nb_samples;
            if (!take_frame(first)) break;
        }
    } else {
        while ((read = av_read_frame(input, packet)) >= 0) {
            if (ends_here()) break;
            bool go_on = true;
            if (packet->stream_index == stream_index) {
                const int sent = avcodec_send_packet(decoder, packet);
                if (sent == AVERROR(ENOMEM)) segment.fail(FAILURE_OUT_OF_MEMORY);
                go_on = sent >= 0 ? take_frames() : !segment.failed;
            }
            av_packet_unref(packet);
            if (!go_on) break;
        }
        av_packet_unref(packet);
    }
    if (abandoned || segment.failed) {
        result.failure = segment.failure;
        return result;
    }
    if (result.stopped) {
        result.reached_end = true;  // what it was fed is the end
    } else if (!at_cut) {
        if (read != AVERROR_EOF) return fail(read == AVERROR(ENOMEM) ? FAILURE_OUT_OF_MEMORY : FAILURE_READ);
        if (decoded == nullptr && avcodec_send_packet(decoder, nullptr) >= 0) take_frames();
        result.reached_end = !at_cut;
    }
    if (segment.failed) {
        result.failure = segment.failure;
        return result;
    }
    drain_resampler(segment);
    flush_sample_queue(segment);
    flush_encoder(segment);
    if (!unpacked || segment.failed) return fail(segment.failed ? static_cast<FailureReason>(segment.failure) : FAILURE_WRITE);
    result.complete = !cancelled();
    if (measure_only != nullptr) {
        result.complete = result.complete && !result.stopped && !segment.failed;
        segment.loudness.finish();
        *measure_only = std::move(segment.loudness);
    }
    return result;
}

namespace {

// Lays frames [from, to) of `segment` out; false when one is missing or does
// not fit. `trial`: the frames that become complete are dropped on the way.
bool lay(mp3::StreamLayer &layer, const SegmentFrames &segment, int64_t from, int64_t to, bool trial) {
    for (int64_t f = from; f < to; ++f) {
        // On false the layer already holds the frames laid before the bad one, so a caller that
        // goes on afterwards has to pass a copy.
        if (!segment.has(f) || !layer.add(segment.at(f))) return false;
        if (trial) (void)layer.take_complete();
    }
    return true;
}

}  // namespace

bool SplitJoin::lay_held(mp3::StreamLayer &layer, int64_t end) const { return lay(layer, held_, next_, end, false); }

bool SplitJoin::add(int s, SegmentFrames segment, const std::function<SegmentFrames()> &reencode,
                    std::vector<mp3::LaidFrame> &out) {
    if (held_index_ < 0) {
        held_ = std::move(segment);
        held_index_ = s;
        next_ = held_.first_frame;
        return true;
    }
    if (held_.reached_end || stopped_before_) return true;  // the stream ended before

    const int64_t boundary = plan_->boundary(s);
    bool joined = false;
    int64_t join = boundary;
    mp3::StreamLayer best;
    // Every candidate, the nominal boundary first, then alternately earlier
    // and later; the one where the stream's reservoir and the encoder's
    // differ least wins, the first of equals.
    std::vector<int> offsets = {0};
    for (int step = 1; step <= std::max(-kJoinEarliest, kJoinLatest); ++step) {
        if (-step >= kJoinEarliest) offsets.push_back(-step);
        if (step <= kJoinLatest) offsets.push_back(step);
    }
    // The frames of this segment that a later join (or the end) may lay.
    const int64_t segment_end = segment.first_frame + static_cast<int64_t>(segment.frames.size());
    const int64_t reach = s + 1 >= plan_->segments ? segment_end : std::min(segment_end, plan_->boundary(s + 1) + kJoinLatest);
    int best_gap = 1 << 30;
    const int refusal = test_join_refusal.load(std::memory_order_relaxed);
    if (refusal > 0 && s % refusal == 0) offsets.clear();
    for (const int offset : offsets) {
        const int64_t candidate = boundary + offset;
        if (!segment.has(candidate) || candidate < next_) continue;
        mp3::StreamLayer trial = layer_;
        if (!lay_held(trial, candidate)) continue;
        const mp3::LooseFrame &first = segment.at(candidate);
        // The reservoir the stream leaves against the one the encoder had:
        // more is wasted, less is a debt that its later frames must be able
        // to pay back (frames that left room, or its own stuffing).
        const int gap = std::abs(trial.reservoir(first.header.max_main_data_begin()) - first.main_data_begin);
        if (joined && gap >= best_gap) continue;
        if (!trial.continues(first)) {
            mp3::StreamLayer rest = trial;
            if (!lay(rest, segment, candidate, reach, true)) continue;
        }
        best_gap = gap;
        best = std::move(trial);
        join = candidate;
        joined = true;
    }
    if (joined) layer_ = std::move(best);
    if (!joined && segment.stopped) {
        stopped_before_ = true;
        return true;
    }
    if (!joined) {
        // No frame near the boundary continues the stream: the segment
        // again without the reservoir, every frame's data in the frame itself.
        segment = reencode();
        if (!segment.complete || !segment.has(boundary) || !lay_held(layer_, boundary) || !layer_.continues(segment.at(boundary))) {
            failure_ = segment.failure;
            return false;
        }
        join = boundary;
        ++reencoded_;
        syslog(LOG_NOTICE, "segment %d encoded again without the bit reservoir to join", s);
    }
    std::vector<mp3::LaidFrame> done = layer_.take_complete();
    std::move(done.begin(), done.end(), std::back_inserter(out));
    held_ = std::move(segment);
    held_index_ = s;
    next_ = join;
    return true;
}

void SplitJoin::finish(std::vector<mp3::LaidFrame> &out) {
    if (held_index_ >= 0) {
        const int64_t held_end = held_.first_frame + static_cast<int64_t>(held_.frames.size());
        // A segment that met the input's end gives up all its frames; otherwise those past the
        // next boundary, kept for a join that did not come, are left off.
        const int64_t end = held_.reached_end && !stopped_before_ ? held_end : std::min(held_end, plan_->boundary(held_index_ + 1));
        // Laid on a copy, so that a failure half-way leaves layer_ with what earlier joins had
        // laid.
        mp3::StreamLayer layer = layer_;
        if (lay_held(layer, end)) layer_ = std::move(layer);
        held_index_ = -1;
    }
    std::vector<mp3::LaidFrame> done = layer_.take_complete();
    std::move(done.begin(), done.end(), std::back_inserter(out));
    done = layer_.finish();
    std::move(done.begin(), done.end(), std::back_inserter(out));
}

}  // namespace split
