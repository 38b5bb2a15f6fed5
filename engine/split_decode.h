// The input of a split entry decoded once, in order, for all of its
// segments. For inputs where a segment that seeks would not get the samples
// a one-piece decode gives: positions after a seek that are estimated (MP3,
// Matroska's milliseconds), or decoders whose state a seek loses and no
// pre-roll restores (AAC's noise substitution draws from a generator that
// runs from the first frame, SBR's noise and sine indices, Opus's energy
// prediction). Whichever segment needs audio beyond what is decoded decodes
// on while the others wait. The decoded audio goes through the resampler and
// queues of the one-piece path, so the segments are fed its very samples at
// the output's rate and format; a sample's position is the count of samples
// before it. Frames are kept until
// every segment that reads them has passed them. Private to the engine.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/conversion_entry.h"
#include "engine/ffmpeg_handles.h"
#include "engine/split_entry.h"

namespace split {

class DecodedInput {
public:
    // Segment s reads input positions [starts[s], ends[s]) (both rising;
    // INT64_MAX before the first segment that reads this decode). The
    // decoded frames held beyond `byte_limit` make segments that would
    // decode further wait, all but the lowest one still reading.
    DecodedInput(const Source &source, std::vector<int64_t> starts, std::vector<int64_t> ends, size_t byte_limit);
    ~DecodedInput();
    DecodedInput(const DecodedInput &) = delete;
    DecodedInput &operator=(const DecodedInput &) = delete;

    enum class Got { Frame, End, Failed };
    // The first decoded frame that ends after input sample `at`, referenced
    // into `frame`, and the position of its first sample. Failed: `why`.
    // End also once `give_up()` while the frame is not decoded yet.
    Got frame_after(int s, int64_t at, AVFrame *frame, int64_t &first, FailureReason &why,
                    const std::function<bool()> &give_up);
    // Segment s reads nothing before `position` any more (INT64_MAX: it is
    // done); the frames no segment needs are freed.
    void passed(int s, int64_t position);

    size_t held_bytes_peak() const;

private:
    struct Held {
        ffmpeg::FramePtr frame;  // null once no segment reads it
        int64_t first = 0;
        int samples = 0;
        size_t bytes = 0;
    };
    // Opens the input and its decoder; FAILURE_NONE when it is open.
    FailureReason open();
    // Decodes up to the next frames (or the end); with mutex_ released.
    void decode_on(std::vector<Held> &fresh, bool &ended, FailureReason &failure);
    // With mutex_ held: whether a segment not done still reads the frame;
    // frees the frames in [from, to) that none reads; moves s's cursor.
    bool needed(const Held &held) const;
    void release(int64_t from, int64_t to);
    void move_cursor(int s, int64_t position);

    const Source &source_;
    const std::vector<int64_t> starts_, ends_;
    const size_t byte_limit_;

    // The queued samples as frames of kChunkSamples at the end of `fresh`,
    // the rest too when `all`; false: out of memory.
    bool take_queued(std::vector<Held> &fresh, bool all);
    static constexpr int kChunkSamples = 4608;
    static constexpr size_t kStepChunks = 8;  // decoded at a time, about 0.8 s

    // The decode's own, used only by the segment that decodes (decoding_):
    // input, decoder, resampler and queues of the one-piece path.
    ConversionEntry feed_;
    AVBufferPool *pool_ = nullptr;
    int64_t decoded_ = 0;  // samples that came out of the queues so far
    bool opened_ = false, draining_ = false;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Held> frames_;        // rising positions, without gaps; the first one held
    std::vector<int64_t> cursors_;   // per segment: where it reads (its start until it reads)
    size_t lowest_open_ = 0;         // the first segment not done
    size_t held_bytes_ = 0, peak_bytes_ = 0;
    bool decoding_ = false, ended_ = false;
    FailureReason failure_ = FAILURE_NONE;
};

}  // namespace split
