// The pending output's housekeeping: names of hidden temporaries that fit
// the file system, leftovers of killed runs removed (and nothing else),
// a fallback where /proc is missing, replacement in one step, and the
// reason a placement failed.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/pending_output.h"
#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

void write(PendingOutput &output, const std::string &text) {
    avio_write(output.io(), reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
}

void makeOld(const fs::path &path) {
    const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool validUtf8Prefix(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        i += length;
    }
    return true;
}

// However long the output's name, its hidden temporary fits in NAME_MAX,
// cut between characters, and a batch can write and name it.
TEST(PendingOutputTest, HiddenTemporaryNamesFitTheFileSystem) {
    std::string accented = "y";  // 251 bytes, then .mp3: the cut falls inside an é
    for (int i = 0; i < 125; ++i) accented += "\xc3\xa9";
    for (const std::string &name : {std::string("a.mp3"), std::string(251, 'x') + ".mp3", accented + ".mp3"}) {
        SCOPED_TRACE(name.size());
        const std::string templ = PendingOutput::hidden_temporary_template(name, 255);
        EXPECT_LE(templ.size(), 255u);
        EXPECT_EQ(templ.substr(templ.size() - 6), "XXXXXX");
        EXPECT_TRUE(validUtf8Prefix(templ.substr(0, templ.size() - 6)));
        fixtures::TempDir out;
        PendingOutput output(false);
        ASSERT_TRUE(output.create((out / name).string())) << strerror(output.error());
        write(output, "data");
        EXPECT_EQ(output.publish((out / name).string(), [&](long n) { return (out / std::to_string(n)).string(); }),
                  (out / name).string());
        EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{name});
    }
}

// The next batch in a folder removes what a killed run left there of ours:
// hidden temporaries of our naming, written before this process started and
// held by no writer. A user's hidden files, a temporary being written and
// a recent one stay.
TEST(PendingOutputTest, StaleTemporariesOfOursAreRemovedAndNothingElse) {
    fixtures::TempDir out;
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".song.mp3.mp3mill-a1B2c3", true, true},
        {".song.mp3.mp3mill-Zz9900", false, false},  // written since this process started
        {".notes.txt", true, false},
        {".song.mp3.a1B2c3", true, false},           // not our marker
        {".song.mp3.mp3mill-a1B2", true, false},     // not six characters
        {"song.mp3.mp3mill-a1B2c3", true, false},    // not hidden
    };
    for (const Case &c : cases) {
        std::ofstream(out / c.name) << "x";
        if (c.old) makeOld(out / c.name);
    }
    // One more of ours, old, but locked by the run that is writing it.
    std::ofstream(out / ".live.mp3.mp3mill-LIVE00") << "x";
    makeOld(out / ".live.mp3.mp3mill-LIVE00");
    const int held = open((out / ".live.mp3.mp3mill-LIVE00").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    fs::create_directory(out / ".dir.mp3mill-abcdef");
    makeOld(out / ".dir.mp3mill-abcdef");

    EXPECT_EQ(PendingOutput::remove_stale_temporaries(out.path().string(), PendingOutput::process_start_time()), 1);
    for (const Case &c : cases) EXPECT_EQ(fs::exists(out / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(out / ".live.mp3.mp3mill-LIVE00"));
    EXPECT_TRUE(fs::exists(out / ".dir.mp3mill-abcdef"));
    close(held);
}

// A batch clears its output folder of a leftover before it writes there.
TEST(PendingOutputTest, ABatchRemovesALeftoverInItsOutputFolder) {
    fixtures::TempDir dir;
    ASSERT_TRUE(makeAll({toneArgs(4410, 44100, 2, {"-c:a", "flac", (dir / "a.flac").string()})}));
    fs::create_directory(dir / "out");
    std::ofstream(dir / "out" / ".a.mp3.mp3mill-k1LLed") << "half an mp3";
    makeOld(dir / "out" / ".a.mp3.mp3mill-k1LLed");
    AVConvert *ctx = prepareBatch({{dir / "a.flac", dir / "out" / "a.mp3"}});
    convert_batch(ctx);
    EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"a.mp3"});
}

// Our own file replaced in one step, from either kind of pending file: the
// new content under the old name, nothing else left.
TEST(PendingOutputTest, ReplacesOurOwnFileInOneStep) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "hidden named");
        fixtures::TempDir out;
        std::ofstream(out / "a.mp3") << "old";
        PendingOutput output(unnamed);
        ASSERT_TRUE(output.create((out / "a.mp3").string()));
        write(output, "new");
        ASSERT_TRUE(output.replace((out / "a.mp3").string())) << strerror(output.error());
        EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"a.mp3"});
        EXPECT_EQ(bytesOf(out / "a.mp3"), "new");
    }
}

// A placement that fails says why: the output folder removed meanwhile,
// a name the file system cannot hold.
TEST(PendingOutputTest, AFailedPlacementKeepsItsReason) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "hidden named");
        fixtures::TempDir dir;
        fs::create_directory(dir / "out");
        {
            PendingOutput output(unnamed);
            ASSERT_TRUE(output.create((dir / "out" / "a.mp3").string()));
            write(output, "data");
            fs::remove_all(dir / "out");
            EXPECT_EQ(output.publish((dir / "out" / "a.mp3").string(), [](long) { return std::string("/nowhere"); }), "");
            EXPECT_EQ(output.failure_reason(FAILURE_WRITE), FAILURE_NO_OUTPUT_FOLDER);
        }
        {
            PendingOutput output(unnamed);
            ASSERT_TRUE(output.create((dir / "a.mp3").string()));
            write(output, "data");
            const std::string tooLong = (dir / (std::string(252, 'n') + ".mp3")).string();
            EXPECT_EQ(output.publish(tooLong, [&](long) { return tooLong; }), "");
            EXPECT_EQ(output.failure_reason(FAILURE_WRITE), FAILURE_NAME_TOO_LONG);
        }
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
    }
}

// Without /proc an unnamed file could never be named: the output is written
// as a hidden temporary instead, and placed as usual. (A child process with
// a mount namespace of its own, where /proc can be unmounted; skipped where
// that is not allowed.)
TEST(PendingOutputTest, WithoutProcTheHiddenTemporaryIsUsed) {
    fixtures::TempDir out;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        char verdict = 's';  // skipped
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            umount2("/proc", MNT_DETACH) == 0 && access("/proc/self/fd", F_OK) != 0) {
            PendingOutput output(true);
            bool ok = output.create((out / "a.mp3").string()) && !output.unnamed();
            if (ok) {
                write(output, "data");
                ok = output.publish((out / "a.mp3").string(), [](long) { return std::string(); }) ==
                     (out / "a.mp3").string();
            }
            verdict = ok ? 'y' : 'n';
        }
        (void)!::write(ready[1], &verdict, 1);
        _exit(0);
    }
    close(ready[1]);
    char verdict = 0;
    ASSERT_EQ(read(ready[0], &verdict, 1), 1);
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (verdict == 's') GTEST_SKIP() << "cannot unmount /proc in a mount namespace here";
    EXPECT_EQ(verdict, 'y');
    EXPECT_EQ(bytesOf(out / "a.mp3"), "data");
}

}  // namespace
