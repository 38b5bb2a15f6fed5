// Finding the outputs whose source is gone from the library: the MP3s under
// an output folder whose record names a source under one of the library's
// folders that no longer exists there. Files without our record are never
// listed.
#pragma once

#include <string>
#include <vector>

#include "joblist/shard.h"

namespace joblist {

struct GoneSource {
    std::string output;  // the MP3 under the output folder
    std::string source;  // what it records (relative to the library folder's parent)
};

// libraryFolders: the folders the sources were found under, as given (their
// names begin the recorded sources). Only sources of shard are looked at.
// In path order of the outputs.
std::vector<GoneSource> outputsOfGoneSources(const std::string &outputFolder,
                                             const std::vector<std::string> &libraryFolders, const Shard &shard = {});

}  // namespace joblist
