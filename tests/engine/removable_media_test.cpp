// Writing to the file systems of USB sticks and SD cards: FAT32 and exFAT,
// mounted through their FUSE drivers on image files. Neither takes unnamed
// files, hard links or rename flags, yet every output must be placed under
// the first free name without replacing anything. Skipped with a message
// where FUSE or the drivers are not available.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "tests/engine/engine_test_util.h"
#include "tests/support/fuse_volume.h"

namespace {

using namespace enginetest;

class RemovableMediaTest : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        makeAll({toneArgs(44100, 44100, 2, {"-c:a", "flac", (*dir_ / "song.flac").string()})});
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> RemovableMediaTest::dir_;

// A name taken by the user's file: the output takes the next free name, the
// user's file keeps its bytes, no temporary is left, a killed run's leftover
// is gone, and the MP3 is whole.
TEST_P(RemovableMediaTest, OutputsArePlacedWithoutReplacingAnything) {
    fixtures::TempDir work;
    fixtures::FuseVolume volume(GetParam(), work.path());
    if (!volume.problem().empty()) GTEST_SKIP() << GetParam() << " over FUSE unavailable: " << volume.problem();
    const fs::path out = volume.root();
    std::ofstream(out / "song.mp3") << "the user's own file";
    std::ofstream(out / ".song.mp3.mp3mill-0ld0ne") << "left by a killed run";
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (out / ".song.mp3.mp3mill-0ld0ne").c_str(), old, 0), 0);

    AVConvert *ctx = prepareBatch({{*dir_ / "song.flac", out / "song.mp3"}, {*dir_ / "song.flac", out / "two.mp3"}},
                                  320000, AV_CODEC_ID_MP3, 2);
    convert_batch(ctx);
    EXPECT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_DONE, FILE_STATUS_DONE}))
        << failure_reason_text(ctx->failure_reason[0]) << " / " << failure_reason_text(ctx->failure_reason[1]);
    EXPECT_STREQ(ctx->output_paths[0], (out / "song_0.mp3").c_str());
    EXPECT_EQ(bytesOf(out / "song.mp3"), "the user's own file");
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"song.mp3", "song_0.mp3", "two.mp3"}));
    for (const char *name : {"song_0.mp3", "two.mp3"}) {
        const fixtures::MediaInfo info = fixtures::readMedia(out / name);
        expectMp3(info, 320000);
        EXPECT_GE(info.decodedSamples, 44100) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(FuseDrivers, RemovableMediaTest, ::testing::Values("fat32", "exfat"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
