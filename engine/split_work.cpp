#include "engine/split_work.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/engine.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/mathematics.h>
}

namespace split {

namespace {

// The decoded audio held for the segments of one entry decoded in order:
// about sixteen segments of 44.1 kHz stereo, so that as many workers seldom wait.
constexpr size_t kDecodedBytes = size_t{64} << 20;
std::atomic<size_t> test_decoded_bytes{0};

// A decode that segments [first, last] read, each its own span of the
// input (the last one, or all of the input when `whole`).
std::unique_ptr<DecodedInput> decode_for(const Source &source, const Plan &plan, int first, int last, bool whole = false) {
    std::vector<int64_t> starts(static_cast<size_t>(plan.segments), INT64_MAX), ends = starts;
    for (int s = first; s <= last; ++s) {
        starts[static_cast<size_t>(s)] = plan.input_start(s);
        if (s + 1 < plan.segments && !whole)
            ends[static_cast<size_t>(s)] = plan.to_input(plan.input_end_frame(s) * plan.frame_samples);
    }
    const size_t limit = test_decoded_bytes > 0 ? test_decoded_bytes.load() : kDecodedBytes;
    return std::make_unique<DecodedInput>(source, std::move(starts), std::move(ends), limit);
}

}  // namespace

void set_decoded_bytes_for_tests(size_t bytes) { test_decoded_bytes = bytes; }

SplitWork::SplitWork(std::unique_ptr<ConversionEntry> entry, const Plan &plan)
    : entry_(std::move(entry)), plan_(plan), join_(plan_) {
    ConversionEntry &e = *entry_;
    const AVStream *stream = e.input_context->streams[e.audio_stream_index];
    source_.input_path = e.input_path;
    source_.input_format = e.input_context->iformat;
    source_.audio_stream_index = e.audio_stream_index;
    source_.parameters = {avcodec_parameters_alloc(), [](AVCodecParameters *p) { avcodec_parameters_free(&p); }};
    if (source_.parameters == nullptr || avcodec_parameters_copy(source_.parameters.get(), stream->codecpar) < 0) {
        e.fail(FAILURE_OUT_OF_MEMORY);
        failed_ = true;
    }
    source_.time_base = stream->time_base;
    expected_samples_ = std::max<int64_t>(1, av_rescale(e.duration_us, plan.output_rate, AV_TIME_BASE));
    source_.codec_id = e.codec_id;
    source_.bit_rate = e.bit_rate;
    source_.sample_rate = e.sample_rate;
    source_.channels = e.channels;
    source_.rate_control = e.rate_control;
    source_.vbr_quality = e.vbr_quality;
    // The entry's own measure stays empty: the scan measures.
    scan_wanted_ = loudness_ = e.loudness.measuring();
    if (plan.decoded_in_order) decoded_ = decode_for(source_, plan, 0, plan.segments - 1);
    // Each segment opens the input itself; the entry keeps its output.
    e.audio_decoder_context.reset();
    e.audio_decoder = nullptr;
    e.tag_title = e.tag_artist = e.tag_album = nullptr;
    e.input_context.reset();
}

int SplitWork::take_segment(int window) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || ended_ || finishing_ || next_take_ >= plan_.segments) return -1;
    // Bounds the results parked in memory: with segment 3 next to join and a window of 4, segments
    // 3 to 6 may be out and 7 has to wait. This -1 is temporary, which has_untaken tells apart.
    if (next_take_ >= next_join_.load() + window) return -1;
    ++running_;
    return next_take_++;
}

bool SplitWork::has_untaken() const {
    return !failed_ && !ended_ && next_take_ < plan_.segments;
}

bool SplitWork::take_scan() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!scan_wanted_ || failed_ || finishing_) return false;
    scan_wanted_ = false;
    ++running_;
    return true;
}

void SplitWork::run_scan(const std::atomic<bool> &stop, const std::function<void(int64_t)> &progress) {
    // A stop ends the scan unless every segment has been joined already:
    // then the entry is complete, and finish() measures what is missing. A
    // stream that the stop cut short (ended_, not whole_) ends it too.
    const auto cancelled = [this, &stop] { return failed_ || (stop.load(std::memory_order_relaxed) && !whole_); };
    LoudnessMeasure measure;
    SegmentFrames scan;
    try {
        // In order, the scan decodes the input once more, on its own: it
        // reads all of it, at its own pace.
        std::unique_ptr<DecodedInput> own;
        if (plan_.decoded_in_order) own = decode_for(source_, plan_, 0, 0, true);
        scan = encode_segment(source_, plan_, 0, own.get(), false, progress, cancelled, [] { return false; }, &measure);
    } catch (const std::bad_alloc &) {
        scan = SegmentFrames();
        scan.failure = FAILURE_OUT_OF_MEMORY;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    if (scan.complete) {
        measure_ = std::move(measure);
        scanned_ = true;
    } else if (scan.failure != FAILURE_NONE && !failed_) {
        entry_->fail(static_cast<FailureReason>(scan.failure));
        failed_ = true;
        done_.clear();
    }
}

bool SplitWork::write_frames(std::vector<mp3::LaidFrame> &frames, bool ends_stream) {
    ConversionEntry &e = *entry_;
    if (held_back_) {
        frames.insert(frames.begin(), std::move(*held_back_));
        held_back_.reset();
    }
    if (!ends_stream && !frames.empty()) {
        held_back_ = std::move(frames.back());
        frames.pop_back();
    }
    AVPacket *packet = av_packet_alloc();
    if (packet == nullptr) {
        e.fail(FAILURE_OUT_OF_MEMORY);
        return false;
    }
    const ffmpeg::PacketPtr owned(packet);
    const AVRational samples{1, plan_.output_rate};
    const int64_t delay = e.encoder_context->initial_padding;
    for (mp3::LaidFrame &frame : frames) {
        if (av_new_packet(packet, static_cast<int>(frame.bytes.size())) < 0) {
            e.fail(FAILURE_OUT_OF_MEMORY);
            return false;
        }
        memcpy(packet->data, frame.bytes.data(), frame.bytes.size());
        packet->pts = packet->dts = frames_written_ * plan_.frame_samples - delay;
        packet->duration = plan_.frame_samples;
        // The muxer takes the stream's end padding from the last packet's
        // count, plus the decoder's delay when the packet states one (none
        // stated: no padding at all): a stream cut at a join (a stop) has
        // none of the encoder's padding, but its last decoded samples are
        // still the decoder's delay.
        const bool last = ends_stream && &frame == &frames.back();
        if (frame.skip_start != 0 || frame.skip_end != 0 || last) {
            uint8_t *skip = av_packet_new_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, 10);
            if (skip == nullptr) {
                e.fail(FAILURE_OUT_OF_MEMORY);
                return false;
            }
            AV_WL32(skip, frame.skip_start);
            AV_WL32(skip + 4, frame.skip_end);
        }
        av_packet_rescale_ts(packet, samples, e.output_stream->time_base);
        packet->stream_index = e.output_stream->index;
        const AVRational base = e.output_stream->time_base;
        e.position_seconds = static_cast<double>(packet->pts) * base.num / base.den;
        const int written = av_interleaved_write_frame(e.output_context.get(), packet);
        av_packet_unref(packet);
        if (written < 0) {
            e.fail(e.write_failure());
            return false;
        }
        ++frames_written_;
    }
    return true;
}

// With mutex_ held: joins the segments that are next in order.
void SplitWork::join_ready() {
    while (!failed_ && !ended_) {
        const int s = next_join_.load();
        const auto found = done_.find(s);
        if (found == done_.end()) return;
        SegmentFrames segment = std::move(found->second);
        done_.erase(found);
        const bool cut_by_stop = segment.stopped;  // such a segment ends the stream
        std::vector<mp3::LaidFrame> out;
        const auto reencode = [this, s] {
            // In order, the segment's audio is decoded once more from the
            // beginning, for it alone: the shared decode has passed it.
            std::unique_ptr<DecodedInput> again;
            if (plan_.decoded_in_order) again = decode_for(source_, plan_, s, s);
            return encode_segment(source_, plan_, s, again.get(), true, nullptr, [this] { return entry_->stopping(); },
                                  [] { return false; });
        };
        memory_failure_point(MemoryFailure::Join, source_.input_path, s);
        if (!join_.add(s, std::move(segment), reencode, out)) {
            if (!entry_->stopping()) {
                entry_->fail(join_.failure() != FAILURE_NONE ? static_cast<FailureReason>(join_.failure())
                                                             : FAILURE_ENCODER_SETTINGS);
                failed_ = true;
            } else {
                ended_ = true;  // stopped while the join was encoded again: the stream ends before it
            }
            return;
        }
        if (!write_frames(out)) {
            failed_ = true;
            return;
        }
        next_join_.store(s + 1);
        if (join_.ended() || s + 1 == plan_.segments) {
            ended_ = true;
            whole_ = !cut_by_stop;
        }
    }
    done_.clear();
}

void SplitWork::run_segment(int s, const std::atomic<bool> &stop, const std::function<void(int64_t)> &progress) {
    // Segments after the input's end, or of a failed entry, end at once.
    const auto cancelled = [this] { return failed_ || ended_; };
    const auto stopping = [&stop] { return stop.load(std::memory_order_relaxed); };
    // Memory can run out anywhere here (the frames kept, their copies in the
    // join's trials): the entry then fails, and nothing escapes the worker.
    SegmentFrames segment;
    try {
        segment = encode_segment(source_, plan_, s, decoded_.get(), false, progress, cancelled, stopping);
    } catch (const std::bad_alloc &) {
        segment = SegmentFrames();
        segment.failure = FAILURE_OUT_OF_MEMORY;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    if (segment.complete) {
        try {
            done_.emplace(s, std::move(segment));
            join_ready();
        } catch (const std::bad_alloc &) {
            fail_out_of_memory();
        }
    } else if (segment.failure != FAILURE_NONE && !ended_) {
        entry_->fail(static_cast<FailureReason>(segment.failure));
        failed_ = true;
    }
}

void SplitWork::fail_out_of_memory() {
    entry_->fail(FAILURE_OUT_OF_MEMORY);
    failed_ = true;
    done_.clear();
}

int32_t SplitWork::percent() const {
    int64_t done = encoded_samples_.load(std::memory_order_relaxed);
    if (loudness_) done = std::min(done, scanned_samples_.load(std::memory_order_relaxed));
    return static_cast<int32_t>(std::min<int64_t>(99, done * 100 / expected_samples_));
}

int32_t SplitWork::percent_after(int64_t samples) {
    encoded_samples_.fetch_add(samples, std::memory_order_relaxed);
    return percent();
}

int32_t SplitWork::percent_after_scanned(int64_t samples) {
    scanned_samples_.fetch_add(samples, std::memory_order_relaxed);
    return percent();
}

bool SplitWork::ready_to_finish(bool stopping) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishing_ || running_ > 0) return false;
    if (!(ended_ || failed_ || stopping)) return false;
    // Tested and set under one lock, so two workers ending together cannot both get true;
    // take_segment refuses from here on.
    finishing_ = true;
    return true;
}

ConversionEntry &SplitWork::finish() {
    ConversionEntry &e = *entry_;
    if (!failed_) {
        try {
            memory_failure_point(MemoryFailure::Finish, source_.input_path, -1);
            std::vector<mp3::LaidFrame> out;
            join_.finish(out);
            if (!write_frames(out, true)) failed_ = true;
        } catch (const std::bad_alloc &) {
            fail_out_of_memory();
        }
    }
    done_.clear();
    e.audio_packets_written = frames_written_;
    // A stop that ended the entry before all of its audio was joined leaves
    // it stopped, however its segments ended; one that came later does not.
    if (!failed_ && !whole_) e.stopped = true;
    if (loudness_) {
        // A stop that came as the last segment was joined ended the scan
        // early, and the entry is complete: its measure is made now.
        if (!failed_ && whole_ && !scanned_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++running_;
            }
            const std::atomic<bool> no_stop{false};
            run_scan(no_stop, nullptr);
        }
        // A stopped entry's MP3 holds less than the audio measured: no values.
        e.loudness = scanned_ && whole_ && !failed_ ? std::move(measure_) : LoudnessMeasure();
    }
    finish_entry_output(e);
    release_entry(e);
    return e;
}

}  // namespace split
