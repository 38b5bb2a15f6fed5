// mp3mill-cli keeping an MP3 copy of a library in step, run as a user runs
// it: twice over the same folder, after a source changed, beside files that
// are not its own, fed a list by another program, on four shards at once.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/source_record.h"
#include "tests/cli/program_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

namespace {

namespace fs = std::filesystem;

// The files under folder (relative paths), hidden ones included.
std::set<std::string> treeOf(const fs::path &folder) {
    // A sorted set makes the result independent of the order in which the directory is walked.
    // Folders are not entered, so an empty folder left behind does not show up in a comparison.
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// getline drops the newline and adds no empty line after the last one, so empty output gives no
// lines and the size equals the number of reports.
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Tells whether a file was touched between two runs. Writing into the file moves its mtime, and
// replacing it by a new file under the same name gives another inode, so both have to match.
struct Identity {
    ino_t inode = 0;
    int64_t mtimeNs = 0;
    bool operator==(const Identity &) const = default;
};

// A file that cannot be read by stat gives the zero Identity, which differs from that of a file
// recorded earlier, so a vanished output fails the comparison instead of stopping the test.
Identity identityOf(const fs::path &file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return {};
    // The seconds are widened to 64 bits before the multiplication: 2 s and 5 ns become
    // 2000000005.
    return {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Each test gets a fresh folder with four sources, A/1.flac, A/2.wav, B/3.flac and B/deep/4.flac,
// and an empty out beside them. Tests change the library freely, since nothing carries over to the
// next one.
class LibraryRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *folder : {"lib/A", "lib/B/deep", "out"}) fs::create_directories(dir / folder);
        ASSERT_TRUE(fixtures::makeTone(dir / "lib" / "A" / "1.flac", 0.3));
        ASSERT_TRUE(fixtures::makeTone(dir / "lib" / "A" / "2.wav", 0.3));
        // The two copies need the folders made above and a finished 1.flac. They hold the same
        // bytes as 1.flac, so only path and name tell these sources apart.
        for (const char *name : {"B/3.flac", "B/deep/4.flac"}) fs::copy_file(dir / "lib" / "A" / "1.flac", dir / "lib" / name);
    }

    // Runs to the end in the work folder; stdout in out_, stderr in err_.
    int run(std::vector<std::string> args, const std::string &input = "/dev/null") {
        clitest::Run program(dir.path(), "run", std::move(args), input);
        // The output is fetched only after the program has ended, so it is complete. Each call
        // overwrites out_ and err_, so checks must come before the next run.
        const int status = program.wait();
        out_ = program.out();
        err_ = program.err();
        return status;
    }
    // With no name, the path ends in a separator (".../lib/"), because appending an empty path
    // adds one. The expected error messages are built with the same call and so carry the same
    // ending.
    std::string lib(const std::string &name = "") const { return (dir / "lib" / name).string(); }
    std::string out(const std::string &name = "") const { return (dir / "out" / name).string(); }

    fixtures::TempDir dir;
    std::string out_, err_;
};

TEST_F(LibraryRun, SecondRunConvertsNothingAChangedSourceIsUpdatedInPlaceAStrangersFileStays) {
    fs::create_directories(dir / "out" / "lib" / "B");
    // Planted before the first run, so 3.mp3 is already taken and the output of B/3.flac has to
    // become 3_0.mp3. The later steps depend on that numbered name.
    std::ofstream(dir / "out" / "lib" / "B" / "3.mp3") << "the user's own";
    const std::vector<std::string> command = {"--existing", "update", "--keep-structure", "-o", out(), lib()};

    ASSERT_EQ(run(command), 0) << err_;
    // The whole output is compared, so the order of the lines is fixed too: by source path,
    // whichever file finishes first.
    EXPECT_EQ(out_, "converted " + lib("A/1.flac") + " -> " + out("lib/A/1.mp3") + "\n" +
                        "converted " + lib("A/2.wav") + " -> " + out("lib/A/2.mp3") + "\n" +
                        "converted " + lib("B/3.flac") + " -> " + out("lib/B/3_0.mp3") + "\n" +
                        "converted " + lib("B/deep/4.flac") + " -> " + out("lib/B/deep/4.mp3") + "\n");
    // The record names the source below its folder, never where it is on disk.
    const std::optional<SourceRecord> record = read_output_record(out("lib/B/3_0.mp3").c_str());
    // Must stay an ASSERT: the lines below dereference the optional, which is undefined when no
    // record was read.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->source, "lib/B/3.flac");
    EXPECT_EQ(record->size, static_cast<int64_t>(fs::file_size(lib("B/3.flac"))));
    // Searches the raw tag for the test folder's path, so an absolute path in any part of the
    // record is caught, not just in the source field.
    EXPECT_EQ(fixtures::readMedia(out("lib/B/3_0.mp3")).tags.at(kSourceRecordKey).find(dir.path().string()),
              std::string::npos);

    std::map<std::string, Identity> before;
    // Taken between the two runs. It includes the user's 3.mp3, so the second run may touch
    // neither our outputs nor that file.
    for (const std::string &file : treeOf(dir / "out")) before[file] = identityOf(dir / "out" / file);
    // The same command again has to find 3_0.mp3 as the output of B/3.flac. Going by free names
    // alone would give 3_1.mp3.
    ASSERT_EQ(run(command), 0) << err_;
    EXPECT_EQ(out_, "skipped " + lib("A/1.flac") + " -> " + out("lib/A/1.mp3") + "\n" +
                        "skipped " + lib("A/2.wav") + " -> " + out("lib/A/2.mp3") + "\n" +
                        "skipped " + lib("B/3.flac") + " -> " + out("lib/B/3_0.mp3") + "\n" +
                        "skipped " + lib("B/deep/4.flac") + " -> " + out("lib/B/deep/4.mp3") + "\n");
    for (const auto &[file, identity] : before) EXPECT_EQ(identityOf(dir / "out" / file), identity) << file;

    // A source re-recorded longer, and one of another bit rate asked for.
    ASSERT_TRUE(fixtures::makeTone(lib("A/1.flac"), 1.0));
    ASSERT_EQ(run({"--json", "--existing", "update", "--keep-structure", "-o", out(), lib()}), 0);
    EXPECT_NE(out_.find(R"("output":")" + out("lib/A/1.mp3") + R"(","status":"updated","reason":null)"),
              std::string::npos) << out_;
    EXPECT_NE(out_.find(R"("output":")" + out("lib/A/2.mp3") + R"(","status":"skipped","reason":"up to date")"),
              std::string::npos) << out_;
    const fixtures::MediaInfo updated = fixtures::readMedia(out("lib/A/1.mp3"));
    fixtures::expectMp3(updated, 320000);
    // The tolerance of 0.05 s is 2205 samples at 44100 Hz, room for encoder padding, yet far from
    // the 0.3 s of the old output.
    EXPECT_NEAR(static_cast<double>(updated.decodedSamples) / 44100, 1.0, 0.05);
    // No source has changed here, only the rate asked for, from the default 320 to 128 kbit/s.
    // That alone makes all four outputs out of date.
    ASSERT_EQ(run({"-b", "128", "--existing", "update", "--keep-structure", "-o", out(), lib()}), 0);
    EXPECT_EQ(out_, "updated " + lib("A/1.flac") + " -> " + out("lib/A/1.mp3") + "\n" +
                        "updated " + lib("A/2.wav") + " -> " + out("lib/A/2.mp3") + "\n" +
                        "updated " + lib("B/3.flac") + " -> " + out("lib/B/3_0.mp3") + "\n" +
                        "updated " + lib("B/deep/4.flac") + " -> " + out("lib/B/deep/4.mp3") + "\n");
    fixtures::expectMp3(fixtures::readMedia(out("lib/B/3_0.mp3")), 128000);

    // Nothing numbered anew, nothing left behind, the stranger's file as it was.
    EXPECT_EQ(treeOf(dir / "out"),
              (std::set<std::string>{"lib/A/1.mp3", "lib/A/2.mp3", "lib/B/3.mp3", "lib/B/3_0.mp3", "lib/B/deep/4.mp3"}));
    EXPECT_EQ(clitest::readAll(dir / "out" / "lib" / "B" / "3.mp3"), "the user's own");

    // Skip leaves every name that exists, whoever made it.
    ASSERT_EQ(run({"--json", "--existing", "skip", "--keep-structure", "-o", out(), lib()}), 0);
    // Two files could stand for B/3.flac by now. The report must name 3_0.mp3, our own output, and
    // give zero seconds because nothing was converted.
    EXPECT_NE(out_.find(R"({"input":")" + lib("B/3.flac") + R"(","output":")" + out("lib/B/3_0.mp3") +
                        R"(","status":"skipped","reason":"exists","seconds":0.000})" "\n"), std::string::npos) << out_;
}

TEST_F(LibraryRun, PruneRemovesOnlyOurOutputsOfSourcesGoneAndNothingWhenTheLibraryIsAway) {
    const std::vector<std::string> command = {"--existing", "update", "--prune", "--keep-structure", "-o", out(), lib()};
    // Fills the output folder without --prune. The command above is first used once the sources
    // are gone.
    ASSERT_EQ(run({"--existing", "update", "--keep-structure", "-o", out(), lib()}), 0) << err_;
    // A file of the user's, and an MP3 of ours made from a file given by
    // itself (since gone): neither is the library's.
    ASSERT_TRUE(fixtures::makeTone(dir / "9.flac", 0.2));
    // Without --keep-structure this lands at out/9.mp3. Its source is removed next, but it never
    // lay below lib, so pruning lib must leave the MP3 alone.
    ASSERT_EQ(run({"-o", out(), (dir / "9.flac").string()}), 0) << err_;
    fs::remove(dir / "9.flac");
    fs::create_directories(dir / "out" / "lib" / "A");
    std::ofstream(dir / "out" / "lib" / "A" / "mine.mp3") << "the user's own";
    // Leaves exactly two outputs without a source: lib/A/2.mp3 and lib/B/deep/4.mp3. Removing the
    // whole deep folder covers a source whose folder went with it.
    fs::remove(lib("A/2.wav"));
    fs::remove_all(lib("B/deep"));

    ASSERT_EQ(run(command), 0) << err_;
    // The pruned lines come after those for the sources that still exist, each with its reason.
    EXPECT_EQ(out_, "skipped " + lib("A/1.flac") + " -> " + out("lib/A/1.mp3") + "\n" +
                        "skipped " + lib("B/3.flac") + " -> " + out("lib/B/3.mp3") + "\n" +
                        "pruned " + out("lib/A/2.mp3") + ": source gone\n" +
                        "pruned " + out("lib/B/deep/4.mp3") + ": source gone\n");
    EXPECT_EQ(treeOf(dir / "out"), (std::set<std::string>{"9.mp3", "lib/A/1.mp3", "lib/A/mine.mp3", "lib/B/3.mp3"}));

    // The library's disk not mounted: an empty folder, or none at all.
    const std::set<std::string> before = treeOf(dir / "out");
    // Two stages with a message each: first lib does not exist, then it is recreated empty. Both
    // end with status 2, since in either case every output would look orphaned and be deleted.
    fs::rename(lib(), dir / "away");
    EXPECT_EQ(run(command), 2);
    EXPECT_EQ(err_, "mp3mill-cli: " + lib() + ": the library folder is missing; nothing is pruned\n");
    fs::create_directories(lib());
    EXPECT_EQ(run(command), 2);
    EXPECT_EQ(err_, "mp3mill-cli: " + lib() + ": the library folder holds no media (not mounted?); nothing is pruned\n");
    EXPECT_EQ(out_, "");
    EXPECT_EQ(treeOf(dir / "out"), before);
}

// The audio packets of a file, one line each with its checksum.
std::string audioFrames(const fixtures::TempDir &dir, const std::string &file) {
    // The list is written to the test folder, outside out, so it does not appear in the output
    // tree. Stream copy passes the packets on undecoded, so equal checksums mean equal audio
    // bytes. Lines with # are the list's header and are dropped. A failed ffmpeg gives an empty
    // string.
    const fs::path list = dir / "frames.txt";
    if (!fixtures::runFfmpeg({"-i", file, "-map", "0:a", "-c", "copy", "-f", "framemd5", list.string()})) return "";
    std::string frames;
    for (const std::string &line : linesOf(clitest::readAll(list)))
        if (!line.empty() && line[0] != '#') frames += line + "\n";
    return frames;
}

TEST_F(LibraryRun, CopyMp3KeepsTheFramesByteForByteUnlessASmallerFileIsAskedFor) {
    fs::create_directories(dir / "m");
    // The source has 128 kbit/s. That lies below the 192 asked for first, so the frames are
    // copied, and above the 96 asked for last, so the file is converted.
    ASSERT_TRUE(fixtures::makeTone(dir / "m" / "a.mp3", 1.0, 44100, 2,
                                   {"-c:a", "libmp3lame", "-b:a", "128k", "-metadata", "title=Kept"}));
    ASSERT_EQ(run({"-b", "192", "--copy-mp3", "--id3v2.3", "-o", out(), (dir / "m").string()}), 0) << err_;
    const std::string frames = audioFrames(dir, (dir / "m" / "a.mp3").string());
    // Without this check two failed listings would both be empty and pass as equal.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(audioFrames(dir, out("a.mp3")), frames);
    const fixtures::MediaInfo copied = fixtures::readMedia(out("a.mp3"));
    // count() comes first because at() throws on a missing key; a lost title then shows up as a
    // plain mismatch.
    EXPECT_EQ(copied.tags.count("title") ? copied.tags.at("title") : "", "Kept");
    ASSERT_TRUE(read_output_record(out("a.mp3").c_str()));

    // Up to date as a copy; a lower rate asked for converts it.
    const std::vector<std::string> update = {"--copy-mp3", "--id3v2.3", "--existing", "update", "-o", out(),
                                             (dir / "m").string()};
    // Both commands share every option but the rate, which is put in front, so the differing
    // results can only come from the rate.
    std::vector<std::string> at192 = update, at96 = update;
    at192.insert(at192.begin(), {"-b", "192"});
    at96.insert(at96.begin(), {"-b", "96"});
    ASSERT_EQ(run(at192), 0) << err_;
    EXPECT_EQ(out_, "skipped " + (dir / "m" / "a.mp3").string() + " -> " + out("a.mp3") + "\n");
    ASSERT_EQ(run(at96), 0) << err_;
    EXPECT_EQ(out_, "updated " + (dir / "m" / "a.mp3").string() + " -> " + out("a.mp3") + "\n");
    fixtures::expectMp3(fixtures::readMedia(out("a.mp3")), 96000);
}

TEST_F(LibraryRun, FilesFromAListOrStandardInput) {
    {
        std::ofstream list(dir / "list.m3u");
        // Holds a comment line, an empty line and a Windows line ending. Only the two paths may
        // count, and the second must lose its \r to be found.
        list << "#EXTM3U\n" << lib("A/1.flac") << "\n\n" << lib("B/3.flac") << "\r\n";
    }
    ASSERT_EQ(run({"-o", out(), "--files-from", (dir / "list.m3u").string()}), 0) << err_;
    EXPECT_EQ(out_, "converted " + lib("A/1.flac") + " -> " + out("1.mp3") + "\n" +
                        "converted " + lib("B/3.flac") + " -> " + out("3.mp3") + "\n");
    // find -print0 on standard input: names with a newline in them too; a
    // relative path keeps its folders.
    ASSERT_TRUE(fixtures::makeTone(lib("A/odd\nname.flac"), 0.2));
    {
        std::ofstream list(dir / "list0", std::ios::binary);
        // The separator is written as a char. As the string "\0" it would end at once and write
        // nothing, and the two names would run together.
        list << lib("A/odd\nname.flac") << '\0' << "lib/B/deep/4.flac" << '\0';
    }
    // Builds the Run itself because run() has no parameter for the last argument, the folder from
    // which the relative path in the list is meant.
    clitest::Run program(dir.path(), "null", {"--keep-structure", "-o", out(), "--files-from", "-", "--null"},
                         (dir / "list0").string(), dir.path().string());
    ASSERT_EQ(program.wait(), 0) << program.err();
    // The absolute path lands directly in out even with --keep-structure, while the relative one
    // keeps lib/B/deep.
    EXPECT_TRUE(fs::exists(dir / "out" / "odd\nname.mp3"));
    EXPECT_TRUE(fs::exists(dir / "out" / "lib" / "B" / "deep" / "4.mp3"));
    EXPECT_EQ(run({"-o", out(), "--files-from", (dir / "missing").string()}), 2);
    EXPECT_EQ(err_.rfind("mp3mill-cli: " + (dir / "missing").string() + ": No such file", 0), 0u) << err_;
}

TEST_F(LibraryRun, FourShardsAtOnceConvertEachSourceOnceIntoOneTree) {
    std::set<std::string> sources;
    // Gives 4 x 3 = 12 sources. The track names repeat in every album, so an output tree that lost
    // its folders would show up as numbered names.
    for (int album = 0; album < 4; ++album)
        for (int track = 0; track < 3; ++track) {
            const std::string name = "Album " + std::to_string(album) + "/Disc/" + std::to_string(track) + ".flac";
            fs::create_directories((dir / "lib" / "C" / name).parent_path());
            fs::copy_file(dir / "lib" / "A" / "1.flac", dir / "lib" / "C" / name);
            sources.insert(lib("C/" + name));
        }
    // All four programs are created before the first wait(), so they work at the same time on the
    // same output folder.
    std::vector<std::unique_ptr<clitest::Run>> shards;
    for (int k = 0; k < 4; ++k)
        shards.push_back(std::make_unique<clitest::Run>(
            dir.path(), "shard" + std::to_string(k),
            std::vector<std::string>{"-q", "-j", "2", "--shard", std::to_string(k) + "/4", "--existing", "update",
                                     "--keep-structure", "-o", out(), lib("C")}));
    // A multiset keeps duplicates: a source converted by two shards would make 13 entries against
    // 12 sources, where a set would hide it.
    std::multiset<std::string> converted;
    for (auto &shard : shards) {
        EXPECT_EQ(shard->wait(), 0) << shard->err();
        for (const std::string &line : linesOf(shard->out())) {
            EXPECT_EQ(line.rfind("converted ", 0), 0u) << line;
            // "converted " is 10 characters long, so the source runs from there up to the arrow.
            converted.insert(line.substr(10, line.find(" -> ") - 10));
        }
    }
    EXPECT_EQ(converted, std::multiset<std::string>(sources.begin(), sources.end()));
    std::set<std::string> expected;
    // Taken relative to lib, not lib/C, because the given folder's own name is kept: C/Album
    // 0/Disc/0.mp3.
    for (const std::string &source : sources)
        expected.insert(fs::path(source).lexically_relative(dir / "lib").replace_extension(".mp3").string());
    EXPECT_EQ(treeOf(dir / "out"), expected);  // nothing numbered, nothing hidden left

    ASSERT_EQ(run({"--existing", "update", "--keep-structure", "-o", out(), lib("C")}), 0);
    for (const std::string &line : linesOf(out_)) EXPECT_EQ(line.rfind("skipped ", 0), 0u) << line;
    // The loop above passes on empty output as well, so the count makes sure that each of the 12
    // sources was reported.
    EXPECT_EQ(linesOf(out_).size(), sources.size());
}

}  // namespace
