#include "cli/StoreQuarantine.h"

#include "store/Clock.h"

#include <QByteArrayList>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace modStoreQuarantine {
namespace {

class Fd {
public:
    Fd() = default;
    explicit Fd(int iFd) : miFd(iFd) {}
    ~Fd() {
        if (miFd >= 0)
            ::close(miFd);
    }
    Fd(Fd&& other) noexcept : miFd(std::exchange(other.miFd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(miFd, other.miFd);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return miFd; }
    bool IsOpen() const { return miFd >= 0; }

private:
    int miFd = -1;
};

// A directory below an open one, never through a link (which gives ENOTDIR here). Opened for use as
// a directory only, so that a directory this user may pass but not list is still passed.
int OpenLevel(int iParentFd, const QByteArray& name, Fd& fd) {
    fd = Fd(::openat(iParentFd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen())
        return errno == ELOOP ? ENOTDIR : errno;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int OpenRoot(const QString& sRoot, Fd& fd) {
    fd = Fd(::open(QFile::encodeName(sRoot).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd.IsOpen() ? 0 : errno;
}

// The names in an open directory as the file system holds them: a name that is no valid text in
// this system's encoding must still be moved back exactly.
int ListRaw(int iDirFd, QByteArrayList& names) {
    names.clear();
    const int fd = ::openat(iDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.append(QByteArray(e->d_name));
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    return err;
}

bool IsRealDirectory(int iDirFd, const QByteArray& name) {
    struct stat st {};
    return ::fstatat(iDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Moves the entry name of one open directory to the same name in another without replacing what is
// there (EEXIST). Where the file system cannot refuse a replacement in the rename itself, a file is
// linked and unlinked, and a directory renamed, which never replaces a directory that holds anything
// nor anything that is not a directory.
int MoveNoReplace(int iFromFd, const QByteArray& name, int iToFd) {
    if (::renameat2(iFromFd, name.constData(), iToFd, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (IsRealDirectory(iFromFd, name)) {
        struct stat st {};
        if (::fstatat(iToFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            return EEXIST;
        return ::renameat(iFromFd, name.constData(), iToFd, name.constData()) == 0 ? 0 : errno;
    }
    if (::linkat(iFromFd, name.constData(), iToFd, name.constData(), 0) != 0)
        return errno;
    if (::unlinkat(iFromFd, name.constData(), 0) != 0) {
        const int err = errno;
        ::unlinkat(iToFd, name.constData(), 0);
        return err;
    }
    return 0;
}

QString Reason(int iErr) {
    switch (iErr) {
    case ENOENT:
        return QStringLiteral("no longer there: moved or removed by another copy of the program");
    case EACCES:
    case EPERM:
        return QStringLiteral("this user may not move it (%1): run this as its owner or as root")
            .arg(QString::fromLocal8Bit(std::strerror(iErr)));
    case ENOTDIR:
        return QStringLiteral("a directory on its way is no longer a real directory");
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("the store holds an entry of this name again: compare the two and move one by hand");
    case EXDEV:
        return QStringLiteral("it lies on another file system than the memo storage directory: move it by hand");
    default:
        return QString::fromLocal8Bit(std::strerror(iErr));
    }
}

// The quarantine directory, made where it is missing. Only its owner (or root) may change it: it
// decides what a restore puts into the store.
QString OpenQuarantine(int iRootFd, const QString& sRoot, bool bCreate, Fd& fd, bool* pMade = nullptr) {
    const QString path = Directory(sRoot);
    if (bCreate) {
        const bool made = ::mkdirat(iRootFd, kDirectoryName, 0700) == 0;
        if (!made && errno != EEXIST)
            return path + QStringLiteral(" cannot be made: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (pMade)
            *pMade = made;
    }
    if (const int err = OpenLevel(iRootFd, kDirectoryName, fd))
        return err == ENOTDIR ? path + QStringLiteral(" is not a real directory: move it aside and run this again")
                              : path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return path + QStringLiteral(" belongs to another user, who could change what it holds: check it, "
                                     "then move it aside or give it to the user running this (chown)");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return path + QStringLiteral(" is writable by other members, who could change what it holds: check it, "
                                     "then tighten with: chmod go-w");
    return QString();
}

// The entry's path below the store, one name a level; empty when it is not below the store.
QStringList Levels(const QString& sRoot, QString sPath) {
    while (sPath.endsWith('/') && sPath.size() > sRoot.size())
        sPath.chop(1);
    if (!sPath.startsWith(sRoot) || sPath.size() == sRoot.size())
        return {};
    const QStringList levels = sPath.mid(sRoot.size()).split('/');
    for (const QString& level : levels)
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            return {};
    // Nothing in the quarantine is quarantined again.
    if (levels.first() == QLatin1String(kDirectoryName))
        return {};
    return levels;
}

// Moves the entry at levels from the store into the run, making the directories on its way there.
int MoveAside(int iRootFd, int iRunFd, const QStringList& levels) {
    Fd from(::dup(iRootFd));
    Fd to(::dup(iRunFd));
    // Directories made on the way (with the directory each was made in), taken back on failure.
    std::vector<std::pair<Fd, QByteArray>> made;
    const auto takeBack = [&] {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            ::unlinkat(it->first.Get(), it->second.constData(), AT_REMOVEDIR);
    };
    for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
        const QByteArray name = QFile::encodeName(levels[i]);
        Fd next;
        if (const int err = OpenLevel(from.Get(), name, next))
            return err;
        from = std::move(next);
        const bool makes = ::mkdirat(to.Get(), name.constData(), 0700) == 0;
        if (!makes && errno != EEXIST) {
            const int err = errno;
            takeBack();
            return err;
        }
        if (const int err = OpenLevel(to.Get(), name, next)) {
            takeBack();
            return err;
        }
        if (makes)
            made.emplace_back(Fd(::dup(to.Get())), name);
        to = std::move(next);
    }
    const QByteArray name = QFile::encodeName(levels.last());
    const int err = MoveNoReplace(from.Get(), name, to.Get());
    if (err)
        takeBack();
    return err;
}

void RestoreLevel(int iRunFd, int iStoreFd, const QString& sPath, RestoreResult& result) {
    QByteArrayList names;
    if (const int err = ListRaw(iRunFd, names)) {
        result.NotRestored.push_back({sPath, Reason(err)});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const QString path = sPath + QFile::decodeName(name);
        struct stat st {};
        const int found = ::fstatat(iStoreFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        if (found != 0 && found != ENOENT) {
            result.NotRestored.push_back({path, Reason(found)});
            continue;
        }
        if (found == ENOENT) {
            if (const int err = MoveNoReplace(iRunFd, name, iStoreFd))
                result.NotRestored.push_back({path, Reason(err)});
            else
                result.Restored.append(path);
            continue;
        }
        // A directory on the way to what was moved: the store still has it, so go down to the entries.
        Fd runLevel;
        Fd storeLevel;
        if (!IsRealDirectory(iRunFd, name) || OpenLevel(iRunFd, name, runLevel) != 0 ||
            OpenLevel(iStoreFd, name, storeLevel) != 0) {
            result.NotRestored.push_back({path, Reason(EEXIST)});
            continue;
        }
        RestoreLevel(runLevel.Get(), storeLevel.Get(), path + '/', result);
        // Gone only once all it held is back.
        ::unlinkat(iRunFd, name.constData(), AT_REMOVEDIR);
    }
}

bool IsPlainName(const QString& sName) {
    return !sName.isEmpty() && sName != QLatin1String(".") && sName != QLatin1String("..") && !sName.contains('/') &&
           !sName.contains(QChar(0));
}

} // namespace

QString Directory(const QString& sRoot) {
    return sRoot + QLatin1String(kDirectoryName);
}

QStringList Runs(const QString& sRoot) {
    Fd root;
    Fd quarantine;
    QByteArrayList names;
    if (OpenRoot(sRoot, root) != 0 || OpenLevel(root.Get(), kDirectoryName, quarantine) != 0 ||
        ListRaw(quarantine.Get(), names) != 0)
        return {};
    QStringList runs;
    for (const QByteArray& name : names)
        if (!name.startsWith('.') && IsRealDirectory(quarantine.Get(), name))
            runs.append(QFile::decodeName(name));
    runs.sort();
    return runs;
}

QuarantineResult Quarantine(const QString& sRoot, const std::vector<StoreFinding>& findings) {
    QuarantineResult result;
    std::vector<QStringList> picked;
    for (const StoreFinding& finding : findings) {
        if (!finding.Note.isEmpty()) {
            result.Left.push_back({finding.Path, finding.Note});
            continue;
        }
        // The program's own numbers name damaged entries; anything else is the file system's trouble.
        if (finding.Number < 1000 || finding.Number > 1035) {
            result.NotMoved.push_back(
                {finding.Path,
                 QStringLiteral("no damaged entry but a system error (%1): see to the file system or the share")
                     .arg(QString::fromLocal8Bit(std::strerror(int(finding.Number))))});
            continue;
        }
        for (const QString& entry : finding.Entries.isEmpty() ? QStringList{finding.Path} : finding.Entries) {
            const QStringList levels = Levels(sRoot, entry);
            if (levels.isEmpty())
                result.NotMoved.push_back({entry, QStringLiteral("not an entry below the memo storage directory")});
            else if (std::find(picked.begin(), picked.end(), levels) == picked.end())
                picked.push_back(levels);
        }
    }
    // An entry inside another that moves goes with it.
    std::sort(picked.begin(), picked.end());
    std::vector<QStringList> tops;
    for (const QStringList& levels : picked)
        if (tops.empty() || levels.mid(0, tops.back().size()) != tops.back())
            tops.push_back(levels);
    if (tops.empty())
        return result;

    Fd root;
    if (const int err = OpenRoot(sRoot, root)) {
        result.Failure = sRoot + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
        return result;
    }
    Fd quarantine;
    bool madeQuarantine = false;
    result.Failure = OpenQuarantine(root.Get(), sRoot, true, quarantine, &madeQuarantine);
    if (!result.Failure.isEmpty())
        return result;
    // Named by date and time; a second run within the same second takes "~1", "~2", ...
    const QString stamp = modClock::Now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString run = stamp;
    for (int n = 1; ::mkdirat(quarantine.Get(), QFile::encodeName(run).constData(), 0700) != 0; ++n) {
        if (errno != EEXIST || n > 1000) {
            result.Failure = Directory(sRoot) + '/' + run + QStringLiteral(" cannot be made: ") +
                             QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        run = stamp + '~' + QString::number(n);
    }
    Fd runFd;
    if (const int err = OpenLevel(quarantine.Get(), QFile::encodeName(run), runFd)) {
        result.Failure = Directory(sRoot) + '/' + run + QStringLiteral(": ") + Reason(err);
        return result;
    }

    for (const QStringList& levels : tops) {
        const QString path = sRoot + levels.join('/');
        if (const int err = MoveAside(root.Get(), runFd.Get(), levels))
            result.NotMoved.push_back(
                {path, err == ENOENT && path.contains(QChar::ReplacementCharacter)
                           ? QStringLiteral("its name is no valid text in this system's encoding: move it by hand")
                           : Reason(err)});
        else
            result.Moved.append(path);
    }
    if (result.Moved.isEmpty()) {
        ::unlinkat(quarantine.Get(), QFile::encodeName(run).constData(), AT_REMOVEDIR);
        if (madeQuarantine)
            ::unlinkat(root.Get(), kDirectoryName, AT_REMOVEDIR);
    } else {
        result.Run = run;
    }
    return result;
}

RestoreResult Restore(const QString& sRoot, const QString& sRun) {
    RestoreResult result;
    const QString noSuchRun =
        QStringLiteral("There is no quarantine run called ") + sRun + QStringLiteral(" in ") + Directory(sRoot);
    if (!IsPlainName(sRun) || sRun.startsWith('.')) {
        result.Failure = noSuchRun;
        return result;
    }
    Fd root;
    if (const int err = OpenRoot(sRoot, root)) {
        result.Failure = sRoot + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
        return result;
    }
    struct stat st {};
    if (::fstatat(root.Get(), kDirectoryName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        result.Failure = noSuchRun;
        return result;
    }
    Fd quarantine;
    result.Failure = OpenQuarantine(root.Get(), sRoot, false, quarantine);
    if (!result.Failure.isEmpty())
        return result;
    const QByteArray runName = QFile::encodeName(sRun);
    Fd run;
    if (const int err = OpenLevel(quarantine.Get(), runName, run)) {
        result.Failure = err == ENOENT ? noSuchRun : Directory(sRoot) + '/' + sRun + QStringLiteral(": ") + Reason(err);
        return result;
    }
    RestoreLevel(run.Get(), root.Get(), sRoot, result);
    // The run, and the quarantine with it, go once they are empty; what is left stays.
    if (::unlinkat(quarantine.Get(), runName.constData(), AT_REMOVEDIR) == 0)
        ::unlinkat(root.Get(), kDirectoryName, AT_REMOVEDIR);
    return result;
}

} // namespace modStoreQuarantine
