#pragma once

#include <QString>
#include <optional>

class clsData;

// The memo record of a memo file that has been read, checked as every reader of the current
// user's folders checks it.
struct MemoRecord {
    QString Content;
    QString Subject;
    QString From;
    QString ToUsers;
    bool ReadReceipt = false;
    bool Critical = false;
    bool Draft = false;
};

namespace modMemoRecord {
// Takes the record's parameters out of a file read by `file`. Nothing when the file lacks one of
// them but changed less than a minute ago: where publishing falls back to writing under the final
// name, its writer may still be at work. Ends the program with 1010 when a parameter is missing, a
// flag is not "True" or "False", or a user ID could not serve in a path, and with 1030 when the memo
// was neither sent to nor by sOwnerUserID.
// bDecodeContent false leaves Content empty, for a reader that looks at the file's own bytes.
std::optional<MemoRecord> ReadMemoRecord(const clsData& file, const QString& sOwnerUserID, bool bDecodeContent = true);
} // namespace modMemoRecord
