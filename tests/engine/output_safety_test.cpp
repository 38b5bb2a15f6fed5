// What the engine does to the files around it: nothing it finds is ever
// replaced, a source is never written, and nothing broken is left under a
// job's name, after a failure, a full disk or a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/pending_output.h"
#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

class OutputSafetyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        makeAll({
            toneArgs(44100, 44100, 2, {"-c:a", "flac", (d / "short.flac").string()}),
            toneArgs(44100, 44100, 2, {"-c:a", "libmp3lame", (d / "song.mp3").string()}),
            toneArgs(120 * 44100, 44100, 2, {"-c:a", "flac", (d / "long.flac").string()}),
            toneArgs(4410, 44100, 2, {"-c:a", "pcm_s16le", (d / "plain.wav").string()}),
        });
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static fs::path in(const std::string &name) { return *dir_ / name; }

    void SetUp() override { out_ = std::make_unique<fixtures::TempDir>(); }
    fs::path out(const std::string &name) const { return *out_ / name; }

    static std::unique_ptr<fixtures::TempDir> dir_;
    std::unique_ptr<fixtures::TempDir> out_;
};
std::unique_ptr<fixtures::TempDir> OutputSafetyTest::dir_;

// Whatever took the job's name after it was chosen keeps its content; the
// output takes the next free name by the naming rule, and the record says
// which.
TEST_F(OutputSafetyTest, ANameTakenMeanwhileIsKeptAndTheOutputTakesTheNextFreeOne) {
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> take;
    };
    const Case cases[] = {
        {"a file", [](const fs::path &p) { std::ofstream(p) << "a user's 19-byte file"; }},
        {"a folder", [](const fs::path &p) { fs::create_directory(p); }},
        {"a symbolic link to a file", [](const fs::path &p) { fs::create_symlink(in("plain.wav"), p); }},
        {"a link to a device", [](const fs::path &p) { fs::create_symlink("/dev/full", p); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.take(out("take.mp3"));
        std::ofstream(out("take_0.mp3")) << "also taken";
        const std::string before = fs::is_regular_file(out("take.mp3")) ? bytesOf(out("take.mp3")) : "";
        AVConvert *ctx = prepareBatch({{in("short.flac"), out("take.mp3")}});
        convert_batch(ctx);
        EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
        EXPECT_EQ(fs::is_regular_file(out("take.mp3")) ? bytesOf(out("take.mp3")) : "", before);
        EXPECT_EQ(bytesOf(out("take_0.mp3")), "also taken");
        EXPECT_STREQ(ctx->output_paths[0], out("take_1.mp3").c_str());
        expectMp3(fixtures::readMedia(out("take_1.mp3")), 320000);
    }
}

// The numbering goes on from the job's own stem: a job named x_0.mp3 (x.mp3
// was taken when the folder was chosen) whose name is taken too gets x_1.mp3.
TEST_F(OutputSafetyTest, NumberingContinuesFromTheJobsStem) {
    std::ofstream(out("x.mp3")) << "1";
    std::ofstream(out("x_0.mp3")) << "2";
    AVConvert *ctx = convert_context_get();
    BatchSettings settings;
    ASSERT_TRUE(convert_batch_setup(ctx, {{in("short.flac"), out("x_0.mp3"), (out_->path() / "x").string()}}, settings));
    convert_batch(ctx);
    EXPECT_STREQ(ctx->output_paths[0], out("x_1.mp3").c_str());
    EXPECT_EQ(namesIn(out_->path()), (std::vector<std::string>{"x.mp3", "x_0.mp3", "x_1.mp3"}));
}

// An output path that is the source itself, by its own path, a hard link or
// a symbolic link: the source is never opened for writing and stays byte for
// byte; the output simply takes the next free name.
TEST_F(OutputSafetyTest, AnOutputThatIsTheSourceLeavesTheSourceAlone) {
    const fs::path source = out("song.mp3");
    fs::copy_file(in("song.mp3"), source);
    fs::create_hard_link(source, out("hard.mp3"));
    fs::create_symlink(source, out("soft.mp3"));
    const std::string original = bytesOf(source);
    for (const char *name : {"song", "hard", "soft"}) {
        SCOPED_TRACE(name);
        AVConvert *ctx = prepareBatch({{source, out(std::string(name) + ".mp3")}});
        convert_batch(ctx);
        EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
        EXPECT_EQ(bytesOf(source), original);
        EXPECT_STREQ(ctx->output_paths[0], out(std::string(name) + "_0.mp3").c_str());
        expectMp3(fixtures::readMedia(out(std::string(name) + "_0.mp3")), 320000);
    }
}

// A disk that fills up mid-file (here: a file size limit in a child process)
// fails the entry with its reason and leaves nothing in the folder.
TEST_F(OutputSafetyTest, AFullDiskFailsTheEntryAndLeavesNothing) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG instead
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        AVConvert *ctx = prepareBatch({{in("short.flac"), out("full.mp3")}});
        convert_batch(ctx);
        const bool failedForWriting = ctx->file_status[0].load() == FILE_STATUS_FAILED &&
                                      ctx->failure_reason[0].load() == FAILURE_WRITE;
        _exit(failedForWriting ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not failed for writing";
    EXPECT_TRUE(namesIn(out_->path()).empty());
}

// A conversion killed midway (a crash, a power cut) leaves no file under the
// job's name: the output has none until it is complete.
TEST_F(OutputSafetyTest, AKilledConversionLeavesNoFileUnderTheJobsName) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        AVConvert *ctx = prepareBatch({{in("long.flac"), out("long.mp3")}});
        std::thread batch([ctx] { convert_batch(ctx); });
        while (ctx->progress_percent.load() < 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        (void)!write(ready[1], "x", 1);
        batch.join();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never got under way";
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (const std::string &name : namesIn(out_->path())) EXPECT_EQ(name.rfind(".", 0), 0u) << name << " is visible";
    EXPECT_FALSE(fs::exists(out("long.mp3")));
}

// Both kinds of pending file: unseen while written, in place under the
// first free name when published, gone without a trace when discarded.
TEST_F(OutputSafetyTest, PendingOutputsOfBothKinds) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "hidden named");
        SetUp();
        const auto numbered = [this](long n) { return out("a_" + std::to_string(n) + ".bin").string(); };
        std::ofstream(out("a.bin")) << "mine";
        {
            PendingOutput kept(unnamed);
            ASSERT_TRUE(kept.create(out("a.bin")));
            avio_write(kept.io(), reinterpret_cast<const unsigned char *>("data"), 4);
            for (const std::string &name : namesIn(out_->path())) EXPECT_TRUE(name == "a.bin" || name[0] == '.') << name;
            EXPECT_EQ(kept.publish(out("a.bin"), numbered), out("a_0.bin").string());
        }
        {
            PendingOutput dropped(unnamed);
            ASSERT_TRUE(dropped.create(out("a.bin")));
            avio_write(dropped.io(), reinterpret_cast<const unsigned char *>("lost"), 4);
        }
        EXPECT_EQ(namesIn(out_->path()), (std::vector<std::string>{"a.bin", "a_0.bin"}));
        EXPECT_EQ(bytesOf(out("a.bin")), "mine");
        EXPECT_EQ(bytesOf(out("a_0.bin")), "data");
        PendingOutput nowhere(unnamed);
        EXPECT_FALSE(nowhere.create((out_->path() / "missing" / "a.bin").string()));
    }
}

// A WAV whose header claims a rate no real audio has, 1.5 GHz or 1 Hz (which
// would have the resampler make 44,100 samples of each), is refused at
// set-up, before any resampler is built for it, and leaves no file.
TEST_F(OutputSafetyTest, AnImplausibleSampleRateFailsAtOnce) {
    for (const uint32_t rate : {1500000000u, 1u, 2u, 999u}) {
        SCOPED_TRACE(rate);
        std::string wav = bytesOf(in("plain.wav"));
        ASSERT_EQ(wav.substr(12, 4), "fmt ");
        for (int k = 0; k < 4; ++k) wav[24 + k] = static_cast<char>(rate >> (8 * k) & 0xff);
        std::ofstream(out("claims.wav"), std::ios::binary) << wav;
        AVConvert *ctx = prepareBatch({{out("claims.wav"), out("claims.mp3")}});
        convert_batch(ctx);
        EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_FAILED});
        EXPECT_EQ(ctx->failure_reason[0].load(), FAILURE_IMPLAUSIBLE_FORMAT);
        EXPECT_FALSE(fs::exists(out("claims.mp3")));
    }
    EXPECT_FALSE(audio_format_is_plausible(1500000000, 2));
    EXPECT_FALSE(audio_format_is_plausible(999, 2));
    EXPECT_FALSE(audio_format_is_plausible(44100, 0));
    EXPECT_TRUE(audio_format_is_plausible(1000, 1));
    EXPECT_TRUE(audio_format_is_plausible(768000, 8));
}

}  // namespace
