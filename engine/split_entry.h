// A long entry encoded as segments by separate encoders at once and joined
// into one MP3 stream. Private to the engine.
//
// Segments are fixed spans of output frames, decided from the input alone
// (its declared duration, rates and format), so the output is the same bytes
// for any number of workers and from run to run. Segment s's encoder starts
// at frame s * kSegmentFrames and warms up (psychoacoustic state, filters)
// before its part is taken; its part ends where segment s+1's begins, and it
// encodes a few frames further so that its last frames have the look-ahead
// of a stream that goes on. The join is chosen near the nominal boundary,
// at a frame where the reservoir the stream laid so far leaves differs
// least from the one the new encoder had there itself (it then spends its
// bits as the stream's own encoder would have), and where every frame of the
// new encoder fits: at once when the stream leaves at least its reservoir,
// else when its later frames pay the difference back; see SplitJoin.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/conversion_entry.h"
#include "engine/loudness.h"
#include "engine/mp3_relay.h"

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace split {

inline constexpr int kSegmentFrames = 392;  // a multiple of 49: the frame grid of 32/48/96 kHz inputs
inline constexpr int kWarmupFrames = 16;    // encoded before the nominal boundary, then dropped
inline constexpr int kTailFrames = 4;       // encoded after the next boundary, then dropped
inline constexpr int kMinSegments = 8;      // shorter entries are encoded in one piece
// The join may move this far from the nominal boundary: at least eight
// frames of warm-up left, and two of look-ahead for the frames before it.
inline constexpr int kJoinEarliest = 8 - kWarmupFrames;
inline constexpr int kJoinLatest = kTailFrames - 2;

// The segment length and the shortest split entry, for the tests to make
// short entries split (0: the constants above). Set before a batch starts.
void set_segment_size_for_tests(int segment_frames, int min_segments);
// The decoded audio an entry decoded in order may hold before segments wait
// for room (0: the default). Set before a batch starts.
void set_decoded_bytes_for_tests(size_t bytes);

// For the tests: where memory runs out (std::bad_alloc, as under an
// address-space limit) in the split entry of `input_path`: while segment
// `segment` is encoded, when it is joined, when the stream is finished, or
// while its loudness is measured; or where FFmpeg says so (AVERROR(ENOMEM)):
// as the decoder that decodes in order for the segments opens. Set before a
// batch starts; None for none.
enum class MemoryFailure { None, Encoding, Join, Finish, Scan, Decoding };
void set_memory_failure_for_tests(MemoryFailure where, const char *input_path, int segment);
// Whether the tests asked for a failure here (`segment` -1: wherever the
// step is not a segment's); memory_failure_point throws std::bad_alloc then.
bool memory_failure_hit(MemoryFailure where, const char *input_path, int segment);
void memory_failure_point(MemoryFailure where, const char *input_path, int segment);

// For the tests: the joins of every `every`-th segment (0: none) refuse
// every frame near the boundary, so that the segment is encoded again
// without the bit reservoir. Set before a batch starts.
void set_join_refusal_for_tests(int every);

// The fixed spans of one split entry, in output frames.
struct Plan {
    int segments = 0;
    int segment_frames = kSegmentFrames;
    int frame_samples = 1152;  // output samples per frame
    int input_rate = 0;        // input samples per second
    int output_rate = 0;
    // The input is decoded once, in order, for all segments (DecodedInput),
    // not by each segment from a seek.
    bool decoded_in_order = false;
    // The frame segment s's encoder starts at.
    int64_t encoder_start(int s) const { return int64_t{s} * segment_frames; }
    // The nominal first frame of segment s's part (0 for the first).
    int64_t boundary(int s) const { return s == 0 ? 0 : encoder_start(s) + kWarmupFrames; }
    // Output samples fed to segment s's encoder end here (none for the last: to the end).
    int64_t input_end_frame(int s) const { return boundary(s + 1) + kTailFrames; }
    // An output sample position as an input sample position (exact on the frame grid).
    int64_t to_input(int64_t output_samples) const;
    // The input sample segment s's encoder starts at.
    int64_t input_start(int s) const { return to_input(encoder_start(s) * frame_samples); }
};

// The plan for an entry whose input and encoder are open, or nothing when it
// is encoded in one piece (short, or an input whose segments would not be
// fed the samples a one-piece decode gives).
std::optional<Plan> plan_entry(const ConversionEntry &entry);

// The segments of `duration_us` of audio at the output rate (0 when none).
int segment_count(int64_t duration_us, int output_rate, int frame_samples, int segment_frames = kSegmentFrames);

// Where a segment reads from: the entry's input as its set-up found it.
struct Source {
    const char *input_path = nullptr;
    const AVInputFormat *input_format = nullptr;
    int32_t audio_stream_index = -1;
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters *)> parameters{nullptr, nullptr};
    AVRational time_base{0, 1};
    // Output settings, copied from the entry.
    int32_t codec_id = 0, bit_rate = 0, sample_rate = 0, channels = 0, vbr_quality = 0;
    RateControl rate_control = RateControl::ConstantBitRate;
};

// Makes `to` a working entry that reads `source` as its entry did: the
// source's path and output settings, and its input opened as that one file
// (engine/source_file.h) with every stream but the audio one discarded.
FailureReason open_source_input(const Source &source, ConversionEntry &to);
// The path and output settings alone (an entry whose input is read elsewhere).
void copy_source_settings(const Source &source, ConversionEntry &to);

// The frames of one segment's encoder from its earliest possible join on.
struct SegmentFrames {
    int64_t first_frame = 0;             // global index of frames[0]
    std::vector<mp3::LooseFrame> frames;
    bool reached_end = false;            // the input ended before the segment's cut
    bool complete = false;               // false: abandoned or failed
    // Stopped by the batch's stop: the frames of what it was fed, its
    // encoder drained; the stream ends with it (reached_end is set too).
    bool stopped = false;
    uint8_t failure = FAILURE_NONE;
    bool has(int64_t frame) const { return frame >= first_frame && frame < first_frame + static_cast<int64_t>(frames.size()); }
    const mp3::LooseFrame &at(int64_t frame) const { return frames[static_cast<size_t>(frame - first_frame)]; }
};

class DecodedInput;

// What a segment's encoder is fed, for the tests: segment s takes samples
// [from, to) of `frame`, whose first sample is input sample `first`. Set
// before a batch starts; empty: none.
using SegmentTap = std::function<void(int s, const AVFrame *frame, int64_t first, int from, int to)>;
void set_segment_tap_for_tests(SegmentTap tap);

// Encodes segment s. `progress(samples)` is called with output samples of
// the segment's part as they are encoded; `cancelled()` abandons it (an
// incomplete result), `stopping()` ends it early as a stopped one. The
// samples come from `decoded` when the plan decodes in order, else from a
// seek in the segment's own input.
// `measure_only`: the whole input instead, not encoded: the audio as a
// one-piece encode hands it to its encoder goes to that measure (s is 0; no
// frames, complete when the input was read to its end).
SegmentFrames encode_segment(const Source &source, const Plan &plan, int s, DecodedInput *decoded, bool without_reservoir,
                             const std::function<void(int64_t)> &progress, const std::function<bool()> &cancelled,
                             const std::function<bool()> &stopping, LoudnessMeasure *measure_only = nullptr);

// Joins the segments, in order, into laid-out frames.
class SplitJoin {
public:
    // Takes segment s (segments come in order). `reencode` gives the
    // segment again encoded without the bit reservoir, for the rare join
    // where no frame near the boundary can continue the stream. Returns the
    // frames that are final; false: the segments cannot be joined.
    bool add(int s, SegmentFrames segment, const std::function<SegmentFrames()> &reencode,
             std::vector<mp3::LaidFrame> &out);
    // The stream ends: with the held segment to its end when it reached the
    // input's end, else up to its nominal end (a stopped entry).
    void finish(std::vector<mp3::LaidFrame> &out);
    // True once a segment reached the end of the input: later ones add nothing.
    bool ended() const { return held_.reached_end || stopped_before_; }
    int64_t frames_laid() const { return layer_.frames_added(); }
    int reencoded_joins() const { return reencoded_; }
    // Why the segment encoded again for the join that add() refused failed
    // (FAILURE_NONE: it did not fail, the join did).
    uint8_t failure() const { return failure_; }

private:
    // Lays the held segment's frames [next_, end) out.
    bool lay_held(mp3::StreamLayer &layer, int64_t end) const;

    const Plan *plan_ = nullptr;
    mp3::StreamLayer layer_;
    SegmentFrames held_;       // the last segment taken, laid out up to next_
    int held_index_ = -1;
    int64_t next_ = 0;         // its next frame to lay
    bool stopped_before_ = false;  // a stopped segment after it had nothing to add
    int reencoded_ = 0;
    uint8_t failure_ = FAILURE_NONE;

public:
    explicit SplitJoin(const Plan &plan) : plan_(&plan) {}
};

}  // namespace split
