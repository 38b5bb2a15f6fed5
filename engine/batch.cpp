// The batch loop: up to worker_count entries converted at once, each through
// its own ConversionEntry, while the record shows the batch as one list
// converted in order (current_index is the lowest entry not yet finished).
#include <malloc.h>
#include <syslog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "engine/album_loudness.h"
#include "engine/conversion_entry.h"
#include "engine/folder_covers.h"
#include "engine/engine.h"
#include "engine/entry_queue.h"
#include "engine/split_work.h"
#include "engine/stream_copy.h"

namespace {

// What the workers of one batch share besides the record.
class BatchRun {
public:
    FolderCovers covers;  // the sources' folder covers, read once per folder

    BatchRun(AVConvert *ctx, int32_t count)
        : albums(ctx->replaygain == 1, ctx->album_numbers, count),
          ctx_(ctx),
          count_(count),
          queue_(count, ctx->stop_requested),
          finished_(static_cast<size_t>(count), 0),
          percent_(static_cast<size_t>(count)) {
        for (auto &p : percent_) p.store(-1, std::memory_order_relaxed);
    }

    // What a worker does next.
    struct Work {
        enum Kind { None, Entry, Segment, Scan, Finish } kind = None;
        int32_t entry = -1;
        std::shared_ptr<split::SplitWork> split;  // Segment, Scan, Finish
        int segment = -1;
    };

    // The next piece of work: a segment of a split entry in flight (the
    // lowest entry first), else the next entry in list order. Waits while
    // nothing is to be taken but an entry being set up may still be split.
    // None once everything is taken, or a stop was requested (then the split
    // entries no segment runs for any more are handed out to be finished).
    Work take(int window) {
        std::unique_lock<std::mutex> lock(schedule_);
        for (;;) {
            if (stopping()) {
                for (auto it = splits_.begin(); it != splits_.end(); ++it) {
                    if ((*it)->ready_to_finish(true)) {
                        Work work{Work::Finish, (*it)->entry_index(), *it, -1};
                        splits_.erase(it);
                        return work;
                    }
                }
                return {};
            }
            bool more_segments = false;
            for (const auto &split : splits_) {
                // The loudness scan of an entry is its longest piece of work: first.
                if (split->take_scan()) return {Work::Scan, split->entry_index(), split, -1};
                const int s = split->take_segment(window);
                if (s >= 0) return {Work::Segment, split->entry_index(), split, s};
                more_segments = more_segments || split->has_untaken();
            }
            const int32_t i = take_entry();
            if (i >= 0) {
                ++preparing_;
                return {Work::Entry, i, nullptr, -1};
            }
            if (!more_segments && preparing_ == 0) return {};
            // A stop is not signalled: look again now and then.
            wakeup_.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    // An entry taken has been set up: `split` (or nothing) takes over.
    void prepared(std::shared_ptr<split::SplitWork> split) {
        {
            std::lock_guard<std::mutex> lock(schedule_);
            --preparing_;
            if (split != nullptr) splits_.push_back(std::move(split));
        }
        wakeup_.notify_all();
    }

    // A segment has ended: true when the entry is to be finished by the caller.
    bool segment_ended(const std::shared_ptr<split::SplitWork> &split) {
        bool finish = false;
        {
            std::lock_guard<std::mutex> lock(schedule_);
            finish = split->ready_to_finish(stopping());
            if (finish) splits_.erase(std::find(splits_.begin(), splits_.end(), split));
        }
        wakeup_.notify_all();
        return finish;
    }

    bool stopping() const { return ctx_->stop_requested.load(std::memory_order_relaxed); }

    // Entry i stands at `percent` (a value below one reported before is
    // ignored: the segments of a split entry report from several threads).
    void report(int32_t i, int32_t percent) {
        std::atomic<int32_t> &slot = percent_[static_cast<size_t>(i)];
        int32_t before = slot.load(std::memory_order_seq_cst);
        while (percent > before && !slot.compare_exchange_weak(before, percent, std::memory_order_seq_cst)) {
        }
        if (percent <= before) return;
        add_to_overall(percent - std::max(before, 0));
        if (ctx_->current_index.load(std::memory_order_seq_cst) == i)
            ctx_->progress_percent.store(percent, std::memory_order_relaxed);
    }

    // Entry i has its final status: moves current_index past every finished
    // entry at its front, publishing their statuses with the new index.
    void finish(int32_t i) {
        const int32_t before = percent_[static_cast<size_t>(i)].load(std::memory_order_relaxed);
        add_to_overall(100 - std::max(before, 0));
        ctx_->files_finished.fetch_add(1, std::memory_order_relaxed);

        std::lock_guard<std::mutex> lock(advance_);
        finished_[static_cast<size_t>(i)] = 1;
        int32_t front = ctx_->current_index.load(std::memory_order_relaxed);
        if (front != i) return;  // an entry before it is still running
        while (front < count_ && finished_[static_cast<size_t>(front)]) ++front;
        ctx_->current_index.store(front, std::memory_order_seq_cst);
        // The new front entry's percentage, once it has read a packet;
        // until then the finished entry's last value stays.
        if (front < count_) {
            const int32_t percent = percent_[static_cast<size_t>(front)].load(std::memory_order_seq_cst);
            if (percent >= 0) ctx_->progress_percent.store(percent, std::memory_order_relaxed);
        }
    }

    // After every worker has ended: a stopped batch ends one past the highest
    // entry started; the entries started are exactly those below it.
    void end() {
        const int32_t end = std::max(ctx_->current_index.load(std::memory_order_relaxed), queue_.taken());
        ctx_->current_index.store(std::min(end, count_), std::memory_order_release);
    }

    // The album step of the batch's loudness tags.
    AlbumLoudness albums;

private:
    // The next entry in list order, or -1 when none is left or a stop was
    // requested. An entry handed out here counts as started.
    int32_t take_entry() {
        const int32_t i = queue_.take();
        if (i >= 0) ctx_->files_started.fetch_add(1, std::memory_order_relaxed);
        return i;
    }

    // The sum itself is exact; its mean is published by several workers in
    // no particular order, so a worker's older figure must never replace a
    // newer one: the record keeps the highest. Once every entry has finished
    // the sum is 100 per entry, and the worker that made it so publishes 100.
    void add_to_overall(int32_t delta) {
        const int64_t sum = percent_sum_.fetch_add(delta, std::memory_order_relaxed) + delta;
        const auto percent = static_cast<int32_t>(std::clamp<int64_t>(sum / count_, 0, 100));
        int32_t shown = ctx_->overall_percent.load(std::memory_order_relaxed);
        while (shown < percent &&
               !ctx_->overall_percent.compare_exchange_weak(shown, percent, std::memory_order_relaxed)) {
        }
    }

    AVConvert *ctx_;
    const int32_t count_;
    EntryQueue queue_;
    std::atomic<int64_t> percent_sum_{0};
    std::mutex advance_;
    std::vector<char> finished_;                  // guarded by advance_
    std::vector<std::atomic<int32_t>> percent_;   // -1 until the entry has read a packet
    std::mutex schedule_;
    std::condition_variable wakeup_;
    std::vector<std::shared_ptr<split::SplitWork>> splits_;  // guarded by schedule_, in entry order
    int preparing_ = 0;                                      // guarded by schedule_
};

// What became of the frames of one packet.
enum class Decoded {
    Continue,
    EndInput,  // the pipeline ended the input (the span is complete, or out of memory)
    Rewind,    // the span's position is unknown: read the input again from its beginning
};

// Hands every frame the decoder has ready to the pipeline. The first frame
// of a span tells where the audio stands.
Decoded receive_frames(ConversionEntry &entry) {
    AVFrame *frame = entry.decoded_frame.get();
    while (avcodec_receive_frame(entry.audio_decoder_context.get(), frame) >= 0) {
        if (entry.has_span() && !entry.span_placed && place_span(entry, frame) == SpanPlacement::Rewind) {
            av_frame_unref(frame);
            return Decoded::Rewind;
        }
        const QueueResult queued = queue_decoded_frame(entry, frame);
        av_frame_unref(frame);
        if (queued == QueueResult::EndInput) return Decoded::EndInput;
        encode_ready_frames(entry);
    }
    return Decoded::Continue;
}

// A packet that does not decode is skipped; its frames (if any) go on.
Decoded decode_packet(ConversionEntry &entry, const AVPacket *packet) {
    if (avcodec_send_packet(entry.audio_decoder_context.get(), packet) < 0) return Decoded::Continue;
    return receive_frames(entry);
}

// Reads, decodes and encodes the entry until its input (or its span) ends,
// fails to read or a stop is requested, then finalises the output.
void convert_entry(ConversionEntry &entry, BatchRun &run) {
    entry.decoded_frame.reset(av_frame_alloc());
    entry.input_packet.reset(av_packet_alloc());
    entry.sample_counter = 0;
    if (entry.decoded_frame == nullptr || entry.input_packet == nullptr) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        finish_entry_output(entry);
        return;
    }
    seek_to_span_start(entry);

    AVPacket *packet = entry.input_packet.get();
    bool input_cut = false;  // the pipeline ended the input (the span's end, out of memory)
    // Once more from the beginning when a span cannot be placed after its seek.
    for (bool again = true; again;) {
        again = false;
        int read = read_input_packet(entry, packet);
        while (read >= 0) {
            if (entry.stopping()) {
                entry.stopped = true;
                break;
            }
            run.report(entry.index, progress_from_position(entry.position_seconds, entry.duration_us));
            const Decoded decoded =
                packet->stream_index == entry.audio_stream_index ? decode_packet(entry, packet) : Decoded::Continue;
            av_packet_unref(packet);
            if (decoded == Decoded::EndInput) {
                input_cut = true;
                break;
            }
            if (decoded == Decoded::Rewind && !rewind_span_input(entry)) {
                entry.fail(FAILURE_READ);
                input_cut = true;
                break;
            }
            read = read_input_packet(entry, packet);
        }
        av_packet_unref(packet);

        // The end of the file is an end; any other read error leaves the output
        // incomplete, which must not be reported as converted.
        if (!entry.stopped && !input_cut && read < 0 && read != AVERROR_EOF) entry.fail(FAILURE_READ);

        // Decoder and resampler still hold audio at the end of the input.
        if (!input_cut) {
            const Decoded drained = decode_packet(entry, nullptr);
            if (drained == Decoded::EndInput) input_cut = true;
            if (drained == Decoded::Rewind) {
                if (!entry.failed && !entry.stopped && rewind_span_input(entry)) {
                    again = true;
                    continue;
                }
                entry.fail(FAILURE_READ);
                input_cut = true;
            }
        }
    }
    if (!input_cut) {
        end_span_at_input_end(entry);
        drain_resampler(entry);
    }

    flush_sample_queue(entry);
    flush_encoder(entry);
    finish_entry_output(entry);
}

// Records entry i's outcome in the record: done when it wrote all its audio
// (whenever a stop came), failed, or PENDING when a stop cut it short.
void record_outcome(AVConvert *ctx, BatchRun &run, int32_t i, ConversionEntry &entry) {
    ctx->written_ms[i].store(static_cast<int64_t>(std::max(0.0, entry.position_seconds) * 1000), std::memory_order_relaxed);
    // The name the output got, when another file took the planned one.
    if (!entry.final_path.empty() && entry.final_path != ctx->output_paths[i]) {
        free(ctx->output_paths[i]);
        ctx->output_paths[i] = strdup(entry.final_path.c_str());
    }
    ctx->track_gain_db[i] = entry.failed ? NAN : entry.track_gain_db;
    ctx->track_peak[i] = entry.failed ? NAN : entry.track_peak;
    bool stopped = false;
    if (entry.failed) {
        ctx->failure_reason[i].store(entry.failure, std::memory_order_relaxed);
        ctx->file_status[i].store(FILE_STATUS_FAILED, std::memory_order_relaxed);
    } else if (!entry.stopped) {
        ctx->file_status[i].store(FILE_STATUS_DONE, std::memory_order_relaxed);
    } else {
        stopped = true;
    }
    // When i ends its album, the album's values are in its files before i
    // counts as finished.
    run.albums.entry_ended(i, std::move(entry.loudness), entry.failed ? std::string() : entry.final_path, !stopped);
}

// Converts entry i, or, when it is long enough, hands it over as segments.
void run_entry(AVConvert *ctx, BatchRun &run, int32_t i, int decoder_threads) {
    bool handed_on = false;  // run.prepared has been told
    const auto prepared = [&](std::shared_ptr<split::SplitWork> work) {
        handed_on = true;
        run.prepared(std::move(work));
    };
    // Memory can run out anywhere (an address-space limit); the entry then
    // fails, its objects released on the way out, and the batch goes on.
    try {
        auto entry = std::make_unique<ConversionEntry>(*ctx, i);
        entry->decoder_threads = decoder_threads;
        entry->covers = &run.covers;
        if (entry->flags & ENTRY_SKIP) {
            prepared(nullptr);
            ctx->file_status[i].store(FILE_STATUS_SKIPPED, std::memory_order_relaxed);
            // Its audio goes unmeasured, so its album's values cannot be
            // told; the album's other files keep their track values alone.
            run.albums.entry_ended(i, LoudnessMeasure(), std::string(), false);
            run.finish(i);
            return;
        }
        if (prepare_entry(*entry)) {
            const bool copy = (entry->flags & ENTRY_COPY_AUDIO) != 0;
            if (const std::optional<split::Plan> plan = copy ? std::nullopt : split::plan_entry(*entry)) {
                auto work = std::make_shared<split::SplitWork>(std::move(entry), *plan);
                prepared(std::move(work));
                return;  // the segments finish it
            }
            prepared(nullptr);
            if (copy)
                copy_entry_packets(*entry, [&run, i](int32_t percent) { run.report(i, percent); });
            else
                convert_entry(*entry, run);
            release_entry(*entry);
        } else {
            prepared(nullptr);
        }
        record_outcome(ctx, run, i, *entry);
    } catch (const std::bad_alloc &) {
        if (!handed_on) run.prepared(nullptr);
        ctx->failure_reason[i].store(FAILURE_OUT_OF_MEMORY, std::memory_order_relaxed);
        ctx->file_status[i].store(FILE_STATUS_FAILED, std::memory_order_relaxed);
    }
    run.finish(i);
}

void finish_split(AVConvert *ctx, BatchRun &run, split::SplitWork &split) {
    const int32_t i = split.entry_index();
    // As for an entry in one piece: memory that runs out fails the entry
    // (its output is removed with it), and the batch goes on.
    try {
        record_outcome(ctx, run, i, split.finish());
    } catch (const std::bad_alloc &) {
        ctx->failure_reason[i].store(FAILURE_OUT_OF_MEMORY, std::memory_order_relaxed);
        ctx->file_status[i].store(FILE_STATUS_FAILED, std::memory_order_relaxed);
    }
    run.finish(i);
}

// Encodes one segment; the worker that ends the entry's last one finishes it.
void run_segment(AVConvert *ctx, BatchRun &run, const std::shared_ptr<split::SplitWork> &split, int s) {
    const int32_t i = split->entry_index();
    split->run_segment(s, ctx->stop_requested, [&run, &split, i](int64_t samples) {
        run.report(i, split->percent_after(samples));
    });
    if (run.segment_ended(split)) finish_split(ctx, run, *split);
}

// Measures a split entry's loudness; the entry is finished here when its
// segments have all ended meanwhile.
void run_scan(AVConvert *ctx, BatchRun &run, const std::shared_ptr<split::SplitWork> &split) {
    const int32_t i = split->entry_index();
    split->run_scan(ctx->stop_requested, [&run, &split, i](int64_t samples) {
        run.report(i, split->percent_after_scanned(samples));
    });
    if (run.segment_ended(split)) finish_split(ctx, run, *split);
}

// A killed run can leave hidden temporaries where the file system took no
// unnamed files; this batch's output folders are cleared of them first.
void remove_stale_temporaries(const AVConvert *ctx, int32_t count) {
    std::set<std::string> folders;
    for (int32_t i = 0; i < count; ++i)
        if (ctx->output_paths[i] != nullptr) {
            const std::string folder = std::filesystem::path(ctx->output_paths[i]).parent_path().string();
            folders.insert(folder.empty() ? "." : folder);
        }
    for (const std::string &folder : folders)
        PendingOutput::remove_stale_temporaries(folder, PendingOutput::process_start_time());
}

}  // namespace

// Large blocks (a cover picture's ID3v2 frame, built in a growing buffer)
// go back to the system when freed. By default the allocator raises that
// threshold to the largest block freed so far and keeps such blocks in each
// worker thread's arena: a 5 MB cover then stays resident once per worker.
static void return_large_blocks_to_the_system() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); });
}

void convert_batch(AVConvert *ctx) {
    return_large_blocks_to_the_system();
    const int32_t count = ctx->file_count.load(std::memory_order_relaxed);
    // More entries than the tables hold (or fewer than none) cannot be a real
    // list (the window refuses them). Converting a cut-down list would leave
    // current_index short of file_count for ever, so such a batch converts
    // and marks nothing and ends at once where a caller waiting for the end
    // looks.
    if (count > MAX_BATCH_FILES || count < 0) {
        ctx->progress_percent.store(0, std::memory_order_relaxed);
        ctx->current_index.store(count, std::memory_order_release);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        ctx->file_status[i].store(FILE_STATUS_PENDING, std::memory_order_relaxed);
        ctx->failure_reason[i].store(FAILURE_NONE, std::memory_order_relaxed);
        ctx->written_ms[i].store(0, std::memory_order_relaxed);
        ctx->track_gain_db[i] = NAN;
        ctx->track_peak[i] = NAN;
    }
    ctx->progress_percent.store(0, std::memory_order_relaxed);
    ctx->files_finished.store(0, std::memory_order_relaxed);
    ctx->overall_percent.store(0, std::memory_order_relaxed);
    ctx->files_started.store(0, std::memory_order_relaxed);
    ctx->current_index.store(0, std::memory_order_release);
    if (count == 0) return;
    remove_stale_temporaries(ctx, count);

    // Entries at once; the segments of a long entry can use every worker
    // asked for even when there are fewer entries. Never more than the
    // descriptors left allow.
    const int entry_workers = std::min(effective_worker_count(ctx->worker_count, count), descriptor_worker_limit());
    const int workers = std::min(effective_worker_count(ctx->worker_count, MAX_BATCH_FILES), descriptor_worker_limit());
    const int decoder_threads = entry_workers == 1 ? 2 : 1;
    BatchRun run(ctx, count);
    // Segments taken ahead of the join wait in memory: a few per worker.
    const int window = 2 * workers + 2;
    const auto work = [ctx, &run, decoder_threads, window] {
        for (BatchRun::Work w = run.take(window); w.kind != BatchRun::Work::None; w = run.take(window)) {
            switch (w.kind) {
            case BatchRun::Work::Entry: run_entry(ctx, run, w.entry, decoder_threads); break;
            case BatchRun::Work::Segment: run_segment(ctx, run, w.split, w.segment); break;
            case BatchRun::Work::Scan: run_scan(ctx, run, w.split); break;
            case BatchRun::Work::Finish: finish_split(ctx, run, *w.split); break;
            case BatchRun::Work::None: break;
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int w = 1; w < workers; ++w) {
            // Under a process or memory limit a thread may not start: the
            // workers that did (the calling thread at least) take every entry.
            try {
                threads.emplace_back(work);
            } catch (const std::system_error &) {
                syslog(LOG_WARNING, "batch: %d of %d workers started", w, workers);
                break;
            }
        }
        work();  // the calling thread is the first worker
    }
    run.end();
}
