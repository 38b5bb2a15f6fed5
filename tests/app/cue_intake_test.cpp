// The window's intake of cue sheets: the tracks listed with their names and
// durations (the image not again by itself), a sheet that cannot be used
// named in the intake's alert with its reason, and the batch given each track's span and tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/harness.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

TEST(CueIntake, ASheetListsItsTracksOnceAndTheBatchGetsTheirSpans) {
    fixtures::TempDir in, out;
    fs::create_directories(in.path() / "album");
    ASSERT_TRUE(fixtures::makeTone(in.path() / "album" / "disc.flac", 3.0, 44100, 2, {"-c:a", "flac"}));
    std::ofstream(in.path() / "album" / "disc.cue")
        << "TITLE \"Disc\"\nFILE \"disc.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n";
    const fs::path late = in.path() / "late.cue";
    std::ofstream(late) << "FILE \"album/disc.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:09:00\n";

    fakes::Window w;
    w.dropArea.performDragOperation({(in.path() / "album").string(), late.string()});
    EXPECT_EQ(w.table.column(app::kColumnFile), (Paths{"01 One", "02 Two"}));
    EXPECT_EQ(w.table.column(app::kColumnDuration), (Paths{"00:00:01.000", "00:00:02.000"}));
    // The intake's one alert names the sheet with its reason.
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.panels.alerts[0].message, fakes::FakeLocalization::textFor("refused_file"));
    EXPECT_EQ(w.panels.alerts[0].informativeText, "late.cue: " + fakes::FakeLocalization::textFor("cue.past_the_end"));

    // The sheet again, by itself: its tracks are listed already.
    w.add({(in.path() / "album" / "disc.cue").string()});
    EXPECT_EQ(w.c().jobList().count(), 2u);

    w.chooseFolder(out.path().string());
    w.c().action_convert();
    ASSERT_EQ(w.runner.starts.size(), 1u);
    const std::vector<BatchEntry> &entries = w.runner.starts[0].entries;
    ASSERT_EQ(entries.size(), 2u);
    const std::string image = (in.path() / "album" / "disc.flac").string();
    EXPECT_EQ(entries[0].input, image);
    EXPECT_EQ(entries[1].input, image);
    EXPECT_EQ(entries[0].output, (out.path() / "01 One.mp3").string());
    EXPECT_EQ(entries[1].output, (out.path() / "02 Two.mp3").string());
    EXPECT_EQ(entries[0].span.start, 0);
    EXPECT_EQ(entries[0].span.end, 75);
    EXPECT_EQ(entries[1].span.start, 75);
    EXPECT_EQ(entries[1].span.end, 0);
    EXPECT_EQ(entries[1].span.rate, 75);
    EXPECT_EQ(entries[1].tags, (TagList{{"title", "Two"}, {"album", "Disc"}, {"track", "2/2"}}));
}

}  // namespace
