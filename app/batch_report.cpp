// What the user learns at the end of a batch: one alert listing every file
// that failed, was stopped or looks cut short, each with its reason; and,
// when every file converted, a line in the start view with a way to the
// output folder.
#include <filesystem>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/text_keys.h"
#include "engine/engine.h"
#include "joblist/batch_progress.h"
#include "joblist/entry_outcome.h"
#include "joblist/path_text.h"

namespace app {

namespace {

// Gives the text key for a failed entry's reason. A reason without a case of its own falls to the
// general text, so each failed file still gets a line in the report.
const char *failureKey(uint8_t reason) {
    switch (reason) {
    case FAILURE_OPEN_INPUT: return text::kFailureOpenInput;
    case FAILURE_NO_AUDIO: return text::kFailureNoAudio;
    case FAILURE_NO_DECODER: return text::kFailureNoDecoder;
    case FAILURE_ENCODER_SETTINGS: return text::kFailureEncoderSettings;
    case FAILURE_CREATE_OUTPUT: return text::kFailureCreateOutput;
    case FAILURE_WRITE: return text::kFailureWrite;
    case FAILURE_READ: return text::kFailureRead;
    case FAILURE_NO_AUDIO_DECODED: return text::kFailureNoAudioDecoded;
    case FAILURE_IMPLAUSIBLE_FORMAT: return text::kFailureImplausibleFormat;
    case FAILURE_OUT_OF_MEMORY: return text::kFailureOutOfMemory;
    case FAILURE_DISK_FULL: return text::kFailureDiskFull;
    case FAILURE_NO_OUTPUT_FOLDER: return text::kFailureNoOutputFolder;
    case FAILURE_NAME_TOO_LONG: return text::kFailureNameTooLong;
    case FAILURE_TOO_MANY_OPEN_FILES: return text::kFailureTooManyOpenFiles;
    case FAILURE_NO_PERMISSION: return text::kFailureNoPermission;
    case FAILURE_READ_ONLY: return text::kFailureReadOnly;
    case FAILURE_INPUT_GONE: return text::kFailureInputGone;
    case FAILURE_INPUT_EMPTY: return text::kFailureInputEmpty;
    case FAILURE_NOT_REGULAR_FILE: return text::kFailureNotRegularFile;
    case FAILURE_PATH_TOO_LONG: return text::kFailurePathTooLong;
    default: return text::kFailureOther;
    }
}

// The division drops the part of a second: 61999 ms is shown as 61 seconds.
std::string clock(int64_t milliseconds) { return joblist::clockText(milliseconds / 1000); }

// The folder holding every output: their common parent.
std::string commonFolder(const std::vector<std::string> &outputs) {
    // Starts as the first output's folder and shrinks to the leading path components shared with
    // each further one. /m/a/x.mp3 and /m/b/y.mp3 give /m. Whole components are compared, so /m/a
    // and /m/ab also share just /m. Without outputs the result is empty.
    std::filesystem::path common;
    for (const std::string &output : outputs) {
        const std::filesystem::path folder = std::filesystem::path(output).parent_path();
        if (common.empty()) {
            common = folder;
            continue;
        }
        std::filesystem::path shared;
        for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return common.string();
}

}  // namespace

// Copies the jobs because workFinished and action_cancel_processing empty jobs_ before the report
// is made. The copies keep the list's order, so index i here is entry i of the snapshot. The
// folder is kept too, as keepJobs may need it after outputFolder_ has changed.
void MainWindowController::rememberBatchJobs() {
    batchJobs_.clear();
    batchJobs_.reserve(jobs_.count());
    for (std::size_t i = 0; i < jobs_.count(); ++i) batchJobs_.push_back({jobs_.fileList()[i], jobs_.nodeArray()[i]});
    batchFolder_ = outputFolder_;
    hideBatchSummary();
}

// Reports at once when the runner has ended, otherwise polls it on a timer, so a cancel does not
// block the main thread.
void MainWindowController::reportWhenBatchEnds() {
    if (!runner_.running()) {
        reportBatch();
        return;
    }
    // A stopped batch still finishes the files in flight; their outcome is
    // known once its thread has ended.
    if (reportTimer_) reportTimer_->invalidate();
    reportTimer_ = services_.timers->scheduledRepeatingTimer(kProgressInterval, [this] {
        if (runner_.running()) return;
        // Stopped before reporting: action_convert takes a valid timer as a report still owed, and
        // a repeating timer would come back here.
        reportTimer_->invalidate();
        reportBatch();
    });
}

// Sorts the remembered jobs by outcome into counts, report lines and the jobs to offer again, then
// updates the start view, notifies and asks the user, in that order.
void MainWindowController::reportBatch() {
    // Nothing remembered means no report is owed, for instance because it was already given.
    if (batchJobs_.empty()) {
        takeWaitingFiles();
        return;
    }
    // Asked before any alert of the report takes the keyboard.
    const bool behindOtherWindows = !outlets.mMainWindow->isActive();
    const BatchSnapshot batch = runner_.snapshot();
    // After a stop this is one past the highest entry started, so the entries from here on never
    // began.
    const int32_t end = batch.currentIndex;
    std::vector<std::string> lines, outputs;
    std::vector<joblist::Job> notConverted;
    std::size_t converted = 0, notStarted = 0, skipped = 0, failed = 0;
    bool upToDate = false;
    const auto text = [this](const char *key) { return localizedText(key); };
    for (std::size_t i = 0; i < batchJobs_.size(); ++i) {
        const joblist::NodeInfo &job = batchJobs_[i].node;
        const std::string name = joblist::lastPathComponent(job.inputFile);
        // A job without an entry in the snapshot, as after a refused set-up, counts as pending
        // with nothing written.
        const BatchSnapshot::Entry entry = i < batch.entries.size() ? batch.entries[i] : BatchSnapshot::Entry{};
        const int64_t written = entry.writtenMs;
        // Inside the switch, continue moves on to the next job, while break leads to the push into
        // notConverted below. An outcome that should be offered again must therefore end with
        // break.
        switch (joblist::classifyEntry({entry.status, entry.failureReason, written}, static_cast<int32_t>(i), end)) {
        case joblist::EntryOutcome::Converted:
            ++converted;
            // The name the output really got wins over the planned one.
            outputs.push_back(!entry.outputPath.empty() ? entry.outputPath : job.outputFile);
            // A file cut short still counts as converted: it gets a line but is not offered again.
            if (joblist::endedEarly(written, job.aDuration))
                lines.push_back(fillPlaceholders(text(text::kReportCutShort),
                                                 {name, clock(written), clock(static_cast<int64_t>(job.aDuration))}));
            continue;
        case joblist::EntryOutcome::Failed:
            ++failed;
            lines.push_back(name + ": " + text(failureKey(entry.failureReason)));
            break;
        case joblist::EntryOutcome::NotStarted:
            ++notStarted;
            break;
        case joblist::EntryOutcome::Skipped: {
            // Its output is in place: nothing to try again.
            ++skipped;
            const joblist::ExistingDecision decision =
                i < batchDecisions_.size() ? batchDecisions_[i] : joblist::ExistingDecision{};
            if (!decision.output.empty()) outputs.push_back(decision.output);
            // One up-to-date skip is enough to choose the up-to-date wording for the whole skipped
            // count.
            upToDate = upToDate || decision.reason == joblist::ExistingDecision::Reason::UpToDate;
            // A name held by a file of someone else's: the user should know
            // that this source has no MP3 of ours.
            if (decision.notOurs)
                lines.push_back(fillPlaceholders(text(text::kReportSkippedNotOurs),
                                                 {name, joblist::lastPathComponent(decision.output)}));
            continue;
        }
        case joblist::EntryOutcome::Stopped:
            if (written > 0)
                lines.push_back(fillPlaceholders(text(text::kReportStopped), {name, clock(written)}));
            else
                lines.push_back(fillPlaceholders(text(text::kReportStoppedEmpty), {name}));
        }
        // Moves the job out, so the reference job must not be read after this; name is a copy of
        // its own.
        notConverted.push_back(std::move(batchJobs_[i]));
    }
    // Files never started share one line with their number, which keeps a cancelled long batch
    // from filling the alert.
    if (notStarted > 0) lines.push_back(fillPlaceholders(text(text::kReportNotStarted), {std::to_string(notStarted)}));
    // Cleared before the alerts below, so a further call while one is open does not report these
    // jobs twice.
    batchJobs_.clear();
    batchDecisions_.clear();

    // The start view tells how many converted, whatever became of the rest.
    showBatchSummary(converted, skipped, upToDate, commonFolder(outputs));
    // Comes after showBatchSummary, which sets the convertedFolder_ the notification opens. Every
    // failed job is in notConverted, so the subtraction cannot wrap: 3 failed, 1 stopped and 4 not
    // started give 8 - 3 = 5 others.
    if (behindOtherWindows) notifyBatchEnd(converted, failed, notConverted.size() - failed);
    if (!lines.empty()) {
        std::string detail;
        for (const std::string &line : lines) detail += (detail.empty() ? "" : "\n") + line;
        // Lines without jobs to offer come from files cut short or skipped, so there is nothing to
        // keep or discard.
        if (notConverted.empty()) {
            alert(text::kReportHeading, detail);
        } else if (services_.panels->runInformativeAlertPanel("", localizedText(text::kReportHeading), detail,
                                                              localizedText(text::kReportKeep),
                                                              localizedText(text::kReportDiscard)) ==
                   platform::ModalResponseOK) {
            // Trying again is one click: the jobs that did not convert are
            // back in the list, named anew in the same folder.
            keepJobs(std::move(notConverted));
        }
    }
    takeWaitingFiles();
}

void MainWindowController::notifyBatchEnd(std::size_t converted, std::size_t failed, std::size_t other) {
    if (services_.notifications == nullptr) return;
    std::string body;
    if (failed + other == 0)
        body = fillPlaceholders(localizedText(converted == 1 ? text::kConvertedOne : text::kConvertedMany),
                                {std::to_string(converted)});
    else
        body = fillPlaceholders(localizedText(text::kNotifyWithFailures),
                                {std::to_string(converted), std::to_string(failed), std::to_string(other)});
    // Copied into the callback, because the next batch clears convertedFolder_ and the click may
    // come later than that.
    const std::string folder = convertedFolder_;
    services_.notifications->notify(localizedText(text::kNotifyTitle), body,
                                    folder.empty() ? std::string() : localizedText(text::kNotifyOpenFolder),
                                    [this, folder] { services_.workspace->openFolder(folder); });
}

void MainWindowController::keepJobs(std::vector<joblist::Job> jobs) {
    // A new batch has started meanwhile: it owns the window.
    if (shownStateView_ == outlets.mThirdView) return;
    // In any state but the second the kept jobs form a list of their own, and what jobs_ still
    // holds is dropped.
    const bool newList = shownStateView_ != outlets.mSecondView;
    // Joining a list the user has begun: named like it, once it is named.
    const bool listNamed = !newList && !jobs_.empty() && !jobs_.nodeArray().front().outputFile.empty();
    if (newList) jobs_.removeAll();
    // The count is checked anew for each job, since action_convert refuses a list beyond the
    // capacity as a whole. With room for two more, the first two accepted are appended and the
    // rest left out.
    for (joblist::Job &job : jobs)
        if (!isFileExist(job.node.inputFile) && jobs_.count() < runner_.capacity()) jobs_.append(std::move(job));
    if (jobs_.empty()) return;
    // A new list goes to the finished batch's folder, a named list to its current one. A list not
    // yet named gets no paths here, so its jobs are named together later.
    const std::string folder = newList ? batchFolder_ : listNamed ? outputFolder_ : std::string();
    if (!folder.empty()) assignOutputPaths(folder);
    showSecondState();
}

void MainWindowController::showBatchSummary(std::size_t converted, std::size_t skipped, bool upToDate,
                                            const std::string &folder) {
    if (outlets.mLabelSummary == nullptr) return;
    // Empty when nothing was converted or skipped, which hides the button below.
    convertedFolder_ = converted + skipped > 0 ? folder : std::string();
    const char *key = converted == 0 ? text::kConvertedNone : converted == 1 ? text::kConvertedOne : text::kConvertedMany;
    // The texts for one converted file take the skipped count as their first value, the others
    // take both counts: 1 and 88 pass {88}, 12 and 88 pass {12, 88}. With 0 and 88 the text for
    // many replaces the one for none.
    std::string line = fillPlaceholders(localizedText(key), {std::to_string(converted)});
    // "12 files converted, 88 up to date"
    if (skipped > 0 && converted == 1)
        line = fillPlaceholders(localizedText(upToDate ? text::kConvertedOneUpToDate : text::kConvertedOneSkipped),
                                {std::to_string(skipped)});
    else if (skipped > 0)
        line = fillPlaceholders(localizedText(upToDate ? text::kConvertedManyUpToDate : text::kConvertedManySkipped),
                                {std::to_string(converted), std::to_string(skipped)});
    outlets.mLabelSummary->setStringValue(line);
    outlets.mLabelSummary->setHidden(false);
    if (outlets.mOpenFolderButton != nullptr) outlets.mOpenFolderButton->setHidden(convertedFolder_.empty());
}

// Forgets the folder as well, so action_open_output_folder does nothing until the next summary.
void MainWindowController::hideBatchSummary() {
    convertedFolder_.clear();
    if (outlets.mLabelSummary != nullptr) outlets.mLabelSummary->setHidden(true);
    if (outlets.mOpenFolderButton != nullptr) outlets.mOpenFolderButton->setHidden(true);
}

void MainWindowController::action_open_output_folder() {
    if (!convertedFolder_.empty()) services_.workspace->openFolder(convertedFolder_);
}

}  // namespace app
