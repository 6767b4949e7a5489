#include "ui/desktop/clsNewMemoWatcher.h"

#include "store/FileSystemKind.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {
// A burst of deliveries ends when the directory has been quiet this long, or this long after its
// first change at the latest, so a steady stream still gets its checks.
constexpr int kQuietMsecs = 150;
constexpr int kLongestGatherMsecs = 600;
// How often a check that found another run under way is tried again.
constexpr int kRetryMsecs = 250;

std::function<bool(const QString&)> gfnRemoteForTests;

} // namespace

clsNewMemoWatcher::clsNewMemoWatcher(std::function<bool(bool)> fnCheck, QObject* parent)
    : QObject(parent), mfnCheck(std::move(fnCheck)), mGather(new QTimer(this)), mRetry(new QTimer(this)) {
    mGather->setSingleShot(true);
    mRetry->setSingleShot(true);
    mRetry->setInterval(kRetryMsecs);
    connect(mGather, &QTimer::timeout, this, [this] {
        mbPending = true;
        RunPending();
    });
    connect(mRetry, &QTimer::timeout, this, &clsNewMemoWatcher::RunPending);
}

clsNewMemoWatcher::~clsNewMemoWatcher() = default;

bool clsNewMemoWatcher::IsRemoteFileSystem(const QString& sPath) {
    if (gfnRemoteForTests)
        return gfnRemoteForTests(sPath);
    // Changes made on other machines are not signalled there; what cannot be told is left to the timer.
    return !modFileSystemKind::Classify(sPath).IsLocal();
}

void clsNewMemoWatcher::SetRemoteCheckForTests(std::function<bool(const QString&)> fnRemote) {
    gfnRemoteForTests = std::move(fnRemote);
}

bool clsNewMemoWatcher::Watch(const QString& sDirectory) {
    delete mWatcher;
    mWatcher = nullptr;
    msDirectory = sDirectory;
    if (IsRemoteFileSystem(sDirectory))
        return false;
    mWatcher = new QFileSystemWatcher(this);
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this, &clsNewMemoWatcher::DirectoryChanged);
    // Out of inotify watches, the timer still looks.
    return mWatcher->addPath(sDirectory);
}

bool clsNewMemoWatcher::Watching() const {
    return mWatcher && mWatcher->directories().contains(msDirectory);
}

void clsNewMemoWatcher::RequestCheck(bool bAlwaysNotifyUsers) {
    mbPending = true;
    mbAlwaysNotifyUsers = mbAlwaysNotifyUsers || bAlwaysNotifyUsers;
    RunPending();
}

void clsNewMemoWatcher::DirectoryChanged() {
    if (!mGather->isActive()) {
        mFirstChange.start();
        mGather->start(kQuietMsecs);
        return;
    }
    const qint64 left = kLongestGatherMsecs - mFirstChange.elapsed();
    mGather->start(static_cast<int>(std::clamp<qint64>(left, 0, kQuietMsecs)));
}

void clsNewMemoWatcher::RunPending() {
    if (!mbPending)
        return;
    // Cleared before the check runs: a change met while its announcement is shown asks again.
    mbPending = false;
    const bool always = mbAlwaysNotifyUsers;
    mbAlwaysNotifyUsers = false;
    if (!mfnCheck(always)) {
        mbPending = true;
        mbAlwaysNotifyUsers = mbAlwaysNotifyUsers || always;
        mRetry->start();
        return;
    }
    // A directory removed and made again is watched anew.
    if (mWatcher && !Watching() && QFile::exists(msDirectory))
        mWatcher->addPath(msDirectory);
}
