// mp3mill-cli naming its outputs from tags, as a user runs it: hostile tag
// values stay inside the output folder, over-long names convert on every
// run, and unknown pattern fields are usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/fuse_volume.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

namespace {

namespace fs = std::filesystem;

struct CliResult {
    int status = -1;
    std::string out, err;
};

// Runs the program to its end; nothing of the run is left in work.
CliResult runCli(const fs::path &work, std::vector<std::string> args) {
    clitest::Run program(work, "run", std::move(args));
    CliResult run;
    run.status = program.wait();
    run.out = program.out();
    run.err = program.err();
    return run;
}

// Every file below folder, relative to it.
std::set<std::string> filesBelow(const fs::path &folder) {
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

std::string repeat(const std::string &piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

constexpr const char *kAlbumPattern = "{albumartist}/{album}/{track:02} {title}";

class CliNames : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir / "in"), fs::create_directories(dir / "out"); }
    std::string in(const std::string &name) const { return (dir / "in" / name).string(); }
    std::string out(const std::string &name) const { return (dir / "out" / name).string(); }
    fixtures::TempDir dir;
};

TEST_F(CliNames, HostileTagsNameFilesInsideTheOutputFolderOnly) {
    const auto tagged = [](std::vector<std::pair<std::string, std::string>> tags) {
        std::vector<std::string> extra;
        for (auto &[key, value] : tags) extra.insert(extra.end(), {"-metadata", key + "=" + value});
        return extra;
    };
    ASSERT_TRUE(fixtures::makeTone(in("a.flac"), 0.3, 44100, 2,
                                   tagged({{"title", "Night Song"}, {"artist", "AC/DC"},
                                           {"album_artist", "../../escape"}, {"album", ".hidden"},
                                           {"track", "3/12"}})));
    ASSERT_TRUE(fixtures::makeTone(in("b.flac"), 0.3, 44100, 2,
                                   tagged({{"title", "/etc/passwd"}, {"artist", repeat("\xC3\xA9", 200)},
                                           {"album", ".."}, {"track", "11"}})));
    ASSERT_TRUE(fixtures::makeTone(in("take 1.flac"), 0.3));
    const CliResult run = runCli(dir.path(), {"-q", "-o", out(""), "--name", kAlbumPattern, in("")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // 400 bytes of é as a folder name: cut to 254 bytes (127 characters).
    const std::string longArtist = repeat("\xC3\xA9", 127);
    const std::set<std::string> expected = {
        "_.-..-escape/_hidden/03 Night Song.mp3",
        longArtist + "/_/11 -etc-passwd.mp3",
        "Unknown Artist/Unknown Album/take 1.mp3",
    };
    EXPECT_EQ(filesBelow(dir / "out"), expected);
    EXPECT_EQ(filesBelow(dir.path()).size(), expected.size() + 3) << "nothing written beside out/";
    for (const std::string &name : expected) {
        SCOPED_TRACE(name);
        fixtures::expectMp3(fixtures::readMedia(out(name)), 320000);
    }
    EXPECT_NE(run.out.find("converted " + in("a.flac") + " -> " + out("_.-..-escape/_hidden/03 Night Song.mp3")),
              std::string::npos)
        << run.out;
}

// A stem whose name would not fit with .mp3 (or with its number on the
// next run) is shortened before the work is done: every run converts.
TEST_F(CliNames, AnOverlongNameConvertsOnEveryRun) {
    const struct {
        std::string source;  // a name the file system takes: at most 255 bytes
        std::vector<std::string> format;
        std::vector<std::string> outputs;  // of three runs in a row
    } cases[] = {
        {repeat("n", 252), {"-f", "flac"},  // "n...n.mp3" would be 256 bytes
         {repeat("n", 251) + ".mp3", repeat("n", 249) + "_0.mp3", repeat("n", 249) + "_1.mp3"}},
        {repeat("m", 250) + ".au", {},  // fits plain, not numbered
         {repeat("m", 250) + ".mp3", repeat("m", 249) + "_0.mp3", repeat("m", 249) + "_1.mp3"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(fixtures::makeTone(in(c.source), 0.3, 44100, 2, c.format));
        for (const std::string &name : c.outputs) {
            const CliResult run = runCli(dir.path(), {"-q", "-o", out(""), in(c.source)});
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_EQ(run.out, "converted " + in(c.source) + " -> " + out(name) + "\n");
            fixtures::expectMp3(fixtures::readMedia(out(name)), 320000);
        }
    }
}

TEST_F(CliNames, AnUnknownFieldIsAUsageError) {
    ASSERT_TRUE(fixtures::makeTone(in("a.flac"), 0.2));
    const CliResult run = runCli(dir.path(), {"-o", out(""), "--name", "{artist}/{titel}", in("a.flac")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("mp3mill-cli: --name: unknown field {titel} in the name pattern\nusage: ", 0), 0u)
        << run.err;
    EXPECT_TRUE(filesBelow(dir / "out").empty());
}

// A USB stick as users have them: the program finds FAT32 or exFAT in the
// mount table and names every output so that it can be written there.
class CliNamesOnSticks : public ::testing::TestWithParam<const char *> {};

TEST_P(CliNamesOnSticks, CleanNamesAndEveryFileConverted) {
    fixtures::TempDir work;
    fixtures::FuseVolume stick(GetParam(), work.path());
    if (!stick.problem().empty()) GTEST_SKIP() << GetParam() << " over FUSE unavailable: " << stick.problem();
    const fs::path lib = work / "lib";
    fs::create_directory(lib);
    const auto tone = [&](const std::string &name, std::vector<std::string> tags) {
        std::vector<std::string> extra;
        for (std::string &tag : tags) extra.insert(extra.end(), {"-metadata", tag});
        ASSERT_TRUE(fixtures::makeTone(lib / name, 0.3, 44100, 2, extra)) << name;
    };
    tone("1.flac", {"title=What? Now: \"yes\"", "artist=AC/DC", "album=Live...", "track=1/9"});
    tone("2.flac", {"title=con", "artist=AC/DC", "album=Live...", "track=2"});
    tone("3.flac", {"title=Song", "artist=ac/dc", "album=live", "track=3"});
    tone("4.flac", {"title=song", "artist=AC/DC", "album=Live", "track=3"});
    tone("What? <b> | *.flac", {});
    // exFAT takes every character (the FUSE FAT driver only ASCII ones): a
    // 400-byte title is cut to fit with its extension.
    const bool exfat = std::string(GetParam()) == "exfat";
    if (exfat) tone("5.flac", {"title=" + repeat("\xC3\xA9", 200), "artist=AC/DC", "album=Live", "track=5"});

    const CliResult run =
        runCli(work.path(), {"-q", "-o", stick.root().string(), "--name", kAlbumPattern, lib.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Letter case alone does not tell names apart there: ac-dc/live is AC-DC/Live.
    std::set<std::string> expected = {
        "AC-DC/Live/01 What_ Now_ _yes_.mp3", "AC-DC/Live/02 con.mp3", "AC-DC/Live/03 Song.mp3",
        "AC-DC/Live/03 song_0.mp3", "Unknown Artist/Unknown Album/What_ _b_ _ _.mp3"};
    if (exfat) expected.insert("AC-DC/Live/05 " + repeat("\xC3\xA9", 124) + ".mp3");
    EXPECT_EQ(filesBelow(stick.root()), expected) << run.out;
    for (const std::string &name : expected) {
        SCOPED_TRACE(name);
        fixtures::expectMp3(fixtures::readMedia(stick.root() / name), 320000);
    }

    // Named after the source file, as without a pattern.
    const CliResult plain = runCli(work.path(), {"-q", "-o", stick.root().string(), (lib / "What? <b> | *.flac").string()});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_EQ(plain.out, "converted " + (lib / "What? <b> | *.flac").string() + " -> " +
                             (stick.root() / "What_ _b_ _ _.mp3").string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(FatAndExfat, CliNamesOnSticks, ::testing::Values("fat32", "exfat"));

}  // namespace
