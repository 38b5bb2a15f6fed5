// Inputs that try to make the program run away, hang, read something else
// or break its report: each gets exactly one honest line, and the run ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/media_fixtures.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the program in `cwd` with stdin from `input`; -1 when it had to be
// killed after the time limit.
int runIn(const fs::path &cwd, const fs::path &input, const fs::path &work, std::vector<std::string> args) {
    args.insert(args.begin(), MP3MILL_CLI);
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (work / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) return -1;
    int status = 0;
    for (int waited = 0; waited < 1200; ++waited) {  // a minute at most
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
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
    EXPECT_EQ(runIn(in, dir / "decoy.wav", dir.path(), args), 1) << readAll(dir / "stderr");

    const std::vector<std::string> lines = linesOf(readAll(dir / "stdout"));
    ASSERT_EQ(lines.size(), std::size(cases)) << readAll(dir / "stdout");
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
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer reserves far more address space than any such limit.
        if (std::string(c.limit).find("-v") != std::string::npos) continue;
#endif
        for (const auto &file : fs::directory_iterator(dir / "out")) fs::remove(file.path());
        const std::string command = std::string(c.limit) + " && exec '" + MP3MILL_CLI + "' -q -j 16 -o out" + inputs;
        const std::string sh = "/bin/sh";
        std::vector<std::string> args = {"-c", command};
        // runIn puts the program first; here the shell is the program.
        std::vector<char *> argv{const_cast<char *>(sh.c_str())};
        for (std::string &arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, sh.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << ": " << readAll(dir / "stderr");
        EXPECT_LE(WEXITSTATUS(status), c.allConverted ? 0 : 1);
        const std::vector<std::string> lines = linesOf(readAll(dir / "stdout"));
        EXPECT_EQ(lines.size(), 24u);
        for (const std::string &line : lines) {
            const bool converted = line.rfind("converted ", 0) == 0;
            const bool outOfMemory = line.rfind("failed ", 0) == 0 && line.find(": out of memory") == line.size() - 15;
            EXPECT_TRUE(converted || (!c.allConverted && outOfMemory)) << line;
        }
    }
}

}  // namespace
