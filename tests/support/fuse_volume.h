// A fresh FAT32 or exFAT file system on an image file, mounted through its
// FUSE driver for the lifetime of the object (the machine's kernel may have
// neither module): what a USB stick or an SD card is to the program.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fixtures {

namespace fuse_volume_detail {

inline bool run(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The first line a command prints, "" when it fails.
inline std::string output(const std::string &command) {
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return {};
    char line[256] = {};
    const bool got = fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    std::string text = got && status == 0 ? line : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace fuse_volume_detail

// kind "fat32" or "exfat"; the paths are the test's own temporary folders.
// problem() says why it could not be mounted (the test then skips).
class FuseVolume {
public:
    FuseVolume(const std::string &kind, const std::filesystem::path &work) : mountPoint_(work / "mnt") {
        using fuse_volume_detail::output;
        using fuse_volume_detail::run;
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            problem_ = "no access to /dev/fuse";
            return;
        }
        const std::filesystem::path image = work / (kind + ".img");
        std::filesystem::create_directory(mountPoint_);
        std::ofstream(image).close();
        std::filesystem::resize_file(image, 64 << 20);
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
        using fuse_volume_detail::run;
        if (mounted_) run("fusermount -u '" + mountPoint_.string() + "' || umount -l '" + mountPoint_.string() + "'");
        if (!loopDevice_.empty()) run("losetup -d " + loopDevice_);
    }
    FuseVolume(const FuseVolume &) = delete;
    FuseVolume &operator=(const FuseVolume &) = delete;

    const std::string &problem() const { return problem_; }
    const std::filesystem::path &root() const { return mountPoint_; }

private:
    std::filesystem::path mountPoint_;
    std::string loopDevice_;
    std::string problem_;
    bool mounted_ = false;
};

}  // namespace fixtures
