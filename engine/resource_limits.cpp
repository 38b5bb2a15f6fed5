// How many entries the process can convert (or probe) at once with the
// descriptors and the address space it has left: a limit of 32 (ulimit -n)
// and 16 workers would otherwise fail entries for want of a descriptor, and
// an address-space limit (ulimit -v) makes allocations fail deep inside
// FFmpeg, where some go unchecked and crash the process.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>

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

constexpr long long kMiB = 1024 * 1024;
// Address space one worker takes: its thread's stack (8 MiB by default)
// and, measured over FLAC, WAV and Ogg batches, 2 to 10 MiB of demuxer,
// decoder, resampler and LAME state; twice that for larger inputs.
constexpr long long kAddressPerWorker = 24 * kMiB;
// Kept for everything else: the calling thread's stack growing, the
// window, the job list, a cover picture.
constexpr long long kAddressReserved = 64 * kMiB;
// What glibc reserves for every malloc arena past the first (HEAP_MAX_SIZE;
// twice that for a moment while it aligns a new one). By default it makes
// up to 8 arenas a CPU: under a 600 MB limit those reservations alone take
// the space, and the allocations they starve fail at random.
constexpr long long kArenaReservation = 64 * kMiB;
constexpr int kMostArenas = 8;

// The address space mapped now (VmSize); 0 when it cannot be told.
long long address_space_in_use() {
    long long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

// The address space left under RLIMIT_AS past the reserve; -1 without a limit.
long long spare_address_space() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
    return std::max(0LL, static_cast<long long>(limit.rlim_cur) - address_space_in_use() - kAddressReserved);
}

// Under an address-space limit, allows only as many malloc arenas as a
// quarter of the space left holds, at least one; once, before the workers
// make theirs. Returns the arenas allowed (0: no limit, glibc's default).
int fit_arenas_to_address_space(long long spare) {
    static std::once_flag once;
    static int arenas = 0;
    std::call_once(once, [spare] {
        if (spare < 0) return;
        arenas = static_cast<int>(std::clamp(spare / (4 * kArenaReservation), 1LL, static_cast<long long>(kMostArenas)));
        mallopt(M_ARENA_MAX, arenas);
        syslog(LOG_INFO, "address-space limit: %d malloc arenas", arenas);
    });
    return arenas;
}

}  // namespace

int address_space_worker_limit() {
    const long long spare = spare_address_space();
    const int arenas = fit_arenas_to_address_space(spare);
    if (spare < 0) return INT_MAX;
    const long long left = spare - static_cast<long long>(std::max(arenas, 1)) * kArenaReservation;
    return static_cast<int>(std::clamp(left / kAddressPerWorker, 1LL, static_cast<long long>(INT_MAX)));
}

int resource_worker_limit() { return std::min(descriptor_worker_limit(), address_space_worker_limit()); }

int descriptor_worker_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT_MAX;
    const long spare = static_cast<long>(limit.rlim_cur) - open_descriptor_count(limit.rlim_cur) - kDescriptorsReserved;
    return static_cast<int>(std::clamp(spare / kDescriptorsPerEntry, 1L, static_cast<long>(INT_MAX)));
}
