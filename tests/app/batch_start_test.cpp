// The convert command's refusals, and single ticks of the progress monitor
// against context values set by the test (no batch thread runs here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/format.h"
#include "app/text_keys.h"
#include "engine/engine.h"
#include "tests/app/fakes.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

// No batch may have started: no timer, no thread, the list view still shown.
void expectNoBatch(fakes::Window &w) {
    EXPECT_EQ(w.c().refreshTimer(), nullptr);
    EXPECT_TRUE(w.timers.created.empty());
    EXPECT_FALSE(w.c().batchThreadRunning());
    EXPECT_FALSE(w.log.contains("len:1"));
}

TEST(Convert, EmptyListDoesNothing) {
    fakes::Window w;
    w.c().action_convert();
    EXPECT_TRUE(w.panels.alerts.empty());
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_TRUE(w.window.changes.empty());
    expectNoBatch(w);
}

TEST(Convert, JobWithoutOutputFileIsRefusedWhereverItStands) {
    fixtures::TempDir out;
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "after a sort moved it first" : "last in the list");
        fakes::Window w;
        w.add({F().wav, F().mono48});
        w.chooseFolder(out.path().string());
        w.add({F().flac});
        if (sorted) {
            // Descending: tone.wav, tone.flac, mono48.wav.
            w.c().mouseDownInHeaderOfTableColumn(&w.table, app::kColumnFile);
            ASSERT_EQ(w.inputs()[1], F().flac);
        }
        w.c().action_convert();
        ASSERT_EQ(w.panels.alerts.size(), 1u);
        EXPECT_EQ(w.panels.alerts[0].title, "");
        EXPECT_EQ(w.panels.alerts[0].message, fakes::FakeLocalization::textFor("mlbcz"));
        EXPECT_EQ(w.panels.alerts[0].defaultButton, "OK");
        EXPECT_EQ(w.panels.alerts[0].alternateButton, "");
        EXPECT_EQ(w.shownState(), &w.secondView);
        EXPECT_EQ(w.c().jobList().count(), 3u);
        expectNoBatch(w);
    }
}

// The alert that asks for the output folder names the jobs that lack one:
// all of them, or the first ten and how many more.
TEST(Convert, OutputFolderAlertNamesTheJobsWithoutOutputFile) {
    fixtures::TempDir out;
    const std::string heading = fakes::FakeLocalization::textFor("alert.no_output_files");
    {
        fakes::Window w;
        w.add({F().wav});
        w.chooseFolder(out.path().string());
        w.add({F().flac, F().mono48});
        w.c().action_convert();
        ASSERT_EQ(w.alertCount("mlbcz"), 1u);
        EXPECT_EQ(w.panels.alerts[0].informativeText, heading + "\ntone.flac\nmono48.wav");
    }
    {
        fakes::Window w;
        w.dropArea.performDragOperation({});
        joblist::JobList &jobs = app::MainWindowControllerTestPeer::jobs(w.c());
        std::string expected = heading;
        for (int i = 0; i < 13; ++i) {
            joblist::Job job;
            job.dictionary = joblist::makeJobDictionary("/in/" + std::to_string(i) + ".wav", 1000000);
            job.node.inputFile = "/in/" + std::to_string(i) + ".wav";
            if (i < 10) expected += "\n" + std::to_string(i) + ".wav";
            jobs.append(std::move(job));
        }
        w.localization.overrides["alert.more_files"] = "and %1 more";
        w.c().action_convert();
        ASSERT_EQ(w.alertCount("mlbcz"), 1u);
        EXPECT_EQ(w.panels.alerts[0].informativeText, expected + "\nand 3 more");
    }
}

TEST(Convert, MoreJobsThanABatchHoldsAreRefused) {
    fakes::Window w;
    w.dropArea.performDragOperation({});
    AVConvert *ctx = w.c().initFfmpeg();
    const int32_t countBefore = ctx->file_count.load();
    joblist::JobList &jobs = app::MainWindowControllerTestPeer::jobs(w.c());
    for (int i = 0; i <= MAX_BATCH_FILES; ++i) {
        joblist::Job job;
        job.node.inputFile = "/in/" + std::to_string(i) + ".wav";
        job.node.outputFile = "/out/" + std::to_string(i) + ".mp3";
        jobs.append(std::move(job));
    }
    ASSERT_EQ(jobs.count(), 10000u);
    w.c().action_convert();
    EXPECT_EQ(w.alertCount("too_many_files"), 1u);
    EXPECT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.shownState(), &w.secondView);
    EXPECT_EQ(w.c().jobList().count(), 10000u);
    EXPECT_EQ(ctx->file_count.load(), countBefore);
    expectNoBatch(w);
}

// Ticks read by hand-set context values: three jobs, the second failing.
class Tick : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = w.c().initFfmpeg();
        // The monitor runs in the progress view.
        w.dropArea.performDragOperation({});
        app::MainWindowControllerTestPeer::enterThirdState(w.c());
        names = {"one.WAV", "two.flac", "three"};
        joblist::JobList &jobs = app::MainWindowControllerTestPeer::jobs(w.c());
        for (const std::string &name : names) {
            const fs::path source = dir / name;
            std::ofstream(source) << "source";
            sources.push_back(source.string());
            joblist::Job job;
            job.node.inputFile = source.string();
            job.node.outputFile = (dir / (name + ".mp3")).string();
            jobs.append(std::move(job));
        }
        ctx->file_count.store(3);
        for (int i = 0; i < 3; ++i) ctx->file_status[i].store(FILE_STATUS_PENDING);
        ctx->stop_requested.store(false);
    }
    void tick(int32_t index, int32_t percent) {
        ctx->current_index.store(index);
        ctx->progress_percent.store(percent);
        w.c().refreshProgree();
    }
    std::vector<bool> present() const {
        std::vector<bool> exists;
        for (const auto &source : sources) exists.push_back(fs::exists(source));
        return exists;
    }

    fixtures::TempDir dir;
    fakes::Window w;
    AVConvert *ctx = nullptr;
    Paths names, sources;
};

TEST_F(Tick, LabelsAndSourceRemovalFollowTheContext) {
    w.c().setNeedTrash(1);
    struct Step {
        int32_t index, percent;
        int doneOrFailed;  // -1: none; status written for entry index-1 before the tick
        uint8_t status;
        const char *name, *method, *remaining;
        double bar;
        std::vector<bool> present;
    };
    const std::vector<Step> steps = {
        {-1, 0, -1, 0, "", "", "3", 0, {true, true, true}},
        {0, 40, -1, 0, "File: one.WAV", "Method: WAV - mp3", "2", 40, {true, true, true}},
        // The engine moved on; the percentage is still the previous job's.
        {1, 100, 0, FILE_STATUS_DONE, "File: two.flac", "Method: flac - mp3", "1", 100, {false, true, true}},
        {2, 150, 1, FILE_STATUS_FAILED, "File: three", "Method:  - mp3", "0", 100, {false, true, true}},
        {2, 7, -1, 0, "File: three", "Method:  - mp3", "0", 7, {false, true, true}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "index " << step.index << " percent " << step.percent);
        if (step.doneOrFailed >= 0) ctx->file_status[step.doneOrFailed].store(step.status);
        tick(step.index, step.percent);
        EXPECT_EQ(w.labelCurName.stringValue(), step.name);
        EXPECT_EQ(w.labelMethod.stringValue(), step.method);
        EXPECT_EQ(w.labelRemaining.stringValue(), step.remaining);
        EXPECT_EQ(w.indicator.doubleValue(), step.bar);
        EXPECT_EQ(w.displayProgress.stringValue(), std::to_string(static_cast<int>(step.bar)));
        EXPECT_EQ(present(), step.present);
    }
    EXPECT_EQ(w.c().jobList().count(), 3u);

    // The end: the last source goes at the latest with the tick that ends the batch.
    ctx->file_status[2].store(FILE_STATUS_DONE);
    tick(3, 100);
    EXPECT_EQ(present(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_EQ(w.window.frame(), platform::makeRect(100, 200, 480, 365));
    EXPECT_EQ(w.labelRemaining.stringValue(), "0") << "the end leaves the labels as they were";
    for (const auto &source : {sources[0], sources[2]}) EXPECT_EQ(w.log.count("Delete file:" + source), 1u);
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 2u);
    EXPECT_EQ(w.log.countPrefix("err is"), 0u);
}

TEST_F(Tick, TheProgressLinesComeFromTheLocalizedFormatStrings) {
    w.localization.overrides[app::text::kProgressFile] = "Datei: %@";
    w.localization.overrides[app::text::kProgressMethod] = "Verfahren: %@ → mp3 (%@)";
    tick(1, 10);
    EXPECT_EQ(w.labelCurName.stringValue(), "Datei: two.flac");
    EXPECT_EQ(w.labelMethod.stringValue(), "Verfahren: flac → mp3 (flac)");
}

TEST(FillPlaceholder, ReplacesEveryPlaceholderAndInsertsTheValueAsItIs) {
    struct Case {
        const char *pattern, *value, *expected;
    };
    for (const Case &c : std::vector<Case>{{"File: %@", "a.wav", "File: a.wav"},
                                           {"%@ und %@", "x", "x und x"},
                                           {"no placeholder", "x", "no placeholder"},
                                           {"File: %@", "100%@ %s %d.wav", "File: 100%@ %s %d.wav"},
                                           {"%@", "", ""},
                                           {"50% %", "x", "50% %"}}) {
        EXPECT_EQ(app::fillPlaceholder(c.pattern, c.value), c.expected) << c.pattern << " / " << c.value;
    }
}

TEST(FillPlaceholder, NumberedOnesInAnyOrder) {
    EXPECT_EQ(app::fillPlaceholders("%1 of %2 files · %3 %", {"5", "16", "37"}), "5 of 16 files · 37 %");
    // A translation may order them differently; a number without a value stays.
    EXPECT_EQ(app::fillPlaceholders("%2: %1 (%4)", {"a", "b"}), "b: a (%4)");
}

TEST_F(Tick, NothingIsRemovedWithoutTheFlag) {
    for (int i = 0; i < 3; ++i) ctx->file_status[i].store(FILE_STATUS_DONE);
    tick(2, 50);
    tick(3, 100);
    EXPECT_EQ(present(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 0u);
}

TEST_F(Tick, ASourceAlreadyGoneOnlyLogsTheError) {
    w.c().setNeedTrash(1);
    for (int i = 0; i < 3; ++i) ctx->file_status[i].store(FILE_STATUS_DONE);
    fs::remove(sources[1]);
    tick(3, 100);
    EXPECT_EQ(present(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 3u);
    EXPECT_EQ(w.log.count("err is " + std::make_error_code(std::errc::no_such_file_or_directory).message()), 1u);
    EXPECT_TRUE(w.c().jobList().empty());
}

TEST_F(Tick, AStopRequestEndsTheBatch) {
    ctx->stop_requested.store(true);
    tick(1, 30);
    EXPECT_EQ(w.labelCurName.stringValue(), "File: two.flac");
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_TRUE(w.c().jobList().empty());
    ctx->stop_requested.store(false);
}

}  // namespace
