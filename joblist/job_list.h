// The job list: fileList (dictionaries) and nodeArray (records) in step.
// Every change acts on both at the same index in one step, so row i of the
// table and record i of the batch are always the same job.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/batch_settings.h"
#include "joblist/job.h"
#include "joblist/name_pattern.h"
#include "joblist/portable_names.h"

namespace joblist {

// Where the naming pass puts a job found in a folder the user added.
enum class FolderLayout {
    Flat,           // straight into the output folder
    KeepStructure,  // into the output folder's copy of its relative folder
};

// How the naming pass names the outputs.
struct NamingOptions {
    NamingOptions(FolderLayout folderLayout = FolderLayout::Flat) : layout(folderLayout) {}
    // The naming part of a batch's settings; a pattern that does not parse
    // names after the source file (callers check patterns when they are given).
    static NamingOptions of(const BatchSettings &settings);
    FolderLayout layout;
    // Names from the tags; none: named after the source file.
    std::optional<NamePattern> pattern;
    // Names every file system takes, whatever the output folder is on; off:
    // only where the mount table says it is FAT, exFAT or NTFS.
    bool portableNames = false;
};

// True when something exists at path (an unreadable path counts as free).
bool existsOnDisk(const std::string &path);

// The rules names under outputFolder follow: Portable when the options ask
// for it, else those of the file system it is on (the mount table).
NameRules namingRules(const std::string &outputFolder, const NamingOptions &options);

// Where the naming pass starts for the source inputFile found in
// relativeFolder, with its tags: the output folder (its copy of
// relativeFolder with KeepStructure) and the name without extension, from
// the source's name or the pattern, cleaned for the rules; ".mp3" and the
// numbering (numbered_output_path) come after it. Without a pattern, a
// defaultName (a track's "NN Title") stands in for the source's name.
std::string plannedOutputStem(const std::string &outputFolder, const std::string &inputFile,
                              const std::string &relativeFolder, const TrackTags &tags,
                              const NamingOptions &options, NameRules rules, const std::string &defaultName = "");

class JobList {
public:
    std::size_t count() const { return fileList_.size(); }
    bool empty() const { return fileList_.empty(); }

    const std::vector<JobDictionary> &fileList() const { return fileList_; }
    const std::vector<NodeInfo> &nodeArray() const { return nodeArray_; }

    void append(Job job);
    // Puts the job in place of entry index; the job that stood there is gone.
    void replace(std::size_t index, Job job);
    void remove(std::size_t index);
    void removeAll();

    // Orders both arrays by the dictionaries' text under key, compared by
    // character code (case-sensitive, not locale-aware).
    void sortByKey(const std::string &key, bool ascending);

    // True when a job's "Path" joined with its "File" is exactly path, or,
    // for a job with a label (a track), its label is.
    bool isFileExist(const std::string &path) const;

    // The naming pass: every job gets folder as "OutputPath" and the first
    // free name of folder/B.mp3, folder/B_0.mp3, folder/B_1.mp3, ... where B
    // is its "File" without extension (a track: its default name), or, with a pattern, the pattern
    // rendered from its tags (a '/' in it makes folders below folder). A
    // name is taken when something exists there (pathExists) or an earlier
    // job of the same pass was given it (under Portable rules: a name that
    // differs in letter case only). With KeepStructure, a job found in a
    // folder the user added is written to folder/<its relativeFolder>
    // instead, numbered within that folder. "OutputPath" is the folder its
    // file goes to. Under Portable rules every component is cleaned
    // (cleanComponent); under every rule each fits 255 bytes.
    void assignOutputPaths(const std::string &folder,
                           const std::function<bool(const std::string &)> &pathExists,
                           const NamingOptions &options, NameRules rules);
    // The same against the real file system, with the rules of the file
    // system the folder is on (or Portable when the options ask for it).
    void assignOutputPaths(const std::string &folder, const NamingOptions &options = {});
    // The same with a given existence test, and the folder's file system's rules.
    void assignOutputPaths(const std::string &folder,
                           const std::function<bool(const std::string &)> &pathExists,
                           const NamingOptions &options = {});

    // Creates the folders the output files go to where they are missing.
    // False when one cannot be created.
    bool createOutputFolders() const;

private:
    std::vector<JobDictionary> fileList_;
    std::vector<NodeInfo> nodeArray_;
};

}  // namespace joblist
