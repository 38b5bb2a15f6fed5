// The job list: fileList (dictionaries) and nodeArray (records) in step.
// Every change acts on both at the same index in one step, so row i of the
// table and record i of the batch are always the same job.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "joblist/job.h"

namespace joblist {

// Where the naming pass puts a job found in a folder the user added.
enum class FolderLayout {
    Flat,           // straight into the output folder
    KeepStructure,  // into the output folder's copy of its relative folder
};

// Where the naming pass starts for a file named fileName found in
// relativeFolder: the output folder (its copy of relativeFolder with
// KeepStructure) and the name without extension; ".mp3" and the numbering
// come after it.
std::string plannedOutputStem(const std::string &outputFolder, const std::string &relativeFolder,
                              const std::string &fileName, FolderLayout layout);
// The folder part of it.
std::string plannedOutputFolder(const std::string &outputFolder, const std::string &relativeFolder,
                                FolderLayout layout);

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

    // True when a job's "Path" joined with its "File" is exactly path.
    bool isFileExist(const std::string &path) const;

    // The naming pass: every job gets folder as "OutputPath" and the first
    // free name of folder/B.mp3, folder/B_0.mp3, folder/B_1.mp3, ... where B
    // is its "File" without extension. A name is taken when something exists
    // there (pathExists) or an earlier job of the same pass was given it.
    // With KeepStructure, a job found in a folder the user added is written
    // to folder/<its relativeFolder> instead (its "OutputPath"), numbered
    // within that folder.
    void assignOutputPaths(const std::string &folder,
                           const std::function<bool(const std::string &)> &pathExists,
                           FolderLayout layout = FolderLayout::Flat);
    // The same against the real file system.
    void assignOutputPaths(const std::string &folder, FolderLayout layout = FolderLayout::Flat);

    // Creates the folders the output files go to where they are missing.
    // False when one cannot be created.
    bool createOutputFolders() const;

private:
    std::vector<JobDictionary> fileList_;
    std::vector<NodeInfo> nodeArray_;
};

}  // namespace joblist
