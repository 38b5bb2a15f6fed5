// The list of --files-from: paths from a file or standard input, written by
// other programs (find, a music library's query, a playlist).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "joblist/folder_walk.h"

namespace cli {

// The paths in file ("-": standard input): one a line, or NUL-separated.
// Empty entries are left out, and in the line form the lines starting with
// '#' (a playlist's comments). Nothing, with error set, when it cannot be read.
std::optional<std::vector<std::string>> readFileList(const std::string &file, bool nullSeparated,
                                                     std::string &error);

// A listed file as an intake file: a relative path keeps its folders as the
// folder it was found in ("./Album/01.flac" in "Album"), so the listed
// library keeps its structure; an absolute path, or one climbing out with
// "..", stands by itself.
joblist::IntakeFile listedFile(const std::string &path);

}  // namespace cli
