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

namespace {

using namespace enginetest;

std::vector<std::string> namesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &file : fs::directory_iterator(folder)) names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The first line a command prints, "" when it fails.
std::string output(const std::string &command) {
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return {};
    char line[256] = {};
    const bool got = fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    std::string text = got && status == 0 ? line : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A fresh file system on an image file, mounted through FUSE for the
// lifetime of the object. The paths are the test's own temporary folders.
class FuseVolume {
public:
    FuseVolume(const std::string &kind, const fs::path &work) : mountPoint_(work / "mnt") {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            problem_ = "no access to /dev/fuse";
            return;
        }
        const fs::path image = work / (kind + ".img");
        fs::create_directory(mountPoint_);
        std::ofstream(image).close();
        fs::resize_file(image, 64 << 20);
        const std::string img = "'" + image.string() + "'", mnt = "'" + mountPoint_.string() + "'";
        if (kind == "fat32") {
            if (!run("mkfs.vfat -F 32 " + img) || !run("fusefat -o rw+ " + img + " " + mnt))
                problem_ = "mkfs.vfat or fusefat failed (dosfstools, fusefat)";
        } else {
            // The exFAT driver wants a block device: a loop device over the image.
            if (!run("mkfs.exfat " + img)) {
                problem_ = "mkfs.exfat failed (exfatprogs)";
                return;
            }
            loopDevice_ = output("losetup -f --show " + img);
            if (loopDevice_.empty() || !run("mount.exfat-fuse " + loopDevice_ + " " + mnt))
                problem_ = "no loop device or mount.exfat-fuse failed (exfat-fuse)";
        }
        mounted_ = problem_.empty();
    }
    ~FuseVolume() {
        if (mounted_) run("fusermount -u '" + mountPoint_.string() + "' || umount -l '" + mountPoint_.string() + "'");
        if (!loopDevice_.empty()) run("losetup -d " + loopDevice_);
    }
    FuseVolume(const FuseVolume &) = delete;
    FuseVolume &operator=(const FuseVolume &) = delete;

    const std::string &problem() const { return problem_; }
    const fs::path &root() const { return mountPoint_; }

private:
    fs::path mountPoint_;
    std::string loopDevice_;
    std::string problem_;
    bool mounted_ = false;
};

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
    FuseVolume volume(GetParam(), work.path());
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
