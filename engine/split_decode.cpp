#include "engine/split_decode.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "engine/decoder_open.h"
#include "engine/engine.h"
#include "engine/entry_steps.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace split {

DecodedInput::DecodedInput(const Source &source, std::vector<int64_t> starts, std::vector<int64_t> ends, size_t byte_limit)
    : source_(source), starts_(std::move(starts)), ends_(std::move(ends)), byte_limit_(byte_limit), cursors_(starts_) {
    while (lowest_open_ < cursors_.size() && cursors_[lowest_open_] == INT64_MAX) ++lowest_open_;
}

FailureReason DecodedInput::open() {
    // The input, its decoder, the resampler and the queues as the one-piece
    // path sets them up: what comes out of the queues is its sample stream.
    ConversionEntry &feed = feed_;
    if (const FailureReason open = open_source_input(source_, feed); open != FAILURE_NONE) return open;
    feed.audio_decoder = avcodec_find_decoder(source_.parameters->codec_id);
    if (feed.audio_decoder == nullptr) return FAILURE_NO_DECODER;
    feed.input_packet.reset(av_packet_alloc());
    if (feed.input_packet == nullptr) return FAILURE_OUT_OF_MEMORY;
    int decoder = open_audio_decoder(feed.audio_decoder_context, feed.audio_decoder, source_.parameters.get(),
                                     source_.time_base, 1);
    // For the tests: the open as FFmpeg answers when its allocations fail.
    if (decoder >= 0 && memory_failure_hit(MemoryFailure::Decoding, source_.input_path, -1)) decoder = AVERROR(ENOMEM);
    if (decoder < 0) return decoder_open_failure(decoder);
    if (!open_encoder(feed)) return feed.encoder_out_of_memory ? FAILURE_OUT_OF_MEMORY : FAILURE_ENCODER_SETTINGS;
    return open_resampler_and_queues(feed);
}

DecodedInput::~DecodedInput() {
    frames_.clear();
    av_buffer_pool_uninit(&pool_);  // freed once the last buffer comes back
}

bool DecodedInput::take_queued(std::vector<Held> &fresh, bool all) {
    ConversionEntry &feed = feed_;
    const AVCodecContext *encoder = feed.encoder_context.get();
    const bool planar = av_sample_fmt_is_planar(encoder->sample_fmt) != 0;
    const int queues = planar ? encoder->ch_layout.nb_channels : 1;
    const size_t unit = static_cast<size_t>(feed.bytes_per_sample) * (planar ? 1 : encoder->ch_layout.nb_channels);
    // The chunks' planes come from one pool: whichever worker decodes, the
    // blocks the segments passed are used again, not left to grow in the
    // allocator's arena of each thread.
    if (pool_ == nullptr) pool_ = av_buffer_pool_init(static_cast<size_t>(kChunkSamples) * unit, nullptr);
    if (pool_ == nullptr) return false;
    for (;;) {
        size_t bytes = av_fifo_can_read(feed.sample_fifos[0].get());
        for (int q = 1; q < queues; ++q) bytes = std::min(bytes, av_fifo_can_read(feed.sample_fifos[q].get()));
        const int samples = static_cast<int>(std::min<size_t>(bytes / unit, static_cast<size_t>(kChunkSamples)));
        if (samples <= 0 || (samples < kChunkSamples && !all)) return true;
        ffmpeg::FramePtr frame(av_frame_alloc());
        if (frame == nullptr) return false;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        frame->nb_samples = samples;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0) return false;
        for (int q = 0; q < queues; ++q) {
            frame->buf[q] = av_buffer_pool_get(pool_);
            if (frame->buf[q] == nullptr) return false;
            frame->data[q] = frame->buf[q]->data;
            av_fifo_read(feed.sample_fifos[q].get(), frame->data[q], static_cast<size_t>(samples) * unit);
        }
        frame->extended_data = frame->data;
        frame->linesize[0] = static_cast<int>(static_cast<size_t>(kChunkSamples) * unit);
        Held held;
        held.first = decoded_;
        held.samples = samples;
        held.bytes = static_cast<size_t>(kChunkSamples) * unit * static_cast<size_t>(queues);
        decoded_ += samples;
        held.frame = std::move(frame);
        fresh.push_back(std::move(held));
    }
}

void DecodedInput::decode_on(std::vector<Held> &fresh, bool &ended, FailureReason &failure) {
    if (!opened_) {
        opened_ = true;
        if ((failure = open()) != FAILURE_NONE) return;
    }
    ConversionEntry &feed = feed_;
    AVCodecContext *decoder = feed.audio_decoder_context.get();
    AVPacket *packet = feed.input_packet.get();
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (frame == nullptr) {
        failure = FAILURE_OUT_OF_MEMORY;
        return;
    }
    for (;;) {
        bool cut = false;  // the queues ended the input, as they end the one-piece path's
        int received = 0;
        while (!cut && (received = avcodec_receive_frame(decoder, frame.get())) >= 0) {
            cut = queue_decoded_frame(feed, frame.get()) == QueueResult::EndInput;
            av_frame_unref(frame.get());
        }
        // A frame the decoder had no memory for would be a gap in the audio.
        if (received == AVERROR(ENOMEM)) feed.fail(FAILURE_OUT_OF_MEMORY);
        if (feed.failed) {
            failure = static_cast<FailureReason>(feed.failure);
            return;
        }
        if (cut || draining_) {
            if (!cut) drain_resampler(feed);
            if (!take_queued(fresh, true)) failure = FAILURE_OUT_OF_MEMORY;
            ended = true;
            return;
        }
        if (!take_queued(fresh, false)) {
            failure = FAILURE_OUT_OF_MEMORY;
            return;
        }
        // A step of some chunks: the lock is taken and waiters woken less often.
        if (fresh.size() >= kStepChunks) return;
        // As the one-piece path reads: a packet that does not decode is
        // skipped, the end of the file drains the decoder, any other read
        // error fails the entry.
        const int read = av_read_frame(feed.input_context.get(), packet);
        if (read < 0) {
            if (read != AVERROR_EOF) {
                failure = read == AVERROR(ENOMEM) ? FAILURE_OUT_OF_MEMORY : FAILURE_READ;
                return;
            }
            draining_ = true;
            (void)avcodec_send_packet(decoder, nullptr);
            continue;
        }
        const int sent = packet->stream_index == source_.audio_stream_index ? avcodec_send_packet(decoder, packet) : 0;
        av_packet_unref(packet);
        if (sent == AVERROR(ENOMEM)) {
            failure = FAILURE_OUT_OF_MEMORY;
            return;
        }
    }
}

bool DecodedInput::needed(const Held &held) const {
    const int64_t end = held.first + held.samples;
    for (size_t s = lowest_open_; s < cursors_.size() && starts_[s] < end; ++s)
        if (cursors_[s] < end && held.first < ends_[s]) return true;
    return false;
}

void DecodedInput::release(int64_t from, int64_t to) {
    if (from >= to) return;
    auto at = std::partition_point(frames_.begin(), frames_.end(),
                                   [from](const Held &held) { return held.first + held.samples <= from; });
    const bool over = held_bytes_ > byte_limit_;
    for (; at != frames_.end() && at->first < to; ++at) {
        if (at->frame == nullptr || needed(*at)) continue;
        at->frame.reset();
        held_bytes_ -= at->bytes;
    }
    while (!frames_.empty() && frames_.front().frame == nullptr) frames_.pop_front();
    // Segments that wait for room (only they wait for this).
    if (over && held_bytes_ <= byte_limit_) changed_.notify_all();
}

void DecodedInput::move_cursor(int s, int64_t position) {
    if (s < 0 || static_cast<size_t>(s) >= cursors_.size()) return;
    int64_t &cursor = cursors_[static_cast<size_t>(s)];
    if (position <= cursor) return;
    const int64_t from = cursor;
    cursor = position;
    const size_t lowest = lowest_open_;
    while (lowest_open_ < cursors_.size() && cursors_[lowest_open_] == INT64_MAX) ++lowest_open_;
    if (lowest_open_ != lowest) changed_.notify_all();  // a waiting segment may now be the lowest
    // What it passed, or left unread when it is done.
    release(from, std::min(position, ends_[static_cast<size_t>(s)]));
}

void DecodedInput::passed(int s, int64_t position) {
    std::lock_guard<std::mutex> lock(mutex_);
    move_cursor(s, position);
}

DecodedInput::Got DecodedInput::frame_after(int s, int64_t at, AVFrame *frame, int64_t &first, FailureReason &why,
                                            const std::function<bool()> &give_up) {
    std::unique_lock<std::mutex> lock(mutex_);
    move_cursor(s, at);
    for (;;) {
        // The frames rise without gaps: the first that ends after `at`
        // (the segment still needs it: it is held).
        const auto found = std::partition_point(frames_.begin(), frames_.end(),
                                                [at](const Held &held) { return held.first + held.samples <= at; });
        if (found != frames_.end()) {
            first = found->first;
            if (found->frame == nullptr || av_frame_ref(frame, found->frame.get()) < 0) {
                why = FAILURE_OUT_OF_MEMORY;
                return Got::Failed;
            }
            return Got::Frame;
        }
        if (failure_ != FAILURE_NONE) {
            why = failure_;
            return Got::Failed;
        }
        if (ended_) return Got::End;
        if (give_up && give_up()) return Got::End;
        // Another segment decodes, or the frames held are many and a lower
        // segment (which never waits) still has to pass them.
        const bool lowest = s >= 0 && static_cast<size_t>(s) <= lowest_open_;
        if (decoding_ || (held_bytes_ > byte_limit_ && !lowest)) {
            changed_.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        decoding_ = true;
        lock.unlock();
        std::vector<Held> fresh;
        bool ended = false;
        FailureReason failure = FAILURE_NONE;
        // Memory that runs out here fails the decode for every segment that
        // reads it (each gives that reason), and none waits for it.
        try {
            decode_on(fresh, ended, failure);
        } catch (const std::bad_alloc &) {
            failure = FAILURE_OUT_OF_MEMORY;
        }
        lock.lock();
        decoding_ = false;
        try {
            for (Held &held : fresh) {
                frames_.push_back(std::move(held));
                held_bytes_ += frames_.back().bytes;
            }
        } catch (const std::bad_alloc &) {
            failure = FAILURE_OUT_OF_MEMORY;
        }
        peak_bytes_ = std::max(peak_bytes_, held_bytes_);
        ended_ = ended_ || ended;
        if (failure_ == FAILURE_NONE) failure_ = failure;
        // Frames that no segment reads (before the first one's start).
        if (!fresh.empty()) release(fresh.front().first, fresh.back().first + fresh.back().samples);
        changed_.notify_all();
    }
}

size_t DecodedInput::held_bytes_peak() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_bytes_;
}

}  // namespace split
