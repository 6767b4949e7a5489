#include "store/FilePublish.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace modPublish {
namespace {

int Answer(int iResult) {
    return iResult == 0 ? 0 : errno;
}

SystemCalls SystemDefaults() {
    return {
        [](int f, const char* a, int t, const char* b) { return Answer(::renameat2(f, a, t, b, RENAME_NOREPLACE)); },
        [](int f, const char* a, int t, const char* b) { return Answer(::linkat(f, a, t, b, 0)); },
        [](int f, const char* a, int t, const char* b) { return Answer(::renameat(f, a, t, b)); },
        [](int d, const char* n) { return Answer(::unlinkat(d, n, 0)); },
        [](int d, const char* n) { return Answer(::mkdirat(d, n, 0700)); },
        [](int d, const char* n) { return Answer(::unlinkat(d, n, AT_REMOVEDIR)); },
        [](int d, const char* n) {
            struct stat st {};
            return Answer(::fstatat(d, n, &st, AT_SYMLINK_NOFOLLOW));
        },
        [](int d, const char* n, const timespec* times) {
            return Answer(::utimensat(d, n, times, AT_SYMLINK_NOFOLLOW));
        },
        // Never waiting on a pipe either: what is not a regular file is refused by the reader.
        [](int d, const char* n, int& fd) {
            fd = ::openat(d, n, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            return fd < 0 ? errno : 0;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); },
    };
}

SystemCalls gCalls = SystemDefaults();

// What one file system refuses, it refuses for every file: learned per device.
std::mutex gLearnedLock;
std::map<dev_t, Way> gLearned;
// Where the last free name of a base name was found, per directory, so that a burst of memos with
// one stamp (read receipts into one second) does not probe every taken name again.
QHash<QString, int> gNextSuffix;

dev_t DeviceOf(int iDirFd) {
    struct stat st {};
    return ::fstat(iDirFd, &st) == 0 ? st.st_dev : dev_t(0);
}

QString SuffixKey(int iDirFd, const QString& sBaseName) {
    struct stat st {};
    if (::fstat(iDirFd, &st) != 0)
        return QString();
    return QString::number(st.st_dev) + ':' + QString::number(st.st_ino) + '/' + sBaseName;
}

bool RefusedByFileSystem(int iErr) {
    return iErr == EINVAL || iErr == ENOSYS || iErr == EOPNOTSUPP || iErr == ENOTSUP || iErr == EPERM;
}

QByteArray ReservationName(const QByteArray& target, long iNameMax) {
    QByteArray name = QByteArray(kReservationPrefix) + target;
    if (name.size() <= iNameMax)
        return name;
    // A name near the limit is reserved under a digest of itself: still one reservation per name.
    return QByteArray(kReservationPrefix) + QCryptographicHash::hash(target, QCryptographicHash::Sha1).toHex();
}

enum class Outcome { Published, Taken, Refused, Vanished, Failed };

struct Attempt {
    Outcome Result;
    int Error = 0;
};

// What a failed rename or link means. Some shares say "exists" in other words (sshfs answers a link
// onto a taken name with EPERM): a name that is there is taken, whatever the error.
Attempt Refusal(int iErr, int iToFd, const char* target, bool bMove) {
    if (iErr == EEXIST || gCalls.Exists(iToFd, target) == 0)
        return {Outcome::Taken};
    if (iErr == ENOENT && bMove)
        return {Outcome::Vanished};
    if (RefusedByFileSystem(iErr))
        return {Outcome::Refused};
    return {Outcome::Failed, iErr};
}

Attempt ByRenameNoReplace(int iFromFd, const char* from, int iToFd, const char* target, bool bMove) {
    const int err = Retried([&] { return gCalls.RenameNoReplace(iFromFd, from, iToFd, target); });
    return err == 0 ? Attempt{Outcome::Published} : Refusal(err, iToFd, target, bMove);
}

// For our own hidden file only: a memo moved this way would stand in two folders for a moment, and
// for good where the program is ended between the link and the unlink.
Attempt ByLink(int iFromFd, const char* from, int iToFd, const char* target) {
    const int err = Retried([&] { return gCalls.Link(iFromFd, from, iToFd, target); });
    if (err == 0) {
        (void)Retried([&] { return gCalls.Unlink(iFromFd, from); }); // left behind, it is cleared later
        return {Outcome::Published};
    }
    return Refusal(err, iToFd, target, false);
}

Attempt ByReservation(int iFromFd, const char* from, int iToFd, const char* target, bool bMove, long iNameMax) {
    const QByteArray reservation = ReservationName(target, iNameMax);
    // An SMB share may answer a reservation made at the same moment as another writer's (or removed
    // by one) with an I/O error: what stands there afterwards decides, and a clear failure is tried
    // again for a moment.
    const int made = RetriedWhile(
        [](int iErr) { return iErr == EIO || IsTransient(iErr); }, 30,
        [&] {
            const int err = gCalls.MakeDirectory(iToFd, reservation.constData());
            return err != 0 && err != EEXIST && gCalls.Exists(iToFd, reservation.constData()) == 0 ? EEXIST : err;
        });
    // Reserved by another writer (or left by one that was killed: passed over, its owner clears it).
    if (made == EEXIST)
        return {Outcome::Taken};
    if (made != 0)
        return {Outcome::Failed, made};
    Attempt attempt{Outcome::Taken};
    if (gCalls.Exists(iToFd, target) == ENOENT) {
        const int err = Retried([&] { return gCalls.Rename(iFromFd, from, iToFd, target); });
        // A move whose source has gone, whatever the share answered, lost to another copy.
        const bool gone = err != 0 && bMove && (err == ENOENT || gCalls.Exists(iFromFd, from) == ENOENT);
        attempt = err == 0 ? Attempt{Outcome::Published}
                  : gone   ? Attempt{Outcome::Vanished}
                           : Attempt{Outcome::Failed, err};
    }
    (void)gCalls.RemoveDirectory(iToFd, reservation.constData());
    return attempt;
}

} // namespace

SystemCalls& Calls() {
    return gCalls;
}

void ResetCalls() {
    gCalls = SystemDefaults();
    ForgetLearned();
}

Way LearnedWay(int iDirFd) {
    const std::lock_guard lock(gLearnedLock);
    const auto found = gLearned.find(DeviceOf(iDirFd));
    return found == gLearned.end() ? Way::RenameNoReplace : found->second;
}

const char* WayName(Way way) {
    switch (way) {
    case Way::RenameNoReplace:
        return "no-replace rename";
    case Way::LinkThenUnlink:
        return "link and unlink";
    case Way::ReserveThenRename:
        return "reserved name and rename";
    }
    return "";
}

void ForgetLearned() {
    const std::lock_guard lock(gLearnedLock);
    gLearned.clear();
    gNextSuffix.clear();
}

long NameMax(int iDirFd) {
    const long max = ::fpathconf(iDirFd, _PC_NAME_MAX);
    return max > 0 ? max : 255;
}

QByteArray MemoFileName(const QString& sBaseName, int n, long iNameMax) {
    const QByteArray tail = (n > 0 ? '~' + QByteArray::number(n) : QByteArray()) + QByteArrayLiteral(".KVN");
    QByteArray base = QFile::encodeName(sBaseName);
    const qsizetype room = std::max<qsizetype>(1, iNameMax - tail.size());
    if (base.size() > room) {
        base.truncate(room);
        // Never cut a character of the file system's encoding in two.
        while (!base.isEmpty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.chop(1);
        if (!base.isEmpty() && static_cast<unsigned char>(base.back()) >= 0xC0)
            base.chop(1);
    }
    return base + tail;
}

bool IsTransient(int iErr) {
    return iErr == EBUSY || iErr == ETXTBSY || iErr == EAGAIN;
}

void SleepBeforeRetry() {
    gCalls.PauseBeforeRetry();
}

int Publish(int iFromDirFd, const QByteArray& sFrom, int iToDirFd, const QString& sBaseName, bool bMove,
            QString& sChosenName) {
    const long nameMax = NameMax(iToDirFd);
    const dev_t device = DeviceOf(iToDirFd);
    const QString suffixKey = SuffixKey(iToDirFd, sBaseName);
    Way way = LearnedWay(iToDirFd);
    int n = 0;
    {
        const std::lock_guard lock(gLearnedLock);
        n = gNextSuffix.value(suffixKey, 0);
    }
    // The hint only skips names known to be taken; a base name free again (a new directory that took
    // the number of an old one) is used as it is.
    // The hint holds only while the names below it are still taken.
    if (n > 0 && (gCalls.Exists(iToDirFd, MemoFileName(sBaseName, 0, nameMax).constData()) == ENOENT ||
                  gCalls.Exists(iToDirFd, MemoFileName(sBaseName, n - 1, nameMax).constData()) == ENOENT))
        n = 0;
    int lastError = EEXIST;
    for (int tried = 0; tried < 100000; ++tried) {
        const QByteArray target = MemoFileName(sBaseName, n, nameMax);
        Attempt attempt{Outcome::Refused};
        switch (way) {
        case Way::RenameNoReplace:
            attempt = ByRenameNoReplace(iFromDirFd, sFrom.constData(), iToDirFd, target.constData(), bMove);
            break;
        case Way::LinkThenUnlink:
            // A move made of a link and an unlink leaves the memo in two folders when the program is
            // ended between them: a move takes the reserved name and one rename instead.
            attempt = bMove ? ByReservation(iFromDirFd, sFrom.constData(), iToDirFd, target.constData(), bMove, nameMax)
                            : ByLink(iFromDirFd, sFrom.constData(), iToDirFd, target.constData());
            break;
        case Way::ReserveThenRename:
            attempt = ByReservation(iFromDirFd, sFrom.constData(), iToDirFd, target.constData(), bMove, nameMax);
            break;
        }
        switch (attempt.Result) {
        case Outcome::Published: {
            const std::lock_guard lock(gLearnedLock);
            if (gNextSuffix.size() > 4096)
                gNextSuffix.clear();
            gNextSuffix.insert(suffixKey, n + 1);
            sChosenName = QFile::decodeName(target.chopped(4));
            return 0;
        }
        case Outcome::Taken:
            ++n;
            break;
        case Outcome::Vanished:
            return kVanished;
        case Outcome::Failed:
            return attempt.Error;
        case Outcome::Refused:
            if (way == Way::ReserveThenRename)
                return EOPNOTSUPP;
            way = way == Way::RenameNoReplace ? Way::LinkThenUnlink : Way::ReserveThenRename;
            {
                const std::lock_guard lock(gLearnedLock);
                gLearned[device] = way;
            }
            break;
        }
        lastError = EEXIST;
    }
    return lastError;
}

} // namespace modPublish
