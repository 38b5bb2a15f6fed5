// What a dropped or chosen folder adds: the files in it and its subfolders.
#pragma once

#include <string>
#include <vector>

namespace joblist {

// One file found for an intake, and the folder it sits in relative to the
// parent of the folder the user added ("D/sub" for D/sub/x.flac of a dropped
// folder D; "" for a file added by itself).
struct IntakeFile {
    std::string path;
    std::string relativeFolder;
    bool operator==(const IntakeFile &) const = default;
};

// The files in folder and its subfolders, sorted by path, at any depth and
// path length. Hidden files and folders (names starting with a dot) are
// skipped. Symbolic links to folders are listed but not followed: the walk
// never leaves the tree it was given (nor loops), and the intake refuses
// them with that reason. Symbolic links to files, pipes and devices are
// listed, for the probe to accept or refuse by name.
std::vector<IntakeFile> filesInFolder(const std::string &folder);

// The paths of an intake with every folder replaced by the files in it;
// files stay as they are, in their place.
std::vector<IntakeFile> expandFolders(const std::vector<std::string> &paths);

}  // namespace joblist
