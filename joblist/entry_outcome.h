// How one batch entry ended, as the user is told: the one reading of the
// engine's per-entry outcome that the window's report and the command
// line's lines share.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace joblist {

enum class EntryOutcome {
    Converted,   // its output is complete
    Failed,      // no output; the reason says why
    Stopped,     // started, then stopped: a shorter output, or none when no audio was written
    NotStarted,  // a stop came before it started
    Skipped,     // not converted: the plan found its output in place
};

// An entry's result as the record holds it once current_index has passed it.
struct EntryResult {
    uint8_t status = FILE_STATUS_PENDING;  // FileStatus
    uint8_t failureReason = FAILURE_NONE;  // FailureReason
    int64_t writtenMs = 0;                 // audio written to its output
};

// Entry `index` of a batch that has ended at `batchEnd` (its final
// current_index: every entry below it was started, none at or above it).
EntryOutcome classifyEntry(const EntryResult &result, int32_t index, int32_t batchEnd);

// A converted entry whose audio ends well before the length its container
// declares (a download cut short): worth telling the user.
bool endedEarly(int64_t writtenMs, uint64_t declaredMs);

}  // namespace joblist
