#include "store/ShareAnswers.h"

#include "common/modErrorHandling.h"
#include "store/FilePublish.h"
#include "store/FileSystemKind.h"
#include "store/StoreFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/statfs.h>

// How a share answers when it is busy, refuses for a moment, or has gone.
namespace modStoreFiles {
namespace {
// The run of I/O errors that no good answer has broken yet (see RetriedOnIoError).
constexpr qint64 kIoErrorPatienceMsecs = 5000;
std::atomic<qint64> gIoErrorsSinceMsecs{0}; // 0: the last answer was a good one
std::atomic<int> gFilesGivenUp{0};          // files of that run whose tries ran out

qint64 SteadyMsecs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Files open to be read, and whether a directory change has closed the gate to new ones.
std::mutex gReadersLock;
std::condition_variable gReadersChanged;
int giFilesOpen = 0;
bool gbGateClosed = false;

} // namespace

int RetriedOnIoError(const std::function<int()>& call) {
    int err = call();
    for (int attempt = 0; err == EIO && attempt < 50; ++attempt) {
        const qint64 now = SteadyMsecs();
        qint64 since = 0;
        gIoErrorsSinceMsecs.compare_exchange_strong(since, now);
        // A run left from long ago (nothing read since) says nothing of the share now.
        if (since != 0 && now - since > 12 * kIoErrorPatienceMsecs &&
            gIoErrorsSinceMsecs.compare_exchange_strong(since, now)) {
            gFilesGivenUp = 0;
            since = now;
        }
        if (since != 0 && now - since >= kIoErrorPatienceMsecs)
            break;
        modPublish::SleepBeforeRetry();
        err = call();
    }
    if (err == EIO) {
        ++gFilesGivenUp;
    } else if (err == 0 && gIoErrorsSinceMsecs.load(std::memory_order_relaxed) != 0) {
        gIoErrorsSinceMsecs = 0;
        gFilesGivenUp = 0;
    }
    return err;
}

clsReading::clsReading() {
    std::unique_lock lock(gReadersLock);
    gReadersChanged.wait(lock, [] { return !gbGateClosed; });
    ++giFilesOpen;
}

clsReading::~clsReading() {
    {
        const std::lock_guard lock(gReadersLock);
        --giFilesOpen;
    }
    gReadersChanged.notify_all();
}

// Makes a change to a directory that a share may refuse for a moment: busy, or "access denied" while
// a file in it is open here or on another machine. The program's own readers are held back and
// waited for before the change is tried again; a refusal that lasts is told as busy where the store
// lies on a share, and stands as it is on a local disk (it is a real lack of rights there).
int ChangedWithReadersStopped(int iDirFd, const std::function<int()>& call) {
    int err = call();
    if (err != EACCES && !modPublish::IsTransient(err))
        return err;
    {
        std::unique_lock lock(gReadersLock);
        gbGateClosed = true;
        // Bounded: a reader stuck on a share that stopped answering must not hold the window for good.
        gReadersChanged.wait_for(lock, std::chrono::seconds(5), [] { return giFilesOpen == 0; });
    }
    err = modPublish::RetriedWhile([](int iErr) { return iErr == EACCES || modPublish::IsTransient(iErr); }, 30, call);
    {
        const std::lock_guard lock(gReadersLock);
        gbGateClosed = false;
    }
    gReadersChanged.notify_all();
    struct statfs fs {};
    if (err == EACCES && ::fstatfs(iDirFd, &fs) == 0 &&
        modFileSystemKind::ClassifyType(static_cast<unsigned long>(fs.f_type), QString()).IsNetworkOrFuse())
        return EBUSY;
    return err;
}

bool ShareSeemsLost() {
    return gFilesGivenUp.load() >= 2;
}

void ForgetIoErrors() {
    gIoErrorsSinceMsecs = 0;
    gFilesGivenUp = 0;
}

bool IsStoreReachable(const QString& sRoot, bool bHeldAccounts) {
    std::vector<DirEntry> entries;
    if (ReadDirectory(sRoot, entries) != 0)
        return false;
    if (!bHeldAccounts)
        return true;
    return std::any_of(entries.begin(), entries.end(), [](const DirEntry& e) {
        return e.EntryKind == DirEntry::Kind::Directory && e.Name.startsWith(QLatin1String("KvNtO-"));
    });
}

} // namespace modStoreFiles
