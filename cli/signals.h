// SIGINT and SIGTERM taken synchronously: blocked in every thread from the
// start of main and collected by the progress loop with sigtimedwait, so no
// signal handler runs at all.
#pragma once

namespace cli {

// Blocks SIGINT and SIGTERM in the calling thread and every thread it
// starts afterwards. Call first thing in main.
void blockTerminationSignals();

// Waits up to timeoutMs for SIGINT or SIGTERM; the signal's number, or 0.
int waitForTerminationSignal(int timeoutMs);

}  // namespace cli
