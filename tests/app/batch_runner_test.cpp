// The engine-backed batch runner on its own thread: start, the snapshots a
// tick reads while it runs, its end, a stop, a new batch after one, quitting
// mid-batch, and entries finishing out of order when several run at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "app/engine_batch_runner.h"
#include "platform/local_files.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

namespace {

namespace fs = std::filesystem;
using app::BatchSnapshot;

// Reads snapshots as the window's timer would, until the batch has ended or
// the condition holds. The bound only guards against a hang; it is not a
// timing check.
bool follow(const app::BatchRunner &runner, const std::function<bool(const BatchSnapshot &)> &stopWhen) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < giveUp) {
        const bool wasRunning = runner.running();
        if (stopWhen(runner.snapshot())) return true;
        if (!wasRunning) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool underWay(const BatchSnapshot &shot) { return shot.currentIndex == 0 && shot.progressPercent > 0; }

void expectMp3(const fs::path &path, int64_t bitRate = 320000) {
    SCOPED_TRACE(path.string());
    const fixtures::MediaInfo info = fixtures::readMedia(path);
    fixtures::expectMp3(info, bitRate);
    EXPECT_GT(info.decodedSamples, 0);
}

BatchSettings settings(int32_t bitRate = 320000) {
    BatchSettings s;
    s.codec_id = AV_CODEC_ID_MP3;
    s.bit_rate = bitRate;
    s.sample_rate = 44100;
    s.channels = 2;
    s.worker_count = 0;  // one entry per CPU
    return s;
}

std::vector<BatchEntry> entriesFor(const std::vector<fs::path> &sources, const fs::path &out) {
    std::vector<BatchEntry> entries;
    for (const fs::path &source : sources)
        entries.push_back({source.string(), (out / source.stem()).string() + ".mp3", ""});
    return entries;
}

// Three entries, the second of which is no media; the sources are removed
// as the window removes them: once a snapshot shows the entry converted and
// below the current index.
TEST(EngineBatchRunner, RunsTheBatchAndItsSnapshotsFollowIt) {
    fixtures::TempDir in, out;
    std::vector<fs::path> sources;
    for (const auto &[name, seconds] : {std::pair{"first.wav", 2.0}, {"second.wav", 1.0}, {"third.flac", 4.0}}) {
        sources.push_back(in / name);
        ASSERT_TRUE(fixtures::makeTone(sources.back(), seconds));
    }
    fixtures::writeRandomBytes(sources[1], 20000);
    app::EngineBatchRunner runner;
    platform::LocalFiles files;
    runner.start(entriesFor(sources, out.path()), settings(128000));
    EXPECT_TRUE(runner.running());

    int32_t lastIndex = -1, lastFinished = 0;
    std::vector<bool> removed(sources.size(), false);
    ASSERT_TRUE(follow(runner, [&](const BatchSnapshot &shot) {
        EXPECT_EQ(shot.fileCount, 3);
        EXPECT_EQ(shot.entries.size(), 3u);
        EXPECT_FALSE(shot.stopRequested);
        EXPECT_GE(shot.currentIndex, lastIndex);
        EXPECT_GE(shot.filesFinished, lastFinished);
        EXPECT_GE(shot.filesStarted, shot.filesFinished);
        EXPECT_LE(shot.filesStarted, shot.fileCount);
        EXPECT_GE(shot.overallPercent, 0);
        EXPECT_LE(shot.overallPercent, 100);
        lastIndex = shot.currentIndex;
        lastFinished = shot.filesFinished;
        for (int32_t i = 0; i < std::min(shot.currentIndex, shot.fileCount); ++i) {
            const BatchSnapshot::Entry &entry = shot.entries[static_cast<std::size_t>(i)];
            EXPECT_NE(entry.status, FILE_STATUS_PENDING) << "below the index every entry has its outcome";
            if (entry.status != FILE_STATUS_DONE || removed[static_cast<std::size_t>(i)]) continue;
            // Its output is complete by now, so its source may go.
            EXPECT_EQ(entry.outputPath, (out / sources[static_cast<std::size_t>(i)].stem()).string() + ".mp3");
            expectMp3(entry.outputPath, 128000);
            std::string error;
            EXPECT_TRUE(files.removeFile(sources[static_cast<std::size_t>(i)].string(), error)) << error;
            removed[static_cast<std::size_t>(i)] = true;
        }
        return shot.ended();
    }));
    runner.wait();
    EXPECT_FALSE(runner.running());

    const BatchSnapshot end = runner.snapshot();
    EXPECT_EQ(end.currentIndex, 3);
    EXPECT_EQ(end.filesFinished, 3);
    EXPECT_EQ(end.filesStarted, 3);
    EXPECT_EQ(end.overallPercent, 100);
    EXPECT_EQ(end.entries[0].status, FILE_STATUS_DONE);
    EXPECT_EQ(end.entries[1].status, FILE_STATUS_FAILED);
    EXPECT_EQ(end.entries[1].failureReason, FAILURE_OPEN_INPUT);
    EXPECT_EQ(end.entries[1].outputPath, "");
    EXPECT_EQ(end.entries[2].status, FILE_STATUS_DONE);
    EXPECT_GT(end.entries[2].writtenMs, 3000);
    EXPECT_EQ(removed, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(fs::exists(sources[1]));
    // The engine's record holds the batch's output parameters.
    const AVConvert *ctx = convert_context_get();
    EXPECT_EQ(ctx->audio_codec_id, AV_CODEC_ID_MP3);
    EXPECT_EQ(ctx->audio_bit_rate, 128000);
    EXPECT_EQ(ctx->audio_sample_rate, 44100);
    EXPECT_EQ(ctx->audio_channels, 2);
}

class Stopped : public ::testing::Test {
protected:
    void SetUp() override {
        // Long enough that the stop lands in the middle of it.
        ASSERT_TRUE(fixtures::makeTone(longSource, 30.0, 44100, 2, {"-c:a", "aac"}));
        ASSERT_TRUE(fixtures::makeTone(shortSource, 1.0));
        runner.start(entriesFor({longSource, shortSource}, out.path()), settings());
        ASSERT_TRUE(follow(runner, underWay));
        runner.requestStop();
    }
    fixtures::TempDir in, out;
    fs::path longSource = in / "long.mp4", shortSource = in / "tone.wav";
    app::EngineBatchRunner runner;
};

TEST_F(Stopped, TheFilesInFlightEndAsShorterOutputs) {
    EXPECT_TRUE(runner.snapshot().stopRequested);
    runner.wait();
    EXPECT_FALSE(runner.running());
    const BatchSnapshot end = runner.snapshot();
    EXPECT_EQ(end.entries[0].status, FILE_STATUS_PENDING);
    EXPECT_GT(end.entries[0].writtenMs, 0);
    // The short entry converts beside the long one (one per CPU), so the stop
    // finds it ended or stops it too; either way the batch ends past it.
    if (effective_worker_count(0, 2) > 1) {
        EXPECT_EQ(end.currentIndex, 2);
        EXPECT_NE(end.entries[1].status, FILE_STATUS_FAILED);
        if (end.entries[1].status == FILE_STATUS_DONE) expectMp3(out / "tone.mp3");
    } else {
        EXPECT_EQ(end.currentIndex, 1);
        EXPECT_EQ(end.entries[1].status, FILE_STATUS_PENDING);
        EXPECT_FALSE(fs::exists(out / "tone.mp3"));
    }
    expectMp3(out / "long.mp3");
    EXPECT_LT(fixtures::readMedia(out / "long.mp3").decodedSamples, 30 * 44100);
}

// What a stopped (or finished) batch leaves in the record, its index at the
// end and its stop request, does not end the next one.
TEST_F(Stopped, ANewBatchAfterwardsStartsAfresh) {
    fixtures::TempDir next;
    const fs::path source = in / "next.wav";
    ASSERT_TRUE(fixtures::makeTone(source, 2.0));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "after a stopped batch" : "after a finished one");
        runner.start(entriesFor({source}, next.path()), settings());
        const BatchSnapshot first = runner.snapshot();
        EXPECT_FALSE(first.stopRequested);
        EXPECT_EQ(first.fileCount, 1);
        EXPECT_LE(first.currentIndex, 1);
        ASSERT_TRUE(follow(runner, [](const BatchSnapshot &shot) { return shot.ended(); }));
        runner.wait();
        EXPECT_EQ(runner.snapshot().entries[0].status, FILE_STATUS_DONE);
        expectMp3(next / "next.mp3");
        fs::remove(next / "next.mp3");
    }
}

TEST(EngineBatchRunner, QuittingDuringABatchStopsItAndWaits) {
    fixtures::TempDir in, out;
    const fs::path source = in / "long.wav";
    ASSERT_TRUE(fixtures::makeTone(source, 30.0));
    auto runner = std::make_unique<app::EngineBatchRunner>();
    runner->start(entriesFor({source}, out.path()), settings());
    ASSERT_TRUE(follow(*runner, underWay));
    runner.reset();
    const AVConvert *ctx = convert_context_get();
    EXPECT_TRUE(ctx->stop_requested.load());
    EXPECT_EQ(ctx->current_index.load(), 1);
    expectMp3(out / "long.mp3");
}

// Several entries at once: a later one may end before an earlier one. The
// snapshot shows it converted, but gives its output's name (and lets the
// window remove its source) only once the index has passed it.
TEST(EngineBatchRunner, EntriesEndingOutOfOrderWaitForTheIndex) {
    if (effective_worker_count(0, 3) < 2) GTEST_SKIP() << "one entry at a time on this machine";
    fixtures::TempDir in, out;
    const std::vector<fs::path> sources = {in / "long.wav", in / "a.wav", in / "b.wav"};
    ASSERT_TRUE(fixtures::makeTone(sources[0], 20.0));
    ASSERT_TRUE(fixtures::makeTone(sources[1], 0.5));
    ASSERT_TRUE(fixtures::makeTone(sources[2], 0.5));
    app::EngineBatchRunner runner;
    runner.start(entriesFor(sources, out.path()), settings());
    bool sawLaterDone = false;
    ASSERT_TRUE(follow(runner, [&](const BatchSnapshot &shot) {
        for (std::size_t i = 0; i < shot.entries.size(); ++i) {
            if (static_cast<int32_t>(i) >= shot.currentIndex) {
                EXPECT_EQ(shot.entries[i].outputPath, "") << i;
            }
        }
        if (shot.currentIndex <= 0 && shot.entries[1].status == FILE_STATUS_DONE &&
            shot.entries[2].status == FILE_STATUS_DONE)
            sawLaterDone = true;
        return shot.ended();
    }));
    runner.wait();
    EXPECT_TRUE(sawLaterDone) << "the short entries end while the long one converts";
    const BatchSnapshot end = runner.snapshot();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(end.entries[i].status, FILE_STATUS_DONE);
        EXPECT_EQ(end.entries[i].outputPath, (out.path() / sources[i].stem()).string() + ".mp3");
    }
}

// A download cut short converts as far as it goes: converted, with the
// audio written showing how short it fell.
TEST(EngineBatchRunner, ASourceCutShortConvertsAsFarAsItGoes) {
    fixtures::TempDir in, out;
    const fs::path whole = in / "whole.flac";
    ASSERT_TRUE(fixtures::makeTone(whole, 8.0, 44100, 2, {"-c:a", "flac"}));
    std::ifstream source(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const fs::path cut = in / "cut.flac";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    app::EngineBatchRunner runner;
    runner.start(entriesFor({cut}, out.path()), settings());
    runner.wait();
    const BatchSnapshot end = runner.snapshot();
    EXPECT_EQ(end.entries[0].status, FILE_STATUS_DONE);
    EXPECT_GT(end.entries[0].writtenMs, 0);
    EXPECT_LT(end.entries[0].writtenMs, 6000);
    expectMp3(out / "cut.mp3");
}

// The largest batch fits the record's tables. The inputs do not exist, so
// every entry fails fast.
TEST(EngineBatchRunner, AFullBatchRunsToItsEnd) {
    std::vector<BatchEntry> entries;
    for (int i = 0; i < MAX_BATCH_FILES; ++i)
        entries.push_back({"/nonexistent/" + std::to_string(i) + ".wav", "/nonexistent/" + std::to_string(i) + ".mp3"});
    app::EngineBatchRunner runner;
    EXPECT_EQ(runner.capacity(), entries.size());
    runner.start(entries, settings());
    runner.wait();
    const BatchSnapshot end = runner.snapshot();
    EXPECT_EQ(end.fileCount, MAX_BATCH_FILES);
    EXPECT_EQ(end.currentIndex, MAX_BATCH_FILES);
    ASSERT_EQ(end.entries.size(), static_cast<std::size_t>(MAX_BATCH_FILES));
    EXPECT_EQ(end.entries.back().status, FILE_STATUS_FAILED);
    EXPECT_STREQ(convert_context_get()->input_paths[MAX_BATCH_FILES - 1], "/nonexistent/9998.wav");
}

}  // namespace
