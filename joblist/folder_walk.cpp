#include "joblist/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

namespace joblist {

namespace fs = std::filesystem;

namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct Walk {
    std::vector<IntakeFile> found;
    std::set<FolderId> walked;
};

// The names in the folder open as fd, hidden ones left out, sorted. fd stays
// open.
std::vector<std::string> namesIn(int fd) {
    std::vector<std::string> names;
    const int listing_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *listing = listing_fd >= 0 ? fdopendir(listing_fd) : nullptr;
    if (listing == nullptr) {
        if (listing_fd >= 0) close(listing_fd);
        return names;
    }
    while (const dirent *entry = readdir(listing))
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);  // also "." and ".."
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

FolderId idOf(const struct stat &st) { return {st.st_dev, st.st_ino}; }

// Walks the folder open as fd (path and relative name it), depth first,
// by descriptors: each subfolder is opened from its parent, and the parent
// is closed while its subfolder is walked and opened again from there
// (".."), so neither the depth nor the length of the paths is limited by
// the descriptors or by PATH_MAX. Returns the folder open again, or -1 when
// it cannot be (the tree changed meanwhile).
int walkFolder(int fd, const std::string &path, const std::string &relative, Walk &walk) {
    struct stat self {};
    if (fstat(fd, &self) != 0 || !walk.walked.insert(idOf(self)).second) return fd;
    for (const std::string &name : namesIn(fd)) {
        const std::string entryPath = path + "/" + name;
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            // A symbolic link to a file stays (the probe refuses one to
            // anything but a regular file, or to nothing); one to a folder is
            // not followed, so that the walk never leaves the added tree,
            // but listed, for the intake to say so.
            walk.found.push_back({entryPath, relative});
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // Regular files, and pipes, devices and sockets, which the
            // probe refuses by name without opening them.
            walk.found.push_back({entryPath, relative});
            continue;
        }
        const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;  // not readable: skipped, as before
        close(fd);
        const int back = walkFolder(child, entryPath, relative + "/" + name, walk);
        fd = back >= 0 ? openat(back, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (back >= 0) close(back);
        struct stat again {};
        if (fd < 0 || fstat(fd, &again) != 0 || idOf(again) != idOf(self)) {
            if (fd >= 0) close(fd);
            return -1;
        }
    }
    return fd;
}

}  // namespace

std::vector<IntakeFile> filesInFolder(const std::string &folder) {
    Walk walk;
    fs::path root(folder);
    if (!root.has_filename()) root = root.parent_path();  // "D/" names D
    // The folder added itself may be a symbolic link: the user named it.
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    const int back = walkFolder(fd, root.string(), root.filename().string(), walk);
    if (back >= 0) close(back);
    // Sorted by path as a whole, so that a subfolder's files come where its
    // name sorts among the files beside it.
    std::stable_sort(walk.found.begin(), walk.found.end(),
                     [](const IntakeFile &a, const IntakeFile &b) { return a.path < b.path; });
    return walk.found;
}

std::vector<IntakeFile> expandFolders(const std::vector<std::string> &paths) {
    std::vector<IntakeFile> out;
    for (const std::string &path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<IntakeFile> inside = filesInFolder(path);
            out.insert(out.end(), inside.begin(), inside.end());
        } else {
            out.push_back({path, ""});
        }
    }
    return out;
}

}  // namespace joblist
