#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// The operating-system side of the store: listings, permissions and writes that never expose a
// half-written file. Functions return 0 or the errno of the failure; the callers report it.
namespace modStoreFiles {

struct DirEntry {
    enum class Kind { Directory, File, Other };
    QString Name;
    Kind EntryKind;
};

// Every entry but "." and "..", in the order the file system gives.
int ReadDirectory(const QString& sPath, std::vector<DirEntry>& entries);

// Entries our writers and file systems leave that the listings of the store root and of a user
// directory pass over: dot-directories and "lost+found".
bool IsPassedOverDirectory(const QString& sName);

// Our own half-written files carry this prefix; they are hidden, so no reader lists them.
inline constexpr char kTempPrefix[] = ".kvtmp-";

// A writer elsewhere may still be busy with a file whose status changed less than a minute ago.
bool IsYoungChange(qint64 iChangedMsecs);
bool IsYoung(const QString& sPath);

bool Exists(const QString& sPath);
bool IsDirectory(const QString& sPath);

// Creates one directory level with the permissions of the memo storage directory.
int MakeDirectory(const QString& sPath);

// Writes a new file into sDir under sBaseName, or sBaseName~1, ~2, ... when taken; the file appears
// complete under that name with its modification time set, and never replaces another file.
int PublishNewFile(const QString& sDir, const QString& sBaseName, const QByteArray& bytes, const QDateTime& mtime,
                   QString& sChosenName);

// Replaces sPath whole: the new content is written aside and renamed over it.
int ReplaceFile(const QString& sPath, const QByteArray& bytes);

struct FileTimes {
    QDateTime Modified;      // in UTC
    qint64 ChangedMsecs = 0; // status-change time, ms since the epoch
};

int GetFileTimes(const QString& sPath, FileTimes& times);
// The whole content of a file, with its times.
int ReadWholeFile(const QString& sPath, QByteArray& bytes, FileTimes* times = nullptr);

int RemoveFile(const QString& sPath);
// Removes our own leftover temporary files, then the directory itself.
int RemoveDirectory(const QString& sPath);
// Renames a directory; fails with EEXIST rather than replace an existing one.
int RenameDirectoryNoReplace(const QString& sOld, const QString& sNew);

} // namespace modStoreFiles
