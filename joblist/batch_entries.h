// From the job list to the entries of a batch, as the window and the
// command line both hand it to the engine.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "joblist/job.h"

namespace joblist {

// One entry per job, in list order, with its paths, numbering stem and
// album. The jobs of one album are the files of one source folder with the
// same album tag; those of a folder without an album tag form one album of
// their own (all of a folder's files when none has one).
std::vector<BatchEntry> batchEntries(const std::vector<NodeInfo> &nodes);

}  // namespace joblist
