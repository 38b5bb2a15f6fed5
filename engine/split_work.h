// One split entry in a batch: its segments handed to the workers, the
// finished ones joined in order and written to the entry's output as they
// come, and the output finished once every segment taken has ended. Private
// to the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/conversion_entry.h"
#include "engine/split_decode.h"
#include "engine/split_entry.h"

namespace split {

class SplitWork {
public:
    // The entry is set up (output header written); its input is closed here,
    // each segment opens its own.
    SplitWork(std::unique_ptr<ConversionEntry> entry, const Plan &plan);

    int32_t entry_index() const { return entry_->index; }
    const Plan &plan() const { return plan_; }

    // The next segment to encode, or -1 when none is to be taken now: all
    // handed out, the entry failed or its input ended, or `window` segments
    // wait to be joined already. The caller serialises the calls.
    int take_segment(int window);
    // Whether segments remain that take_segment may still hand out.
    bool has_untaken() const;

    // With loudness tags on, the entry's audio is measured apart from its
    // segments, in one pass from its start as a one-piece encode measures
    // it (the loudness filters and gating blocks run over the whole audio),
    // so that the values are exactly those. True (once) when that scan is
    // to be run now (run_scan); the caller serialises the calls.
    // `progress(samples)`: the output samples of the entry measured.
    bool take_scan();
    void run_scan(const std::atomic<bool> &stop, const std::function<void(int64_t)> &progress);

    // Encodes segment s and joins what can be joined. `stop` is the batch's
    // request; `progress(samples)` the output samples of the entry encoded.
    void run_segment(int s, const std::atomic<bool> &stop, const std::function<void(int64_t)> &progress);

    // True (once) when no segment runs and none will: the caller then
    // finishes the entry (finish()). `stopping`: no segment will be taken.
    bool ready_to_finish(bool stopping);

    // Lays out and writes the rest, finishes the output; the entry is then
    // released and holds the outcome.
    ConversionEntry &finish();

    int reencoded_joins() const { return join_.reencoded_joins(); }

    // Adds output samples encoded (or measured by the loudness scan); the
    // entry's percentage after them, by the slower of the two (at most 99
    // until it is finished).
    int32_t percent_after(int64_t samples);
    int32_t percent_after_scanned(int64_t samples);

private:
    // `ends_stream`: the last of the frames is the stream's last; else the
    // last one is held back until more come (held_back_).
    bool write_frames(std::vector<mp3::LaidFrame> &frames, bool ends_stream = false);
    void join_ready();
    // With mutex_ held (or no segment running): memory ran out.
    void fail_out_of_memory();

    std::unique_ptr<ConversionEntry> entry_;
    const Plan plan_;
    Source source_;
    std::unique_ptr<DecodedInput> decoded_;  // when the plan decodes in order
    SplitJoin join_;

    std::mutex mutex_;
    int next_take_ = 0;        // guarded by the caller of take_segment
    std::atomic<int> next_join_{0};
    int running_ = 0;          // guarded by mutex_
    bool finishing_ = false;   // guarded by mutex_
    std::map<int, SegmentFrames> done_;  // guarded by mutex_: ended segments not yet joined
    std::atomic<bool> failed_{false};
    std::atomic<bool> ended_{false};     // the last segment (or the input's end) is joined
    // ended_ with all of the audio, no stop cut it (set with mutex_ held).
    std::atomic<bool> whole_{false};
    // The last frame laid, written with the next ones or as the stream's
    // last: the packet that ends the stream is always the one that states
    // its end padding, whichever join or stop laid it.
    std::optional<mp3::LaidFrame> held_back_;
    int64_t frames_written_ = 0;
    int64_t expected_samples_ = 0;             // of the whole entry, from its declared duration
    std::atomic<int64_t> encoded_samples_{0};
    std::atomic<int64_t> scanned_samples_{0};
    int32_t percent() const;
    bool loudness_ = false;       // loudness tags on: the output's values come from the scan
    bool scan_wanted_ = false;    // guarded by mutex_: the scan not taken yet
    bool scanned_ = false;        // guarded by mutex_: measure_ holds the whole audio's loudness
    LoudnessMeasure measure_;     // guarded by mutex_
};

}  // namespace split
