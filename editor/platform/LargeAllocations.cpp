#include "platform/LargeAllocations.h"

#include <cstdlib>  // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sys/resource.h>

namespace largeallocations {

namespace {
int holders = 0;
}  // namespace

void Keep(bool keep) {
    holders += keep ? 1 : -1;
    if (holders != (keep ? 1 : 0))
        return;
#if defined(__GLIBC__)
    // glibc's defaults: up to 65536 mapped blocks; the heap's free top given
    // back past 128 KiB.
    constexpr int kDefaultMappedBlocks = 65536;
    constexpr int kDefaultTrimThreshold = 128 * 1024;
    constexpr int kKeptFreeBytes = 512 * 1024 * 1024;
    mallopt(M_MMAP_MAX, keep ? 0 : kDefaultMappedBlocks);
    mallopt(M_TRIM_THRESHOLD, keep ? kKeptFreeBytes : kDefaultTrimThreshold);
    if (!keep)
        malloc_trim(0);
#else
    // Other allocators keep or return large blocks by their own rules.
    static_cast<void>(keep);
#endif
}

void FitAddressSpaceLimit() {
#if defined(__GLIBC__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace largeallocations
