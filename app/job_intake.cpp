// Probing a file into a job, and the intake: open panel, drops, add and
// replace passes.
#include <utility>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "engine/engine.h"
#include "joblist/path_text.h"

namespace app {

AVConvert *MainWindowController::initFfmpeg() { return convert_context_get(); }

std::optional<joblist::Job> MainWindowController::assembleDictionary(const std::string &path) {
    // The probe shares the context with the batch; a cancelled batch may
    // still be finishing its current file.
    waitForBatchThread();
    AVConvert *ctx = initFfmpeg();
    ctx->probe_path = path.c_str();
    const int status = probe_media_file(ctx);
    ctx->probe_path = "";  // the path was only lent for the call
    if (status < 0 || ctx->duration_seconds < 0) {
        alert("wx", path);
        return std::nullopt;
    }
    log(format("duration:%lld path:%s", static_cast<long long>(ctx->duration_us), path.c_str()));

    joblist::Job job;
    job.dictionary = joblist::makeJobDictionary(path, ctx->duration_us);
    // Signed 32-bit facts widened with their sign, as the record stores them.
    job.node.aSamplerate = static_cast<uint64_t>(static_cast<int64_t>(ctx->audio_sample_rate));
    job.node.aChannels = static_cast<uint64_t>(static_cast<int64_t>(ctx->audio_channels));
    // Without a decoder (no audio stream, or none that can be decoded) there
    // is no name to show; nothing reads it.
    job.node.aEncoder = ctx->audio_decoder != nullptr
                            ? services_.localization->uppercaseWithCurrentLocale(ctx->audio_decoder->name)
                            : std::string();
    job.node.aBitrate = mSamplerate_;
    job.node.inputFile = path;
    job.node.aDuration = static_cast<uint64_t>(ctx->duration_us / 1000);
    job.node.outputFile = "";
    return job;
}

void MainWindowController::action_add_file() { fileOpen(1); }

void MainWindowController::action_add2() { fileOpen(2); }

void MainWindowController::fileOpen(int64_t mode) {
    platform::OpenPanelOptions options;
    options.allowsMultipleSelection = mode == 1 || mode == 2;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    services_.panels->beginOpenPanelSheet(
        outlets.mMainWindow, options, [this, mode](int result, std::vector<std::string> paths) {
            if (result != platform::ModalResponseOK) return;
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
    for (const std::string &path : paths) {
        // Each job is in the list before the next path is tested, so a path
        // given twice is added once.
        if (isFileExist(path)) continue;
        std::optional<joblist::Job> job = assembleDictionary(path);
        if (!job) continue;
        jobs_.append(std::move(*job));
        noteFileKind(path);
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
