#pragma once

#include <QByteArray>
#include <QString>
#include <ctime>
#include <sys/types.h>

// Giving a file its memo name without ever replacing another file, on every file system the store
// may lie on. Where the no-replace rename is refused, a new file takes its name by a link then an
// unlink, and a memo moved takes it as below, in one rename; where links are refused too (SMB shares), the name is
// reserved first with an exclusive mkdir of a hidden directory beside it, checked to be still free, and the file
// renamed onto it. An exclusive create alone is never trusted: two machines on one share were both told they made the
// same name.
namespace modPublish {

// The system calls that publishing and reading store files use, each giving 0 or the errno. Tests replace them to play
// the refusals of a share.
struct SystemCalls {
    int (*RenameNoReplace)(int iFromDirFd, const char* sFrom, int iToDirFd, const char* sTo);
    int (*Link)(int iFromDirFd, const char* sFrom, int iToDirFd, const char* sTo);
    int (*Rename)(int iFromDirFd, const char* sFrom, int iToDirFd, const char* sTo);
    int (*Unlink)(int iDirFd, const char* sName);
    int (*MakeDirectory)(int iDirFd, const char* sName);
    int (*RemoveDirectory)(int iDirFd, const char* sName);
    // 0 when an entry of that name is there (a link counts), ENOENT when not.
    int (*Exists)(int iDirFd, const char* sName);
    // Sets a file's access and modification times, never through a link.
    int (*SetTimes)(int iDirFd, const char* sName, const timespec* times);
    // Opens a file to be read, never through a link, and puts its descriptor in iFd.
    int (*OpenToRead)(int iDirFd, const char* sName, int& iFd);
    // The wait before a refused call is tried again.
    void (*PauseBeforeRetry)();
};
SystemCalls& Calls();
void ResetCalls();

enum class Way { RenameNoReplace, LinkThenUnlink, ReserveThenRename };
// The way that worked last on the file system of the open directory; tried first next time, so a
// share does not pay refused calls for every file.
Way LearnedWay(int iDirFd);
const char* WayName(Way way);
void ForgetLearned();

// Hidden names of our own: files being written, and name reservations.
inline constexpr char kTempPrefix[] = ".kvtmp-";
inline constexpr char kReservationPrefix[] = ".kvname-";

// Where publishing ended besides 0 and an errno.
inline constexpr int kVanished = -3; // the memo moved has gone: another copy of the program moved it first

// Gives the file sFrom of one open directory the first free name of sBaseName, sBaseName~1, ~2, ...
// with ".KVN" in another (or the same) open directory, and writes that name to sChosenName. Every
// name stays within the file system's name limit; the probe starts where this process last found a
// free name for the same base name.
// bMove: sFrom is a memo file that another copy of the program may move at this very moment;
// exactly one of them wins, and the loser leaves nothing behind and gets kVanished. Otherwise sFrom
// is a hidden file of our own, which is gone afterwards.
int Publish(int iFromDirFd, const QByteArray& sFrom, int iToDirFd, const QString& sBaseName, bool bMove,
            QString& sChosenName);

// sBaseName with "~n" (for n > 0) and ".KVN", in the file system's encoding, shortened at its end
// where it would pass iNameMax bytes.
QByteArray MemoFileName(const QString& sBaseName, int n, long iNameMax);
// The longest name the file system of the open directory takes, in bytes.
long NameMax(int iDirFd);

// A call that a share refuses for a moment (a reader on another machine holds the file open) is
// tried again for a few seconds; the last answer counts.
bool IsTransient(int iErr);
void SleepBeforeRetry();
// Makes the call, and again after a pause, up to iRetries more times, while bAgain(its answer).
template <typename Again, typename Call> int RetriedWhile(Again bAgain, int iRetries, Call call) {
    int err = call();
    for (int attempt = 0; attempt < iRetries && bAgain(err); ++attempt) {
        SleepBeforeRetry();
        err = call();
    }
    return err;
}
template <typename Call> int Retried(Call call) {
    return RetriedWhile(IsTransient, 30, call);
}

} // namespace modPublish
