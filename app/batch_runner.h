// Runs one batch at a time in the background and shows how far it is.
// The controller starts a batch, reads a snapshot on every tick of its
// progress timer, and stops it; the real runner converts with the engine on
// a thread of its own, the tests script the snapshots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace app {

// The batch as one tick sees it.
struct BatchSnapshot {
    struct Entry {
        uint8_t status = FILE_STATUS_PENDING;  // FileStatus
        uint8_t failureReason = FAILURE_NONE;  // FailureReason, for a failed entry
        int64_t writtenMs = 0;                 // audio written so far
        // The name the output got; only for entries below currentIndex that
        // converted ("" otherwise).
        std::string outputPath;
    };
    // Every entry below it has its final status; fileCount at the end (one
    // past the highest entry started when stopped); -1 before the first.
    int32_t currentIndex = -1;
    int32_t fileCount = 0;
    int32_t progressPercent = 0;  // of the entry at currentIndex
    int32_t filesFinished = 0;
    int32_t filesStarted = 0;     // handed to the engine's workers so far
    int32_t overallPercent = 0;   // of the whole batch
    bool stopRequested = false;
    std::vector<Entry> entries;   // fileCount of them

    bool ended() const { return currentIndex == fileCount; }
};

class BatchRunner {
public:
    virtual ~BatchRunner() = default;
    // The most entries one batch holds.
    virtual std::size_t capacity() const = 0;
    // Describes the batch (at most capacity() entries) and starts it; false,
    // with nothing started, when the set-up is refused. Main thread; an
    // earlier batch has ended (running() is false).
    virtual bool start(const std::vector<BatchEntry> &entries, const BatchSettings &settings) = 0;
    virtual BatchSnapshot snapshot() const = 0;
    // The files in flight end as shorter outputs; returns at once.
    virtual void requestStop() = 0;
    // Whether a started batch has not yet ended (after a stop: until the
    // files in flight are finished).
    virtual bool running() const = 0;
    // Returns once no batch runs.
    virtual void wait() = 0;
};

}  // namespace app
