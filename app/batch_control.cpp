// Starting a batch, following it on the timer, its end and its cancel.
//
// Threads: everything here runs on the main thread except startToConvert,
// the body of the batch thread. The jobs are copied into the context and the
// per-batch fields reset before that thread exists, so the first tick never
// sees a previous batch's values and a cancel cannot empty the list under a
// copy in progress.
#include <filesystem>
#include <system_error>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/text_keys.h"
#include "engine/engine.h"
#include "joblist/batch_progress.h"
#include "joblist/path_text.h"

namespace app {

namespace {
constexpr int32_t kOutputSampleRate = 44100;
constexpr int32_t kOutputChannels = 2;
}  // namespace

MainWindowController::~MainWindowController() {
    stopTimer();
    if (reportTimer_) reportTimer_->invalidate();
    if (batchThread_.joinable()) {
        // Quitting during a batch: stop the engine and let it finish its
        // current file before the controller goes away.
        initFfmpeg()->stop_requested.store(true);
        batchThread_.join();
    }
}

void MainWindowController::waitForBatchThread() {
    if (batchThread_.joinable()) batchThread_.join();
}

bool MainWindowController::batchThreadRunning() const { return batchRunning_.load(); }

void MainWindowController::stopTimer() {
    if (refreshTimer_) refreshTimer_->invalidate();
}

void MainWindowController::action_convert() {
    if (jobs_.empty()) return;
    for (const joblist::NodeInfo &node : jobs_.nodeArray()) {
        if (node.outputFile.empty()) {
            alert("mlbcz", jobsWithoutOutputText());
            return;
        }
    }
    // The context's tables hold MAX_BATCH_FILES entries; a longer list is
    // refused as a whole rather than written past them.
    if (jobs_.count() > static_cast<std::size_t>(MAX_BATCH_FILES)) {
        alert("too_many_files");
        return;
    }

    // A cancelled batch may still be draining its current file; its report
    // comes before the new batch starts.
    waitForBatchThread();
    if (reportTimer_ && reportTimer_->isValid()) {
        reportTimer_->invalidate();
        reportBatch();
    }
    resetProgressView();
    enterThirdState();
    if (bottomDrawer_) bottomDrawer_->close();

    AVConvert *ctx = initFfmpeg();
    prepareBatch(ctx);
    firstUnexaminedJob_ = 0;
    batchStarted_ = std::chrono::steady_clock::now();
    rememberBatchJobs();
    showOverallProgress(ctx, static_cast<int32_t>(jobs_.count()));

    batchRunning_.store(true);
    batchThread_ = std::thread([this] {
        startToConvert();
        batchRunning_.store(false);
    });

    stopTimer();
    refreshTimer_ = services_.timers->scheduledRepeatingTimer(kProgressInterval, [this] { refreshProgree(); });
}

void MainWindowController::prepareBatch(AVConvert *ctx) {
    const int32_t count = static_cast<int32_t>(jobs_.count());
    outlets.mIndicator->setHidden(false);
    outlets.mIndicator->setDoubleValue(0);
    log(format("len:%d", count));
    std::vector<BatchEntry> entries;
    entries.reserve(jobs_.count());
    for (const joblist::NodeInfo &node : jobs_.nodeArray())
        entries.push_back({node.inputFile, node.outputFile, node.outputStem});
    BatchSettings settings;
    settings.codec_id = AV_CODEC_ID_MP3;
    // The output bit rate is the low 32 bits of the chosen rate.
    settings.bit_rate = static_cast<int32_t>(static_cast<uint32_t>(mSamplerate_));
    settings.sample_rate = kOutputSampleRate;
    settings.channels = kOutputChannels;
    settings.worker_count = preferences_.workerCount;  // 0: one entry per CPU
    settings.tag_mode = preferences_.tagMode;
    settings.id3_version = preferences_.id3Version;
    settings.rate_control = preferences_.rateControl;
    settings.vbr_quality = preferences_.vbrQuality;
    // Subfolders of a kept folder structure exist before their files are written.
    (void)jobs_.createOutputFolders();
    for (int32_t i = 0; i < count; ++i)
        log(format("abitrate:%d bps, ch:%d, sample:%d Hz", settings.bit_rate, kOutputChannels, kOutputSampleRate));
    // action_convert has refused lists beyond the record's capacity.
    (void)convert_batch_setup(ctx, entries, settings);
}

void MainWindowController::startToConvert() { convert_batch(initFfmpeg()); }

void MainWindowController::refreshProgree() {
    AVConvert *ctx = initFfmpeg();
    // current_index is published after the finished entry's status.
    const int32_t index = ctx->current_index.load(std::memory_order_acquire);
    const int32_t count = ctx->file_count.load(std::memory_order_relaxed);

    if (needTrash_ != 0) removeFinishedSources(ctx, index, count);

    if (index == count) {
        stopTimer();
        workFinished();
        return;
    }

    const joblist::NodeInfo *current = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < jobs_.count())
        current = &jobs_.nodeArray()[static_cast<std::size_t>(index)];

    const int32_t percent = ctx->progress_percent.load(std::memory_order_relaxed);
    if (percent >= 0 && index < count && current != nullptr) {
        const std::string name = joblist::lastPathComponent(current->inputFile);
        outlets.mLabelCurName->setStringValue(fillPlaceholder(localizedText(text::kProgressFile), name));
        outlets.mLabelMethod->setStringValue(
            fillPlaceholder(localizedText(text::kProgressMethod), joblist::pathExtension(name)));
    }
    outlets.mLabelRemaining->setStringValue(format("%d", count - index - 1));
    if (percent >= 0 && percent <= 100) {
        outlets.mIndicator->setDoubleValue(percent);
        outlets.mDisplayProgress->setIntegerValue(percent);
    }
    showOverallProgress(ctx, count);

    if (ctx->stop_requested.load()) {
        stopTimer();
        workFinished();
    }
}

void MainWindowController::showOverallProgress(AVConvert *ctx, int32_t count) {
    if (outlets.mLabelOverall == nullptr) return;
    const int32_t finished = ctx->files_finished.load(std::memory_order_relaxed);
    const int32_t percent = ctx->overall_percent.load(std::memory_order_relaxed);
    std::string line = fillPlaceholders(services_.localization->localizedString(text::kProgressOverall),
                                                 {std::to_string(finished), std::to_string(count),
                                                  std::to_string(percent)});
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStarted_).count();
    if (const std::optional<int64_t> left = joblist::estimateSecondsLeft(percent, elapsed); left && percent < 100)
        line += " · " + fillPlaceholders(services_.localization->localizedString(text::kProgressTimeLeft),
                                                  {joblist::clockText(*left)});
    outlets.mLabelOverall->setStringValue(line);
}

void MainWindowController::removeFinishedSources(AVConvert *ctx, int32_t index, int32_t count) {
    // Every job below current_index has its final status; the one at
    // current_index is still being converted and is never touched.
    int32_t end = index < count ? index : count;
    if (end > static_cast<int32_t>(jobs_.count())) end = static_cast<int32_t>(jobs_.count());
    for (int32_t i = firstUnexaminedJob_; i < end; ++i) {
        if (ctx->file_status[i].load(std::memory_order_relaxed) != FILE_STATUS_DONE) continue;
        const std::string &source = jobs_.nodeArray()[static_cast<std::size_t>(i)].inputFile;
        log(format("Delete file:%s", source.c_str()));
        std::error_code error;
        if (!std::filesystem::remove(source, error) || error) {
            // remove() reports a missing item as false without an error.
            if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
            log(format("err is %s", error.message().c_str()));
        }
    }
    if (end > firstUnexaminedJob_) firstUnexaminedJob_ = end;
}

void MainWindowController::workFinished() {
    returnToFirstState(outlets.mThirdView);
    jobs_.removeAll();
    // At current_index == file_count every entry has its outcome (the thread
    // itself may not have ended yet); after a stop, the files in flight are
    // still being finished.
    AVConvert *ctx = initFfmpeg();
    if (ctx->current_index.load(std::memory_order_acquire) == ctx->file_count.load(std::memory_order_relaxed))
        reportBatch();
    else
        reportWhenBatchEnds();
}

void MainWindowController::action_cancel_processing() {
    stopTimer();
    // Not waited for: the engine finishes its current file in the background;
    // the next probe or start waits for the thread.
    initFfmpeg()->stop_requested.store(true);
    if (!outlets.mIndicator->isHidden()) outlets.mIndicator->setHidden(true);
    logWindowOrigin();
    returnToFirstState(outlets.mThirdView);
    if (bottomDrawer_) bottomDrawer_->close();
    jobs_.removeAll();
    reportWhenBatchEnds();
}

}  // namespace app
