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
#include "joblist/path_text.h"

namespace app {

std::optional<joblist::Job> MainWindowController::assembleDictionary(const std::string &path) {
    // No probe while a batch runs; a cancelled batch may still be finishing
    // its current files.
    runner_.wait();
    std::optional<joblist::Job> job = jobFromProbe(path, joblist::probeFile(path));
    if (!job) alert(text::kNotMedia, path);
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
    return job;
}

std::unordered_map<std::string, joblist::ProbedFile> MainWindowController::probeAll(
    const std::vector<std::string> &paths) {
    runner_.wait();
    // Each path once, and none already listed (those are skipped anyway).
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (const std::string &path : paths)
        if (!isFileExist(path) && seen.insert(path).second) unique.push_back(path);

    std::vector<joblist::ProbedFile> results;
    const auto probe = [&] { results = joblist::probeFiles(unique); };
    if (services_.busy != nullptr)
        services_.busy->runWhileBusy(probe);
    else
        probe();

    std::unordered_map<std::string, joblist::ProbedFile> byPath;
    for (std::size_t i = 0; i < unique.size(); ++i) byPath.emplace(unique[i], std::move(results[i]));
    return byPath;
}

void MainWindowController::action_add_file() { fileOpen(1); }

void MainWindowController::action_add2() { fileOpen(2); }

namespace {
constexpr const char *kOpenFolderKey = "folders/open";
// The refused files of one intake get one alert each up to this many, and
// one alert for all beyond.
constexpr std::size_t kAlertsPerFile = 3;
// The files one alert lists by name; the rest it counts.
constexpr std::size_t kListedRefusals = 10;
}  // namespace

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

void MainWindowController::addPass(const std::vector<std::string> &paths) {
    // The window keeps painting while the files are probed; an intake that
    // arrives meanwhile (a drop) is not taken.
    if (intakeRunning_) return;
    intakeRunning_ = true;
    // A folder stands for the files in it and its subfolders, in path order.
    const std::vector<joblist::IntakeFile> files = joblist::expandFolders(paths);
    std::vector<std::string> filePaths;
    filePaths.reserve(files.size());
    for (const joblist::IntakeFile &file : files) filePaths.push_back(file.path);
    const std::unordered_map<std::string, joblist::ProbedFile> probed = probeAll(filePaths);
    intakeRunning_ = false;

    // Many refused files (a folder of pictures and notes) get one alert
    // that lists them, not one alert each.
    std::size_t refusals = 0;
    for (const auto &[path, result] : probed) refusals += result.usable() ? 0 : 1;
    const bool listRefusals = refusals > kAlertsPerFile;
    std::vector<std::string> refused;

    // The files were probed together; their jobs and alerts follow the
    // order of the paths, as if each were probed in turn.
    for (const joblist::IntakeFile &file : files) {
        // Each job is in the list before the next path is tested, so a path
        // given twice is added once.
        if (isFileExist(file.path)) continue;
        std::optional<joblist::Job> job = jobFromProbe(file.path, probed.at(file.path));
        if (!job) {
            if (!listRefusals)
                alert(text::kNotMedia, file.path);
            else if (std::find(refused.begin(), refused.end(), file.path) == refused.end())
                refused.push_back(file.path);  // a file given twice is named once
            continue;
        }
        job->node.relativeFolder = file.relativeFolder;
        jobs_.append(std::move(*job));
        noteFileKind(file.path);
    }
    if (!refused.empty()) {
        std::string list;
        for (std::size_t i = 0; i < refused.size() && i < kListedRefusals; ++i)
            list += "\n" + joblist::lastPathComponent(refused[i]);
        if (refused.size() > kListedRefusals) list += "\n…";
        services_.panels->runAlertPanel(
            "", fillPlaceholders(localizedText(text::kRefusedFiles), {std::to_string(refused.size()), list}), "OK",
            "");
    }
    showSecondState();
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

void MainWindowController::noteFileKind(const std::string &path) {
    if (isVideoFormat(joblist::pathExtension(path))) openDrawer();
}

bool MainWindowController::isFileExist(const std::string &path) const { return jobs_.isFileExist(path); }

bool MainWindowController::isVideoFormat(const std::string &extension) { return joblist::isVideoFormat(extension); }

}  // namespace app
