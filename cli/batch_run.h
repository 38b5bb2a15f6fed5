// Running a planned batch: the engine on a thread of its own, the main
// thread printing each input's line in order as soon as it and every input
// before it have ended, the status line, and the stop on SIGINT/SIGTERM.
#pragma once

#include "cli/intake.h"
#include "cli/options.h"
#include "cli/signals.h"

namespace cli {

// Converts the plan and prints its report; returns the exit status
// (0 all converted, 1 otherwise, 128 + the signal when one stopped it: the
// caller then ends by that signal). The first signal stops the batch.
int runBatch(const Options &options, const Plan &plan, TerminationWatch &signals);

}  // namespace cli
