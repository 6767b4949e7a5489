#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <sys/types.h>
#include <vector>

// The operating-system side of the store: listings, permissions and writes that never expose a
// half-written file. Functions return 0 or the errno of the failure; the callers report it.
namespace modStoreFiles {

// A file or directory entry that is not what the store holds: a symbolic link, a pipe, a device, a
// file larger than any file the program writes. Returned in place of an errno; it is tampering.
inline constexpr int kForeignEntry = -1;

// The largest file the program writes: a memo file holds seven parameters, none of whose values
// may exceed 65,535 characters (one byte each in the code page), each framed by a name line, a
// length line and three line ends of at most 64 bytes together.
inline constexpr qint64 kLargestFileSize = 7 * (65535 + 64);

// Who besides the owner may use a new directory or file; what the group (and others) get is
// further limited by the bits of the memo storage directory.
enum class Sharing {
    OwnerOnly,    // folders and their memo files
    GroupReads,   // a user directory, an account file, a memo delivered into "[New Memos]"
    GroupDelivers // "[New Memos]": others may add files, and only remove their own
};

struct DirEntry {
    enum class Kind { Directory, File, Other };
    QString Name;
    Kind EntryKind;
    bool SuffixDropped = false; // see ReadDirectory
    bool CaseFolded = false;    // plain ASCII without capitals: case folding leaves the name as it is
    // The name's bytes are not text in the file system's encoding (a Latin-1 name on a UTF-8 system):
    // Name then shows them as \xHH and cannot be used to open the entry again.
    bool Unrepresentable = false;
    QByteArray RawName; // the name's bytes, kept only where it is Unrepresentable
};

// Every entry but "." and "..", in the order the file system gives.
// Tests list every directory in reverse order too, so that no decision is seen to follow the order.
void SetListingsReversed(bool bReversed);
int ReadDirectory(const QString& sPath, std::vector<DirEntry>& entries);
// A name that ends with sDropSuffix (and is longer) comes without it, marked SuffixDropped.
int ReadDirectory(int iDirFd, std::vector<DirEntry>& entries, const char* sDropSuffix = nullptr);

// An open directory of the store. Each level below the store root is opened relative to the one
// above without following a symbolic link, so nothing reached through it lies outside the store.
class StoreDirectory {
public:
    StoreDirectory() = default;
    ~StoreDirectory();
    StoreDirectory(const StoreDirectory&) = delete;
    StoreDirectory& operator=(const StoreDirectory&) = delete;

    // sDir lies in sRoot (both end with "/"). 0, or ENOTDIR with sLevel the full path of the first
    // level that is not a real directory, or the errno of the failure (ENOENT: a level is missing).
    int Open(const QString& sRoot, const QString& sDir, QString& sLevel);
    // The same, from sRoot already open as root: a reader of many directories (every account, every
    // folder) does not look up the store's own path again for each.
    int OpenBelow(const StoreDirectory& root, const QString& sRoot, const QString& sDir, QString& sLevel);
    int Fd() const { return miFd; }
    bool IsOpen() const { return miFd >= 0; }

private:
    int miFd = -1;
};

// Entries our writers and file systems leave that the listings of the store root and of a user
// directory pass over: dot-directories and "lost+found".
bool IsPassedOverDirectory(const QString& sName);

// A writer elsewhere may still be busy with a file whose status changed less than a minute ago.
bool IsYoungChange(qint64 iChangedMsecs);
bool IsYoung(const QString& sPath);
bool IsYoung(int iFd);

// Neither follows a symbolic link: a link is an entry of its own and never a directory.
bool Exists(const QString& sPath);
bool ExistsAt(int iDirFd, const QString& sName);
bool IsDirectory(const QString& sPath);
// A regular file of no bytes, asked without following a link.
bool IsEmptyRegularFile(const QString& sPath);

// Creates the directory sName in the open directory, with permissions derived from those of the
// memo storage directory. A real directory already there (made by another program a moment ago)
// counts as made; anything else of that name is ENOTDIR.
int MakeDirectory(int iParentFd, const QString& sName, Sharing sharing);

// Writes a new file into the open directory under sBaseName, or sBaseName~1, ~2, ... when taken;
// the file appears complete under that name with its modification time set, and never replaces
// another file.
int PublishNewFile(int iDirFd, const QString& sBaseName, const QByteArray& bytes, const QDateTime& mtime,
                   Sharing sharing, QString& sChosenName);

// Moves the memo file sName of one open directory to the first free name of sBaseName (~n) in
// another, keeping its time, and gives it the permissions of its new place. 0, modPublish::kVanished
// when another copy of the program moved it first (nothing is left behind then), or the errno.
int MoveFile(int iFromDirFd, const QString& sName, int iToDirFd, const QString& sBaseName, Sharing sharing,
             QString& sChosenName);

// Replaces the file sName of the open directory whole: the new content is written aside and renamed
// over it.
int ReplaceFile(int iDirFd, const QString& sName, const QByteArray& bytes, Sharing sharing);

struct FileTimes {
    QDateTime Modified;      // in UTC
    qint64 ModifiedSecs = 0; // the same, in whole seconds since the epoch
    qint64 ChangedMsecs = 0; // status-change time, ms since the epoch
    // Which file it was, so that a removal removes that very file and no other put in its place.
    dev_t Device = 0;
    ino_t Inode = 0;
};

int GetFileTimes(const QString& sPath, FileTimes& times);
// The whole content of a regular file, with its times; kForeignEntry for anything else (nothing is
// read from it, and nothing is allocated for it).
int ReadWholeFile(const QString& sPath, QByteArray& bytes, FileTimes* times = nullptr);
// The same for the file name (in the file system's encoding) of an open directory. The buffer is
// emptied but keeps its memory, so that one buffer serves a whole folder.
int ReadWholeFile(int iDirFd, const char* name, QByteArray& bytes, FileTimes* times = nullptr);
// Its first half: opens the file to read it, and gives its size and times; kForeignEntry, as above.
int OpenWholeFile(int iDirFd, const char* name, int& iFd, qint64& iSize, FileTimes* times);

// A removal that another program may have raced: when expected is given, the name must still name
// that file (kReplaced otherwise, and nothing is removed). Refusals of a busy share are retried.
inline constexpr int kReplaced = -2;
int RemoveFile(int iDirFd, const QString& sName, const FileTimes* expected = nullptr);
// A file of the store held open by this program to be read. A share (SMB) refuses to rename or remove
// a directory while the same machine holds a file in it open: such a change first closes the gate to
// new readers and waits for the files open, so that the program never stands in its own way.
class clsReading {
public:
    clsReading();
    ~clsReading();
    clsReading(const clsReading&) = delete;
    clsReading& operator=(const clsReading&) = delete;
};

// Removes our own leftover hidden files in the directory sName of the open directory, then the
// directory itself.
int RemoveDirectory(int iParentFd, const QString& sName);
// Renames a directory of the open directory; fails with EEXIST rather than replace an existing one.
int RenameDirectoryNoReplace(int iParentFd, const QString& sOld, const QString& sNew);

// What a writer that was ended left behind: a hidden temporary file untouched for ten minutes, or a
// name reservation for one (a writer is done with either in moments). iChangedMsecs: its status-change
// time, which every step of a writer moves on (a copy's file is dated like its memo, long ago).
bool IsLeftOver(const DirEntry& entry, qint64 iChangedMsecs);
// Clears the leftovers among the entries of the open directory just read (with the suffix given to
// ReadDirectory), whoever left them, as far as this user may remove them: the owner of "[New Memos]"
// clears what a sender that was ended left there.
void RemoveLeftovers(int iDirFd, const std::vector<DirEntry>& entries, const char* sDroppedSuffix = nullptr);

// The store can be reached: its root can be listed and, when it held accounts before (bHeldAccounts),
// still holds a user directory; a mount point whose share has gone reads as an empty directory.
bool IsStoreReachable(const QString& sRoot, bool bHeldAccounts);

// Two files or more in a row have answered nothing but I/O errors for longer than another machine
// holds a file: the share is lost, not busy with one file. A good answer from any file ends it.
bool ShareSeemsLost();
void ForgetIoErrors();

// Set when a share kept the time of the write instead of the memo's date for a copy: memo dates
// there change when memos are copied. Read by the window, which tells the user once.
bool ShareDropsDates();
void SetShareDropsDates(bool bDrops);
// Whether the file system of the open directory keeps the modification time set on a file, tried on
// a hidden file of its own that goes again; 0 or the errno that kept it from trying.
int KeepsFileTimes(int iDirFd, bool& bKeeps);

} // namespace modStoreFiles
