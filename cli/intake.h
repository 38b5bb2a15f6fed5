// From the paths of the command line to one batch: folders walked, the
// inputs of other shards left out, outputs already in place found (and then
// not probed), every other file probed, the unusable ones refused, the
// others named by the window's output naming rule.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/engine.h"

namespace cli {

struct PlannedInput {
    std::string path;     // as given, or as found in a folder; a cue sheet's track "disc.cue#3"
    int entry = -1;       // its batch entry; -1 when refused or skipped
    std::string refusal;  // why it was refused
    // Not converted: the output already in place, and why ("exists", "up to date").
    std::string skippedOutput;
    std::string skipReason;
    bool replaces = false;  // its entry's output takes the place of our earlier one
    // The folder given on the command line that the input was found in
    // (index into Options::paths); -1 for a file given by itself or listed.
    int root = -1;
};

struct Plan {
    std::vector<PlannedInput> inputs;  // in command-line order, folders expanded
    std::vector<BatchEntry> entries;   // the accepted inputs, in the same order
    // Per path of the command line: the files found in it, of every shard
    // (0 for a file, or a folder that is missing or empty).
    std::vector<std::size_t> filesFound;
};

// Builds the batch from the options' paths and then the listed ones
// (--files-from). With settings.keep_folder_structure, creates the output subfolders of the
// accepted inputs. The output names are the first free ones when planned.
Plan planBatch(const Options &options, const std::vector<std::string> &listed = {});

}  // namespace cli
