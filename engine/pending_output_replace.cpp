// Putting a pending output in place of an existing file of ours: the one
// placement that replaces, kept apart from the placements that never do.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/pending_output.h"

namespace {

// Six letters or digits that differ from process to process and call to
// call, for the random part of a hidden temporary's name.
void fill_random(std::string &name, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint64_t value = (static_cast<uint64_t>(getpid()) << 20) ^ (counter.fetch_add(1) + attempt * 7919u);
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
        name[i] = kAlphabet[value % (sizeof kAlphabet - 1)];
        value /= sizeof kAlphabet - 1;
    }
}

}  // namespace

bool PendingOutput::replace(const std::string &target) {
    if (!flush()) return false;
    // An unnamed file needs a name of its own before it can be renamed over
    // another one: a hidden temporary's, so that a kill right after leaves
    // a leftover the next batch removes. linkat never replaces, so a name
    // taken is retried.
    if (unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const long name_max = pathconf(folder_.c_str(), _PC_NAME_MAX);
        const std::string pattern =
            folder_ + "/" + hidden_temporary_template(std::filesystem::path(target).filename().string(), name_max);
        for (unsigned attempt = 0; temp_path_.empty() && attempt < 100; ++attempt) {
            std::string name = pattern;
            fill_random(name, attempt);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temp_path_ = name;
            else if (errno != EEXIST)
                return fail_with(errno) == 0;
        }
        if (temp_path_.empty()) return fail_with(EEXIST) == 0;
        unnamed_ = false;
    }
    if (::rename(temp_path_.c_str(), target.c_str()) != 0) return fail_with(errno) == 0;
    temp_path_.clear();
    close_file();
    sync_folder();
    return true;
}
