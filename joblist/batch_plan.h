// The window's batch from its named job list: what each job's output records,
// and what the settings decide for an output already in place (kept, replaced
// in one step, or a new name) and for an MP3 source (copied or converted).
#pragma once

#include <vector>

#include "engine/batch_settings.h"
#include "engine/engine.h"
#include "joblist/existing_outputs.h"
#include "joblist/job.h"

namespace joblist {

struct PlannedEntry {
    BatchEntry entry;
    ExistingDecision decision;
};

// One entry per job, in list order (a skipped job's entry has ENTRY_SKIP).
// The jobs have been named (outputFile and outputStem set).
std::vector<PlannedEntry> planBatchEntries(const std::vector<NodeInfo> &jobs, const BatchSettings &settings);

// The settings texts an up-to-date output may record under settings.
std::vector<std::string> upToDateSettings(const BatchSettings &settings);

}  // namespace joblist
