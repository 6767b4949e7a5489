#include "store/OrderedReads.h"

#include "store/FileSystemKind.h"

namespace modOrderedReads {

int WorkerCount(const QString& sPath, size_t lFiles) {
    if (lFiles < 2)
        return 1;
    // On a share nearly all of a file's time is the wait for the server's answers; many waits
    // overlap, and the server answers them side by side.
    if (modFileSystemKind::KindOf(sPath) == modFileSystemKind::Kind::NetworkOrFuse)
        return 16;
    // On a local disk starting threads costs more than reading a few files (the new-memo check
    // mostly meets a few).
    if (lFiles < 32)
        return 1;
    // On a local disk the time is the processor's: one reader per core, the calling thread one of
    // them where it reads while it waits.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 2U, 4U));
}

bool ReadInRuns(const QString& sPath) {
    return modFileSystemKind::KindOf(sPath) == modFileSystemKind::Kind::Local;
}

} // namespace modOrderedReads
