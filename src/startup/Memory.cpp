#include "startup/Memory.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace modMemory {

void KeepFreedMemoryUntilIdle() {
#if defined(__GLIBC__)
    // Above this much free memory at the top of the heap the allocator would give it back by itself.
    constexpr int kKeptBytes = 256 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    // Setting the threshold above stops the allocator from raising its own limit for blocks given
    // maps of their own, so a folder's listing or key table would be mapped, faulted in and handed
    // back at every look. Such blocks come from the heap instead, up to the largest limit allowed.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
#endif
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace modMemory
