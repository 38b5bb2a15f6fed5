/*
 * Guards and carries out the removal of outputs whose source files are gone. pruneProblem judges
 * the plan before the batch runs, and a message from it stops the run; pruneGoneSources comes
 * after the batch and works from the options alone.
 */
#include "cli/prune.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/report.h"
#include "joblist/gone_sources.h"

namespace cli {

std::string pruneProblem(const Options &options, const Plan &plan) {
    for (std::size_t p = 0; p < options.paths.size(); ++p) {
        const std::string &folder = options.paths[p];
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            return folder + ": the library folder is missing; nothing is pruned";
        bool media = false;
        bool ofThisShard = false;
        for (const PlannedInput &input : plan.inputs) {
            if (input.root != static_cast<int>(p)) continue;
            ofThisShard = true;
            media = media || input.entry >= 0 || !input.skipReason.empty();
        }
        const bool empty = p >= plan.filesFound.size() || plan.filesFound[p] == 0;
        // filesFound counts every shard's files, while the inputs are this shard's only. A folder
        // whose files all belong to other shards therefore passes, but one whose inputs here were
        // all refused does not.
        if (empty || (ofThisShard && !media))
            return folder + ": the library folder holds no media (not mounted?); nothing is pruned";
    }
    return "";
}

bool pruneGoneSources(const Options &options) {
    bool removedAll = true;
    std::string text;
    for (const joblist::GoneSource &gone :
         joblist::outputsOfGoneSources(options.outputFolder, options.paths, options.shard)) {
        Outcome outcome;
        outcome.output = gone.output;
        // A file that has already vanished counts as pruned, since the wanted state is reached.
        if (::unlink(gone.output.c_str()) == 0 || errno == ENOENT) {
            outcome.status = Status::Pruned;
            outcome.reason = "source gone";
        } else {
            outcome.status = Status::Failed;
            outcome.input = gone.output;
            // The line for a failure names its file as the input, so the output is cleared.
            outcome.output.reset();
            outcome.reason = std::string("cannot remove: ") + std::strerror(errno);
            removedAll = false;
        }
        text += (options.json ? jsonLine(outcome) : textLine(outcome)) + "\n";
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return removedAll;
}

}  // namespace cli
