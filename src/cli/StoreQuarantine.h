#pragma once

#include "cli/StoreAudit.h"

#include <QString>
#include <QStringList>
#include <vector>

// Gets an office going again after a damaged entry: the entries at which the program stops are
// moved, never deleted, into a hidden directory of the store root, one run directory per use, each
// entry keeping its path relative to the store, so that a run can be put back whole. Every move is a
// rename through directories opened level by level without following links: members of the group
// may have planted links anywhere in the store.
namespace modStoreQuarantine {

// Starts with "." so that every listing and every store check passes over it.
inline constexpr char kDirectoryName[] = ".kelvanote-quarantine";

// An entry that was not moved (or not put back), and why.
struct Refusal {
    QString Path;
    QString Reason;
};

struct QuarantineResult {
    QString Failure;   // the quarantine directory could not be used: nothing was moved
    QString Run;       // the run directory's name; empty when nothing was moved
    QStringList Moved; // full paths the entries had in the store
    std::vector<Refusal> NotMoved;
    std::vector<Refusal> Left; // may still be being written: left for the next look
};

// Moves aside the entries behind the findings of the store audit of sRoot (which ends with "/").
// Findings that are no damaged entries (a system error) or that may still be all right are not moved.
QuarantineResult Quarantine(const QString& sRoot, const std::vector<StoreFinding>& findings);

struct RestoreResult {
    QString Failure; // the run could not be opened: nothing was put back
    QStringList Restored;
    std::vector<Refusal> NotRestored; // still in the run, because the store holds that name again
};

// Puts the entries of the run sRun back where they were; the emptied run directory goes.
RestoreResult Restore(const QString& sRoot, const QString& sRun);

QString Directory(const QString& sRoot);
// The names of the runs the quarantine directory holds (none when there is no such directory).
QStringList Runs(const QString& sRoot);

} // namespace modStoreQuarantine
