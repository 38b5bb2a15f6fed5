// The batch on its own thread while another thread watches the record and
// cancels, as the window's timer does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

class BatchThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        makeAll({
            toneArgs(44100, 44100, 2, {"-c:a", "flac", (d / "short.flac").string()}),
            // long enough that the stop surely lands while it is converted
            toneArgs(60 * 44100, 44100, 2, {"-c:a", "flac", (d / "long.flac").string()}),
        });
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path in(const std::string &name) { return *dir_ / name; }
    static fs::path out(int i) { return *dir_ / ("out_" + std::to_string(i) + ".mp3"); }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> BatchThreadTest::dir_;

struct StopCase {
    int count;
    int stoppedEntry;
};

// One entry at a time: a stop during an entry finishes that entry's output as
// a complete, shorter MP3, leaves it and every later entry pending, and
// starts no other entry.
TEST_F(BatchThreadTest, StopFromAnotherThreadFinishesTheCurrentEntryOnly) {
    for (const StopCase c : {StopCase{5, 1}, StopCase{2, 1}}) {
        SCOPED_TRACE("stop during entry " + std::to_string(c.stoppedEntry) + " of " + std::to_string(c.count));
        std::vector<std::pair<fs::path, fs::path>> entries;
        for (int i = 0; i < c.count; ++i) {
            std::error_code ignored;
            fs::remove(out(i), ignored);
            entries.emplace_back(in(i == c.stoppedEntry ? "long.flac" : "short.flac"), out(i));
        }
        AVConvert *ctx = prepareBatch(entries, 320000, AV_CODEC_ID_MP3, 1);
        std::thread batch([ctx] { convert_batch(ctx); });

        // Stop once the entry is under way (its output is out of sight until
        // it is complete). The percentage read at first is still the previous
        // entry's last (over 90 for these short ones).
        const fs::path stoppedOutput = out(c.stoppedEntry);
        bool stopped = false;
        while (!stopped && ctx->current_index.load(std::memory_order_acquire) <= c.stoppedEntry) {
            if (ctx->current_index.load(std::memory_order_acquire) == c.stoppedEntry &&
                ctx->progress_percent.load() >= 3 && ctx->progress_percent.load() <= 50) {
                ctx->stop_requested.store(true);
                stopped = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        batch.join();
        ASSERT_TRUE(stopped) << "the entry ended before the stop";

        std::vector<int> expected(c.count, FILE_STATUS_PENDING);
        for (int i = 0; i < c.stoppedEntry; ++i) expected[i] = FILE_STATUS_DONE;
        EXPECT_EQ(statuses(ctx), expected);
        EXPECT_EQ(ctx->current_index.load(), c.stoppedEntry + 1);
        EXPECT_TRUE(ctx->stop_requested.load());

        const fixtures::MediaInfo partial = fixtures::readMedia(stoppedOutput);
        expectMp3(partial, 320000);
        EXPECT_GT(partial.decodedSamples, 0);
        EXPECT_LT(partial.decodedSamples, 60 * 44100);
        EXPECT_GT(partial.durationUs, 0);
        EXPECT_LT(partial.durationUs, 59 * 1000000LL);
        for (int i = c.stoppedEntry + 1; i < c.count; ++i) EXPECT_FALSE(fs::exists(out(i))) << i;
    }
}

// What the window's timer reads while a batch runs: the index only moves
// forward, an entry behind it already has its final status, the percentage
// stays within 0..100.
TEST_F(BatchThreadTest, FieldsReadWhileTheBatchRunsAreConsistent) {
    AVConvert *ctx = prepareBatch({{in("long.flac"), out(0)},
                                   {in("missing.flac"), out(1)},
                                   {in("short.flac"), out(2)},
                                   {in("long.flac"), out(3)}});
    const int count = ctx->file_count.load();
    std::thread batch([ctx] { convert_batch(ctx); });

    int last = -1;
    int readings = 0;
    bool sawProgressMidEntry = false;
    std::string problem;  // the batch thread must be joined before failing
    while (problem.empty()) {
        const int index = ctx->current_index.load(std::memory_order_acquire);
        const int percent = ctx->progress_percent.load(std::memory_order_relaxed);
        if (index < last || index > count) problem = "index moved to " + std::to_string(index);
        if (percent < 0 || percent > 100) problem = "percentage " + std::to_string(percent);
        for (int i = 0; i < index && i < count; ++i)
            if (ctx->file_status[i].load(std::memory_order_relaxed) == FILE_STATUS_PENDING)
                problem = "entry " + std::to_string(i) + " behind the index is still pending";
        if (index >= 0 && index < count && percent > 0 && percent < 100) sawProgressMidEntry = true;
        last = index;
        ++readings;
        if (index == count) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    batch.join();
    EXPECT_EQ(problem, "");
    EXPECT_GT(readings, 1);
    EXPECT_TRUE(sawProgressMidEntry);
    EXPECT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_DONE, FILE_STATUS_FAILED, FILE_STATUS_DONE, FILE_STATUS_DONE}));
}

}  // namespace
