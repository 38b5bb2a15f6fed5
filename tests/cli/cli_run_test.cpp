// The mp3mill-cli program run as a user runs it: its outputs, its lines on
// stdout (text and JSON), its exit statuses, and a stop by SIGINT/SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "tests/cli/program_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

namespace {

namespace fs = std::filesystem;

using clitest::readAll;

class CliRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "in" / "D" / "sub");
        fs::create_directories(dir / "out");
        ASSERT_TRUE(fixtures::makeTone(dir / "in" / "good.flac", 1.0));
        ASSERT_TRUE(fixtures::makeTone(dir / "in" / "tagged.wav", 1.0, 48000, 1,
                                       {"-metadata", "title=Night Song", "-metadata", "artist=The Band"}));
        ASSERT_TRUE(fixtures::makeTone(dir / "in" / "D" / "one.ogg", 0.5, 22050, 2, {"-c:a", "flac"}));
        ASSERT_TRUE(fixtures::makeTone(dir / "in" / "D" / "sub" / "two.flac", 0.5));
        fixtures::writeRandomBytes(dir / "in" / "noise.flac", 8192);
    }

    std::string in(const std::string &name) const { return (dir / "in" / name).string(); }
    std::string out(const std::string &name) const { return (dir / "out" / name).string(); }
    // Runs the program to its end.
    int run(const std::vector<std::string> &args) {
        clitest::Run program(dir.path(), "run", args);
        const int status = program.wait();
        stdout_ = program.out();
        stderr_ = program.err();
        return status;
    }

    fixtures::TempDir dir;
    std::string stdout_, stderr_;
};

TEST_F(CliRun, ConvertsFilesAndFoldersAndReportsEachInputInOrder) {
    // The status is 1 because two inputs are refused, although four files are converted. The
    // folder D stands for two inputs, and only the first mention of good.flac is converted.
    EXPECT_EQ(run({"-o", out(""), in("good.flac"), in("noise.flac"), in("tagged.wav"), in("D"), in("good.flac")}), 1)
        << stderr_;
    EXPECT_EQ(stdout_, "converted " + in("good.flac") + " -> " + out("good.mp3") + "\n" +
                           "refused " + in("noise.flac") + ": not media\n" +
                           "converted " + in("tagged.wav") + " -> " + out("tagged.mp3") + "\n" +
                           "converted " + in("D/one.ogg") + " -> " + out("one.mp3") + "\n" +
                           "converted " + in("D/sub/two.flac") + " -> " + out("two.mp3") + "\n" +
                           "refused " + in("good.flac") + ": duplicate\n");
    EXPECT_EQ(stderr_, "");  // no terminal: no status line
    for (const char *name : {"good.mp3", "tagged.mp3", "one.mp3", "two.mp3"}) {
        SCOPED_TRACE(name);
        fixtures::expectMp3(fixtures::readMedia(out(name)), 320000);
    }
    const fixtures::MediaInfo tagged = fixtures::readMedia(out("tagged.mp3"));
    EXPECT_EQ(tagged.tags.count("title") ? tagged.tags.at("title") : "", "Night Song");
    EXPECT_EQ(tagged.tags.count("artist") ? tagged.tags.at("artist") : "", "The Band");
    // Nothing else there: no output of the refused inputs.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 4);
}

TEST_F(CliRun, JsonLinesWithTheAudioWritten) {
    EXPECT_EQ(run({"--json", "-o", out(""), in("noise.flac"), in("good.flac"), in("D/one.ogg")}), 1) << stderr_;
    // The seconds written vary by an encoder frame; they are checked apart.
    const std::regex seconds(R"("seconds":([0-9]+\.[0-9]{3})\})");
    std::vector<double> written;
    for (std::sregex_iterator it(stdout_.begin(), stdout_.end(), seconds), end; it != end; ++it)
        written.push_back(std::stod((*it)[1]));
    // Three matches show that each input's line ends in a seconds field with three decimals, the
    // refused one included.
    ASSERT_EQ(written.size(), 3u) << stdout_;
    EXPECT_EQ(written[0], 0.0);
    EXPECT_NEAR(written[1], 1.0, 0.05);
    EXPECT_NEAR(written[2], 0.5, 0.05);
    // With the times masked as S the rest is compared byte for byte, which fixes the field order
    // and requires an unquoted null for a missing output or reason.
    EXPECT_EQ(std::regex_replace(stdout_, seconds, R"("seconds":S})"),
              R"({"input":")" + in("noise.flac") +
                  R"(","output":null,"status":"refused","reason":"not media","seconds":S})" "\n"
                  R"({"input":")" + in("good.flac") + R"(","output":")" + out("good.mp3") +
                  R"(","status":"converted","reason":null,"seconds":S})" "\n"
                  R"({"input":")" + in("D/one.ogg") + R"(","output":")" + out("one.mp3") +
                  R"(","status":"converted","reason":null,"seconds":S})" "\n");
}

TEST_F(CliRun, AllConvertedKeepingStructureWithoutOverwriting) {
    fs::create_directories(dir / "out" / "D");
    // The taken name forces a numbered one: D/one.ogg must become D/one_0.mp3 and leave this file
    // as it is.
    std::ofstream(dir / "out" / "D" / "one.mp3") << "not ours";
    EXPECT_EQ(run({"-q", "-b", "128", "-j", "2", "--keep-structure", "-o", out(""), in("D"), in("good.flac")}), 0)
        << stderr_;
    EXPECT_EQ(stdout_, "converted " + in("D/one.ogg") + " -> " + out("D/one_0.mp3") + "\n" +
                           "converted " + in("D/sub/two.flac") + " -> " + out("D/sub/two.mp3") + "\n" +
                           "converted " + in("good.flac") + " -> " + out("good.mp3") + "\n");
    EXPECT_EQ(readAll(dir / "out" / "D" / "one.mp3"), "not ours");
    for (const char *name : {"D/one_0.mp3", "D/sub/two.mp3", "good.mp3"}) {
        SCOPED_TRACE(name);
        fixtures::expectMp3(fixtures::readMedia(out(name)), 128000);
    }
}

TEST_F(CliRun, AnEntryTheEngineFailsIsReportedWithItsReason) {
    std::ofstream(dir / "out" / "D") << "a file where the folder D would go";
    // D/one.ogg named directly has no folder to keep, so it converts to out/one.mp3. The folder D
    // then brings it again as a duplicate, its other file fails, and good.flac shows that the
    // batch goes on after a failure.
    EXPECT_EQ(run({"--keep-structure", "-o", out(""), in("D/one.ogg"), in("D"), in("good.flac")}), 1) << stderr_;
    const std::string reason = failure_reason_text(FAILURE_NO_OUTPUT_FOLDER);
    EXPECT_EQ(stdout_, "converted " + in("D/one.ogg") + " -> " + out("one.mp3") + "\n" +
                           "refused " + in("D/one.ogg") + ": duplicate\n" +
                           "failed " + in("D/sub/two.flac") + ": " + reason + "\n" +
                           "converted " + in("good.flac") + " -> " + out("good.mp3") + "\n");
}

TEST_F(CliRun, UsageErrorsHelpAndVersion) {
    std::ofstream(dir / "a_file") << "x";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string stdoutStart, stderrStart;
    } cases[] = {
        {{"--bogus", "-o", out(""), in("good.flac")}, 2, "", "mp3mill-cli: unknown option --bogus\nusage: "},
        {{"-b", "100", "-o", out(""), in("good.flac")}, 2, "", "mp3mill-cli: -b 100: the bit rate must be"},
        {{in("good.flac")}, 2, "", "mp3mill-cli: no output folder (-o DIR)\nusage: "},
        {{"-o", out("")}, 2, "", "mp3mill-cli: no file or folder to convert\nusage: "},
        {{"-o", out("missing"), in("good.flac")}, 2, "", "mp3mill-cli: " + out("missing") + " is not a folder\nusage: "},
        {{"-o", (dir / "a_file").string(), in("good.flac")}, 2, "", "mp3mill-cli: " + (dir / "a_file").string() + " is not a folder\n"},
        {{"--help"}, 0, "usage: mp3mill-cli -o DIR", ""},
        {{"--version"}, 0, "mp3mill-cli " MP3MILL_VERSION "\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(stdout_.substr(0, c.stdoutStart.size()), c.stdoutStart);
        EXPECT_EQ(stderr_.substr(0, c.stderrStart.size()), c.stderrStart);
        // An empty expected start matches any text above, so these two checks are what require the
        // other stream to be silent.
        EXPECT_EQ(stdout_.empty(), c.stdoutStart.empty());
        EXPECT_EQ(stderr_.empty(), c.stderrStart.empty());
    }
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(CliRun, SignalStopsTheBatchKeepingAShorterMp3) {
    constexpr double kLongSeconds = 60;
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "long.flac", kLongSeconds, 44100, 2, {"-c:a", "flac"}));
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signal);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        clitest::Run program(dir.path(), "run", {"-j", "1", "-o", out(""), in("long.flac"), in("good.flac")});
        // The stop must come while the long file is being written.
        const fs::path output = dir / "out" / "long.mp3";
        for (int i = 0; i < 3000 && program.writtenIn(dir / "out") <= 64 * 1024; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        program.signal(c.signal);
        EXPECT_EQ(program.wait(), c.status) << program.err();
        EXPECT_EQ(program.diedBy(), c.signal) << "the shell must see a death by the signal";
        EXPECT_EQ(program.out(), "stopped " + in("long.flac") + " -> " + output.string() + "\n" +
                                     "stopped " + in("good.flac") + ": not started\n");
        const fixtures::MediaInfo info = fixtures::readMedia(output);
        fixtures::expectMp3(info, 320000);
        EXPECT_GT(info.decodedSamples, 0);
        EXPECT_LT(info.decodedSamples, static_cast<int64_t>(kLongSeconds * 44100 / 2));
        EXPECT_FALSE(fs::exists(dir / "out" / "good.mp3"));
    }
}

// A signal while the inputs are still walked and probed ends the program
// at once: nothing is converted, no line is printed, and the shell sees the
// death by the signal. A folder of thousands of files keeps the probing
// going well after the program has blocked its signals (which is when the
// signal is sent).
TEST_F(CliRun, SignalWhileProbingEndsAtOnce) {
    const fs::path many = dir / "in" / "many";
    fs::create_directories(many);
    for (int i = 0; i < 3000; ++i) fs::create_hard_link(dir / "in" / "good.flac", many / (std::to_string(i) + ".flac"));
    clitest::Run program(dir.path(), "run", {"-o", out(""), many.string()});
    for (int i = 0; i < 2000 && !program.blocksSigint(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    program.signal(SIGINT);
    EXPECT_EQ(program.wait(std::chrono::seconds(60)), 130);
    EXPECT_EQ(program.diedBy(), SIGINT);
    EXPECT_EQ(program.out(), "") << "the signal was taken only after the probing";
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// A second signal ends the program at once, without finishing the file in
// flight: it is either gone (its output never had a name) or, had the stop
// finished it already, a complete MP3; never a partial file under its name.
TEST_F(CliRun, SecondSignalEndsAtOnce) {
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "long.flac", 60, 44100, 2, {"-c:a", "flac"}));
    clitest::Run program(dir.path(), "run", {"-j", "1", "-o", out(""), in("long.flac"), in("good.flac")});
    for (int i = 0; i < 3000 && program.writtenIn(dir / "out") <= 64 * 1024; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    program.signal(SIGINT);
    program.signal(SIGINT);
    EXPECT_EQ(program.wait(), 130);
    EXPECT_EQ(program.diedBy(), SIGINT);
    if (fs::exists(out("long.mp3"))) fixtures::expectMp3(fixtures::readMedia(out("long.mp3")), 320000);
    EXPECT_FALSE(fs::exists(out("good.mp3")));
}

// `mp3mill-cli ... | head -1`: once the reader has gone, the report stops
// and the batch goes on to its end, every file converted.
TEST_F(CliRun, ClosedStandardOutputStopsTheReportNotTheBatch) {
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "later.flac", 20, 44100, 2, {"-c:a", "flac"}));
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);  // the program holds the write end only
    clitest::Run program(dir.path(), "run", {"-j", "1", "-o", out(""), in("good.flac"), in("later.flac"), in("D")},
                         "/dev/null", "", pipeFds[1]);
    close(pipeFds[1]);
    std::string first;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') first += c;
    close(pipeFds[0]);  // as head does after its line
    EXPECT_EQ(first, "converted " + in("good.flac") + " -> " + out("good.mp3"));
    EXPECT_EQ(program.wait(), 0) << program.err();
    EXPECT_EQ(program.diedBy(), 0);
    for (const char *name : {"good.mp3", "later.mp3", "one.mp3", "two.mp3"}) {
        SCOPED_TRACE(name);
        fixtures::expectMp3(fixtures::readMedia(out(name)), 320000);
    }
}

}  // namespace

namespace {

// A folder with a disc image and its sheet gives one MP3 per track, each
// input named "<sheet>#<n>" in the lines and JSON; a sheet that cannot be
// used is refused with the reason.
TEST_F(CliRun, ADiscImageWithItsSheetBecomesItsTracks) {
    fs::create_directories(dir / "in" / "album");
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "album" / "disc.flac", 3.0, 44100, 2, {"-c:a", "flac"}));
    // The sheet names disc.wav while the folder holds disc.flac, so the image must be found
    // despite the other extension. Times are minutes, seconds and frames.
    std::ofstream(dir / "in" / "album" / "disc.cue")
        << "TITLE \"Disc\"\nFILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 00:01:00\n    INDEX 01 00:01:20\n";
    std::ofstream(dir / "in" / "late.cue") << "FILE \"album/disc.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:09:00\n";
    EXPECT_EQ(run({"--json", "-o", out(""), in("album"), in("late.cue")}), 1) << stderr_;
    const std::regex seconds(R"("seconds":([0-9]+\.[0-9]{3})\})");
    // disc.flac gets no line of its own: the tracks of its sheet stand for it.
    const std::string sheet = in("album/disc.cue");
    EXPECT_EQ(std::regex_replace(stdout_, seconds, R"("seconds":S})"),
              R"({"input":")" + sheet + R"(#1","output":")" + out("01 One.mp3") +
                  R"(","status":"converted","reason":null,"seconds":S})" "\n"
                  R"({"input":")" + sheet + R"(#2","output":")" + out("02 Two.mp3") +
                  R"(","status":"converted","reason":null,"seconds":S})" "\n"
                  R"({"input":")" + in("late.cue") +
                  R"(","output":null,"status":"refused","reason":"the cue sheet's times go past the end of its file","seconds":S})" "\n");
    // Track 2 starts at its INDEX 01, 1 s and 20 frames, or 75 + 20 = 95 frames. At 588 samples a
    // frame (44100 / 75) that is 55860, so the gap from INDEX 00 belongs to track 1.
    EXPECT_EQ(fixtures::readMedia(out("01 One.mp3")).decodedSamples, (75 + 20) * 588);
    // The last track runs to the end of the image: 3 s is 132300 samples, and 132300 - 55860
    // leaves 76440.
    EXPECT_EQ(fixtures::readMedia(out("02 Two.mp3")).decodedSamples,
              fixtures::readMedia(in("album/disc.flac")).decodedSamples - (75 + 20) * 588);
}

// --replaygain: every MP3 gets its track values (the JSON line has them as
// the tags hold them) and the album values of its album: the files of one
// folder with one album tag share theirs, the untagged files of a folder
// have an album of their own.
TEST_F(CliRun, LoudnessTagsByAlbum) {
    fs::create_directories(dir / "in" / "A");
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "A" / "1.flac", 1.0, 44100, 2, {"-metadata", "album=X"}));
    // The lower volume gives this file a gain unlike the first one's, so a shared album value can
    // be told from a track value.
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "A" / "2.flac", 2.0, 44100, 2,
                                   {"-metadata", "album=X", "-af", "volume=0.2"}));
    ASSERT_TRUE(fixtures::makeTone(dir / "in" / "A" / "3.flac", 1.0, 44100, 2, {"-af", "volume=0.5"}));
    EXPECT_EQ(run({"--replaygain", "--json", "-q", "-o", out(""), in("A"), in("good.flac")}), 0) << stderr_;

    std::map<std::string, std::map<std::string, std::string>> tags;
    for (const char *name : {"1.mp3", "2.mp3", "3.mp3", "good.mp3"}) tags[name] = fixtures::readMedia(out(name)).tags;
    // Group 1 is the file name after the last slash; groups 2 and 3 are the gain and peak that end
    // the line.
    const std::regex values(R"re("output":"[^"]*/([^/"]+)","status":"converted".*"track_gain":(-?[0-9.]+),"track_peak":([0-9.]+)\})re");
    int lines = 0;
    for (std::sregex_iterator it(stdout_.begin(), stdout_.end(), values), end; it != end; ++it, ++lines) {
        const auto &file = tags.at((*it)[1]);
        EXPECT_EQ((*it)[2].str() + " dB", file.at("REPLAYGAIN_TRACK_GAIN"));
        EXPECT_EQ((*it)[3].str(), file.at("REPLAYGAIN_TRACK_PEAK"));
    }
    // Without the count, a pattern that matched nothing would skip the loop and pass.
    EXPECT_EQ(lines, 4) << stdout_;
    EXPECT_EQ(tags["1.mp3"].at("REPLAYGAIN_ALBUM_GAIN"), tags["2.mp3"].at("REPLAYGAIN_ALBUM_GAIN"));
    EXPECT_NE(tags["1.mp3"].at("REPLAYGAIN_ALBUM_GAIN"), tags["1.mp3"].at("REPLAYGAIN_TRACK_GAIN"));
    for (const char *alone : {"3.mp3", "good.mp3"}) {
        EXPECT_EQ(tags[alone].at("REPLAYGAIN_ALBUM_GAIN"), tags[alone].at("REPLAYGAIN_TRACK_GAIN")) << alone;
        EXPECT_EQ(tags[alone].at("REPLAYGAIN_ALBUM_PEAK"), tags[alone].at("REPLAYGAIN_TRACK_PEAK")) << alone;
    }
}

}  // namespace
