// Starting a batch, following it on the timer, its end and its cancel.
//
// Everything here runs on the main thread; the batch itself runs in the
// runner, which has the jobs copied before start returns, so a cancel cannot
// empty the list under a copy in progress.
#include <algorithm>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/text_keys.h"
#include "engine/engine.h"
#include "joblist/batch_entries.h"
#include "joblist/batch_progress.h"
#include "joblist/path_text.h"

namespace app {

MainWindowController::~MainWindowController() {
    stopTimer();
    if (reportTimer_) reportTimer_->invalidate();
    // Quitting during a batch: stop it and let it finish its files in flight
    // before the controller goes away.
    if (runner_.running()) runner_.requestStop();
    runner_.wait();
}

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
    // A list longer than a batch holds is refused as a whole rather than
    // cut short.
    if (jobs_.count() > runner_.capacity()) {
        alert("too_many_files");
        return;
    }

    // A cancelled batch may still be draining its current file; its report
    // comes before the new batch starts.
    runner_.wait();
    if (reportTimer_ && reportTimer_->isValid()) {
        reportTimer_->invalidate();
        reportBatch();
    }
    resetProgressView();
    enterThirdState();
    if (bottomDrawer_) bottomDrawer_->close();

    prepareBatch();
    firstUnexaminedJob_ = 0;
    batchStarted_ = std::chrono::steady_clock::now();
    rememberBatchJobs();
    showOverallProgress(0, 0, static_cast<int32_t>(jobs_.count()));

    stopTimer();
    refreshTimer_ = services_.timers->scheduledRepeatingTimer(kProgressInterval, [this] { refreshProgree(); });
}

void MainWindowController::prepareBatch() {
    const int32_t count = static_cast<int32_t>(jobs_.count());
    outlets.mIndicator->setHidden(false);
    outlets.mIndicator->setDoubleValue(0);
    log(format("len:%d", count));
    const std::vector<BatchEntry> entries = joblist::batchEntries(jobs_.nodeArray());
    // The preferences, and the bit rate the quality sliders chose (its low
    // 32 bits).
    BatchSettings settings = preferences_;
    settings.bit_rate = static_cast<int32_t>(static_cast<uint32_t>(mSamplerate_));
    // Subfolders of a kept folder structure exist before their files are written.
    (void)jobs_.createOutputFolders();
    for (int32_t i = 0; i < count; ++i)
        log(format("abitrate:%d bps, ch:%d, sample:%d Hz", settings.bit_rate, settings.channels, settings.sample_rate));
    // action_convert has refused lists beyond a batch's capacity.
    runner_.start(entries, settings);
}

void MainWindowController::refreshProgree() {
    const BatchSnapshot batch = runner_.snapshot();
    const int32_t index = batch.currentIndex;
    const int32_t count = batch.fileCount;

    if (needTrash_ != 0) removeFinishedSources(batch);

    if (index == count) {
        stopTimer();
        workFinished();
        return;
    }

    const joblist::NodeInfo *current = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < jobs_.count())
        current = &jobs_.nodeArray()[static_cast<std::size_t>(index)];

    const int32_t percent = batch.progressPercent;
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
    showOverallProgress(batch.filesFinished, batch.overallPercent, count);

    if (batch.stopRequested) {
        stopTimer();
        workFinished();
    }
}

void MainWindowController::showOverallProgress(int32_t finished, int32_t percent, int32_t count) {
    if (outlets.mLabelOverall == nullptr) return;
    std::string line = fillPlaceholders(services_.localization->localizedString(text::kProgressOverall),
                                                 {std::to_string(finished), std::to_string(count),
                                                  std::to_string(percent)});
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStarted_).count();
    if (const std::optional<int64_t> left = joblist::estimateSecondsLeft(percent, elapsed); left && percent < 100)
        line += " · " + fillPlaceholders(services_.localization->localizedString(text::kProgressTimeLeft),
                                                  {joblist::clockText(*left)});
    outlets.mLabelOverall->setStringValue(line);
}

void MainWindowController::removeFinishedSources(const BatchSnapshot &batch) {
    // Every job below the current index has its final status; the one at
    // the current index is still being converted and is never touched.
    int32_t end = std::min(batch.currentIndex, batch.fileCount);
    end = std::min({end, static_cast<int32_t>(jobs_.count()), static_cast<int32_t>(batch.entries.size())});
    for (int32_t i = firstUnexaminedJob_; i < end; ++i) {
        if (batch.entries[static_cast<std::size_t>(i)].status != FILE_STATUS_DONE) continue;
        const std::string &source = jobs_.nodeArray()[static_cast<std::size_t>(i)].inputFile;
        log(format("Delete file:%s", source.c_str()));
        if (std::string error; !services_.files->removeFile(source, error)) log(format("err is %s", error.c_str()));
    }
    if (end > firstUnexaminedJob_) firstUnexaminedJob_ = end;
}

void MainWindowController::workFinished() {
    returnToFirstState(outlets.mThirdView);
    jobs_.removeAll();
    // At its end every entry has its outcome (the runner itself may not have
    // ended yet); after a stop, the files in flight are still being finished.
    if (runner_.snapshot().ended())
        reportBatch();
    else
        reportWhenBatchEnds();
}

void MainWindowController::action_cancel_processing() {
    stopTimer();
    // Not waited for: the runner finishes the files in flight in the
    // background; the next probe or start waits for it.
    runner_.requestStop();
    if (!outlets.mIndicator->isHidden()) outlets.mIndicator->setHidden(true);
    logWindowOrigin();
    returnToFirstState(outlets.mThirdView);
    if (bottomDrawer_) bottomDrawer_->close();
    jobs_.removeAll();
    reportWhenBatchEnds();
}

}  // namespace app
