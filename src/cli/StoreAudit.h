#pragma once

#include <QString>
#include <vector>

// Walks a whole memo storage directory and lists every entry and file at which the program would
// stop, without stopping at the first and without changing anything.
struct StoreFinding {
    long Number = 0;
    QString Path;
    QString Note; // empty, or why the entry may still be all right (a writer at work)
};

namespace modStoreAudit {
// sRoot ends with "/". The process-wide state it uses is put back afterwards.
std::vector<StoreFinding> AuditStore(const QString& sRoot);
QString FormatFinding(const StoreFinding& finding);
} // namespace modStoreAudit
