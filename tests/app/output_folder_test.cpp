// Choosing the output folder, naming every job, and the warning drawer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/text_keys.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

// The output path of each job in list order, with an empty string for a job not named yet.
std::vector<std::string> outputs(const fakes::Window &w) {
    std::vector<std::string> paths;
    for (const auto &node : w.controller->jobList().nodeArray()) paths.push_back(node.outputFile);
    return paths;
}

// Names are given when the panel is confirmed, not when it opens, and a cancelled panel leaves
// them as they are.
TEST(OutputFolder, FolderPanelNamesEveryJobAndCancelKeepsTheNames) {
    fixtures::TempDir out;
    // Takes the plain name in the folder, so both tone jobs need a number: the WAV becomes
    // tone_0.mp3 and the FLAC, which finds that name given to another job, tone_1.mp3.
    std::ofstream(out / "tone.mp3") << "taken";
    fakes::Window w;
    w.add({F().wav, F().flac, F().oddName});

    w.c().action_change_all();
    ASSERT_EQ(w.panels.sheets.size(), 1u);
    const auto &options = w.panels.sheets[0].options;
    EXPECT_EQ(w.panels.sheets[0].window, &w.window);
    EXPECT_FALSE(options.allowsMultipleSelection);
    EXPECT_TRUE(options.canChooseDirectories);
    EXPECT_FALSE(options.canChooseFiles);
    EXPECT_EQ(outputs(w), Paths(3, "")) << "nothing is named before the panel closes";
    // Counted just before the answer, so that naming three jobs is seen to cost one reload, not
    // three.
    const int reloads = w.table.reloads;
    w.panels.ok({out.path().string()});

    const std::string o = out.path().string();
    // tone.wav and tone.flac share a base name: the second must not get the first's name.
    EXPECT_EQ(outputs(w), (Paths{o + "/tone_0.mp3", o + "/tone_1.mp3", o + "/odd #1 100% take.mp3"}));
    EXPECT_EQ(w.table.column(app::kColumnPath), Paths(3, o));
    EXPECT_EQ(w.table.reloads, reloads + 1);
    EXPECT_TRUE(w.log.contains("dir:" + o));

    // A second panel, this time cancelled: the jobs must not be numbered anew or lose their names.
    w.c().selectOutputDir();
    w.panels.cancel();
    EXPECT_EQ(outputs(w), (Paths{o + "/tone_0.mp3", o + "/tone_1.mp3", o + "/odd #1 100% take.mp3"}));
    EXPECT_TRUE(fs::exists(out / "tone.mp3"));
    EXPECT_FALSE(fs::exists(out / "tone_0.mp3")) << "naming creates nothing on disk";
}

// Choosing a folder names the jobs in the list at that moment and is not applied to later ones.
// The FLAC therefore keeps an empty output, and its path column falls back to the folder of its
// source. The folder is empty here, so the WAV gets tone.mp3 without a number.
TEST(OutputFolder, JobAddedLaterHasNoOutputAndShowsItsOwnFolder) {
    fixtures::TempDir out;
    fakes::Window w;
    w.add({F().wav});
    w.chooseFolder(out.path().string());
    w.add({F().flac});
    EXPECT_EQ(outputs(w), (Paths{out.path().string() + "/tone.mp3", ""}));
    EXPECT_EQ(w.table.column(app::kColumnPath), (Paths{out.path().string(), F().folder.string()}));
}

// With no job to name, the choice is still logged and the table reloaded once, and no row appears.
TEST(OutputFolder, EmptyListOnlyLogsAndReloads) {
    fakes::Window w;
    const int reloads = w.table.reloads;
    w.chooseFolder("/nowhere");
    EXPECT_TRUE(w.log.contains("dir:/nowhere"));
    EXPECT_EQ(w.table.reloads, reloads + 1);
    EXPECT_TRUE(w.c().jobList().empty());
}

TEST(Drawer, AVideoFileOpensOneDrawerWithOneRedLabel) {
    fakes::Window w;
    // An audio file goes first, to show that the drawer counted below comes from the video and not
    // from any intake.
    w.dropArea.performDragOperation({F().wav});
    EXPECT_TRUE(w.drawers.creations.empty()) << "no drawer for an audio file";

    w.c().acceptDrop(&w.table, {F().video}, 0, 0);
    // Must stop the test on failure, since the lines below index the first creation and follow the
    // last drawer.
    ASSERT_EQ(w.drawers.creations.size(), 1u);
    EXPECT_EQ(w.drawers.creations[0].contentSize, (platform::Size{570, 80}));
    EXPECT_EQ(w.drawers.creations[0].edge, platform::RectEdge::MinY);
    fakes::FakeDrawer *drawer = w.drawers.last;
    EXPECT_EQ(w.c().bottomDrawer(), drawer);
    EXPECT_TRUE(drawer->isOpen());
    EXPECT_EQ(drawer->parent, &w.window);
    EXPECT_EQ(drawer->minSize, (platform::Size{570, 80}));
    EXPECT_EQ(drawer->maxSize, (platform::Size{570, 80}));
    EXPECT_EQ(drawer->openedEdges, std::vector<platform::RectEdge>{platform::RectEdge::MinY});
    ASSERT_EQ(drawer->labels.size(), 1u);
    const platform::LabelSpec &label = drawer->labels[0];
    EXPECT_EQ(label.frame, platform::makeRect(0, 5, 565, 60));
    EXPECT_EQ(label.fontSize, 16);
    EXPECT_TRUE(label.redText);
    EXPECT_FALSE(label.bordered);
    EXPECT_FALSE(label.editable);
    EXPECT_FALSE(label.drawsBackground);
    EXPECT_EQ(label.text, fakes::FakeLocalization::textFor(app::text::kVideoWarning));
    // The width is logged with six decimals, as %f prints 570.
    EXPECT_TRUE(w.log.contains("drawer:570.000000"));

    // Opened again (reset, another video, directly): still one drawer, one label.
    w.c().action_reset();
    // Reset closes the drawer but keeps the object, which is why the pointer is still used below.
    EXPECT_FALSE(drawer->isOpen());
    fixtures::TempDir dir;
    // The copy has an upper-case extension, which must count as video too.
    w.dropArea.performDragOperation({media::copyTo(F().video, dir.path(), "CLIP.MKV")});
    w.c().openDrawer();
    EXPECT_EQ(w.drawers.creations.size(), 1u);
    EXPECT_EQ(drawer->labels.size(), 1u);
    EXPECT_TRUE(drawer->isOpen());
    // One line for each opening: the first video, the copy and the direct call, which logs
    // although the drawer is already open.
    EXPECT_EQ(w.log.countPrefix("drawer:"), 3u);
}

// The warning also has to come when a video enters by replacement: the click on row 0 brings up
// the panel, and its answer puts the clip in place of the WAV.
TEST(Drawer, ReplacingARowWithAVideoFileOpensIt) {
    fakes::Window w;
    w.add({F().wav, F().flac});
    w.table.click(0, 0);
    w.panels.ok({F().video});
    EXPECT_EQ(w.drawers.creations.size(), 1u);
    EXPECT_TRUE(w.drawers.last->isOpen());
}

}  // namespace
