#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Walks a whole memo storage directory and lists every entry and file at which the program would
// stop, without stopping at the first and without changing anything.
struct StoreFinding {
    long Number = 0; // 0 for a warning: nothing that stops the program
    QString Path;
    QString Note; // empty, why the entry may still be all right (a writer at work), or who is refused it
    // What must be moved aside so that the program no longer stops here, where that is not Path
    // itself: an account's whole user directory, or the file whose listed name leads to Path.
    QStringList Entries;
    // Entries that clash with Path (a letter-case twin, say) where which of them the program made
    // cannot be told: all of them are named and none is moved automatically.
    QStringList Twins = {};
    // Path as the file system holds it, where its name is no text in this system's encoding.
    QByteArray RawPath = {};
};

namespace modStoreAudit {
// sRoot ends with "/". The process-wide state it uses is put back afterwards. Warnings, where asked
// for: permissions that let members change one another's entries, and what this user may not read.
std::vector<StoreFinding> AuditStore(const QString& sRoot, std::vector<StoreFinding>* pWarnings = nullptr);
QString FormatFinding(const StoreFinding& finding);
} // namespace modStoreAudit
