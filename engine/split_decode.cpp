#include "engine/split_decode.h"

#include <algorithm>
#include <chrono>

#include "engine/engine.h"
#include "engine/entry_steps.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace split {

DecodedInput::DecodedInput(const Source &source, std::vector<int64_t> starts, size_t byte_limit)
    : source_(source), starts_(std::move(starts)), byte_limit_(byte_limit), cursors_(starts_) {
    while (lowest_open_ < cursors_.size() && cursors_[lowest_open_] == INT64_MAX) ++lowest_open_;
}

FailureReason DecodedInput::open() {
    // The input, its decoder, the resampler and the queues as the one-piece
    // path sets them up: what comes out of the queues is its sample stream.
    ConversionEntry &feed = feed_;
    feed.input_path = source_.input_path;
    feed.codec_id = source_.codec_id;
    feed.bit_rate = source_.bit_rate;
    feed.sample_rate = source_.sample_rate;
    feed.channels = source_.channels;
    feed.rate_control = source_.rate_control;
    feed.vbr_quality = source_.vbr_quality;
    AVFormatContext *opened = avformat_alloc_context();
    if (opened == nullptr) return FAILURE_OUT_OF_MEMORY;
    if (avformat_open_input(&opened, source_.input_path, source_.input_format, nullptr) != 0) return FAILURE_OPEN_INPUT;
    feed.input_context.reset(opened);
    if (source_.audio_stream_index >= static_cast<int32_t>(opened->nb_streams)) return FAILURE_OPEN_INPUT;
    feed.audio_stream_index = source_.audio_stream_index;
    for (unsigned i = 0; i < opened->nb_streams; ++i)
        opened->streams[i]->discard = static_cast<int>(i) == source_.audio_stream_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    feed.audio_decoder = avcodec_find_decoder(source_.parameters->codec_id);
    if (feed.audio_decoder == nullptr) return FAILURE_NO_DECODER;
    feed.audio_decoder_context.reset(avcodec_alloc_context3(feed.audio_decoder));
    feed.input_packet.reset(av_packet_alloc());
    AVCodecContext *decoder = feed.audio_decoder_context.get();
    if (decoder == nullptr || feed.input_packet == nullptr ||
        avcodec_parameters_to_context(decoder, source_.parameters.get()) < 0)
        return FAILURE_OUT_OF_MEMORY;
    decoder->pkt_timebase = source_.time_base;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, feed.audio_decoder, nullptr) < 0) return FAILURE_NO_DECODER;
    if (!open_encoder(feed)) return FAILURE_ENCODER_SETTINGS;
    return open_resampler_and_queues(feed);
}

bool DecodedInput::take_queued(std::vector<Held> &fresh) {
    ConversionEntry &feed = feed_;
    const AVCodecContext *encoder = feed.encoder_context.get();
    const bool planar = av_sample_fmt_is_planar(encoder->sample_fmt) != 0;
    const int queues = planar ? encoder->ch_layout.nb_channels : 1;
    const size_t unit = static_cast<size_t>(feed.bytes_per_sample) * (planar ? 1 : encoder->ch_layout.nb_channels);
    size_t bytes = av_fifo_can_read(feed.sample_fifos[0].get());
    for (int q = 1; q < queues; ++q) bytes = std::min(bytes, av_fifo_can_read(feed.sample_fifos[q].get()));
    const int samples = static_cast<int>(bytes / unit);
    if (samples <= 0) return true;
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (frame == nullptr) return false;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    for (int q = 0; q < queues; ++q) av_fifo_read(feed.sample_fifos[q].get(), frame->extended_data[q], static_cast<size_t>(samples) * unit);
    Held held;
    held.first = decoded_;
    held.bytes = static_cast<size_t>(samples) * unit * static_cast<size_t>(queues);
    decoded_ += samples;
    held.frame = std::move(frame);
    fresh.push_back(std::move(held));
    return true;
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
            if (!take_queued(fresh)) failure = FAILURE_OUT_OF_MEMORY;
            ended = true;
            return;
        }
        if (!take_queued(fresh)) {
            failure = FAILURE_OUT_OF_MEMORY;
            return;
        }
        if (!fresh.empty()) return;
        // As the one-piece path reads: a packet that does not decode is
        // skipped, the end of the file drains the decoder, any other read
        // error fails the entry.
        const int read = av_read_frame(feed.input_context.get(), packet);
        if (read < 0) {
            if (read != AVERROR_EOF) {
                failure = FAILURE_READ;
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

int64_t DecodedInput::needed_from() const {
    int64_t from = INT64_MAX;
    for (size_t s = lowest_open_; s < cursors_.size() && starts_[s] < from; ++s) from = std::min(from, cursors_[s]);
    return from;
}

void DecodedInput::release() {
    const int64_t from = needed_from();
    bool freed = false;
    while (!frames_.empty() && frames_.front().first + frames_.front().frame->nb_samples <= from) {
        held_bytes_ -= frames_.front().bytes;
        frames_.pop_front();
        freed = true;
    }
    if (freed) changed_.notify_all();
}

void DecodedInput::passed(int s, int64_t position) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (s < 0 || static_cast<size_t>(s) >= cursors_.size()) return;
    cursors_[static_cast<size_t>(s)] = std::max(cursors_[static_cast<size_t>(s)], position);
    while (lowest_open_ < cursors_.size() && cursors_[lowest_open_] == INT64_MAX) ++lowest_open_;
    release();
    changed_.notify_all();
}

DecodedInput::Got DecodedInput::frame_after(int s, int64_t at, AVFrame *frame, int64_t &first, FailureReason &why,
                                            const std::function<bool()> &give_up) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (s >= 0 && static_cast<size_t>(s) < cursors_.size()) {
        int64_t &cursor = cursors_[static_cast<size_t>(s)];
        if (at > cursor) {
            cursor = at;
            release();
        }
    }
    for (;;) {
        // The frames rise without gaps: the first that ends after `at`.
        const auto found = std::partition_point(frames_.begin(), frames_.end(), [at](const Held &held) {
            return held.first + held.frame->nb_samples <= at;
        });
        if (found != frames_.end()) {
            first = found->first;
            if (av_frame_ref(frame, found->frame.get()) < 0) {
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
        decode_on(fresh, ended, failure);
        lock.lock();
        decoding_ = false;
        for (Held &held : fresh) {
            held_bytes_ += held.bytes;
            frames_.push_back(std::move(held));
        }
        peak_bytes_ = std::max(peak_bytes_, held_bytes_);
        ended_ = ended_ || ended;
        if (failure_ == FAILURE_NONE) failure_ = failure;
        release();
        changed_.notify_all();
    }
}

size_t DecodedInput::held_bytes_peak() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_bytes_;
}

}  // namespace split
