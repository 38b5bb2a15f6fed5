// The convert command's refusals, the start of a batch, and single ticks of
// the progress monitor against snapshots the test scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/format.h"
#include "app/text_keys.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

// No batch may have started: no timer, nothing handed to the runner.
void expectNoBatch(fakes::Window &w) {
    EXPECT_EQ(w.c().refreshTimer(), nullptr);
    EXPECT_TRUE(w.timers.created.empty());
    EXPECT_TRUE(w.runner.starts.empty());
    EXPECT_FALSE(w.log.contains("len:1"));
}

// count links to the shared WAV in folder, named 0.wav, 1.wav ...: a list
// that long without as many media files.
Paths links(const fs::path &folder, int count) {
    Paths paths;
    for (int i = 0; i < count; ++i) {
        const fs::path link = folder / (std::to_string(i) + ".wav");
        fs::create_symlink(F().wav, link);
        paths.push_back(link.string());
    }
    return paths;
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
        fixtures::TempDir in;
        fakes::Window w;
        w.dropArea.performDragOperation(links(in.path(), 13));
        std::string expected = heading;
        for (int i = 0; i < 10; ++i) expected += "\n" + std::to_string(i) + ".wav";
        w.localization.overrides["alert.more_files"] = "and %1 more";
        w.c().action_convert();
        ASSERT_EQ(w.alertCount("mlbcz"), 1u);
        EXPECT_EQ(w.panels.alerts[0].informativeText, expected + "\nand 3 more");
    }
}

// The list stops growing at what one batch holds: the files beyond are not
// probed, and one alert says how many were left out, also beside refused
// files. A full list converts.
TEST(Convert, TheListStopsAtTheBatchCapacityWithOneAlert) {
    fixtures::TempDir in, out;
    fakes::Window w;
    w.runner.maxEntries = 4;
    w.localization.overrides["left_out_files"] = "%1 left out of %2";
    w.localization.overrides["refused_files"] = "%1 refused";
    Paths six = links(in.path(), 6);
    w.dropArea.performDragOperation(six);
    EXPECT_EQ(w.c().jobList().count(), 4u);
    EXPECT_EQ(w.log.countPrefix("duration:"), 4u) << "files beyond the capacity are not probed";
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.panels.alerts[0].message, "2 left out of 4");

    // Refused files take no room; at the end, they and the ones left out share the alert.
    w.table.userSelects(0);
    w.c().action_delete_row();
    w.c().acceptDrop(&w.table, {F().junk, six[4], six[5]}, 0, 1);
    EXPECT_EQ(w.c().jobList().count(), 4u);
    ASSERT_EQ(w.panels.alerts.size(), 2u);
    EXPECT_EQ(w.panels.alerts[1].message, fakes::FakeLocalization::textFor("refused_file"));
    EXPECT_NE(w.panels.alerts[1].informativeText.find("1 left out of 4"), std::string::npos);

    w.chooseFolder(out.path().string());
    w.c().action_convert();
    EXPECT_EQ(w.shownState(), &w.thirdView);
    ASSERT_EQ(w.runner.starts.size(), 1u);
    EXPECT_EQ(w.runner.starts[0].entries.size(), 4u);
    EXPECT_EQ(w.runner.starts[0].entries.back().input, six[4]);
}

// The start hands every job and the chosen quality to the runner, and shows
// the progress view; a tick that finds the batch ended goes back to the start.
TEST(Convert, StartHandsTheJobsToTheRunnerAndEntersTheProgressView) {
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
        w.add({F().mono48});
        w.c().action_convert();
        ASSERT_EQ(w.alertCount("mlbcz"), 1u);
        ASSERT_EQ(w.c().refreshTimer(), nullptr);
        w.chooseFolder(out.path().string());
        w.indicator.setHidden(true);
        w.indicator.setDoubleValue(55);
        const int waitsBefore = w.runner.waits;

        w.c().action_convert();
        EXPECT_EQ(w.runner.waits, waitsBefore) << "the window's thread never waits for a batch";
        ASSERT_EQ(w.runner.starts.size(), 1u);
        const fakes::FakeBatchRunner::Start &start = w.runner.starts[0];
        ASSERT_EQ(start.entries.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const joblist::NodeInfo &node = w.c().jobList().nodeArray()[i];
            EXPECT_EQ(start.entries[i].input, node.inputFile);
            EXPECT_EQ(start.entries[i].output, node.outputFile);
            EXPECT_EQ(start.entries[i].output_stem, node.outputStem);
        }
        EXPECT_EQ((out / "clip.mp3").string(), start.entries[1].output);
        EXPECT_EQ(start.settings.codec_id, 86017);
        EXPECT_EQ(start.settings.bit_rate, c.bitRate);
        EXPECT_EQ(start.settings.sample_rate, 44100);
        EXPECT_EQ(start.settings.channels, 2);
        EXPECT_EQ(start.settings.worker_count, 0);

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

        ASSERT_TRUE(w.timers.latest()->fire());
        EXPECT_EQ(w.shownState(), &w.thirdView);
        w.runner.finishAll();
        ASSERT_TRUE(w.timers.latest()->fire());
        EXPECT_EQ(w.shownState(), &w.firstView);
        EXPECT_FALSE(w.timers.latest()->isValid());
        EXPECT_TRUE(w.c().jobList().empty());
    }
}

// Ticks that read snapshots set by the test: three jobs, the second failing.
class Tick : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto &[name, target] : {std::pair{"one.WAV", F().wav}, {"two.flac", F().flac}, {"three", F().wav}}) {
            const fs::path source = dir / name;
            fs::create_symlink(target, source);
            sources.push_back(source.string());
        }
        w.add(sources);
        w.chooseFolder(out.path().string());
        platform::Preferences twoAtOnce;
        twoAtOnce.worker_count = 2;
        w.c().setPreferences(twoAtOnce);
        w.c().action_convert();
        ASSERT_EQ(w.runner.starts.size(), 1u);
        w.files.present.insert(sources.begin(), sources.end());
        w.panels.alertAnswer = platform::ModalResponseCancel;  // the end-of-batch report keeps nothing
    }
    // started: the entries handed to the workers so far (-1: up to the
    // index, one file at a time).
    void tick(int32_t index, int32_t percent, int32_t started = -1) {
        w.runner.shot.currentIndex = index;
        w.runner.shot.filesStarted = started >= 0 ? started : std::min(index + 1, w.runner.shot.fileCount);
        w.runner.shot.progressPercent = percent;
        w.c().refreshProgree();
    }
    std::vector<bool> present() const {
        std::vector<bool> exists;
        for (const auto &source : sources) exists.push_back(w.files.present.count(source) == 1);
        return exists;
    }

    fixtures::TempDir dir, out;
    fakes::Window w;
    Paths sources;
};

// The labels name the files running (two at once here); the bar and the
// percentage show the whole batch and never go back, whatever the snapshot
// says.
TEST_F(Tick, LabelsAndSourceRemovalFollowTheContext) {
    w.c().setNeedTrash(1);
    struct Step {
        int32_t index, overall, started;
        int doneOrFailed;  // -1: none; the entry whose final status comes before the tick
        uint8_t status;
        const char *name, *method, *remaining;
        double bar;
        std::vector<bool> present;
    };
    const std::vector<Step> steps = {
        {-1, 0, 0, -1, 0, "", "", "3", 0, {true, true, true}},
        // The first has started, the second not yet: only the first is named.
        {0, 10, 1, -1, 0, "File: one.WAV", "Method: WAV - mp3", "2", 10, {true, true, true}},
        {0, 20, 2, -1, 0, "Files: one.WAV, two.flac", "Method: WAV, flac - mp3", "1", 20, {true, true, true}},
        // The second failed first: its worker took the third.
        {0, 61, 3, 1, FILE_STATUS_FAILED, "Files: one.WAV, three", "Method: WAV - mp3", "0", 61, {true, true, true}},
        // The lowest unfinished moved on, the figure read lower: the bar stays.
        {2, 50, 3, 0, FILE_STATUS_DONE, "File: three", "Method:  - mp3", "0", 61, {false, true, true}},
        {2, 150, 3, -1, 0, "File: three", "Method:  - mp3", "0", 100, {false, true, true}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "index " << step.index << " overall " << step.overall);
        if (step.doneOrFailed >= 0) w.runner.setEntry(static_cast<std::size_t>(step.doneOrFailed), step.status);
        w.runner.shot.overallPercent = step.overall;
        tick(step.index, 0, step.started);
        EXPECT_EQ(w.labelCurName.stringValue(), step.name);
        EXPECT_EQ(w.labelMethod.stringValue(), step.method);
        EXPECT_EQ(w.labelRemaining.stringValue(), step.remaining);
        EXPECT_EQ(w.indicator.doubleValue(), step.bar);
        EXPECT_EQ(w.displayProgress.stringValue(), std::to_string(static_cast<int>(step.bar)));
        EXPECT_EQ(present(), step.present);
    }
    EXPECT_EQ(w.c().jobList().count(), 3u);

    // The end: the last source goes at the latest with the tick that ends the batch.
    w.runner.setEntry(2, FILE_STATUS_DONE);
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
    w.runner.setEntry(2, FILE_STATUS_DONE);  // one file running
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
    for (std::size_t i = 0; i < 3; ++i) w.runner.setEntry(i, FILE_STATUS_DONE);
    tick(2, 50);
    tick(3, 100);
    EXPECT_EQ(present(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 0u);
    EXPECT_TRUE(w.files.removed.empty());
}

TEST_F(Tick, ASourceAlreadyGoneOnlyLogsTheError) {
    w.c().setNeedTrash(1);
    for (std::size_t i = 0; i < 3; ++i) w.runner.setEntry(i, FILE_STATUS_DONE);
    w.files.present.erase(sources[1]);
    tick(3, 100);
    EXPECT_EQ(present(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(w.log.countPrefix("Delete file:"), 3u);
    EXPECT_EQ(w.log.count("err is " + std::make_error_code(std::errc::no_such_file_or_directory).message()), 1u);
    EXPECT_TRUE(w.c().jobList().empty());
}

TEST_F(Tick, AStopRequestEndsTheBatch) {
    w.runner.shot.stopRequested = true;
    w.runner.setEntry(2, FILE_STATUS_DONE);
    tick(1, 30);
    EXPECT_EQ(w.labelCurName.stringValue(), "File: two.flac");
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_TRUE(w.c().jobList().empty());
}

}  // namespace
