#include "joblist/job_list.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <unordered_set>
#include <utility>
#include <variant>

#include "engine/engine.h"
#include "joblist/mount_table.h"
#include "joblist/make_folders.h"
#include "joblist/path_text.h"

namespace joblist {

namespace {

const std::string &valueOf(const JobDictionary &dictionary, const std::string &key) {
    static const std::string kNone;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? kNone : it->second;
}

}  // namespace

NamingOptions NamingOptions::of(const BatchSettings &settings) {
    NamingOptions options(settings.keep_folder_structure ? FolderLayout::KeepStructure : FolderLayout::Flat);
    options.portableNames = settings.portable_names;
    if (!settings.name_pattern.empty()) {
        auto parsed = NamePattern::parse(settings.name_pattern);
        if (auto *pattern = std::get_if<NamePattern>(&parsed)) options.pattern = std::move(*pattern);
    }
    return options;
}

NameRules namingRules(const std::string &outputFolder, const NamingOptions &options) {
    return options.portableNames ? NameRules::Portable : nameRulesForFolder(outputFolder);
}

std::string plannedOutputStem(const std::string &outputFolder, const std::string &inputFile,
                              const std::string &relativeFolder, const TrackTags &tags,
                              const NamingOptions &options, NameRules rules, const std::string &defaultName) {
    std::string folder = outputFolder;
    if (options.layout == FolderLayout::KeepStructure && !relativeFolder.empty())
        folder = stringByAppendingPathComponent(
            outputFolder, rules == NameRules::Portable ? cleanRelativePath(relativeFolder, rules) : relativeFolder);
    const std::string sourceStem = stringByDeletingPathExtension(lastPathComponent(inputFile));
    // A part of a source (a cue sheet's track) has a name of its own, made
    // from tag values: cleaned as every rule takes it.
    if (!options.pattern && !defaultName.empty()) return folder + "/" + cleanComponent(defaultName, rules);
    std::string name;  // below folder, without ".mp3"
    if (options.pattern) {
        const NameSource source{tags, sourceStem, lastPathComponent(stringByDeletingLastPathComponent(inputFile))};
        name = cleanRelativePath(options.pattern->render(source), rules);
    } else {
        // Today's rule on file systems that take any name; cleaned where not.
        name = rules == NameRules::Portable ? cleanComponent(sourceStem, rules) : sourceStem;
    }
    return folder + "/" + name;
}

void JobList::append(Job job) {
    fileList_.push_back(std::move(job.dictionary));
    nodeArray_.push_back(std::move(job.node));
}

// Out-of-range indexes are ignored rather than trusted: callers pass a row
// remembered from an earlier click, and a stale row must never crash.
void JobList::replace(std::size_t index, Job job) {
    if (index >= count()) return;
    fileList_[index] = std::move(job.dictionary);
    nodeArray_[index] = std::move(job.node);
}

void JobList::remove(std::size_t index) {
    if (index >= count()) return;
    fileList_.erase(fileList_.begin() + static_cast<std::ptrdiff_t>(index));
    nodeArray_.erase(nodeArray_.begin() + static_cast<std::ptrdiff_t>(index));
}

void JobList::removeAll() {
    fileList_.clear();
    nodeArray_.clear();
}

void JobList::sortByKey(const std::string &key, bool ascending) {
    std::vector<std::size_t> order(count());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::string compares bytes, which for UTF-8 is character-code order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::string &left = valueOf(fileList_[a], key);
        const std::string &right = valueOf(fileList_[b], key);
        return ascending ? left < right : right < left;
    });

    std::vector<JobDictionary> files;
    std::vector<NodeInfo> nodes;
    files.reserve(order.size());
    nodes.reserve(order.size());
    for (std::size_t i : order) {
        files.push_back(std::move(fileList_[i]));
        nodes.push_back(std::move(nodeArray_[i]));
    }
    fileList_ = std::move(files);
    nodeArray_ = std::move(nodes);
}

bool JobList::isFileExist(const std::string &path) const {
    for (std::size_t i = 0; i < count(); ++i) {
        if (!nodeArray_[i].label.empty()) {
            if (nodeArray_[i].label == path) return true;
        } else if (stringByAppendingPathComponent(valueOf(fileList_[i], kPathKey), valueOf(fileList_[i], kFileKey)) == path) {
            return true;
        }
    }
    return false;
}

void JobList::assignOutputPaths(const std::string &outputFolder,
                                const std::function<bool(const std::string &)> &pathExists,
                                const NamingOptions &options, NameRules rules) {
    // Paths handed out earlier in this pass count as taken, or two inputs
    // with the same base name (a/take.wav, b/take.wav, take.mp4) would be
    // written to one file, the later overwriting the earlier.
    std::unordered_set<std::string> given;
    auto taken = [&](const std::string &path) {
        return given.count(collisionKey(path, rules)) != 0 || pathExists(path);
    };

    for (std::size_t i = 0; i < count(); ++i) {
        const NodeInfo &node = nodeArray_[i];
        const std::string stem =
            plannedOutputStem(outputFolder, node.inputFile, node.relativeFolder, node.tags, options, rules,
                              node.outputName);
        fileList_[i][kOutputPathKey] = stringByDeletingLastPathComponent(stem);
        // The engine numbers by the same rule when a name is taken by the
        // time the output is complete.
        std::string candidate = numbered_output_path(stem, -1);
        for (long n = 0; taken(candidate); ++n) candidate = numbered_output_path(stem, n);
        nodeArray_[i].outputStem = stem;
        fileList_[i][kOutputNameKey] = lastPathComponent(candidate);
        given.insert(collisionKey(candidate, rules));
        nodeArray_[i].outputFile = std::move(candidate);
    }
}

bool existsOnDisk(const std::string &path) {
    std::error_code error;  // an unreadable path counts as free, never throws
    return std::filesystem::exists(path, error);
}

void JobList::assignOutputPaths(const std::string &folder,
                                const std::function<bool(const std::string &)> &pathExists,
                                const NamingOptions &options) {
    assignOutputPaths(folder, pathExists, options, namingRules(folder, options));
}

void JobList::assignOutputPaths(const std::string &folder, const NamingOptions &options) {
    assignOutputPaths(folder, existsOnDisk, options);
}

bool JobList::createOutputFolders() const {
    bool created = true;
    for (const NodeInfo &node : nodeArray_) {
        if (node.outputFile.empty()) continue;
        // Other processes may be making the same folders at the same time.
        created = makeFolders(std::filesystem::path(node.outputFile).parent_path().string()) && created;
    }
    return created;
}

}  // namespace joblist
