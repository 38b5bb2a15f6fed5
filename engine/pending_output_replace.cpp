// Putting a pending output in place of an existing file of ours: the one
// placement that replaces, kept apart from the placements that never do.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/pending_output.h"

namespace {

// A hidden name beside target that nobody else is likely to pick.
std::string hidden_name_beside(const std::string &folder, const std::string &target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    return folder + "/." + std::filesystem::path(target).filename().string() + ".new." +
           std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1) + attempt);
}

}  // namespace

bool PendingOutput::replace(const std::string &target) {
    if (!flush()) return false;
    if (unnamed_) {
        // An unnamed file needs a name of its own before it can be renamed
        // over another one; linkat never replaces, so a name taken is retried.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (unsigned attempt = 0; temp_path_.empty() && attempt < 100; ++attempt) {
            const std::string name = hidden_name_beside(folder_, target, attempt);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temp_path_ = name;
            else if (errno != EEXIST)
                return false;
        }
        if (temp_path_.empty()) return false;
        unnamed_ = false;
    }
    if (temp_path_.empty() || ::rename(temp_path_.c_str(), target.c_str()) != 0) return false;
    temp_path_.clear();
    close_file();
    return true;
}
