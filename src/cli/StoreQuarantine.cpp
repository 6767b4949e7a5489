#include "cli/StoreQuarantine.h"

#include "common/TextRules.h"
#include "store/Clock.h"
#include "store/StoreFiles.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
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
    std::vector<modStoreFiles::DirEntry> entries;
    const int err = modStoreFiles::ReadDirectory(iDirFd, entries);
    for (const modStoreFiles::DirEntry& entry : entries)
        names.append(entry.Unrepresentable ? entry.RawName : QFile::encodeName(entry.Name));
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

// The entry's path below the store, one name a level, as the file system holds the names; empty when
// it is not below the store.
QByteArrayList Levels(const QByteArray& root, QByteArray path) {
    while (path.endsWith('/') && path.size() > root.size())
        path.chop(1);
    if (!path.startsWith(root) || path.size() == root.size())
        return {};
    const QByteArrayList levels = path.mid(root.size()).split('/');
    for (const QByteArray& level : levels)
        if (level.isEmpty() || level == "." || level == "..")
            return {};
    // Nothing in the quarantine is quarantined again.
    if (levels.first() == kDirectoryName)
        return {};
    return levels;
}

// Where a run keeps the identity of each store directory it took entries out of (not the entries
// themselves): a restore puts entries back only into those very directories, never into one that
// someone made under the same name meanwhile.
constexpr char kLevelsFile[] = ".kelvanote-levels";

struct Identity {
    dev_t Device = 0;
    ino_t Inode = 0;
    uid_t Owner = 0;
    bool operator==(const Identity&) const = default;
};
using LevelMap = QHash<QByteArray, Identity>; // by the path below the store

Identity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_uid};
}

int WriteLevels(int iRunFd, const LevelMap& levels) {
    QByteArray text;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        text += it.key().toHex() + ' ' + QByteArray::number(quint64(it->Device)) + ' ' +
                QByteArray::number(quint64(it->Inode)) + ' ' + QByteArray::number(quint64(it->Owner)) + '\n';
    const int fd = ::openat(iRunFd, kLevelsFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    const int err = written ? (::fsync(fd) == 0 ? 0 : errno) : errno;
    ::close(fd);
    return err;
}

LevelMap ReadLevels(int iRunFd) {
    LevelMap levels;
    const int fd = ::openat(iRunFd, kLevelsFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return levels;
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fd);
    for (const QByteArray& line : text.split('\n')) {
        const QByteArrayList parts = line.split(' ');
        if (parts.size() == 4)
            levels.insert(QByteArray::fromHex(parts[0]), {dev_t(parts[1].toULongLong()), ino_t(parts[2].toULongLong()),
                                                          uid_t(parts[3].toULongLong())});
    }
    return levels;
}

// Moves the entry at levels from the store into the run, making the directories on its way there, and
// notes the identity of each store directory on the way in taken.
int MoveAside(int iRootFd, int iRunFd, const QByteArrayList& levels, LevelMap& taken) {
    Fd from(::dup(iRootFd));
    Fd to(::dup(iRunFd));
    // Directories made on the way (with the directory each was made in), taken back on failure.
    std::vector<std::pair<Fd, QByteArray>> made;
    const auto takeBack = [&] {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            ::unlinkat(it->first.Get(), it->second.constData(), AT_REMOVEDIR);
    };
    LevelMap onTheWay;
    QByteArray below;
    for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
        const QByteArray& name = levels[i];
        Fd next;
        if (const int err = OpenLevel(from.Get(), name, next))
            return err;
        from = std::move(next);
        struct stat st {};
        if (::fstat(from.Get(), &st) != 0)
            return errno;
        below += (i > 0 ? "/" : "") + name;
        onTheWay.insert(below, IdentityOf(st));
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
    const int err = MoveNoReplace(from.Get(), levels.last(), to.Get());
    if (err)
        takeBack();
    else
        taken.insert(onTheWay);
    return err;
}

void RestoreLevel(int iRunFd, int iStoreFd, const QString& sPath, const QByteArray& below, const LevelMap& taken,
                  RestoreResult& result) {
    QByteArrayList names;
    if (const int err = ListRaw(iRunFd, names)) {
        result.NotRestored.push_back({sPath, Reason(err)});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        if (below.isEmpty() && name == kLevelsFile)
            continue;
        const QString path = sPath + QFile::decodeName(name);
        const QByteArray here = below.isEmpty() ? name : below + '/' + name;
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
        // A directory on the way to what was moved: entries go back into it only where it is the very
        // directory they were taken out of, not one that someone made under its name meanwhile.
        Fd runLevel;
        Fd storeLevel;
        struct stat opened {};
        const auto recorded = taken.constFind(here);
        if (!IsRealDirectory(iRunFd, name) || recorded == taken.cend() || OpenLevel(iRunFd, name, runLevel) != 0 ||
            OpenLevel(iStoreFd, name, storeLevel) != 0 || ::fstat(storeLevel.Get(), &opened) != 0 ||
            !(IdentityOf(opened) == *recorded)) {
            result.NotRestored.push_back({path, Reason(EEXIST)});
            continue;
        }
        RestoreLevel(runLevel.Get(), storeLevel.Get(), path + '/', here, taken, result);
        // Gone only once all it held is back.
        ::unlinkat(iRunFd, name.constData(), AT_REMOVEDIR);
    }
}

// An entry of a clash, with what tells a person which one belongs: its owner and its dates.
QString Described(const QString& sPath) {
    // Said on a terminal, where a crafted name must not forge a line or drive it.
    const QString shown = modText::ForTerminal(sPath);
    struct stat st {};
    if (::lstat(QFile::encodeName(sPath).constData(), &st) != 0)
        return shown + QStringLiteral(" (") + Reason(errno) + ')';
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    const QString owner = ::getpwuid_r(st.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found
                              ? QString::fromLocal8Bit(found->pw_name)
                              : QStringLiteral("user ") + QString::number(st.st_uid);
    const auto date = [](const timespec& t) {
        return QDateTime::fromSecsSinceEpoch(t.tv_sec).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    return shown + QStringLiteral(" (owner ") + owner + QStringLiteral(", modified ") + date(st.st_mtim) +
           QStringLiteral(", changed ") + date(st.st_ctim) + ')';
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
    // One that others could have made or changed holds nothing to restore.
    if (OpenRoot(sRoot, root) != 0 || !OpenQuarantine(root.Get(), sRoot, false, quarantine).isEmpty() ||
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
    const QByteArray rootBytes = QFile::encodeName(sRoot);
    std::vector<QByteArrayList> picked;
    QSet<QStringList> toldTwins;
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
        // Which of two clashing entries is the genuine one cannot be told: a person decides.
        if (!finding.Twins.isEmpty()) {
            if (!toldTwins.contains(finding.Twins)) {
                toldTwins.insert(finding.Twins);
                QStringList described;
                for (const QString& twin : finding.Twins)
                    described.append(Described(twin));
                result.NotMoved.push_back(
                    {finding.Twins.join(QStringLiteral(" and ")),
                     QStringLiteral("which of these Kelvanote made cannot be told, so neither is moved: ") +
                         described.join(QStringLiteral("; ")) +
                         QStringLiteral(" - look at both and move the one that does not belong by hand")});
            }
            continue;
        }
        QList<QByteArray> entries;
        if (!finding.RawPath.isEmpty())
            entries.append(finding.RawPath);
        else
            for (const QString& entry : finding.Entries.isEmpty() ? QStringList{finding.Path} : finding.Entries)
                entries.append(QFile::encodeName(entry));
        for (const QByteArray& entry : entries) {
            const QByteArrayList levels = Levels(rootBytes, entry);
            if (levels.isEmpty())
                result.NotMoved.push_back(
                    {QFile::decodeName(entry), QStringLiteral("not an entry below the memo storage directory")});
            else if (std::find(picked.begin(), picked.end(), levels) == picked.end())
                picked.push_back(levels);
        }
    }
    // An entry inside another that moves goes with it.
    std::sort(picked.begin(), picked.end());
    std::vector<QByteArrayList> tops;
    for (const QByteArrayList& levels : picked)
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

    LevelMap taken;
    for (const QByteArrayList& levels : tops) {
        const QString path = QFile::decodeName(rootBytes + levels.join('/'));
        if (const int err = MoveAside(root.Get(), runFd.Get(), levels, taken))
            result.NotMoved.push_back({path, Reason(err)});
        else
            result.Moved.append(path);
    }
    if (result.Moved.isEmpty()) {
        ::unlinkat(quarantine.Get(), QFile::encodeName(run).constData(), AT_REMOVEDIR);
        if (madeQuarantine)
            ::unlinkat(root.Get(), kDirectoryName, AT_REMOVEDIR);
    } else {
        result.Run = run;
        // Without it the run still goes back, but only into directories that are not there.
        if (const int err = WriteLevels(runFd.Get(), taken))
            result.NotMoved.push_back({Directory(sRoot) + '/' + run + '/' + QLatin1String(kLevelsFile),
                                       QStringLiteral("cannot be written (") + Reason(err) +
                                           QStringLiteral("): a restore of this run puts nothing into a directory "
                                                          "the store still holds")});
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
    RestoreLevel(run.Get(), root.Get(), sRoot, QByteArray(), ReadLevels(run.Get()), result);
    // The run, and the quarantine with it, go once they are empty; what is left stays.
    QByteArrayList left;
    if (ListRaw(run.Get(), left) == 0 && left == QByteArrayList{kLevelsFile})
        ::unlinkat(run.Get(), kLevelsFile, 0);
    if (::unlinkat(quarantine.Get(), runName.constData(), AT_REMOVEDIR) == 0)
        ::unlinkat(root.Get(), kDirectoryName, AT_REMOVEDIR);
    return result;
}

} // namespace modStoreQuarantine
