// From command-line paths to one batch: refusals, and the output names by
// the window's rule, flat or keeping the folders' structure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/intake.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;

// Checks the planning step alone: planBatch turns command-line paths into input records and batch
// entries, and the tests look at these without running a batch. plan() calls it on paths below the
// temporary folder and flattens the result into one text line per input, in order, with either an
// output path or a refusal. SetUp gives two files the stem a and two the stem x, so flat naming
// must resolve clashes that keeping the folders avoids. The cue sheet test builds its own files
// and calls planBatch directly.
class CliIntake : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "D" / "sub");
        fs::create_directories(dir / "E");
        fs::create_directories(dir / "out");
        ASSERT_TRUE(fixtures::makeTone(dir / "a.flac", 0.2));
        ASSERT_TRUE(fixtures::makeTone(dir / "D" / "a.wav", 0.2));
        ASSERT_TRUE(fixtures::makeTone(dir / "D" / "sub" / "x.flac", 0.2));
        ASSERT_TRUE(fixtures::makeTone(dir / "E" / "x.ogg", 0.2, 44100, 2, {"-c:a", "flac"}));
        ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=0.2:size=64x64", "-c:v", "mpeg4",
                                         (dir / "video_only.avi").string()}));
        fixtures::writeRandomBytes(dir / "noise.bin", 4096);
    }

    // One line per input: path relative to dir, then the output relative to
    // dir or the refusal.
    std::vector<std::string> plan(std::vector<std::string> paths, bool keepStructure) {
        cli::Options options;
        options.outputFolder = (dir / "out").string() + "/";
        options.settings.keep_folder_structure = keepStructure;
        for (std::string &path : paths) options.paths.push_back((dir.path() / path).string());
        const cli::Plan result = cli::planBatch(options);
        std::vector<std::string> lines;
        for (const cli::PlannedInput &input : result.inputs) {
            // The relative path is worked out on the text alone, so a ".." in the input stays
            // visible in the line.
            std::string line = fs::path(input.path).lexically_relative(dir.path()).string() + " ";
            // A negative entry marks a refusal, with its reason in refusal; otherwise entry is an
            // index into result.entries, and at() throws if it is out of range.
            if (input.entry < 0) {
                line += "refused: " + input.refusal;
            } else {
                const BatchEntry &entry = result.entries.at(static_cast<std::size_t>(input.entry));
                EXPECT_EQ(entry.input, input.path);
                line += "-> " + fs::path(entry.output).lexically_relative(dir.path()).string();
            }
            lines.push_back(line);
        }
        return lines;
    }

    fixtures::TempDir dir;
};

TEST_F(CliIntake, RefusesWhatTheBatchCannotConvert) {
    const std::vector<std::string> expected = {
        "noise.bin refused: not media",
        "video_only.avi refused: no audio",
        "missing.flac refused: no such file",
        "a.flac -> out/a.mp3",
        "a.flac refused: duplicate",
        "D/../a.flac refused: duplicate",
    };
    // Duplicates go by the file, not the spelling: D/../a.flac is a.flac again.
    EXPECT_EQ(plan({"noise.bin", "video_only.avi", "missing.flac", "a.flac", "a.flac", "D/../a.flac"}, false),
              expected);
}

TEST_F(CliIntake, FlatOutputNamesFollowTheWindowsRule) {
    // a.mp3 exists on disk, so a.flac gets a_0. D/a.wav then gets a_1 although a_0 is only
    // planned: names given out earlier in the batch count as taken too.
    std::ofstream(dir / "out" / "a.mp3") << "taken";
    const std::vector<std::string> expected = {
        "a.flac -> out/a_0.mp3",
        "D/a.wav -> out/a_1.mp3",
        "D/sub/x.flac -> out/x.mp3",
        "E/x.ogg -> out/x_0.mp3",
    };
    EXPECT_EQ(plan({"a.flac", "D", "E"}, false), expected);
    EXPECT_FALSE(fs::exists(dir / "out" / "D"));
}

TEST_F(CliIntake, KeepStructureNamesInsideEachFolder) {
    std::vector<std::string> expected = {
        "a.flac -> out/a.mp3",
        "D/a.wav -> out/D/a.mp3",
        "D/sub/x.flac -> out/D/sub/x.mp3",
        "E/x.ogg -> out/E/x.mp3",
    };
    EXPECT_EQ(plan({"a.flac", "D", "E"}, true), expected);
    // Planning itself makes the folders, as no conversion has run by this point.
    EXPECT_TRUE(fs::is_directory(dir / "out" / "D" / "sub"));

    // A folder spelled with ".." is named after the folder it is, never
    // written above the output folder.
    expected = {
        "D/sub/../a.wav -> out/D/a.mp3",
        "D/sub/../sub/x.flac -> out/D/sub/x.mp3",
    };
    EXPECT_EQ(plan({"D/sub/.."}, true), expected);
}

}  // namespace

namespace {

// A sheet's tracks are named "NN Title" by default, or by the name pattern
// from the sheet's values; a title's '/' never makes a folder.
TEST(CliCueIntake, TracksAreNamedByDefaultOrByThePattern) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::makeTone(dir / "disc.flac", 3.0, 44100, 2, {"-c:a", "flac"}));
    // The titles hold two traps: a slash that could be read as a folder, and a dot that could be
    // taken for the start of an extension.
    std::ofstream(dir / "disc.cue") << "PERFORMER \"The Band\"\nTITLE \"The Disc\"\nFILE \"disc.flac\" WAVE\n"
                                       "  TRACK 01 AUDIO\n    TITLE \"A/B\"\n    INDEX 01 00:00:00\n"
                                       "  TRACK 02 AUDIO\n    TITLE \"Mr. Blue\"\n    INDEX 01 00:01:00\n";
    for (const std::string pattern : {"", "{albumartist}/{album}/{track:02} {title}"}) {
        SCOPED_TRACE(pattern);
        cli::Options options;
        options.outputFolder = (dir / "out").string();
        options.settings.name_pattern = pattern;
        options.paths = {(dir / "disc.cue").string()};
        const cli::Plan plan = cli::planBatch(options);
        std::vector<std::string> lines;
        for (const cli::PlannedInput &input : plan.inputs) {
            ASSERT_GE(input.entry, 0) << input.refusal;
            const BatchEntry &entry = plan.entries.at(static_cast<std::size_t>(input.entry));
            // Both tracks read the same image, while input.path is the sheet's name with #1 or #2,
            // hence the comparison with disc.flac.
            EXPECT_EQ(entry.input, (dir / "disc.flac").string());
            lines.push_back(fs::path(input.path).filename().string() + " -> " +
                            fs::path(entry.output).lexically_relative(dir / "out").string());
        }
        // Slashes written in the pattern do make folders, while the one in the title A/B becomes a
        // dash. {track:02} pads 1 to 01, so both patterns give the same file names.
        const std::string folder = pattern.empty() ? "" : "The Band/The Disc/";
        EXPECT_EQ(lines, (std::vector<std::string>{"disc.cue#1 -> " + folder + "01 A-B.mp3",
                                                   "disc.cue#2 -> " + folder + "02 Mr. Blue.mp3"}));
    }
}

}  // namespace
