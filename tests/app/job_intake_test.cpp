// File intake through the panel and drops, with real probes of generated
// files: modes 0, 1 and 2, duplicates, refused files, the job record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "joblist/path_text.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/address_limit.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

TEST(Intake, PanelModesOpenTheRightSheetAndActOnlyOnOK) {
    struct Case {
        const char *what;
        void (app::MainWindowController::*command)();
        bool okay;
        Paths expected;
        bool multiple;
    };
    const std::vector<Case> cases = {
        {"mode 1, OK: a new list", &app::MainWindowController::action_add_file, true, {F().flac, F().mono48}, true},
        {"mode 1, cancel", &app::MainWindowController::action_add_file, false, {F().wav, F().oddName}, true},
        {"mode 2, OK: appended", &app::MainWindowController::action_add2, true,
         {F().wav, F().oddName, F().flac, F().mono48}, true},
        {"mode 2, cancel", &app::MainWindowController::action_add2, false, {F().wav, F().oddName}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fakes::Window w;
        w.add({F().wav, F().oddName});
        const std::size_t alerts = w.panels.alerts.size();
        (w.c().*c.command)();
        ASSERT_EQ(w.panels.sheets.size(), 1u);
        EXPECT_EQ(w.panels.sheets[0].window, &w.window);
        EXPECT_EQ(w.panels.sheets[0].options.allowsMultipleSelection, c.multiple);
        EXPECT_TRUE(w.panels.sheets[0].options.canChooseFiles);
        EXPECT_FALSE(w.panels.sheets[0].options.canChooseDirectories);
        EXPECT_TRUE(w.c().jobList().count() == 2u) << "nothing happens before the panel closes";
        if (c.okay)
            w.panels.ok({F().flac, F().mono48});
        else
            w.panels.cancel();
        EXPECT_EQ(w.inputs(), c.expected);
        EXPECT_TRUE(w.listInStep());
        EXPECT_EQ(w.panels.alerts.size(), alerts);
        EXPECT_EQ(w.shownState(), &w.secondView);
    }
}

TEST(Intake, DuplicatesAreSkippedSilently) {
    fakes::Window w;
    // Twice in one drop, then again against the list in mode 2 and by a drop on the table.
    w.dropArea.performDragOperation({F().wav, F().wav, F().flac});
    EXPECT_EQ(w.inputs(), (Paths{F().wav, F().flac}));
    w.add({F().flac, F().mono48});
    w.c().acceptDrop(&w.table, {F().wav, F().mono48}, 0, 1);
    EXPECT_EQ(w.inputs(), (Paths{F().wav, F().flac, F().mono48}));
    EXPECT_TRUE(w.listInStep());
    EXPECT_TRUE(w.panels.alerts.empty());
    // Only new files are probed.
    EXPECT_EQ(w.log.countPrefix("duration:"), 3u);
}

// One intake gives one alert at most: every refused file on a line of its
// own, with its own reason, in the order given.
TEST(Intake, RefusedFilesGetOneAlertNamingEachWithItsReason) {
    fixtures::TempDir dir;
    const std::string missing = (F().folder / "missing.wav").string();
    const fs::path silent = dir / "picture.mkv";
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=32x32:rate=5", "-c:v", "ffv1",
                                     silent.string()}));
    fakes::Window w;
    w.localization.overrides["refused_files"] = "%1 refused";
    w.dropArea.performDragOperation({F().junk, F().wav, missing, silent.string(), F().junk, F().flac});
    EXPECT_EQ(w.inputs(), (Paths{F().wav, F().flac}));
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    const auto &alert = w.panels.alerts[0];
    EXPECT_EQ(alert.message, "3 refused");
    EXPECT_EQ(alert.defaultButton, "OK");
    EXPECT_EQ(alert.alternateButton, "");
    const std::string junk = fs::path(F().junk).filename().string();
    EXPECT_EQ(alert.informativeText, junk + ": text of refusal.not_media\n"
                                            "missing.wav: text of refusal.no_such_file\n"
                                            "picture.mkv: text of refusal.no_audio");
    EXPECT_EQ(w.shownState(), &w.secondView);
    EXPECT_EQ(w.table.column(app::kColumnFile), (Paths{"tone.wav", "tone.flac"}));
}

// A probe that runs out of memory (here: an address-space limit in a child
// process while the files are probed, and a FLAC whose 8 MB comment the
// probe must read) is refused for that, not as not media.
TEST(Intake, AProbeOutOfMemoryIsRefusedForThat) {
    if (!fixtures::kAddressLimitsWork) GTEST_SKIP() << "under a sanitizer";
    fixtures::TempDir dir;
    std::ofstream(dir / "tags.txt") << ";FFMETADATA1\ncomment=" << std::string(8 << 20, 'x') << "\n";
    const fs::path big = dir / "big.flac";
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-f", "ffmetadata", "-i",
                                     (dir / "tags.txt").string(), "-map", "0", "-map_metadata", "1", big.string()}));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fakes::Window w;
        w.busy.around = [](const std::function<void()> &work) { fixtures::withLittleAddressSpace(1 << 20, work); };
        w.dropArea.performDragOperation({big.string()});
        const bool told = w.c().jobList().empty() && w.panels.alerts.size() == 1 &&
                          w.panels.alerts[0].informativeText == "big.flac: text of refusal.out_of_memory";
        _exit(told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused for want of memory";
    fakes::Window w;  // with the memory it needs, the file is a job
    w.dropArea.performDragOperation({big.string()});
    EXPECT_EQ(w.inputs(), Paths{big.string()});
}

// A list that the refusals leave empty is no list: the drop area stays.
TEST(Intake, AnIntakeLeftEmptyByRefusalsStaysAtTheDropArea) {
    fakes::Window w;
    const std::string missing = (F().folder / "missing.wav").string();
    w.dropArea.performDragOperation({F().junk, missing});
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.alertCount("refused_files"), 1u);
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_TRUE(w.window.changes.empty());
}

// A folder, dropped or chosen in the folder panel, adds the media files in
// it and its subfolders in path order, hidden ones left out; each job knows
// its folder relative to the added one's parent. A link to a folder is not
// followed, and the alert says so.
TEST(Intake, FolderAddsTheMediaInsideInPathOrder) {
    fixtures::TempDir dir;
    const fs::path d = dir / "D";
    fs::create_directories(d / "sub");
    const Paths expected = {media::copyTo(F().wav, d, "a.wav"), media::copyTo(F().flac, d, "b.flac"),
                            media::copyTo(F().flac, d / "sub", "x.flac")};
    media::copyTo(F().wav, d, ".hidden.wav");
    // Beside the music, passed over without a word; a broken one is refused.
    for (const char *quiet : {"notes.txt", "cover.jpg", "Folder.JPG", "album.m3u", "rip.log"})
        media::copyTo(F().junk, d, quiet);
    media::copyTo(F().junk, d / "sub", "broken.flac");
    fs::create_directory_symlink(d, d / "sub" / "up");
    const std::string loose = media::copyTo(F().mono48, dir.path(), "loose.wav");
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "folder panel" : "drop");
        fakes::Window w;
        if (panel) {
            w.c().action_add_folder();
            ASSERT_EQ(w.panels.sheets.size(), 1u);
            EXPECT_TRUE(w.panels.sheets[0].options.canChooseDirectories);
            EXPECT_FALSE(w.panels.sheets[0].options.canChooseFiles);
            w.panels.ok({d.string(), loose});
        } else {
            w.dropArea.performDragOperation({d.string(), loose});
        }
        Paths all = expected;
        all.push_back(loose);
        EXPECT_EQ(w.inputs(), all);
        EXPECT_TRUE(w.listInStep());
        ASSERT_EQ(w.panels.alerts.size(), 1u);
        EXPECT_EQ(w.panels.alerts[0].informativeText, "D/sub/broken.flac: text of refusal.not_media\n"
                                                      "D/sub/up: text of refusal.linked_folder");
        std::vector<std::string> folders;
        for (const joblist::NodeInfo &node : w.c().jobList().nodeArray()) folders.push_back(node.relativeFolder);
        EXPECT_EQ(folders, (Paths{"D", "D", "D/sub", ""}));
        EXPECT_EQ(w.shownState(), &w.secondView);
        // In the list view the folder panel adds to the list.
        w.c().action_add_folder();
        w.panels.ok({(d / "sub").string()});
        EXPECT_EQ(w.c().jobList().count(), 4u) << "sub/x.flac is listed already";
    }
}

// However many are refused, one alert: one file is named with its reason,
// more are counted, and past twenty the rest are counted under the list. A
// picture given by itself (not found in a folder) is refused like any file:
// it opens as an image, without audio.
TEST(Intake, ManyRefusedFilesGetOneAlertListingThem) {
    for (const int refused : {1, 3, 25}) {
        SCOPED_TRACE(refused);
        fixtures::TempDir dir;
        Paths paths;
        for (int i = 0; i < refused; ++i)
            paths.push_back(media::copyTo(F().junk, dir.path(), "junk" + std::to_string(i + 10) + ".jpg"));
        paths.push_back(F().wav);
        fakes::Window w;
        w.localization.overrides["refused_files"] = "%1 refused";
        w.localization.overrides["alert.more_files"] = "and %1 more";
        w.dropArea.performDragOperation(paths);
        EXPECT_EQ(w.inputs(), Paths{F().wav});
        ASSERT_EQ(w.panels.alerts.size(), 1u);
        EXPECT_EQ(w.panels.alerts[0].message, refused == 1 ? fakes::FakeLocalization::textFor("refused_file")
                                                           : std::to_string(refused) + " refused");
        std::string expected;
        for (int i = 0; i < std::min(refused, 20); ++i)
            expected += (i == 0 ? "" : "\n") + ("junk" + std::to_string(i + 10) + ".jpg: text of refusal.no_audio");
        if (refused > 20) expected += "\nand " + std::to_string(refused - 20) + " more";
        EXPECT_EQ(w.panels.alerts[0].informativeText, expected);
    }
}

TEST(Intake, NameWithHashAndPercentIsProbedUnderItsExactPath) {
    fakes::Window w;
    w.dropArea.performDragOperation({F().oddName});
    ASSERT_EQ(w.inputs(), Paths{F().oddName});
    EXPECT_EQ(w.table.column(app::kColumnFile), Paths{"odd #1 100% take.wav"});
    EXPECT_TRUE(w.panels.alerts.empty());
}

TEST(Intake, DropOnTheDropAreaStartsANewListAndOnTheTableAppends) {
    fakes::Window w;
    w.dropArea.performDragOperation({F().wav});
    w.c().acceptDrop(&w.table, {F().flac}, 3, 0);
    EXPECT_EQ(w.inputs(), (Paths{F().wav, F().flac}));
    w.c().dragFilesOpen({F().mono48}, 0);
    EXPECT_EQ(w.inputs(), Paths{F().mono48});
}

TEST(Intake, JobRecordFromAProbe) {
    fakes::Window w;
    w.slider2.value = 50;
    w.c().action_quality_slider(&w.slider2);  // 128000 when added
    w.add({F().flac, F().mono48});
    w.c().action_red_click();  // a later change does not touch the records
    ASSERT_EQ(w.c().jobList().count(), 2u);

    const joblist::NodeInfo &flac = w.c().jobList().nodeArray()[0];
    EXPECT_EQ(flac.inputFile, F().flac);
    EXPECT_EQ(flac.outputFile, "");
    EXPECT_EQ(flac.aEncoder, "FLAC");
    EXPECT_EQ(flac.aSamplerate, 44100u);
    EXPECT_EQ(flac.aChannels, 2u);
    EXPECT_EQ(flac.aBitrate, 128000u);
    EXPECT_NEAR(static_cast<double>(flac.aDuration), 1000.0, 30.0);

    const joblist::NodeInfo &mono = w.c().jobList().nodeArray()[1];
    EXPECT_EQ(mono.aSamplerate, 48000u);
    EXPECT_EQ(mono.aChannels, 1u);
    EXPECT_EQ(mono.aEncoder, "PCM_S16LE");

    const joblist::JobDictionary &row = w.c().jobList().fileList()[0];
    EXPECT_EQ(row.at("File"), "tone.flac");
    EXPECT_EQ(row.at("Path"), F().folder.string());
    EXPECT_EQ(row.at("OutputPath"), F().folder.string());
    EXPECT_EQ(row.at("Duration").substr(0, 8), "00:00:01");
    EXPECT_EQ(w.log.countPrefix("duration:"), 2u);
    const std::string suffix = " path:" + F().flac;
    bool logged = false;
    for (const std::string &line : w.log.lines())
        logged = logged || (line.rfind("duration:", 0) == 0 && line.size() > suffix.size() &&
                            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0);
    EXPECT_TRUE(logged);
}

// Media that cannot give an MP3 is refused like a file that is not media,
// each with the reason that applies: a video without an audio track, and a
// WAV whose header claims a rate no audio has.
TEST(Intake, FilesWithoutPlausibleAudioAreRefused) {
    fixtures::TempDir dir;
    const fs::path silent = dir / "picture.mkv";
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=32x32:rate=5", "-c:v", "ffv1",
                                     silent.string()}));
    const fs::path claims = dir / "claims.wav";
    fs::copy_file(F().wav, claims);
    {
        std::fstream wav(claims, std::ios::in | std::ios::out | std::ios::binary);
        wav.seekp(24);
        const uint32_t rate = 1500000000;
        for (int k = 0; k < 4; ++k) wav.put(static_cast<char>(rate >> (8 * k) & 0xff));
    }
    // Never opened: opening a pipe would wait for a writer for ever.
    const fs::path pipe = dir / "pipe.flac";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path empty = dir / "empty.mp3";
    std::ofstream(empty).close();
    fakes::Window w;
    w.dropArea.performDragOperation({silent.string(), F().wav, claims.string(), pipe.string(), empty.string()});
    EXPECT_EQ(w.inputs(), (Paths{F().wav}));
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.panels.alerts[0].informativeText,
              "picture.mkv: text of refusal.no_audio\nclaims.wav: text of refusal.implausible_sample_rate\n"
              "pipe.flac: text of refusal.not_regular_file\nempty.mp3: text of refusal.empty_file");
}

class Replace : public ::testing::Test {
protected:
    void SetUp() override {
        w.add({F().wav, F().flac, F().mono48});
        w.chooseFolder(dir.path().string());
        before = w.inputs();
    }
    // A click in column 0 of the row opens the single-file panel.
    void replaceRow(long row) {
        w.table.click(row, 0);
        ASSERT_EQ(w.panels.sheets.size(), 1u);
        EXPECT_FALSE(w.panels.sheets[0].options.allowsMultipleSelection);
    }
    fixtures::TempDir dir;
    fakes::Window w;
    Paths before;
};

TEST_F(Replace, NewFileTakesTheRowsPlaceInBothLists) {
    replaceRow(1);
    const int reloads = w.table.reloads;
    w.panels.ok({F().oddName});
    EXPECT_EQ(w.inputs(), (Paths{F().wav, F().oddName, F().mono48}));
    EXPECT_TRUE(w.listInStep());
    EXPECT_GT(w.table.reloads, reloads);
    // A new job: its own folder as output column, no output file yet.
    EXPECT_EQ(w.c().jobList().nodeArray()[1].outputFile, "");
    EXPECT_EQ(w.table.column(app::kColumnPath)[1], F().folder.string());
    EXPECT_EQ(w.table.column(app::kColumnPath)[0], dir.path().string());
    EXPECT_NE(w.c().jobList().nodeArray()[0].outputFile, "");
    EXPECT_EQ(w.shownState(), &w.secondView);
}

TEST_F(Replace, DuplicateBadFileOrCancelChangesNothing) {
    struct Case {
        const char *what;
        Paths chosen;  // empty: cancel
        std::size_t alerts;
    };
    const std::string missing = (F().folder / "gone.flac").string();
    const std::vector<Case> cases = {
        {"the file of another row", {F().mono48}, 0},
        {"its own file", {F().flac}, 0},
        {"not media", {F().junk}, 1},
        {"missing", {missing}, 1},
        {"cancel", {}, 0},
    };
    const auto outputs = w.c().jobList().nodeArray();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t alerts = w.panels.alerts.size();
        replaceRow(1);
        if (c.chosen.empty())
            w.panels.cancel();
        else
            w.panels.ok(c.chosen);
        EXPECT_EQ(w.inputs(), before);
        EXPECT_EQ(w.c().jobList().nodeArray()[1].outputFile, outputs[1].outputFile);
        EXPECT_EQ(w.panels.alerts.size() - alerts, c.alerts);
    }
}

}  // namespace
