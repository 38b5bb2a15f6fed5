#include "cli/intake.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "joblist/batch_entries.h"
#include "joblist/file_probe.h"
#include "joblist/folder_walk.h"
#include "joblist/job_list.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// The files of one command-line path. A folder named "." or ".." is named
// after the folder it stands for, so that --keep-structure never writes
// outside the output folder.
std::vector<joblist::IntakeFile> expandPath(const std::string &path) {
    std::vector<joblist::IntakeFile> files = joblist::expandFolders({path});
    fs::path root(path);
    if (!root.has_filename()) root = root.parent_path();
    const std::string rootName = root.filename().string();
    if (rootName != "." && rootName != "..") return files;
    std::error_code error;
    const std::string realName = fs::weakly_canonical(root, error).filename().string();
    for (joblist::IntakeFile &file : files) {
        std::string rest = file.relativeFolder.substr(rootName.size());
        if (realName.empty() && !rest.empty()) rest.erase(0, 1);  // the root folder has no name
        file.relativeFolder = realName + rest;
    }
    return files;
}

// The same file however the path is spelled ("a.flac", "./a.flac", "d/../a.flac").
std::string identity(const std::string &path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

std::string refusalOf(const std::string &path, const joblist::ProbedFile &probed) {
    std::error_code error;
    if (!fs::exists(path, error)) return "no such file";
    if (probed.status < 0) return "not media";
    if (probed.audioStreamIndex < 0) return "no audio";
    if (probed.durationSeconds < 0) return "no duration";
    if (!probed.usable()) return "implausible audio format";
    return "";
}

std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

Plan planBatch(const Options &options) {
    Plan plan;
    std::vector<joblist::IntakeFile> files;
    for (const std::string &path : options.paths) {
        std::vector<joblist::IntakeFile> found = expandPath(path);
        files.insert(files.end(), found.begin(), found.end());
    }

    // The first mention of a file counts; later ones are refused unprobed.
    std::unordered_set<std::string> seen;
    std::vector<std::string> toProbe;
    std::vector<int> probeIndex(files.size(), -1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!seen.insert(identity(files[i].path)).second) continue;
        probeIndex[i] = static_cast<int>(toProbe.size());
        toProbe.push_back(files[i].path);
    }
    const std::vector<joblist::ProbedFile> probed = joblist::probeFiles(toProbe);

    // The accepted inputs become one job list, named in one pass by the
    // window's rule, with the folder layout it uses for added folders.
    joblist::JobList jobs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedInput input{files[i].path, -1, ""};
        if (probeIndex[i] < 0) {
            input.refusal = "duplicate";
        } else {
            const joblist::ProbedFile &result = probed[static_cast<std::size_t>(probeIndex[i])];
            input.refusal = refusalOf(input.path, result);
            if (input.refusal.empty() && jobs.count() >= static_cast<std::size_t>(MAX_BATCH_FILES))
                input.refusal = "too many files";
            if (input.refusal.empty()) {
                input.entry = static_cast<int>(jobs.count());
                joblist::Job job;
                job.dictionary = joblist::makeJobDictionary(input.path, result.durationUs);
                job.node.inputFile = input.path;
                job.node.relativeFolder = files[i].relativeFolder;
                job.node.album = result.album;
                jobs.append(std::move(job));
            }
        }
        plan.inputs.push_back(std::move(input));
    }

    jobs.assignOutputPaths(withoutTrailingSlashes(options.outputFolder),
                           options.keepStructure ? joblist::FolderLayout::KeepStructure : joblist::FolderLayout::Flat);
    // A folder that cannot be made fails its entries in the engine.
    (void)jobs.createOutputFolders();
    plan.entries = joblist::batchEntries(jobs.nodeArray());
    return plan;
}

}  // namespace cli
