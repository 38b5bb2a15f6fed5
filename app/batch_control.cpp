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
#include "joblist/batch_plan.h"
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
    if (jobs_.empty() || startPending_) return;
    // A stopped batch that has ended since: its report comes before the new
    // batch starts. When it puts jobs back in the list, the user sees the
    // longer list before converting it.
    if (reportTimer_ && reportTimer_->isValid() && !runner_.running()) {
        reportTimer_->invalidate();
        const std::size_t listed = jobs_.count();
        reportBatch();
        if (jobs_.count() != listed) return;
    }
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

    resetProgressView();
    enterThirdState();
    if (bottomDrawer_) bottomDrawer_->close();
    outlets.mIndicator->setHidden(false);
    outlets.mIndicator->setDoubleValue(0);
    shownPercent_ = 0;
    showOverallProgress(0, 0, static_cast<int32_t>(jobs_.count()));

    if (runner_.running()) {
        // A stopped batch still finishes its files in flight, and the
        // engine is its until then. The window does not wait: the new batch
        // starts from the report timer, after the stopped one's report.
        startPending_ = true;
        reportWhenBatchEnds();
        return;
    }
    startBatch();
}

void MainWindowController::startBatch() {
    startPending_ = false;
    if (!prepareBatch()) {
        // Nothing started: the list comes back as it was.
        alert("too_many_files");
        showSecondState();
        return;
    }
    firstUnexaminedJob_ = 0;
    shownPercent_ = 0;
    batchStarted_ = std::chrono::steady_clock::now();
    rememberBatchJobs();

    stopTimer();
    refreshTimer_ = services_.timers->scheduledRepeatingTimer(kProgressInterval, [this] { refreshProgree(); });
}

bool MainWindowController::prepareBatch() {
    const int32_t count = static_cast<int32_t>(jobs_.count());
    log(format("len:%d", count));
    // The preferences, and the bit rate the quality sliders chose (its low
    // 32 bits).
    BatchSettings settings = preferences_;
    settings.bit_rate = static_cast<int32_t>(static_cast<uint32_t>(mSamplerate_));
    // What each output records, and what becomes of outputs already in place.
    std::vector<BatchEntry> entries;
    entries.reserve(jobs_.count());
    batchDecisions_.clear();
    std::vector<std::string> albumTags;
    for (joblist::PlannedEntry &planned : joblist::planBatchEntries(jobs_.nodeArray(), settings)) {
        entries.push_back(std::move(planned.entry));
        batchDecisions_.push_back(planned.decision);
    }
    for (const joblist::NodeInfo &node : jobs_.nodeArray()) albumTags.push_back(node.tags.album);
    // The albums of the loudness tags (a skipped job's leaves its album
    // without album values).
    joblist::numberAlbums(entries, albumTags);
    // Subfolders of a kept folder structure exist before their files are written.
    (void)jobs_.createOutputFolders();
    for (int32_t i = 0; i < count; ++i)
        log(format("abitrate:%d bps, ch:%d, sample:%d Hz", settings.bit_rate, settings.channels, settings.sample_rate));
    batchWorkers_ = effective_worker_count(settings.worker_count, count);
    return runner_.start(entries, settings);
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

    // The labels name the files being converted now; the bar and the
    // percentage show the whole batch and never go back, however the files
    // in flight move.
    if (const std::vector<std::string> names = runningNames(batch); !names.empty()) {
        std::vector<std::string> methods;
        std::string list, methodList;
        for (const std::string &name : names) {
            list += (list.empty() ? "" : ", ") + name;
            const std::string method = joblist::pathExtension(name);
            // Each format once; a name without an extension tells none.
            if (method.empty() || std::find(methods.begin(), methods.end(), method) != methods.end()) continue;
            methods.push_back(method);
            methodList += (methodList.empty() ? "" : ", ") + method;
        }
        outlets.mLabelCurName->setStringValue(
            fillPlaceholder(localizedText(names.size() == 1 ? text::kProgressFile : text::kProgressFiles), list));
        outlets.mLabelMethod->setStringValue(fillPlaceholder(localizedText(text::kProgressMethod), methodList));
    }
    // The files waiting are those not yet started: with several at once the
    // ones after the current index may be running or finished already.
    outlets.mLabelRemaining->setStringValue(format("%d", std::max(0, count - batch.filesStarted)));
    shownPercent_ = std::max(shownPercent_, std::clamp(batch.overallPercent, 0, 100));
    outlets.mIndicator->setDoubleValue(shownPercent_);
    outlets.mDisplayProgress->setIntegerValue(shownPercent_);
    showOverallProgress(batch.filesFinished, shownPercent_, count);
    if (services_.launcher != nullptr)
        services_.launcher->show(shownPercent_ / 100.0, std::max(0, count - batch.filesFinished));

    if (batch.stopRequested) {
        stopTimer();
        workFinished();
    }
}

std::vector<std::string> MainWindowController::runningNames(const BatchSnapshot &batch) const {
    // The workers take the entries in list order, so the entries running
    // are the unfinished ones from the lowest up to the last one started,
    // at most one per worker (fewer when the segments of one long entry
    // keep several workers busy). The list beyond the batch's jobs is not
    // read (a list changed since cannot be named from).
    std::vector<std::string> names;
    const int32_t count = std::min({batch.fileCount, static_cast<int32_t>(batchJobs_.size()), batch.filesStarted});
    if (batch.currentIndex < 0) return names;
    for (int32_t i = batch.currentIndex; i < count && static_cast<int32_t>(names.size()) < batchWorkers_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < batch.entries.size() && batch.entries[at].status != FILE_STATUS_PENDING) continue;
        names.push_back(joblist::lastPathComponent(batchJobs_[at].node.inputFile));
    }
    return names;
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
    if (services_.launcher != nullptr) services_.launcher->clear();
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
    if (services_.launcher != nullptr) services_.launcher->clear();
    // Not waited for: the runner finishes the files in flight in the
    // background; the next probe or start waits for it.
    runner_.requestStop();
    if (!outlets.mIndicator->isHidden()) outlets.mIndicator->setHidden(true);
    logWindowOrigin();
    returnToFirstState(outlets.mThirdView);
    if (bottomDrawer_) bottomDrawer_->close();
    jobs_.removeAll();
    startPending_ = false;
    reportWhenBatchEnds();
}

}  // namespace app
