// Batches on the real engine and its thread, followed through the fake timer:
// start, progress, end, source removal, cancel, back-to-back batches, and
// quitting during a batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/engine.h"
#include "tests/app/fakes.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

// Fires the timer as the run loop would until the window is back in its
// first state. The bound only guards against a hang; it is not a timing check.
bool runUntilFirstState(fakes::Window &w, const std::function<void()> &afterTick = {}) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < giveUp) {
        fakes::FakeTimer *timer = w.timers.latest();
        if (timer == nullptr || !timer->fire()) return w.shownState() == &w.firstView;
        if (afterTick) afterTick();
        if (w.shownState() == &w.firstView) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Waits until the engine works on entry 0 and has written some of it.
bool waitForFirstEntryUnderWay(AVConvert *ctx) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (ctx->current_index.load(std::memory_order_acquire) == 0 && ctx->progress_percent.load() > 0) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The batch wrote a complete MP3 with audio (at the default quality unless told).
void expectMp3(const std::string &path, int64_t bitRate = 320000) {
    SCOPED_TRACE(path);
    const fixtures::MediaInfo info = fixtures::readMedia(path);
    fixtures::expectMp3(info, bitRate);
    EXPECT_GT(info.decodedSamples, 0);
}

TEST(Batch, StartWritesTheContextAndEntersTheProgressView) {
    struct Case {
        long slider2;  // -1: untouched
        int32_t bitRate;
    };
    for (const Case &c : {Case{-1, 320000}, Case{50, 128000}}) {
        SCOPED_TRACE(c.bitRate);
        fixtures::TempDir out;
        fakes::Window w;
        if (c.slider2 >= 0) {
            w.c().action_red_click();
            w.slider2.value = c.slider2;
            w.c().action_quality_slider(&w.slider2);
        }
        w.add({F().wav, F().video});  // the video opens the drawer
        w.chooseFolder(out.path().string());
        w.add({F().mono48});  // probed last: 48000 Hz mono left in the context
        w.c().action_convert();
        ASSERT_EQ(w.alertCount("mlbcz"), 1u);
        ASSERT_EQ(w.c().refreshTimer(), nullptr);
        w.chooseFolder(out.path().string());
        w.indicator.setHidden(true);
        w.indicator.setDoubleValue(55);

        w.c().action_convert();
        EXPECT_EQ(w.shownState(), &w.thirdView);
        EXPECT_EQ(w.window.frame(), platform::makeRect(100, 200, 480, 365));
        EXPECT_EQ(w.thirdView.frame(), platform::makeRect(0, 0, 480, 345));
        EXPECT_FALSE(w.drawers.last->isOpen());
        EXPECT_FALSE(w.indicator.isHidden());
        EXPECT_EQ(w.indicator.doubleValue(), 0);
        ASSERT_NE(w.timers.latest(), nullptr);
        EXPECT_EQ(w.timers.latest()->interval, 0.2);
        EXPECT_EQ(w.c().refreshTimer(), w.timers.latest());
        EXPECT_TRUE(w.log.contains("len:3"));
        EXPECT_EQ(w.log.count("abitrate:" + std::to_string(c.bitRate) + " bps, ch:2, sample:44100 Hz"), 3u);

        ASSERT_TRUE(runUntilFirstState(w));
        w.c().waitForBatchThread();
        AVConvert *ctx = w.c().initFfmpeg();
        EXPECT_EQ(ctx->audio_codec_id, 86017);
        EXPECT_EQ(ctx->audio_bit_rate, c.bitRate);
        EXPECT_EQ(ctx->audio_sample_rate, 44100);
        EXPECT_EQ(ctx->audio_channels, 2);
        EXPECT_EQ(ctx->file_count.load(), 3);
        EXPECT_EQ(ctx->current_index.load(), 3);
        for (const char *name : {"tone.mp3", "clip.mp3", "mono48.mp3"}) expectMp3((out / name).string(), c.bitRate);
        EXPECT_FALSE(w.timers.latest()->isValid());
    }
}

// Three jobs, the second of which passes the probe but fails in the engine.
class ThreeJobs : public ::testing::Test {
protected:
    void SetUp() override {
        // The last job is the longest, so that ticks see it under way.
        for (const auto &[name, seconds] : {std::pair{"first.wav", 2.0}, {"second.wav", 1.0}, {"third.flac", 4.0}}) {
            const fs::path source = in / name;
            ASSERT_TRUE(fixtures::makeTone(source, seconds));
            sources.push_back(source.string());
        }
        w.add(sources);
        w.chooseFolder(out.path().string());
        fixtures::writeRandomBytes(sources[1], 20000);  // no longer media
        w.localization.overrides["progress.overall"] = "%1 of %2 files, %3 %";
    }
    // Runs the batch, checking after every tick that no source went before
    // its job had finished successfully.
    void run() {
        AVConvert *ctx = w.c().initFfmpeg();
        w.c().action_convert();
        ASSERT_TRUE(runUntilFirstState(w, [&] {
            if (remaining.empty() || remaining.back() != w.labelRemaining.stringValue())
                remaining.push_back(w.labelRemaining.stringValue());
            fileLabels.push_back(w.labelCurName.stringValue());
            overallLines.push_back(w.labelOverall.stringValue());
            for (std::size_t i = 0; i < sources.size(); ++i)
                if (!fs::exists(sources[i])) {
                    EXPECT_GT(ctx->current_index.load(std::memory_order_acquire), static_cast<int32_t>(i));
                    EXPECT_EQ(ctx->file_status[i].load(), FILE_STATUS_DONE) << sources[i];
                }
        }));
        w.c().waitForBatchThread();
    }

    fixtures::TempDir in, out;
    fakes::Window w;
    Paths sources, remaining, fileLabels, overallLines;
};

TEST_F(ThreeJobs, SecondFailsTheOthersConvertAndTheListEmpties) {
    run();
    AVConvert *ctx = w.c().initFfmpeg();
    EXPECT_EQ(ctx->current_index.load(), 3);
    EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE);
    EXPECT_EQ(ctx->file_status[1].load(), FILE_STATUS_FAILED);
    EXPECT_EQ(ctx->file_status[2].load(), FILE_STATUS_DONE);
    expectMp3((out / "first.mp3").string());
    expectMp3((out / "third.mp3").string());

    // The remaining count only goes down, from at most 3. The jobs convert
    // side by side, so the index may pass several of them between two ticks.
    ASSERT_FALSE(remaining.empty());
    for (std::size_t i = 1; i < remaining.size(); ++i) EXPECT_LT(std::stoi(remaining[i]), std::stoi(remaining[i - 1]));
    EXPECT_LE(std::stoi(remaining.front()), 3);
    EXPECT_GE(std::stoi(remaining.back()), 0);
    for (const std::string &label : fileLabels)
        EXPECT_TRUE(label == "" || label == "File: first.wav" || label == "File: second.wav" ||
                    label == "File: third.flac")
            << label;
    const std::string shown = w.labelCurName.stringValue();
    EXPECT_EQ(w.labelMethod.stringValue(),
              std::string("Method: ") + (shown == "File: third.flac" ? "flac" : "wav") + " - mp3");

    // The whole batch's line counts the files finished, the failed one too.
    ASSERT_FALSE(overallLines.empty());
    int lastFinished = 0;
    for (const std::string &line : overallLines) {
        int finished = -1, total = -1, percent = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d of %d files, %d %%", &finished, &total, &percent), 3) << line;
        EXPECT_EQ(total, 3);
        EXPECT_GE(finished, lastFinished);
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        lastFinished = finished;
    }

    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_EQ(w.window.frame(), platform::makeRect(100, 200, 480, 365));
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_TRUE(w.c().jobList().nodeArray().empty());
    EXPECT_FALSE(w.c().refreshTimer()->isValid());
    for (const auto &source : sources) EXPECT_TRUE(fs::exists(source)) << "the flag is off";

    // One alert at the end names the failed file with its reason, and only it;
    // not every file converted, so the start view shows no summary.
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_EQ(w.panels.alerts.back().informativeText,
              "second.wav: " + fakes::FakeLocalization::textFor("failure.open_input"));
    EXPECT_TRUE(w.labelSummary.isHidden());
}

TEST_F(ThreeJobs, DeleteSourceRemovesOnlyConvertedSourcesOnce) {
    w.trash.value = platform::CheckStateOn;
    w.c().action_trash_files(&w.trash);
    run();
    EXPECT_FALSE(fs::exists(sources[0]));
    EXPECT_TRUE(fs::exists(sources[1]));
    EXPECT_FALSE(fs::exists(sources[2]));
    EXPECT_EQ(w.log.count("Delete file:" + sources[0]), 1u);
    EXPECT_EQ(w.log.count("Delete file:" + sources[2]), 1u);
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 2u);
    EXPECT_EQ(w.log.countPrefix("err is"), 0u);
}

class Cancel : public ::testing::Test {
protected:
    void SetUp() override {
        // Long enough that the cancel lands in the middle of it.
        ASSERT_TRUE(fixtures::makeTone(longSource, 30.0, 44100, 2, {"-c:a", "aac"}));
        w.add({longSource.string(), F().wav});
        w.chooseFolder(out.path().string());
        ASSERT_NE(w.drawers.last, nullptr);
        w.c().action_convert();
        ASSERT_TRUE(waitForFirstEntryUnderWay(w.c().initFfmpeg()));
        w.timers.latest()->fire();
    }
    fixtures::TempDir in, out;
    fs::path longSource = in / "long.mp4";
    fakes::Window w;
};

TEST_F(Cancel, DuringTheFirstJobReturnsAtOnceAndTheEngineStops) {
    AVConvert *ctx = w.c().initFfmpeg();
    w.c().action_cancel_processing();
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_EQ(w.window.frame(), platform::makeRect(100, 200, 480, 365));
    EXPECT_TRUE(w.indicator.isHidden());
    EXPECT_FALSE(w.drawers.last->isOpen());
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_FALSE(w.c().refreshTimer()->isValid());
    EXPECT_TRUE(ctx->stop_requested.load());
    EXPECT_TRUE(w.panels.alerts.empty()) << "the report waits for the files in flight";

    w.c().waitForBatchThread();
    EXPECT_FALSE(w.c().batchThreadRunning());
    // Once they have ended, the report names the stopped file.
    ASSERT_NE(w.timers.latest(), w.c().refreshTimer());
    EXPECT_TRUE(w.timers.latest()->fire());
    EXPECT_FALSE(w.timers.latest()->isValid());
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_NE(w.panels.alerts.back().informativeText.find(fakes::FakeLocalization::textFor("report.stopped")),
              std::string::npos);
    EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_PENDING);
    // The short job converts beside the long one (one job per CPU), so the
    // cancel finds it ended or stops it too; either way the batch ends past it.
    if (effective_worker_count(0, 2) > 1) {
        EXPECT_EQ(ctx->current_index.load(), 2);
        EXPECT_NE(ctx->file_status[1].load(), FILE_STATUS_FAILED);
        if (ctx->file_status[1].load() == FILE_STATUS_DONE) expectMp3((out / "tone.mp3").string());
    } else {
        EXPECT_EQ(ctx->current_index.load(), 1);
        EXPECT_EQ(ctx->file_status[1].load(), FILE_STATUS_PENDING);
        EXPECT_FALSE(fs::exists(out / "tone.mp3"));
    }
    // The stopped file is still a whole MP3, only shorter.
    expectMp3((out / "long.mp3").string());
    const fixtures::MediaInfo info = fixtures::readMedia(out / "long.mp3");
    EXPECT_LT(info.decodedSamples, 30 * 44100);
    EXPECT_TRUE(fs::exists(longSource));
}

TEST_F(Cancel, AProbeRightAfterwardsWaitsForTheBatchAndReadsItsOwnFile) {
    w.c().action_cancel_processing();
    w.dropArea.performDragOperation({F().mono48});
    EXPECT_FALSE(w.c().batchThreadRunning());
    ASSERT_EQ(w.c().jobList().count(), 1u);
    const joblist::NodeInfo &node = w.c().jobList().nodeArray()[0];
    EXPECT_EQ(node.aSamplerate, 48000u);
    EXPECT_EQ(node.aChannels, 1u);
    EXPECT_NEAR(static_cast<double>(node.aDuration), 1000.0, 30.0);
    EXPECT_TRUE(w.panels.alerts.empty());
}

// A new batch right after the previous one must not be ended by what that
// batch left in the context (current_index at its count, stop_requested set).
void expectNewBatchRuns(fakes::Window &w, const fs::path &out) {
    fixtures::TempDir in;
    const fs::path source = in / "next.wav";
    ASSERT_TRUE(fixtures::makeTone(source, 3.0));
    w.dropArea.performDragOperation({source.string()});
    w.chooseFolder(out.string());
    w.c().action_convert();
    // A cancelled batch has had its report by now, before this one started.
    const std::size_t reportsBefore = w.alertCount("report.heading");
    // Before the first tick the progress view shows nothing of the last batch.
    EXPECT_EQ(w.labelCurName.stringValue(), "");
    EXPECT_EQ(w.labelMethod.stringValue(), "");
    EXPECT_EQ(w.labelRemaining.stringValue(), "1");
    EXPECT_EQ(w.displayProgress.stringValue(), "0");
    EXPECT_EQ(w.indicator.doubleValue(), 0);
    ASSERT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.shownState(), &w.thirdView);
    EXPECT_EQ(w.c().jobList().count(), 1u);
    EXPECT_FALSE(w.indicator.isHidden());
    ASSERT_TRUE(runUntilFirstState(w));
    w.c().waitForBatchThread();
    EXPECT_EQ(w.c().initFfmpeg()->file_status[0].load(), FILE_STATUS_DONE);
    expectMp3((out / "next.mp3").string());
    // Everything converted: no alert, a line in the start view, and its
    // button opens the output folder.
    EXPECT_EQ(w.alertCount("report.heading"), reportsBefore);
    EXPECT_FALSE(w.labelSummary.isHidden());
    EXPECT_EQ(w.labelSummary.stringValue(), fakes::FakeLocalization::textFor("report.converted_one"));
    EXPECT_FALSE(w.openFolderButton.isHidden());
    w.workspace.folders.clear();
    w.c().action_open_output_folder();
    EXPECT_EQ(w.workspace.folders, std::vector<std::string>{out.string()});
    // The next intake leaves the start view, and the line goes with it.
    w.dropArea.performDragOperation({F().wav});
    EXPECT_TRUE(w.labelSummary.isHidden());
}

TEST_F(Cancel, ANewBatchRightAfterACancelRuns) {
    ASSERT_EQ(w.labelCurName.stringValue(), "File: long.mp4");
    w.c().action_cancel_processing();
    fixtures::TempDir next;
    expectNewBatchRuns(w, next.path());
}

TEST(Batch, ANewBatchRightAfterAFinishedOneRuns) {
    fixtures::TempDir out, next;
    fakes::Window w;
    w.add({F().wav});
    w.chooseFolder(out.path().string());
    w.c().action_convert();
    ASSERT_TRUE(runUntilFirstState(w));
    expectNewBatchRuns(w, next.path());
}

// The largest batch fits the context's tables (the next size up is refused;
// see the convert tests). The inputs do not exist, so every entry fails fast.
TEST(Batch, AFullBatchIsAccepted) {
    fakes::Window w;
    w.dropArea.performDragOperation({});
    joblist::JobList &jobs = app::MainWindowControllerTestPeer::jobs(w.c());
    for (int i = 0; i < MAX_BATCH_FILES; ++i) {
        joblist::Job job;
        job.node.inputFile = "/nonexistent/" + std::to_string(i) + ".wav";
        job.node.outputFile = "/nonexistent/" + std::to_string(i) + ".mp3";
        jobs.append(std::move(job));
    }
    w.c().action_convert();
    EXPECT_TRUE(w.panels.alerts.empty());
    EXPECT_EQ(w.shownState(), &w.thirdView);
    ASSERT_TRUE(runUntilFirstState(w));
    w.c().waitForBatchThread();
    AVConvert *ctx = w.c().initFfmpeg();
    EXPECT_EQ(ctx->file_count.load(), MAX_BATCH_FILES);
    EXPECT_EQ(ctx->current_index.load(), MAX_BATCH_FILES);
    EXPECT_EQ(ctx->file_status[MAX_BATCH_FILES - 1].load(), FILE_STATUS_FAILED);
    EXPECT_STREQ(ctx->input_paths[MAX_BATCH_FILES - 1], "/nonexistent/9998.wav");
}

// A large drop is probed several files at once, off the main thread, and
// still gives the jobs, alerts and log lines of probing one file after
// another: list order, duplicates once, one alert per refused path.
TEST(Intake, LargeDropKeepsTheOrderAndAlertsOfOneProbeAtATime) {
    fixtures::TempDir in;
    Paths drop, expected;
    std::size_t refused = 0;  // files refused, each once
    for (int i = 0; i < 60; ++i) {
        const std::string name = "take_" + std::to_string(i);
        if (i % 7 == 3) {
            drop.push_back(media::copyTo(F().junk, in.path(), name + ".wav"));
            ++refused;
        } else {
            drop.push_back(media::copyTo(i % 2 ? F().flac : F().mono48, in.path(), name + (i % 2 ? ".flac" : ".wav")));
            expected.push_back(drop.back());
        }
        if (i % 10 == 5) {
            // A path given again: a job is added once, a refused file named once.
            drop.push_back(drop[drop.size() / 2]);
        }
    }
    fakes::Window w;
    w.localization.overrides["refused_files"] = "%1";
    w.dropArea.performDragOperation(drop);
    EXPECT_EQ(w.busy.runs, 1);
    EXPECT_EQ(w.inputs(), expected);
    EXPECT_TRUE(w.listInStep());
    // More than three refused: one alert that counts them.
    EXPECT_EQ(w.alertCount("wx"), 0u);
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.panels.alerts[0].message, std::to_string(refused));
    EXPECT_EQ(w.log.countPrefix("duration:"), expected.size());
    for (const joblist::NodeInfo &node : w.c().jobList().nodeArray())
        EXPECT_EQ(node.aChannels, node.inputFile.ends_with(".flac") ? 2u : 1u) << node.inputFile;
}

// A download cut short converts as far as it goes, and the report says that
// it ended well before the length its container declares.
TEST(Batch, ASourceCutShortConvertsAndIsReported) {
    fixtures::TempDir in, out;
    const fs::path whole = in / "whole.flac";
    ASSERT_TRUE(fixtures::makeTone(whole, 8.0, 44100, 2, {"-c:a", "flac"}));
    std::ifstream source(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const fs::path cut = in / "cut.flac";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    fakes::Window w;
    w.localization.overrides["report.cut_short"] = "%1: ended at %2 of %3";
    w.add({cut.string(), whole.string()});
    w.chooseFolder(out.path().string());
    w.c().action_convert();
    ASSERT_TRUE(runUntilFirstState(w));
    w.c().waitForBatchThread();
    EXPECT_EQ(w.c().initFfmpeg()->file_status[0].load(), FILE_STATUS_DONE);
    expectMp3((out / "cut.mp3").string());
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_EQ(w.panels.alerts.back().informativeText.rfind("cut.flac: ended at 0:0", 0), 0u)
        << w.panels.alerts.back().informativeText;
    EXPECT_NE(w.panels.alerts.back().informativeText.find(" of 0:08"), std::string::npos);
    EXPECT_FALSE(w.labelSummary.isHidden()) << "every file converted";
}

TEST(Batch, QuittingDuringABatchStopsItAndWaits) {
    fixtures::TempDir in, out;
    const fs::path source = in / "long.wav";
    ASSERT_TRUE(fixtures::makeTone(source, 30.0));
    auto w = std::make_unique<fakes::Window>();
    w->add({source.string()});
    w->chooseFolder(out.path().string());
    w->c().action_convert();
    AVConvert *ctx = w->c().initFfmpeg();
    ASSERT_TRUE(waitForFirstEntryUnderWay(ctx));
    w.reset();
    EXPECT_TRUE(ctx->stop_requested.load());
    EXPECT_EQ(ctx->current_index.load(), 1);
    expectMp3((out / "long.mp3").string());
}

}  // namespace
