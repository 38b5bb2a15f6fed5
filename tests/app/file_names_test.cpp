// The window's file names: a pattern from the preferences names the list
// from the files' tags, the table shows every job's final name, the dialog
// gets a preview of the first job's name and the refusal of a pattern that
// cannot be used, and the choice is kept for the next run.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/harness.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// The slashes make folders and :02 pads the track to two digits. With artist AC/DC, album Live and
// track 3 the result is "AC-DC/Live/03 What? Now": the artist serves where no album artist is
// tagged, and a slash inside a tag becomes a dash instead of another folder.
constexpr const char *kAlbumPattern = "{albumartist}/{album}/{track:02} {title}";

// Leaves the other preferences at their defaults, so whole Preferences values can be compared with
// ==.
platform::Preferences named(const std::string &pattern, bool portable = false) {
    platform::Preferences p;
    p.name_pattern = pattern;
    p.portable_names = portable;
    return p;
}

// Two files whose tags lead to the same name, with characters that need replacing: the slash in
// the artist in both modes, the question mark only with portable names.
class FileNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::makeTone(dir / "one.flac", 0.2, 44100, 2,
                                       {"-metadata", "title=What? Now", "-metadata", "artist=AC/DC", "-metadata",
                                        "album=Live", "-metadata", "track=3/12"}));
        // The track is "3" here and "3/12" in the first file. Both give 03, so the two names
        // collide under the album pattern.
        ASSERT_TRUE(fixtures::makeTone(dir / "two.flac", 0.2, 44100, 2,
                                       {"-metadata", "title=What? Now", "-metadata", "artist=AC/DC", "-metadata",
                                        "album=Live", "-metadata", "track=3"}));
        fs::create_directory(out());
    }
    std::string out() const { return (dir / "out").string(); }
    fixtures::TempDir dir;
};

TEST_F(FileNames, APatternNamesTheListAndTheTableShowsEachFinalName) {
    fakes::Window w;
    w.dropArea.performDragOperation({(dir / "one.flac").string(), (dir / "two.flac").string()});
    w.chooseFolder(out());
    EXPECT_EQ(w.table.column(app::kColumnName), (Paths{"one.mp3", "two.mp3"}));

    // The jobs are already listed when the pattern is set, so this also checks that existing jobs
    // are renamed.
    w.c().setPreferences(named(kAlbumPattern));
    const std::string album = out() + "/AC-DC/Live";
    EXPECT_EQ(w.c().jobList().nodeArray()[0].outputFile, album + "/03 What? Now.mp3");
    // The first job already holds the name, so the second gets _0, although neither file is on
    // disk yet.
    EXPECT_EQ(w.c().jobList().nodeArray()[1].outputFile, album + "/03 What? Now_0.mp3");
    EXPECT_EQ(w.table.column(app::kColumnPath), (Paths{album, album}));
    EXPECT_EQ(w.table.column(app::kColumnName), (Paths{"03 What? Now.mp3", "03 What? Now_0.mp3"}));

    // Names safe for sticks, asked for on a file system that takes any name.
    w.c().setPreferences(named(kAlbumPattern, true));
    // The replacement does not undo the numbering: both names still collide after ? becomes _, and
    // the second keeps its _0.
    EXPECT_EQ(w.table.column(app::kColumnName), (Paths{"03 What_ Now.mp3", "03 What_ Now_0.mp3"}));

    w.c().action_convert();
    ASSERT_EQ(w.runner.starts.size(), 1u);
    EXPECT_EQ(w.runner.starts[0].entries[1].output, album + "/03 What_ Now_0.mp3");
    EXPECT_EQ(w.runner.starts[0].settings.name_pattern, kAlbumPattern);
    // The runner is a fake that writes nothing, so these folders can only come from the window's
    // side.
    EXPECT_TRUE(fs::is_directory(album)) << "the pattern's folders exist before the batch writes";
}

TEST_F(FileNames, TheDialogPreviewsTheFirstNameAndRefusesUnknownFields) {
    fakes::Window w;
    w.c().action_preferences();
    ASSERT_EQ(w.preferencesPanel.requests.size(), 1u);
    const platform::NamePreviewer preview = w.preferencesPanel.requests[0].preview;
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview(named(kAlbumPattern)).text, "") << "no job, no name";
    w.preferencesPanel.answer(platform::ModalResponseCancel, {});

    w.dropArea.performDragOperation({(dir / "one.flac").string()});
    w.c().action_preferences();
    // The previewer takes the preferences as an argument, so the cases below can try patterns
    // without setPreferences being called.
    const platform::NamePreviewer withJob = w.preferencesPanel.requests[0].preview;
    const struct {
        platform::Preferences preferences;
        // When usable is false, text holds the reason for the refusal instead of a name.
        bool usable;
        const char *text;
    } cases[] = {
        {named(""), true, "one.mp3"},
        {named(kAlbumPattern), true, "AC-DC/Live/03 What? Now.mp3"},
        {named(kAlbumPattern, true), true, "AC-DC/Live/03 What_ Now.mp3"},
        {named("{artist} - {titel}"), false, "unknown field {titel} in the name pattern"},
    };
    for (const auto &c : cases) {
        const platform::NamePreview shown = withJob(c.preferences);
        EXPECT_EQ(shown.usable, c.usable) << c.preferences.name_pattern;
        EXPECT_EQ(shown.text, c.text);
    }
}

TEST_F(FileNames, TheChoiceIsKeptForTheNextRun) {
    std::map<std::string, std::string> kept;
    {
        fakes::Window first;
        first.c().setPreferences(named(kAlbumPattern, true));
        // Copied out before the first window is destroyed at the end of the block; the map then
        // plays the part of the stored settings for the next run.
        kept = first.settings.values;
    }
    fakes::Window next("file:///usr/share/mp3mill/help/", kept);
    EXPECT_EQ(next.c().preferences(), named(kAlbumPattern, true));
    // A stored pattern that cannot be used is not brought back.
    kept["preferences/namePattern"] = "{nope}";
    // Only the pattern entry was changed. The expected empty pattern means jobs are named after
    // their source files again.
    fakes::Window edited("file:///usr/share/mp3mill/help/", kept);
    EXPECT_EQ(edited.c().preferences().name_pattern, "");
}

}  // namespace
