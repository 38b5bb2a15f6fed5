#include "cli/batch_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "cli/report.h"
#include "cli/signals.h"
#include "joblist/batch_progress.h"
#include "joblist/entry_outcome.h"

namespace cli {

namespace {

constexpr int kProgressIntervalMs = 100;

// Prints the inputs' lines in order, and the status line on a terminal.
class Reporter {
public:
    Reporter(const Options &options, const Plan &plan, const AVConvert *ctx)
        : options_(options), plan_(plan), ctx_(ctx),
          statusShown_(!options.quiet && isatty(STDERR_FILENO) == 1) {}

    // Prints every input not yet printed whose outcome is final: refused
    // ones, and batch entries below finalEntries (current_index, loaded with
    // acquire ordering, so their status, reason, written time and output
    // path are final and visible here). batchEnd: current_index once the
    // batch has ended (entries from it on were never started).
    void printReady(int32_t finalEntries, int32_t batchEnd) {
        std::string text;
        for (; next_ < plan_.inputs.size(); ++next_) {
            const PlannedInput &input = plan_.inputs[next_];
            if (input.entry >= finalEntries) break;
            const Outcome outcome = outcomeOf(input, batchEnd);
            if (outcome.status != Status::Converted && outcome.status != Status::Updated &&
                outcome.status != Status::Skipped)
                allConverted_ = false;
            text += (options_.json ? jsonLine(outcome) : textLine(outcome)) + "\n";
        }
        if (text.empty()) return;
        clearStatus();
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }

    void showStatus(const std::string &line) {
        if (!statusShown_ || line == drawn_) return;
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        std::fflush(stderr);
        drawn_ = line;
    }

    void clearStatus() {
        if (!statusShown_ || drawn_.empty()) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_.clear();
    }

    bool allConverted() const { return allConverted_; }

private:
    Outcome outcomeOf(const PlannedInput &input, int32_t batchEnd) const {
        Outcome outcome;
        outcome.input = input.path;
        outcome.loudnessTags = options_.settings.replaygain;
        if (input.entry < 0 && !input.skipReason.empty()) {
            outcome.status = Status::Skipped;
            outcome.reason = input.skipReason;
            outcome.output = input.skippedOutput;
            return outcome;
        }
        if (input.entry < 0) {
            outcome.status = Status::Refused;
            outcome.reason = input.refusal;
            return outcome;
        }
        const auto i = static_cast<std::size_t>(input.entry);
        // The engine may have written the entry under another free name.
        const std::string output = ctx_->output_paths[i] != nullptr ? ctx_->output_paths[i] : "";
        const joblist::EntryResult result{ctx_->file_status[i].load(std::memory_order_relaxed),
                                          ctx_->failure_reason[i].load(std::memory_order_relaxed),
                                          ctx_->written_ms[i].load(std::memory_order_relaxed)};
        outcome.writtenMs = result.writtenMs;
        if (outcome.loudnessTags && !std::isnan(ctx_->track_gain_db[i])) {
            outcome.trackGainDb = ctx_->track_gain_db[i];
            outcome.trackPeak = ctx_->track_peak[i];
        }
        switch (joblist::classifyEntry(result, input.entry, batchEnd)) {
        case joblist::EntryOutcome::Converted:
            // An update that found a stranger's file in place took a new name.
            outcome.status = input.replaces && output == plan_.entries[i].output ? Status::Updated
                                                                                 : Status::Converted;
            outcome.output = output;
            break;
        case joblist::EntryOutcome::Failed:
            outcome.status = Status::Failed;
            outcome.reason = failure_reason_text(result.failureReason);
            break;
        case joblist::EntryOutcome::Stopped: {
            // The shorter output, when it got one.
            outcome.status = Status::Stopped;
            std::error_code error;
            if (!output.empty() && std::filesystem::exists(output, error)) outcome.output = output;
            break;
        }
        case joblist::EntryOutcome::NotStarted:
            outcome.status = Status::Stopped;
            break;
        case joblist::EntryOutcome::Skipped:  // the command line plans no skipped entry
            outcome.status = Status::Skipped;
            outcome.output = output;
            break;
        }
        return outcome;
    }

    const Options &options_;
    const Plan &plan_;
    const AVConvert *ctx_;
    const bool statusShown_;
    std::size_t next_ = 0;
    bool allConverted_ = true;
    std::string drawn_;
};

}  // namespace

int runBatch(const Options &options, const Plan &plan) {
    AVConvert *ctx = convert_context_get();
    Reporter reporter(options, plan, ctx);
    const auto count = static_cast<int32_t>(plan.entries.size());
    int signal = waitForTerminationSignal(0);  // one that came while probing

    if (count > 0) {
        // planBatch never plans more entries than the record holds.
        (void)convert_batch_setup(ctx, plan.entries, options.settings);
        if (signal != 0) ctx->stop_requested.store(true);
        std::atomic<bool> done{false};
        std::thread batch;
        try {
            batch = std::thread([ctx, &done] {
                convert_batch(ctx);
                done.store(true, std::memory_order_release);
            });
        } catch (const std::system_error &) {
            // No thread to be had (a process limit): the batch runs here,
            // and its lines come at its end.
            convert_batch(ctx);
            done.store(true, std::memory_order_release);
        }
        const auto started = std::chrono::steady_clock::now();
        while (!done.load(std::memory_order_acquire)) {
            const int32_t reached = ctx->current_index.load(std::memory_order_acquire);
            reporter.printReady(reached, reached);
            const int32_t percent = ctx->overall_percent.load(std::memory_order_relaxed);
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            reporter.showStatus(statusLine(ctx->files_finished.load(std::memory_order_relaxed), count, percent,
                                           joblist::estimateSecondsLeft(percent, elapsed)));
            const int received = waitForTerminationSignal(kProgressIntervalMs);
            if (received != 0 && signal == 0) {
                // As the window's cancel: the files in flight end as shorter
                // MP3s, no further file starts.
                signal = received;
                ctx->stop_requested.store(true);
            }
        }
        if (batch.joinable()) batch.join();
    }
    // Every entry has its final status now, also those never started.
    reporter.printReady(count, count > 0 ? ctx->current_index.load(std::memory_order_acquire) : 0);
    reporter.clearStatus();
    if (signal != 0) return 128 + signal;
    return reporter.allConverted() ? 0 : 1;
}

}  // namespace cli
