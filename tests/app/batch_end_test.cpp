// How a batch ends in the window, against scripted runner snapshots: the
// progress lines on the way, the end-of-batch report, the cancel, the next
// batch right after, and quitting during a batch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

std::string text(const std::string &key) { return fakes::FakeLocalization::textFor(key); }

// first.wav, second.wav and third.flac listed with an output folder.
class ThreeJobs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto &[name, target] : {std::pair{"first.wav", F().wav}, {"second.wav", F().wav},
                                           {"third.flac", F().flac}}) {
            sources.push_back((in / name).string());
            fs::create_symlink(target, sources.back());
        }
        w.add(sources);
        w.chooseFolder(out.path().string());
        w.files.present.insert(sources.begin(), sources.end());
        w.localization.overrides["progress.overall"] = "%1 of %2 files, %3 %";
        platform::Preferences allAtOnce;
        allAtOnce.worker_count = 3;
        w.c().setPreferences(allAtOnce);
    }
    // One tick of the timer on the snapshot as the step leaves it.
    void tick(int32_t index, int32_t percent, int32_t finished, int32_t overall, int32_t started = 3) {
        app::BatchSnapshot &shot = w.runner.shot;
        shot.currentIndex = index;
        shot.filesStarted = started;
        shot.progressPercent = percent;
        shot.filesFinished = finished;
        shot.overallPercent = overall;
        ASSERT_TRUE(w.timers.latest()->fire());
    }

    fixtures::TempDir in, out;
    fakes::Window w;
    Paths sources;
};

// The entries convert side by side: the third ends before the first, the
// second fails. A source goes only once the index has passed its job.
TEST_F(ThreeJobs, SecondFailsTheOthersConvertAndTheReportNamesIt) {
    w.trash.value = platform::CheckStateOn;
    w.c().action_trash_files(&w.trash);
    w.c().action_convert();
    EXPECT_EQ(w.labelOverall.stringValue(), "0 of 3 files, 0 %");
    fakes::FakeBatchRunner &runner = w.runner;

    // Two at once: the third waits; then it has started (and finished) too.
    tick(0, 40, 0, 10, 2);
    EXPECT_EQ(w.labelCurName.stringValue(), "Files: first.wav, second.wav");
    EXPECT_EQ(w.labelRemaining.stringValue(), "1");
    runner.setEntry(2, FILE_STATUS_DONE, FAILURE_NONE, 1000);
    tick(0, 80, 1, 60, 3);
    EXPECT_EQ(w.labelRemaining.stringValue(), "0");
    EXPECT_EQ(w.labelOverall.stringValue(), "1 of 3 files, 60 %");
    EXPECT_TRUE(w.files.removed.empty()) << "the third is done, but the index has not passed it";
    runner.setEntry(0, FILE_STATUS_DONE, FAILURE_NONE, 1000);
    runner.setEntry(1, FILE_STATUS_FAILED, FAILURE_OPEN_INPUT);
    runner.shot.entries[0].outputPath = (out / "first.mp3").string();
    runner.shot.entries[2].outputPath = (out / "third.mp3").string();
    runner.isRunning = false;
    w.panels.alertAnswer = platform::ModalResponseCancel;  // the failed file is not kept
    tick(3, 100, 3, 100);

    EXPECT_EQ(w.files.removed, (Paths{sources[0], sources[2]}));
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 2u);
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_EQ(w.window.frame(), platform::makeRect(100, 200, 480, 365));
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_TRUE(w.listInStep());
    EXPECT_FALSE(w.c().refreshTimer()->isValid());
    // One alert names the failed file with its reason, and only it, and
    // offers to keep it; the start view still tells how many converted and
    // leads to them.
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_EQ(w.panels.alerts.back().informativeText, "second.wav: " + text("failure.open_input"));
    EXPECT_EQ(w.panels.alerts.back().defaultButton, text("report.keep"));
    EXPECT_EQ(w.panels.alerts.back().alternateButton, text("report.discard"));
    EXPECT_FALSE(w.labelSummary.isHidden());
    EXPECT_EQ(w.labelSummary.stringValue(), text("report.converted_many"));
    EXPECT_FALSE(w.openFolderButton.isHidden());
    w.c().action_open_output_folder();
    EXPECT_EQ(w.workspace.folders, Paths{out.path().string()});
}

// After a cancel, the jobs that did not convert (stopped, not started) go
// back in the list with fresh names in the same folder: one click converts
// them again.
TEST_F(ThreeJobs, TheJobsNotConvertedCanBeKeptAndConvertedAgain) {
    w.c().action_convert();
    w.runner.setEntry(0, FILE_STATUS_DONE, FAILURE_NONE, 1000);
    w.runner.shot.entries[0].outputPath = (out / "first.mp3").string();
    w.runner.setEntry(1, FILE_STATUS_PENDING, FAILURE_NONE, 500);
    w.runner.shot.currentIndex = 2;
    w.runner.isRunning = false;
    // The stopped file's shorter MP3 stays; the next try writes beside it.
    std::FILE *shorter = std::fopen((out / "second.mp3").c_str(), "w");
    ASSERT_NE(shorter, nullptr);
    std::fclose(shorter);
    w.c().action_cancel_processing();

    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_EQ(w.shownState(), &w.secondView);
    EXPECT_EQ(w.inputs(), (Paths{sources[1], sources[2]}));
    EXPECT_TRUE(w.listInStep());
    w.c().action_open_output_folder();
    EXPECT_TRUE(w.workspace.folders.empty()) << "the list view is shown, not the summary";
    const std::size_t alerts = w.panels.alerts.size();
    w.c().action_convert();
    EXPECT_EQ(w.panels.alerts.size(), alerts) << "no folder to choose again";
    ASSERT_EQ(w.runner.starts.size(), 2u);
    ASSERT_EQ(w.runner.starts[1].entries.size(), 2u);
    EXPECT_EQ(w.runner.starts[1].entries[0].output, (out / "second_0.mp3").string());
    EXPECT_EQ(w.runner.starts[1].entries[1].output, (out / "third.mp3").string());
}

// A batch that ends while the window is not the active one is told by a
// desktop notification that leads to the outputs; none while it is active.
TEST_F(ThreeJobs, TheEndBehindOtherWindowsIsNotified) {
    w.localization.overrides["notify.with_failures"] = "%1 converted, %2 failed";
    w.panels.alertAnswer = platform::ModalResponseCancel;
    struct Case {
        bool active;
        uint8_t thirdStatus;
        std::string body;  // "": nothing sent
    };
    for (const Case &c : {Case{true, FILE_STATUS_DONE, ""}, Case{false, FILE_STATUS_DONE, text("report.converted_many")},
                          Case{false, FILE_STATUS_FAILED, "2 converted, 1 failed"}}) {
        SCOPED_TRACE(c.body);
        w.notifications.sent.clear();
        w.workspace.folders.clear();
        if (w.c().jobList().empty()) w.add(sources);
        w.chooseFolder(out.path().string());
        w.c().action_convert();
        w.window.active = c.active;
        w.runner.finishAll();
        w.runner.setEntry(2, c.thirdStatus, c.thirdStatus == FILE_STATUS_FAILED ? FAILURE_WRITE : FAILURE_NONE, 1000);
        ASSERT_TRUE(w.timers.latest()->fire());
        if (c.body.empty()) {
            EXPECT_TRUE(w.notifications.sent.empty());
            continue;
        }
        ASSERT_EQ(w.notifications.sent.size(), 1u);
        EXPECT_EQ(w.notifications.sent[0].title, text("notify.title"));
        EXPECT_EQ(w.notifications.sent[0].body, c.body);
        EXPECT_EQ(w.notifications.sent[0].actionLabel, text("notify.open_folder"));
        w.notifications.sent[0].onAction();
        EXPECT_EQ(w.workspace.folders, Paths{out.path().string()});
    }
}

// The task bar follows the whole batch (never back) with the files left,
// and is cleared at the end.
TEST_F(ThreeJobs, TheTaskBarShowsTheWholeBatch) {
    w.c().action_convert();
    tick(0, 40, 0, 30);
    tick(1, 10, 1, 20);
    ASSERT_EQ(w.launcher.shown.size(), 2u);
    EXPECT_EQ(w.launcher.shown[0], (std::pair<double, int64_t>{0.3, 3}));
    EXPECT_EQ(w.launcher.shown[1], (std::pair<double, int64_t>{0.3, 2}));
    EXPECT_TRUE(w.launcher.visible);
    w.runner.finishAll();
    ASSERT_TRUE(w.timers.latest()->fire());
    EXPECT_FALSE(w.launcher.visible);
}

// Each outcome's line in the report, from the snapshot at the end.
TEST_F(ThreeJobs, TheReportHasALineForEachFileThatDidNotConvertWhole) {
    w.localization.overrides["report.stopped"] = "%1 stopped at %2";
    w.localization.overrides["report.stopped_empty"] = "%1 stopped";
    w.localization.overrides["report.not_started"] = "%1 not started";
    w.panels.alertAnswer = platform::ModalResponseCancel;  // nothing kept
    struct Entry {
        uint8_t status, reason;
        int64_t writtenMs;
    };
    struct Case {
        const char *what;
        std::vector<Entry> entries;
        int32_t endIndex;
        std::string report;  // "": no alert
        const char *summary;
    };
    const Entry done{FILE_STATUS_DONE, FAILURE_NONE, 1000};
    const Entry pending{FILE_STATUS_PENDING, FAILURE_NONE, 0};
    const std::vector<Case> cases = {
        {"all converted", {done, done, done}, 3, "", "report.converted_many"},
        {"failed", {done, done, {FILE_STATUS_FAILED, FAILURE_WRITE, 0}}, 3,
         "third.flac: " + text("failure.write"), "report.converted_many"},
        {"stopped mid-file, nothing started after", {done, {FILE_STATUS_PENDING, FAILURE_NONE, 500}, pending}, 2,
         "second.wav stopped at 0:00\n1 not started", "report.converted_one"},
        {"stopped before writing", {{FILE_STATUS_PENDING, FAILURE_NONE, 0}, pending, pending}, 1,
         "first.wav stopped\n2 not started", "report.converted_none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t alertsBefore = w.panels.alerts.size();
        if (w.c().jobList().empty()) w.add(sources);
        w.chooseFolder(out.path().string());
        w.c().action_convert();
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            w.runner.setEntry(i, c.entries[i].status, c.entries[i].reason, c.entries[i].writtenMs);
        w.runner.shot.currentIndex = c.endIndex;
        w.runner.isRunning = false;
        if (c.endIndex == 3)
            ASSERT_TRUE(w.timers.latest()->fire());
        else
            w.c().action_cancel_processing();
        if (c.report.empty()) {
            EXPECT_EQ(w.panels.alerts.size(), alertsBefore);
        } else {
            ASSERT_EQ(w.panels.alerts.size(), alertsBefore + 1);
            EXPECT_EQ(w.panels.alerts.back().message, text("report.heading"));
            EXPECT_EQ(w.panels.alerts.back().informativeText, c.report);
        }
        EXPECT_EQ(w.shownState(), &w.firstView);
        EXPECT_FALSE(w.labelSummary.isHidden());
        EXPECT_EQ(w.labelSummary.stringValue(), text(c.summary));
        EXPECT_EQ(w.openFolderButton.isHidden(), std::string(c.summary) == "report.converted_none");
    }
}

// A download cut short converts as far as it goes, and the report says that
// it ended well before the length its container declares.
TEST(Batch, ASourceCutShortIsReported) {
    fixtures::TempDir in, out;
    const fs::path whole = in / "whole.flac";
    ASSERT_TRUE(fixtures::makeTone(whole, 8.0, 44100, 2, {"-c:a", "flac"}));
    const fs::path cut = in / "cut.flac";
    fs::copy_file(whole, cut);
    fakes::Window w;
    w.localization.overrides["report.cut_short"] = "%1: ended at %2 of %3";
    w.add({cut.string(), whole.string()});
    w.chooseFolder(out.path().string());
    w.c().action_convert();
    w.runner.finishAll();
    w.runner.shot.entries[0].writtenMs = 4100;
    w.runner.shot.entries[1].writtenMs = 8000;
    ASSERT_TRUE(w.timers.latest()->fire());
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_EQ(w.panels.alerts.back().informativeText, "cut.flac: ended at 0:04 of 0:08");
    EXPECT_FALSE(w.labelSummary.isHidden()) << "every file converted";
}

class Cancel : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Preferences oneAtATime;
        oneAtATime.worker_count = 1;
        w.c().setPreferences(oneAtATime);
        w.add({F().video, F().wav});
        w.chooseFolder(out.path().string());
        ASSERT_NE(w.drawers.last, nullptr);
        w.c().action_convert();
        w.runner.shot.currentIndex = 0;
        w.runner.shot.filesStarted = 1;
        w.runner.shot.progressPercent = 30;
        w.runner.setEntry(0, FILE_STATUS_PENDING, FAILURE_NONE, 300);
        ASSERT_TRUE(w.timers.latest()->fire());
        w.panels.alertAnswer = platform::ModalResponseCancel;  // the report keeps nothing
    }
    fixtures::TempDir out;
    fakes::Window w;
};

TEST_F(Cancel, ReturnsAtOnceAndTheReportWaitsForTheFilesInFlight) {
    w.c().action_cancel_processing();
    EXPECT_EQ(w.runner.stopRequests, 1);
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_EQ(w.window.frame(), platform::makeRect(100, 200, 480, 365));
    EXPECT_TRUE(w.indicator.isHidden());
    EXPECT_FALSE(w.drawers.last->isOpen());
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_FALSE(w.c().refreshTimer()->isValid());
    ASSERT_NE(w.timers.latest(), w.c().refreshTimer());
    EXPECT_TRUE(w.timers.latest()->fire());
    EXPECT_TRUE(w.panels.alerts.empty()) << "the report waits for the files in flight";

    // Once they have ended, the report names the stopped file.
    w.runner.shot.currentIndex = 1;
    w.runner.isRunning = false;
    EXPECT_TRUE(w.timers.latest()->fire());
    EXPECT_FALSE(w.timers.latest()->isValid());
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_NE(w.panels.alerts.back().informativeText.find(text("report.stopped")), std::string::npos);
}

// A probe has a record of its own: files added while the stopped batch
// finishes its files in flight are probed at once.
TEST_F(Cancel, AProbeRightAfterwardsDoesNotWaitForTheBatch) {
    w.c().action_cancel_processing();
    const int waitsBefore = w.runner.waits;
    w.dropArea.performDragOperation({F().mono48});
    EXPECT_EQ(w.runner.waits, waitsBefore);
    EXPECT_TRUE(w.runner.running());
    ASSERT_EQ(w.c().jobList().count(), 1u);
    EXPECT_EQ(w.c().jobList().nodeArray()[0].aSamplerate, 48000u);
}

// A new list of one file, converted.
void convertANewList(fakes::Window &w, const fs::path &out) {
    w.dropArea.performDragOperation({F().mono48});
    w.chooseFolder(out.string());
    w.c().action_convert();
}

// A new batch right after the previous one starts from a clean progress
// view; a cancelled batch has had its report by then.
void expectNewBatchRuns(fakes::Window &w, const fs::path &out, std::size_t startsBefore) {
    ASSERT_EQ(w.runner.starts.size(), startsBefore + 1);
    const std::size_t reportsBefore = w.alertCount("report.heading");
    EXPECT_EQ(w.labelCurName.stringValue(), "");
    EXPECT_EQ(w.labelMethod.stringValue(), "");
    EXPECT_EQ(w.labelRemaining.stringValue(), "1");
    EXPECT_EQ(w.displayProgress.stringValue(), "0");
    EXPECT_EQ(w.indicator.doubleValue(), 0);
    ASSERT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.shownState(), &w.thirdView);
    EXPECT_EQ(w.c().jobList().count(), 1u);
    EXPECT_FALSE(w.indicator.isHidden());
    w.runner.finishAll();
    ASSERT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.shownState(), &w.firstView);
    // Everything converted: no alert, a line in the start view, and its
    // button opens the output folder.
    EXPECT_EQ(w.alertCount("report.heading"), reportsBefore);
    EXPECT_FALSE(w.labelSummary.isHidden());
    EXPECT_EQ(w.labelSummary.stringValue(), text("report.converted_one"));
    EXPECT_FALSE(w.openFolderButton.isHidden());
    w.workspace.folders.clear();
    w.c().action_open_output_folder();
    EXPECT_EQ(w.workspace.folders, std::vector<std::string>{out.string()});
    // The next intake leaves the start view, and the line goes with it.
    w.dropArea.performDragOperation({F().wav});
    EXPECT_TRUE(w.labelSummary.isHidden());
}

// Convert while the stopped batch still finishes its files in flight: the
// window shows the new batch at once without waiting on its thread, and the
// batch starts once the stopped one has ended, after its report.
TEST_F(Cancel, ANewBatchRightAfterACancelRuns) {
    ASSERT_EQ(w.labelCurName.stringValue(), "File: " + fs::path(F().video).filename().string());
    w.c().action_cancel_processing();
    fixtures::TempDir next;
    const std::size_t startsBefore = w.runner.starts.size();
    const int waitsBefore = w.runner.waits;
    convertANewList(w, next.path());
    EXPECT_EQ(w.runner.waits, waitsBefore) << "the window's thread waited for the stopped batch";
    EXPECT_EQ(w.runner.starts.size(), startsBefore) << "started while the engine still runs the stopped batch";
    EXPECT_EQ(w.shownState(), &w.thirdView);
    EXPECT_EQ(w.labelRemaining.stringValue(), "1");
    EXPECT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.runner.starts.size(), startsBefore);

    w.runner.shot.currentIndex = 1;
    w.runner.isRunning = false;
    EXPECT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.alertCount("report.heading"), 1u) << "the cancelled batch's report comes before the new one";
    expectNewBatchRuns(w, next.path(), startsBefore);
}

// Cancel again before the stopped batch has ended: the new batch never starts.
TEST_F(Cancel, CancellingAWaitingBatchStartsNothing) {
    w.c().action_cancel_processing();
    fixtures::TempDir next;
    const std::size_t startsBefore = w.runner.starts.size();
    convertANewList(w, next.path());
    w.c().action_cancel_processing();
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_TRUE(w.c().jobList().empty());
    w.runner.shot.currentIndex = 1;
    w.runner.isRunning = false;
    EXPECT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.runner.starts.size(), startsBefore);
    EXPECT_EQ(w.alertCount("report.heading"), 1u);
}

// A set-up the runner refuses starts nothing: the user is told, and the
// list comes back as it was.
TEST(Batch, ARefusedSetUpIsToldAndTheListComesBack) {
    fixtures::TempDir out;
    fakes::Window w;
    w.add({F().wav, F().flac});
    w.chooseFolder(out.path().string());
    w.runner.acceptStarts = false;
    w.c().action_convert();
    EXPECT_EQ(w.runner.starts.size(), 1u);
    EXPECT_EQ(w.alertCount("too_many_files"), 1u);
    EXPECT_EQ(w.shownState(), &w.secondView);
    EXPECT_EQ(w.c().jobList().count(), 2u);
    EXPECT_EQ(w.c().refreshTimer(), nullptr);
}

TEST(Batch, ANewBatchRightAfterAFinishedOneRuns) {
    fixtures::TempDir out, next;
    fakes::Window w;
    w.add({F().wav});
    w.chooseFolder(out.path().string());
    w.c().action_convert();
    w.runner.finishAll();
    ASSERT_TRUE(w.timers.latest()->fire());
    const std::size_t startsBefore = w.runner.starts.size();
    convertANewList(w, next.path());
    expectNewBatchRuns(w, next.path(), startsBefore);
}

TEST(Batch, QuittingDuringABatchStopsItAndWaits) {
    fixtures::TempDir out;
    {
        fakes::Window w;
        w.add({F().wav});
        w.chooseFolder(out.path().string());
        w.c().action_convert();
        ASSERT_TRUE(w.runner.running());
        const int waitsBefore = w.runner.waits;
        w.controller.reset();
        EXPECT_EQ(w.runner.stopRequests, 1);
        EXPECT_GT(w.runner.waits, waitsBefore);
    }
}

}  // namespace
