// From the paths of the command line to one batch: folders walked, every
// file probed, the unusable ones refused, the others named by the window's
// output naming rule.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/engine.h"

namespace cli {

struct PlannedInput {
    std::string path;     // as given, or as found in a folder; a cue sheet's track "disc.cue#3"
    int entry = -1;       // its batch entry; -1 when refused
    std::string refusal;  // why it was refused
};

struct Plan {
    std::vector<PlannedInput> inputs;  // in command-line order, folders expanded
    std::vector<BatchEntry> entries;   // the accepted inputs, in the same order
};

// Builds the batch. With settings.keep_folder_structure, creates the output subfolders of the
// accepted inputs. The output names are the first free ones when planned.
Plan planBatch(const Options &options);

}  // namespace cli
