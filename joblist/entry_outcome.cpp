/*
 * Translates the engine's status for an entry into the outcome told to the user, and spots outputs
 * that end too soon.
 */
#include "joblist/entry_outcome.h"

#include <algorithm>

namespace joblist {

EntryOutcome classifyEntry(const EntryResult &result, int32_t index, int32_t batchEnd) {
    switch (result.status) {
    case FILE_STATUS_DONE: return EntryOutcome::Converted;
    case FILE_STATUS_FAILED: return EntryOutcome::Failed;
    case FILE_STATUS_SKIPPED: return EntryOutcome::Skipped;
    default: return index >= batchEnd ? EntryOutcome::NotStarted : EntryOutcome::Stopped;
    }
}

bool endedEarly(int64_t writtenMs, uint64_t declaredMs) {
    const int64_t declared = static_cast<int64_t>(declaredMs);
    // A declared 60 seconds allows 3 seconds of shortfall; below 40 seconds the 2 second minimum
    // applies.
    const int64_t tolerance = std::max<int64_t>(2000, declared / 20);
    return declared > 0 && writtenMs + tolerance < declared;
}

}  // namespace joblist
