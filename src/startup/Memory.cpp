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
#endif
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace modMemory
