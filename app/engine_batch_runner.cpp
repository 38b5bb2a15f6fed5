// Threads: start, snapshot, requestStop and wait run on the main thread; the
// batch thread runs convert_batch alone. The record is filled before that
// thread exists, so the first snapshot never sees a previous batch's values.
#include "app/engine_batch_runner.h"

#include <algorithm>

namespace app {

EngineBatchRunner::EngineBatchRunner() : ctx_(convert_context_get()) {}

EngineBatchRunner::~EngineBatchRunner() {
    if (thread_.joinable()) {
        // Quitting during a batch: the engine finishes its files in flight first.
        requestStop();
        thread_.join();
    }
}

bool EngineBatchRunner::start(const std::vector<BatchEntry> &entries, const BatchSettings &settings) {
    wait();
    // A refused set-up leaves an empty batch in the record: nothing of an
    // earlier list is converted again.
    if (!convert_batch_setup(ctx_, entries, settings)) return false;
    running_.store(true);
    thread_ = std::thread([this] {
        convert_batch(ctx_);
        running_.store(false);
    });
    return true;
}

BatchSnapshot EngineBatchRunner::snapshot() const {
    BatchSnapshot shot;
    // current_index is published after the finished entries' status.
    shot.currentIndex = ctx_->current_index.load(std::memory_order_acquire);
    shot.fileCount = ctx_->file_count.load(std::memory_order_relaxed);
    shot.progressPercent = ctx_->progress_percent.load(std::memory_order_relaxed);
    shot.filesFinished = ctx_->files_finished.load(std::memory_order_relaxed);
    shot.filesStarted = ctx_->files_started.load(std::memory_order_relaxed);
    shot.overallPercent = ctx_->overall_percent.load(std::memory_order_relaxed);
    shot.stopRequested = ctx_->stop_requested.load();
    const int32_t count = std::clamp(shot.fileCount, 0, MAX_BATCH_FILES);
    shot.entries.resize(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        BatchSnapshot::Entry &entry = shot.entries[static_cast<std::size_t>(i)];
        entry.status = ctx_->file_status[i].load(std::memory_order_relaxed);
        entry.failureReason = ctx_->failure_reason[i].load(std::memory_order_relaxed);
        entry.writtenMs = ctx_->written_ms[i].load(std::memory_order_relaxed);
        // An output's final name is known once current_index has passed it.
        if (i < shot.currentIndex && entry.status == FILE_STATUS_DONE && ctx_->output_paths[i] != nullptr)
            entry.outputPath = ctx_->output_paths[i];
    }
    return shot;
}

void EngineBatchRunner::requestStop() { ctx_->stop_requested.store(true); }

void EngineBatchRunner::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace app
