// Inputs that try to make the program run away, hang, read something else
// or break its report: each gets exactly one honest line, and the run ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/address_limit.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;

using clitest::readAll;

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A copy of a WAV whose header claims another sample rate.
void withRate(const fs::path &from, const fs::path &to, uint32_t rate) {
    std::string wav = readAll(from);
    ASSERT_EQ(wav.substr(12, 4), "fmt ");
    const uint16_t blockAlign = static_cast<uint8_t>(wav[32]) | static_cast<uint8_t>(wav[33]) << 8;
    for (int k = 0; k < 4; ++k) {
        wav[24 + k] = static_cast<char>(rate >> (8 * k) & 0xff);
        wav[28 + k] = static_cast<char>((rate * blockAlign) >> (8 * k) & 0xff);
    }
    std::ofstream(to, std::ios::binary) << wav;
}

// A folder chain below `base` so deep that the file at its end has a path
// past PATH_MAX; made and removed by descriptors (paths cannot reach it).
class DeepTree {
public:
    DeepTree(const fs::path &base, int levels) : base_(base), levels_(levels) {
        int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
        path_ = base.string();
        for (int level = 0; level < levels; ++level) {
            mkdirat(fd, part_.c_str(), 0700);
            const int next = openat(fd, part_.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
            path_ += "/" + part_;
        }
        close(openat(fd, "x.flac", O_WRONLY | O_CREAT, 0600));
        close(fd);
    }
    ~DeepTree() {
        std::vector<int> fds{open(base_.c_str(), O_RDONLY | O_DIRECTORY)};
        for (int level = 0; level < levels_; ++level) fds.push_back(openat(fds.back(), part_.c_str(), O_RDONLY | O_DIRECTORY));
        unlinkat(fds.back(), "x.flac", 0);
        for (int level = levels_ - 1; level >= 0; --level) {
            close(fds[static_cast<size_t>(level) + 1]);
            unlinkat(fds[static_cast<size_t>(level)], part_.c_str(), AT_REMOVEDIR);
        }
        close(fds[0]);
    }
    std::string file() const { return path_ + "/x.flac"; }

private:
    fs::path base_;
    int levels_;
    std::string part_ = std::string(200, 'd');
    std::string path_;
};

TEST(HostileInputs, EveryInputGetsExactlyOneHonestLine) {
    fixtures::TempDir dir;
    const fs::path in = dir / "in", out = dir / "out";
    fs::create_directories(in / "x.flac");
    fs::create_directories(in / "tree");
    fs::create_directories(out);
    ASSERT_TRUE(fixtures::makeTone(in / "pipe:0.wav", 1.0));
    ASSERT_TRUE(fixtures::makeTone(dir / "decoy.wav", 3.0));  // what standard input holds
    ASSERT_TRUE(fixtures::makeTone(in / "x.flac" / "inner.flac", 0.5));
    ASSERT_TRUE(fixtures::makeTone(in / "tree" / "t.flac", 0.5));
    ASSERT_TRUE(fixtures::makeTone(dir / "plain.wav", 2.0, 8000, 1, {"-c:a", "pcm_u8"}));
    ASSERT_TRUE(fixtures::makeTone(dir / "alaw.wav", 2.0, 8000, 1, {"-c:a", "pcm_alaw"}));
    withRate(dir / "plain.wav", in / "one_hz.wav", 1);
    withRate(dir / "alaw.wav", in / "two_hz.wav", 2);
    ASSERT_EQ(mkfifo((in / "fifo.flac").c_str(), 0600), 0);
    std::ofstream(in / "empty.flac").close();
    std::ofstream(in / "empty.mp3").close();
    const std::string controls = "a\nb\x1b[31m";
    fs::copy_file(in / "tree" / "t.flac", in / (controls + ".flac"));
    // 255 bytes with its short extension; "LLL...L.mp3" would be 256.
    const std::string longStem(252, 'L');
    fs::copy_file(in / "tree" / "t.flac", in / (longStem + ".au"));
    fs::create_directory_symlink("/", in / "tree" / "root");
    const DeepTree deep(in, 21);  // 21 x 201 bytes

    const struct {
        std::string argument;  // "": a further line of the argument before
        std::string line;  // the whole line, or its start up to " -> " for a converted input
    } cases[] = {
        {"one_hz.wav", "refused one_hz.wav: implausible sample rate"},
        {"two_hz.wav", "refused two_hz.wav: implausible sample rate"},
        {"fifo.flac", "refused fifo.flac: not a regular file"},
        {"/dev/zero", "refused /dev/zero: not a regular file"},
        {"x.flac", "converted x.flac/inner.flac -> "},   // a folder with a media name is a folder
        {"pipe:0.wav", "converted pipe:0.wav -> "},      // a file, never standard input
        {controls + ".flac", R"(converted a\nb\x1b[31m.flac -> )"},
        {"empty.flac", "refused empty.flac: empty file"},
        {"empty.mp3", "refused empty.mp3: empty file"},
        {"missing.flac", "refused missing.flac: no such file"},
        {longStem + ".au", "converted " + longStem + ".au -> "},  // shortened to fit, before encoding
        {"tree", "refused tree/root: link to a folder, not followed"},  // not a file of / through it
        {"", "converted tree/t.flac -> "},
        {deep.file().substr(in.string().size() + 1), "refused " + deep.file().substr(in.string().size() + 1) +
                                                        ": path too long"},
    };
    std::vector<std::string> args = {"-q", "-j", "4", "-o", out.string()};
    for (const auto &c : cases)
        if (!c.argument.empty()) args.push_back(c.argument);
    clitest::Run program(dir.path(), "run", args, (dir / "decoy.wav").string(), in.string());
    EXPECT_EQ(program.wait(std::chrono::seconds(60)), 1) << program.err();

    const std::vector<std::string> lines = linesOf(program.out());
    ASSERT_EQ(lines.size(), std::size(cases)) << program.out();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &expected = cases[i].line;
        if (expected.size() >= 4 && expected.compare(expected.size() - 4, 4, " -> ") == 0)
            EXPECT_EQ(lines[i].substr(0, expected.size()), expected);
        else
            EXPECT_EQ(lines[i], expected);
        for (const char c : lines[i]) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "raw control in " << lines[i];
    }
    // The file named pipe:0.wav was read, not the three seconds on standard input.
    const fixtures::MediaInfo fromFile = fixtures::readMedia(out / "pipe:0.mp3");
    EXPECT_TRUE(fromFile.opened);
    EXPECT_LT(fromFile.durationUs, 2000000);
}

// Under a descriptor limit and an address-space limit (set by the shell, as
// a user's ulimit would) every input still gets its line: the batch and the
// intake fit their workers (and, under an address-space limit, the malloc
// arenas) to what is left, go on with the threads that start, and fail an
// entry that still runs out of memory with that reason instead of crashing.
TEST(HostileInputs, ResourceLimitsGiveEveryInputALine) {
    fixtures::TempDir dir;
    fs::create_directories(dir / "out");
    ASSERT_TRUE(fixtures::makeTone(dir / "t.flac", 0.5));
    std::string inputs;
    for (int i = 0; i < 24; ++i) {
        fs::copy_file(dir / "t.flac", dir / ("t" + std::to_string(i) + ".flac"));
        inputs += " t" + std::to_string(i) + ".flac";
    }
    const struct {
        const char *limit;
        bool allConverted;  // else "failed ...: out of memory" may stand for some
    } cases[] = {{"ulimit -n 32", true}, {"ulimit -v 600000", true}, {"ulimit -v 260000", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        if (!fixtures::kAddressLimitsWork && std::string(c.limit).find("-v") != std::string::npos) continue;
        for (const auto &file : fs::directory_iterator(dir / "out")) fs::remove(file.path());
        clitest::Run program = clitest::Run::shell(
            dir.path(), "run", std::string(c.limit) + " && exec '" + MP3MILL_CLI + "' -q -j 16 -o out" + inputs,
            dir.path().string());
        const int status = program.wait();
        ASSERT_EQ(program.diedBy(), 0) << "killed by signal " << program.diedBy() << ": " << program.err();
        EXPECT_LE(status, c.allConverted ? 0 : 1);
        EXPECT_GE(status, 0);
        const std::vector<std::string> lines = linesOf(program.out());
        EXPECT_EQ(lines.size(), 24u);
        for (const std::string &line : lines) {
            const bool converted = line.rfind("converted ", 0) == 0;
            const bool outOfMemory = line.rfind("failed ", 0) == 0 && line.find(": out of memory") == line.size() - 15;
            EXPECT_TRUE(converted || (!c.allConverted && outOfMemory)) << line;
        }
    }
}

}  // namespace
