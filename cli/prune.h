// --prune: removing the MP3s whose source is gone from the library, after
// the batch, never a file without mp3mill's record.
#pragma once

#include <string>

#include "cli/intake.h"
#include "cli/options.h"

namespace cli {

// Why pruning must not go ahead ("" when it may): a library folder that is
// missing, not a folder, or holds no media at all (an unmounted disk looks
// like an empty folder, and every output would seem orphaned).
std::string pruneProblem(const Options &options, const Plan &plan);

// Removes the outputs of sources gone from the folders given, one line each
// ("pruned OUT: source gone", or its JSON object) on stdout. False when one
// could not be removed (it is reported as failed).
bool pruneGoneSources(const Options &options);

}  // namespace cli
