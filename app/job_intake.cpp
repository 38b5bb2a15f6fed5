// Probing a file into a job, and the intake: open panel, drops, add and
// replace passes.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/text_keys.h"
#include "joblist/file_probe.h"
#include "joblist/folder_walk.h"
#include "joblist/intake_plan.h"
#include "joblist/path_text.h"
#include "joblist/refusal.h"

namespace app {

namespace {
constexpr const char *kOpenFolderKey = "folders/open";
// The files one alert lists by name; the rest it counts.
constexpr std::size_t kListedRefusals = 20;

const char *refusalKey(joblist::Refusal refusal) {
    switch (refusal) {
    case joblist::Refusal::NoSuchFile: return text::kRefusalNoSuchFile;
    case joblist::Refusal::NoAudio: return text::kRefusalNoAudio;
    case joblist::Refusal::NoDuration: return text::kRefusalNoDuration;
    case joblist::Refusal::ImplausibleFormat: return text::kRefusalImplausibleFormat;
    case joblist::Refusal::PathTooLong: return text::kRefusalPathTooLong;
    case joblist::Refusal::NotRegularFile: return text::kRefusalNotRegularFile;
    case joblist::Refusal::EmptyFile: return text::kRefusalEmptyFile;
    case joblist::Refusal::TooManyOpenFiles: return text::kRefusalTooManyOpenFiles;
    case joblist::Refusal::ImplausibleSampleRate: return text::kRefusalImplausibleSampleRate;
    default: return text::kRefusalNotMedia;
    }
}
}  // namespace

std::optional<joblist::Job> MainWindowController::assembleDictionary(const std::string &path) {
    // A probe has a record of its own: it never waits for a batch.
    const joblist::ProbedFile probed = joblist::probeFile(path);
    std::optional<joblist::Job> job = jobFromProbe(path, probed);
    if (!job)
        alert(text::kNotMedia,
              joblist::lastPathComponent(path) + ": " + localizedText(refusalKey(joblist::refusalOf(path, probed))));
    return job;
}

std::optional<joblist::Job> MainWindowController::jobFromProbe(const std::string &path,
                                                              const joblist::ProbedFile &probed) {
    if (!probed.usable()) return std::nullopt;
    log(format("duration:%lld path:%s", static_cast<long long>(probed.durationUs), path.c_str()));

    joblist::Job job;
    job.dictionary = joblist::makeJobDictionary(path, probed.durationUs);
    // Signed 32-bit facts widened with their sign, as the probe reports them.
    job.node.aSamplerate = static_cast<uint64_t>(static_cast<int64_t>(probed.sampleRate));
    job.node.aChannels = static_cast<uint64_t>(static_cast<int64_t>(probed.channels));
    // Without a decoder (no audio stream, or none that can be decoded) there
    // is no name to show; nothing reads it.
    job.node.aEncoder =
        probed.decoderName.empty() ? std::string() : services_.localization->uppercaseWithCurrentLocale(probed.decoderName);
    job.node.aBitrate = mSamplerate_;
    job.node.inputFile = path;
    job.node.aDuration = static_cast<uint64_t>(probed.durationUs / 1000);
    job.node.outputFile = "";
    job.node.tags = probed.tags;
    job.node.sourceCodecId = probed.codecId;
    job.node.sourceBitRate = probed.bitRate;
    job.node.sourceFormat = probed.format;
    return job;
}

std::vector<joblist::ProbedFile> MainWindowController::probeMany(const std::vector<std::string> &paths) {
    // Probes have records of their own: they never wait for a batch.
    std::vector<joblist::ProbedFile> results;
    const auto probe = [&] { results = joblist::probeFiles(paths); };
    if (services_.busy != nullptr)
        services_.busy->runWhileBusy(probe);
    else
        probe();
    return results;
}

void MainWindowController::action_add_file() { fileOpen(1); }

void MainWindowController::action_add2() { fileOpen(2); }

void MainWindowController::action_add_folder() {
    const bool newList = shownStateView_ != outlets.mSecondView;
    platform::OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.directory = setting(kOpenFolderKey).value_or("");
    services_.panels->beginOpenPanelSheet(
        outlets.mMainWindow, options, [this, newList](int result, std::vector<std::string> paths) {
            if (result != platform::ModalResponseOK || paths.empty()) return;
            rememberPanelFolder(kOpenFolderKey, joblist::stringByDeletingLastPathComponent(paths.front()));
            if (newList) jobs_.removeAll();
            addPass(paths);
        });
}

void MainWindowController::fileOpen(int64_t mode) {
    platform::OpenPanelOptions options;
    options.allowsMultipleSelection = mode == 1 || mode == 2;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.directory = setting(kOpenFolderKey).value_or("");
    services_.panels->beginOpenPanelSheet(
        outlets.mMainWindow, options, [this, mode](int result, std::vector<std::string> paths) {
            if (result != platform::ModalResponseOK) return;
            if (!paths.empty())
                rememberPanelFolder(kOpenFolderKey, joblist::stringByDeletingLastPathComponent(paths.front()));
            if (mode == 1) {
                jobs_.removeAll();
                addPass(paths);
            } else if (mode == 2) {
                addPass(paths);
            } else if (mode == 0 && !paths.empty()) {
                replacePass(paths.front());
            }
        });
}

void MainWindowController::dragFilesOpen(const std::vector<std::string> &paths, uint64_t addType) {
    if (addType == 0) jobs_.removeAll();
    addPass(paths);
}

void MainWindowController::openFiles(const std::vector<std::string> &paths) {
    outlets.mMainWindow->bringToFront();
    if (paths.empty()) return;
    // A batch runs, or an intake is probing: the files join once it is over.
    if (shownStateView_ == outlets.mThirdView || intakeRunning_) {
        waitingFiles_.insert(waitingFiles_.end(), paths.begin(), paths.end());
        return;
    }
    if (shownStateView_ != outlets.mSecondView) jobs_.removeAll();
    addPass(paths);
}

void MainWindowController::takeWaitingFiles() {
    if (waitingFiles_.empty() || shownStateView_ == outlets.mThirdView || intakeRunning_) return;
    std::vector<std::string> paths = std::move(waitingFiles_);
    waitingFiles_.clear();
    openFiles(paths);
}

void MainWindowController::addPass(const std::vector<std::string> &paths) {
    // The window keeps painting while the files are probed; an intake that
    // arrives meanwhile (a drop) is not taken.
    if (intakeRunning_) return;
    intakeRunning_ = true;
    // A folder stands for the files in it and its subfolders, in path order;
    // the pictures, notes and playlists beside the music are passed over.
    std::vector<joblist::IntakeFile> files = joblist::expandFolders(paths);
    std::erase_if(files, [](const joblist::IntakeFile &file) {
        return !file.relativeFolder.empty() && joblist::isPlainlyNotAudio(file.path);
    });

    std::vector<std::string> refusedLines;
    std::unordered_set<std::string> refused;  // a file given twice is named once
    std::size_t leftOut = 0;
    const std::size_t capacity = runner_.capacity();
    // Probed a batch's room at a time, so that a list never grows past what
    // one batch holds and files beyond it are never probed.
    for (std::size_t next = 0; next < files.size();) {
        if (jobs_.count() >= capacity) {
            std::unordered_set<std::string> rest;
            for (; next < files.size(); ++next)
                if (!isFileExist(files[next].path)) rest.insert(files[next].path);
            leftOut += rest.size();
            break;
        }
        const std::size_t end = std::min(files.size(), next + (capacity - jobs_.count()));
        // Files already listed are skipped anyway; each path once.
        std::vector<joblist::IntakeFile> chunk;
        std::unordered_set<std::string> inChunk;
        for (std::size_t i = next; i < end; ++i)
            if (!isFileExist(files[i].path) && inChunk.insert(files[i].path).second) chunk.push_back(files[i]);
        // Probed together; cue sheets give their tracks, and the images they
        // cover are not listed again as whole files.
        const std::vector<joblist::IntakeItem> items =
            joblist::planIntake(chunk, [this](const std::vector<std::string> &toProbe) { return probeMany(toProbe); });

        // The jobs and alerts follow the order of the paths, as if each were
        // probed in turn.
        for (const joblist::IntakeItem &item : items) {
            const std::string shown =
                joblist::stringByAppendingPathComponent(item.relativeFolder, joblist::lastPathComponent(item.path));
            if (item.sheetProblem != joblist::CueProblem::None) {
                if (refused.insert(item.path).second)
                    refusedLines.push_back(shown + ": " + localizedText(cueProblemKey(item.sheetProblem)));
                continue;
            }
            // Each job is in the list before the next item is tested, so a
            // track given twice is added once.
            if (isFileExist(item.label)) continue;
            // A sheet's tracks beyond what one batch holds are left out.
            if (jobs_.count() >= capacity) {
                ++leftOut;
                continue;
            }
            std::optional<joblist::Job> job = jobFromProbe(item.path, item.probed);
            if (!job) {
                if (refused.insert(item.path).second)
                    refusedLines.push_back(
                        shown + ": " + localizedText(refusalKey(joblist::refusalOf(item.path, item.probed))));
                continue;
            }
            if (item.track) joblist::makeTrackJob(*job, *item.track);
            job->node.relativeFolder = item.relativeFolder;
            jobs_.append(std::move(*job));
            noteFileKind(item.path);
        }
        next = end;
    }
    intakeRunning_ = false;

    if (!refusedLines.empty() || leftOut > 0) alertIntake(refusedLines, leftOut);
    if (jobs_.empty()) {
        // Nothing to show in a list: back to (or still in) the drop area.
        if (shownStateView_ != outlets.mFirstView) {
            returnToFirstState(shownStateView_);
            if (bottomDrawer_) bottomDrawer_->close();
        }
    } else {
        showSecondState();
    }
    takeWaitingFiles();
}

void MainWindowController::alertIntake(const std::vector<std::string> &refusedLines, std::size_t leftOut) {
    std::string detail;
    for (std::size_t i = 0; i < refusedLines.size() && i < kListedRefusals; ++i)
        detail += (detail.empty() ? "" : "\n") + refusedLines[i];
    if (refusedLines.size() > kListedRefusals)
        detail += "\n" + fillPlaceholders(localizedText(text::kMoreFiles),
                                          {std::to_string(refusedLines.size() - kListedRefusals)});
    const std::string leftOutText =
        leftOut == 0 ? std::string()
                     : fillPlaceholders(localizedText(text::kLeftOutFiles),
                                        {std::to_string(leftOut), std::to_string(runner_.capacity())});
    std::string message;
    if (refusedLines.empty()) {
        message = leftOutText;
    } else {
        message = refusedLines.size() == 1
                      ? localizedText(text::kRefusedFile)
                      : fillPlaceholders(localizedText(text::kRefusedFiles), {std::to_string(refusedLines.size())});
        if (!leftOutText.empty()) detail += "\n\n" + leftOutText;
    }
    services_.panels->runInformativeAlertPanel("", message, detail, "OK", "");
}

void MainWindowController::replacePass(const std::string &path) {
    const int64_t row = curRow_;
    if (row < 0 || static_cast<std::size_t>(row) >= jobs_.count()) return;
    if (isFileExist(path)) return;
    std::optional<joblist::Job> job = assembleDictionary(path);
    if (!job) return;
    jobs_.replace(static_cast<std::size_t>(row), std::move(*job));
    noteFileKind(path);
    outlets.mTableView->reloadData();
}

const char *MainWindowController::cueProblemKey(joblist::CueProblem problem) {
    switch (problem) {
    case joblist::CueProblem::NoTrack: return text::kCueNoTrack;
    case joblist::CueProblem::MissingFile: return text::kCueMissingFile;
    case joblist::CueProblem::UnusableFile: return text::kCueUnusableFile;
    case joblist::CueProblem::PastTheEnd: return text::kCuePastTheEnd;
    case joblist::CueProblem::OutOfOrder: return text::kCueOutOfOrder;
    case joblist::CueProblem::None:
    case joblist::CueProblem::Unreadable: break;
    }
    return text::kCueUnreadable;
}

void MainWindowController::noteFileKind(const std::string &path) {
    if (isVideoFormat(joblist::pathExtension(path))) openDrawer();
}

bool MainWindowController::isFileExist(const std::string &path) const { return jobs_.isFileExist(path); }

bool MainWindowController::isVideoFormat(const std::string &extension) { return joblist::isVideoFormat(extension); }

}  // namespace app
