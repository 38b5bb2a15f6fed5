// How many entries the process can convert at once with the descriptors it
// has left: a limit of 32 (ulimit -n) and 16 workers would otherwise fail
// entries for want of a descriptor.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

#include "engine/engine.h"

namespace {

// Held at once by one entry: its source and its output, and for a moment
// the output folder (synced), a cover picture or an earlier output read.
constexpr int kDescriptorsPerEntry = 4;
// Kept for everything else: standard streams, the system log, the window's
// own, probes of an intake.
constexpr int kDescriptorsReserved = 16;

int open_descriptor_count(rlim_t limit) {
    if (DIR *listing = opendir("/proc/self/fd")) {
        int count = -1;  // the listing's own descriptor
        while (const dirent *entry = readdir(listing))
            if (entry->d_name[0] != '.') ++count;
        closedir(listing);
        return std::max(count, 0);
    }
    int count = 0;  // without /proc: asked one by one
    for (rlim_t fd = 0; fd < std::min<rlim_t>(limit, 65536); ++fd)
        if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++count;
    return count;
}

}  // namespace

int descriptor_worker_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT_MAX;
    const long spare = static_cast<long>(limit.rlim_cur) - open_descriptor_count(limit.rlim_cur) - kDescriptorsReserved;
    return static_cast<int>(std::clamp(spare / kDescriptorsPerEntry, 1L, static_cast<long>(INT_MAX)));
}
