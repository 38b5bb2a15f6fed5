// Runs work with little address space left (the soft RLIMIT_AS just above
// what the process maps now), as under a user's ulimit -v, and gives the
// rest back afterwards. Meant for a forked child: what runs inside may fit
// itself (or its allocator) to the limit for the rest of the process.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstddef>

namespace fixtures {

// A sanitizer reserves far more address space than any such limit leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressLimitsWork = false;
#else
inline constexpr bool kAddressLimitsWork = true;
#endif

template <typename Work>
void withLittleAddressSpace(std::size_t spare, Work &&work) {
    malloc_trim(0);  // what the allocator keeps free would feed the work past the limit
    long long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + spare;
    setrlimit(RLIMIT_AS, &limit);
    work();
    setrlimit(RLIMIT_AS, &saved);  // the hard limit was kept: the soft one may rise again
}

}  // namespace fixtures
