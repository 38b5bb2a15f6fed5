/*
 * Pairs each job's batch entry with the decision about its output. One ExistingOutputs serves the
 * whole pass and remembers the outputs it has given away, so the order of the jobs matters. The
 * decision then sets the entry's output path and flags.
 */
#include "joblist/batch_plan.h"

#include "engine/source_record.h"
#include "joblist/mp3_copy.h"

namespace joblist {

std::vector<std::string> upToDateSettings(const BatchSettings &settings) {
    std::vector<std::string> texts = {output_settings_text(settings, false)};
    if (settings.copy_mp3_sources) texts.push_back(output_settings_text(settings, true));
    return texts;
}

std::vector<PlannedEntry> planBatchEntries(const std::vector<NodeInfo> &jobs, const BatchSettings &settings) {
    ExistingOutputs existing(settings.existing_output, settings.source_compare, upToDateSettings(settings));
    std::vector<PlannedEntry> planned;
    planned.reserve(jobs.size());
    for (const NodeInfo &job : jobs) {
        PlannedEntry next;
        BatchEntry &entry = next.entry;
        entry.input = job.inputFile;
        entry.output = job.outputFile;
        entry.output_stem = job.outputStem;
        entry.span = job.span;
        entry.tags = job.writtenTags;
        entry.input_format = job.sourceFormat;
        // A track of a disc image is part of a file: it gets a new name every
        // time, and its output no record of the whole file.
        if (!job.span.whole()) {
            // Leaves before decide is called, so the decision stays at its default, Convert, and
            // the entry gets neither a recorded source nor a copy flag.
            planned.push_back(std::move(next));
            continue;
        }
        entry.record_source = recordedSourceOf(job.inputFile, job.relativeFolder);
        // Needs the stem rather than job.outputFile, because the output found may be a numbered
        // sibling; for Replace and Skip its path then overrides the planned one.
        next.decision = existing.decide(job.inputFile, entry.record_source, job.outputStem);
        switch (next.decision.action) {
        case ExistingDecision::Action::Convert: break;
        case ExistingDecision::Action::Replace:
            entry.output = next.decision.output;
            entry.flags |= ENTRY_REPLACE_OUTPUT;
            break;
        case ExistingDecision::Action::Skip:
            entry.output = next.decision.output;
            entry.flags |= ENTRY_SKIP;
            break;
        }
        // Independent of the decision: a replaced output can be a copy too, with both flags set.
        if (copiesMp3Source(settings, job.sourceCodecId, job.sourceBitRate)) entry.flags |= ENTRY_COPY_AUDIO;
        planned.push_back(std::move(next));
    }
    return planned;
}

}  // namespace joblist
