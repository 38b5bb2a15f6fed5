#include "cli/intake.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_set>

#include "cli/files_from.h"
#include "joblist/batch_entries.h"
#include "joblist/existing_outputs.h"
#include "joblist/file_probe.h"
#include "joblist/folder_walk.h"
#include "joblist/job_list.h"
#include "joblist/path_text.h"
#include "joblist/refusal.h"
#include "joblist/shard.h"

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

std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

Plan planBatch(const Options &options, const std::vector<std::string> &listed) {
    Plan plan;
    std::vector<joblist::IntakeFile> files;
    std::vector<int> roots;  // per file: the command-line folder it was found in, or -1
    const auto add = [&](std::vector<joblist::IntakeFile> found, int root) {
        for (joblist::IntakeFile &file : found) {
            // Another shard's input is not this run's at all.
            if (!joblist::inShard(joblist::recordedSourceOf(file.path, file.relativeFolder), options.shard)) continue;
            files.push_back(std::move(file));
            roots.push_back(root);
        }
    };
    for (std::size_t p = 0; p < options.paths.size(); ++p) {
        std::error_code error;
        const bool folder = fs::is_directory(options.paths[p], error);
        add(expandPath(options.paths[p]), folder ? static_cast<int>(p) : -1);
    }
    for (const std::string &path : listed) {
        std::error_code error;
        add(fs::is_directory(path, error) ? expandPath(path) : std::vector<joblist::IntakeFile>{listedFile(path)}, -1);
    }

    const std::string outputFolder = withoutTrailingSlashes(options.outputFolder);
    std::vector<joblist::ExistingDecision> decisions(files.size());
    joblist::ExistingOutputs existing(options.settings.existing_output, options.settings.source_compare,
                                      output_settings_text(options.settings, false));
    const joblist::NamingOptions naming = joblist::NamingOptions::of(options.settings);
    const joblist::NameRules rules = joblist::namingRules(outputFolder, naming);
    // Names from tags are known once the sources are probed; names from the
    // sources' own names before.
    const bool namedFromTags = naming.pattern.has_value();
    const auto stemOf = [&](std::size_t i, const joblist::TrackTags &tags) {
        return joblist::plannedOutputStem(outputFolder, files[i].path, files[i].relativeFolder, tags, naming, rules);
    };
    const auto decide = [&](std::size_t i, const joblist::TrackTags &tags, PlannedInput &input) {
        decisions[i] = existing.decide(files[i].path, joblist::recordedSourceOf(files[i].path, files[i].relativeFolder),
                                       stemOf(i, tags));
        if (decisions[i].action != joblist::ExistingDecision::Action::Skip) return false;
        input.skippedOutput = decisions[i].output;
        input.skipReason = decisions[i].reason == joblist::ExistingDecision::Reason::UpToDate ? "up to date" : "exists";
        return true;
    };

    // The first mention of a file counts; later ones are refused unprobed.
    // An input whose output is in place is decided here, before any probe
    // (named from tags: once probed).
    std::unordered_set<std::string> seen;
    std::vector<std::string> toProbe;
    std::vector<int> probeIndex(files.size(), -1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedInput input;
        input.path = files[i].path;
        input.root = roots[i];
        if (!seen.insert(identity(files[i].path)).second) {
            input.refusal = "duplicate";
        } else {
            if (namedFromTags || !decide(i, {}, input)) {
                probeIndex[i] = static_cast<int>(toProbe.size());
                toProbe.push_back(files[i].path);
            }
        }
        plan.inputs.push_back(std::move(input));
    }
    const std::vector<joblist::ProbedFile> probed = joblist::probeFiles(toProbe);

    // The accepted inputs that need a new name become one job list, named in
    // one pass by the window's rule, with the folder layout it uses for
    // added folders; those replacing our earlier output keep its name.
    joblist::JobList jobs;
    std::vector<int> jobOf(files.size(), -1);
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedInput &input = plan.inputs[i];
        if (probeIndex[i] < 0) continue;
        const joblist::ProbedFile &result = probed[static_cast<std::size_t>(probeIndex[i])];
        input.refusal = joblist::refusalWords(joblist::refusalOf(input.path, result));
        if (input.refusal.empty() && accepted >= static_cast<std::size_t>(MAX_BATCH_FILES))
            input.refusal = "too many files";
        if (!input.refusal.empty()) continue;
        if (namedFromTags && decide(i, result.tags, input)) {
            probeIndex[i] = -1;  // skipped, as if decided before the probe
            continue;
        }
        ++accepted;
        if (decisions[i].action == joblist::ExistingDecision::Action::Replace) continue;
        jobOf[i] = static_cast<int>(jobs.count());
        joblist::Job job;
        job.dictionary = joblist::makeJobDictionary(input.path, result.durationUs);
        job.node.inputFile = input.path;
        job.node.relativeFolder = files[i].relativeFolder;
        job.node.tags = result.tags;
        jobs.append(std::move(job));
    }
    jobs.assignOutputPaths(outputFolder, joblist::existsOnDisk, naming, rules);
    // A folder that cannot be made fails its entries in the engine.
    (void)jobs.createOutputFolders();

    // Albums: an output kept as it is leaves its folder's album incomplete.
    std::set<std::string> incompleteFolders;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!plan.inputs[i].skipReason.empty()) incompleteFolders.insert(joblist::albumFolderOf(files[i].path));
    std::vector<std::string> albumTags;
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedInput &input = plan.inputs[i];
        if (probeIndex[i] < 0 || !input.refusal.empty()) continue;
        albumTags.push_back(probed[static_cast<std::size_t>(probeIndex[i])].tags.album);
        BatchEntry entry;
        entry.input = input.path;
        entry.record_source = joblist::recordedSourceOf(files[i].path, files[i].relativeFolder);
        if (jobOf[i] >= 0) {
            const joblist::NodeInfo &node = jobs.nodeArray()[static_cast<std::size_t>(jobOf[i])];
            entry.output = node.outputFile;
            entry.output_stem = node.outputStem;
        } else {
            entry.output = decisions[i].output;
            entry.output_stem = stemOf(i, probed[static_cast<std::size_t>(probeIndex[i])].tags);
            entry.flags |= ENTRY_REPLACE_OUTPUT;
            input.replaces = true;
        }
        input.entry = static_cast<int>(plan.entries.size());
        plan.entries.push_back(std::move(entry));
    }
    joblist::numberAlbums(plan.entries, albumTags, incompleteFolders);
    return plan;
}

}  // namespace cli
