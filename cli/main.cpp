// mp3mill-cli: converts files and folders to MP3 from the command line.
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "cli/batch_run.h"
#include "cli/files_from.h"
#include "cli/intake.h"
#include "cli/options.h"
#include "cli/prune.h"
#include "cli/signals.h"

namespace {

// Hands back the exit status as well as printing, so a caller can return its result directly; the
// synopsis brings its own final newline, so the format adds none.
int usageError(const std::string &message) {
    std::fprintf(stderr, "mp3mill-cli: %s\n%s", message.c_str(), cli::usageSynopsis());
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    cli::blockTerminationSignals();  // before any thread exists
    const cli::ParseResult parsed = cli::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<cli::ShowHelp>(parsed)) {
        std::fputs(cli::helpText(), stdout);
        return 0;
    }
    if (std::holds_alternative<cli::ShowVersion>(parsed)) {
        std::printf("mp3mill-cli %s\n", MP3MILL_VERSION);
        return 0;
    }
    if (const auto *error = std::get_if<cli::UsageError>(&parsed)) return usageError(error->message);
    // std::get throws on any other alternative, which is why help, version and error have each
    // returned before this point.
    const auto &options = std::get<cli::Options>(parsed);
    if (const std::string problem = cli::outputFolderProblem(options.outputFolder); !problem.empty())
        return usageError(problem);

    std::vector<std::string> listed;
    if (!options.filesFrom.empty()) {
        std::string error;
        std::optional<std::vector<std::string>> read = cli::readFileList(options.filesFrom, options.nullSeparated, error);
        if (!read) return usageError(error);
        listed = std::move(*read);
    }

    // Every outcome is reported by the program itself.
    av_log_set_level(AV_LOG_QUIET);
    const cli::Plan plan = cli::planBatch(options, listed);
    if (options.prune) {
        // Tested after planning, because the check reads the plan's inputs and file counts, and
        // before the batch, so that a missing library folder ends the run with nothing converted.
        if (const std::string problem = cli::pruneProblem(options, plan); !problem.empty()) {
            std::fprintf(stderr, "mp3mill-cli: %s\n", problem.c_str());
            return 2;
        }
    }
    const int status = cli::runBatch(options, plan);
    // A stopped run prunes nothing.
    if (!options.prune || status > 1) return status;
    // A batch status above 1 has already returned. One output that cannot be removed turns a 0
    // into 1; otherwise the batch's own status stands.
    return cli::pruneGoneSources(options) ? status : 1;
}
