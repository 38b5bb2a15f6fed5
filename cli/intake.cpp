#include "cli/intake.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_set>

#include "cli/files_from.h"
#include "joblist/batch_entries.h"
#include "joblist/batch_plan.h"
#include "joblist/existing_outputs.h"
#include "joblist/file_probe.h"
#include "joblist/folder_walk.h"
#include "joblist/intake_plan.h"
#include "joblist/job_list.h"
#include "joblist/mp3_copy.h"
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
    plan.filesFound.assign(options.paths.size(), 0);
    const auto add = [&](std::vector<joblist::IntakeFile> found, int root) {
        if (root >= 0) plan.filesFound[static_cast<std::size_t>(root)] = found.size();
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
                                      joblist::upToDateSettings(options.settings));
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
    // (named from tags: once probed; a cue sheet's tracks always get new
    // names).
    std::unordered_set<std::string> seen;
    std::vector<joblist::IntakeFile> toPlan;
    std::vector<int> planIndex(files.size(), -1);
    std::vector<PlannedInput> given(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        PlannedInput &input = given[i];
        input.path = files[i].path;
        input.root = roots[i];
        if (!seen.insert(identity(files[i].path)).second) {
            input.refusal = "duplicate";
        } else if (namedFromTags || joblist::isCueSheetPath(files[i].path) || !decide(i, {}, input)) {
            planIndex[i] = static_cast<int>(toPlan.size());
            toPlan.push_back(files[i]);
        }
    }
    // Probed together; cue sheets become their tracks (named "disc.cue#3"),
    // and the images they cover are not converted again as whole files.
    const std::vector<joblist::IntakeItem> items = joblist::planIntake(toPlan, joblist::probeFiles);

    // The inputs in order: each file, or the tracks it stands for.
    struct Candidate {
        PlannedInput input;
        std::size_t file;
        const joblist::IntakeItem *item;  // nullptr: decided without a probe
    };
    std::vector<Candidate> candidates;
    std::size_t next = 0;  // the first item not yet taken
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (planIndex[i] < 0) {
            candidates.push_back({given[i], i, nullptr});
            continue;
        }
        for (; next < items.size() && items[next].file == static_cast<std::size_t>(planIndex[i]); ++next) {
            PlannedInput input = given[i];
            input.path = items[next].label;
            candidates.push_back({std::move(input), i, &items[next]});
        }
    }

    // The accepted inputs that need a new name become one job list, named in
    // one pass by the window's rule, with the folder layout it uses for
    // added folders; those replacing our earlier output keep its name.
    joblist::JobList jobs;
    std::vector<int> jobOf(candidates.size(), -1);
    std::size_t accepted = 0;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        Candidate &candidate = candidates[c];
        if (candidate.item == nullptr) continue;
        const joblist::IntakeItem &item = *candidate.item;
        const std::size_t i = candidate.file;
        PlannedInput &input = candidate.input;
        std::error_code error;
        if (item.sheetProblem == joblist::CueProblem::None)
            input.refusal = joblist::refusalWords(joblist::refusalOf(item.path, item.probed));
        else
            input.refusal = fs::exists(item.path, error) ? joblist::cueProblemText(item.sheetProblem) : "no such file";
        if (input.refusal.empty() && accepted >= static_cast<std::size_t>(MAX_BATCH_FILES))
            input.refusal = "too many files";
        if (!input.refusal.empty()) continue;
        if (!item.track && namedFromTags && decide(i, item.probed.tags, input)) {
            candidate.item = nullptr;  // skipped, as if decided before the probe
            continue;
        }
        ++accepted;
        if (!item.track && decisions[i].action == joblist::ExistingDecision::Action::Replace) continue;
        jobOf[c] = static_cast<int>(jobs.count());
        joblist::Job job;
        job.dictionary = joblist::makeJobDictionary(item.path, item.probed.durationUs);
        job.node.inputFile = item.path;
        job.node.relativeFolder = item.relativeFolder;
        job.node.tags = item.probed.tags;
        if (item.track) joblist::makeTrackJob(job, *item.track);
        jobs.append(std::move(job));
    }
    jobs.assignOutputPaths(outputFolder, joblist::existsOnDisk, naming, rules);
    // A folder that cannot be made fails its entries in the engine.
    (void)jobs.createOutputFolders();

    // Albums: an output kept as it is leaves its folder's album incomplete.
    std::set<std::string> incompleteFolders;
    for (const Candidate &candidate : candidates)
        if (!candidate.input.skipReason.empty())
            incompleteFolders.insert(joblist::albumFolderOf(files[candidate.file].path));
    std::vector<std::string> albumTags;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        Candidate &candidate = candidates[c];
        PlannedInput &input = candidate.input;
        const std::size_t i = candidate.file;
        if (candidate.item != nullptr && input.refusal.empty()) {
            // A track's album is its sheet's.
            albumTags.push_back(jobOf[c] >= 0 ? jobs.nodeArray()[static_cast<std::size_t>(jobOf[c])].tags.album
                                              : candidate.item->probed.tags.album);
            BatchEntry entry;
            entry.input = candidate.item->path;
            if (jobOf[c] >= 0) {
                const joblist::NodeInfo &node = jobs.nodeArray()[static_cast<std::size_t>(jobOf[c])];
                entry.output = node.outputFile;
                entry.output_stem = node.outputStem;
                entry.span = node.span;
                entry.tags = node.writtenTags;
            } else {
                entry.output = decisions[i].output;
                entry.output_stem = stemOf(i, candidate.item->probed.tags);
                entry.flags |= ENTRY_REPLACE_OUTPUT;
                input.replaces = true;
            }
            // The source record names a whole file; a track's output has none.
            if (!candidate.item->track)
                entry.record_source = joblist::recordedSourceOf(files[i].path, files[i].relativeFolder);
            const joblist::ProbedFile &source = candidate.item->probed;
            entry.input_format = source.format;
            if (!candidate.item->track && joblist::copiesMp3Source(options.settings, source.codecId, source.bitRate))
                entry.flags |= ENTRY_COPY_AUDIO;
            input.entry = static_cast<int>(plan.entries.size());
            plan.entries.push_back(std::move(entry));
        }
        plan.inputs.push_back(std::move(input));
    }
    joblist::numberAlbums(plan.entries, albumTags, incompleteFolders);
    return plan;
}

}  // namespace cli
