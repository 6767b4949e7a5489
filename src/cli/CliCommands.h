#pragma once

#include "store/DefaultFolders.h"

#include <QString>
#include <QStringList>

// The commands of kelvanote-cli. Each returns the process's exit status.
namespace modCli {

// The exit statuses, as --help, the manual page and the README give them.
enum ExitStatus {
    kOk = 0,
    kFindings = 1, // check-store found something; search found nothing
    kUsage = 2,
    kRefused = 3, // no such account, or the wrong password
    kFatal = 4,   // the store is damaged, or a file operation failed
    kNotDelivered = 5,
    // No such memo storage directory, or it cannot be reached (not a directory, no access, a share
    // that does not answer, or one that reads as empty).
    kUnreachable = 6
};

struct Options {
    QString Store; // ends with "/"
    QString UserID;
    QString PasswordFile; // empty: the first line of standard input
    QStringList To;
    QString Subject;
    QString Folder = kNewMemosFolder;
    bool FolderGiven = false;
    QStringList Words; // search
    bool Critical = false;
    bool ReadReceipt = false;
    bool Quarantine = false; // check-store: move what stops the program aside
    QString RestoreRun;      // check-store: put this quarantine run back
};

// Says that the store cannot be reached (iErr the system's answer, 0 when it reads as empty) and
// ends the process with kUnreachable: never reported as a damaged store.
[[noreturn]] void Unreachable(const QString& sStore, int iErr);

int Send(const Options& options);
int List(const Options& options);
int Check(const Options& options);
int Search(const Options& options);
int CheckStore(const Options& options);

} // namespace modCli
