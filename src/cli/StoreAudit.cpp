#include "cli/StoreAudit.h"

#include "common/modErrorHandling.h"
#include "model/MemoRecord.h"
#include "model/clsUser.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"

#include <QFileInfo>

using modStoreFiles::DirEntry;

namespace {

const QString kYoungNote = QStringLiteral("changed less than a minute ago: it may still be being written");

// The program's checks stop it through the error presenter; here they only end one check.
struct CheckStopped {
    long Number;
};

class clsAuditor {
public:
    explicit clsAuditor(const QString& sRoot) : msRoot(sRoot) {}

    std::vector<StoreFinding> Run() {
        std::vector<DirEntry> entries;
        if (const int err = modStoreFiles::ReadDirectory(msRoot, entries)) {
            Add(err, msRoot);
            return mFindings;
        }
        QStringList seen;
        for (const DirEntry& entry : entries) {
            if (entry.EntryKind != DirEntry::Kind::Directory || !clsData::IsListedDirectory(entry.Name))
                continue;
            QString userID;
            if (!clsData::ParseUserDirectoryName(entry.Name, userID) || seen.contains(userID, Qt::CaseInsensitive)) {
                Add(1000, msRoot + entry.Name);
                continue;
            }
            seen.append(userID);
            AuditUser(userID);
        }
        return mFindings;
    }

private:
    void Add(long lNumber, const QString& sPath, const QString& sNote = QString()) {
        mFindings.push_back({lNumber, sPath, sNote});
    }

    // Runs one of the program's checks; a stop becomes a finding for sPath.
    template <typename Check> void Checked(const QString& sPath, Check check) {
        try {
            if (!check())
                Add(1010, sPath, kYoungNote);
        } catch (const CheckStopped& stop) {
            Add(stop.Number, sPath);
        }
    }

    // Empty files are the reader's to delete; the audit only reports them.
    bool ReportedEmpty(const QString& sPath) {
        const QFileInfo info(sPath);
        if (info.size() != 0)
            return false;
        Add(1035, sPath, modStoreFiles::IsYoung(sPath) ? kYoungNote : QString());
        return true;
    }

    void AuditUser(const QString& sUserID) {
        const QString userDir = clsData::UserDirectory(sUserID);
        const QString accountFile = userDir + QStringLiteral("UserInfo") + clsData::kFileExt;
        if (!modStoreFiles::Exists(accountFile))
            Add(1005, accountFile, modStoreFiles::IsYoung(userDir) ? kYoungNote : QString());
        else if (!ReportedEmpty(accountFile))
            Checked(accountFile, [&] {
                clsUser account;
                account.SetUserID(sUserID);
                return account.LoadUserInfo();
            });

        std::vector<DirEntry> entries;
        if (const int err = modStoreFiles::ReadDirectory(userDir, entries)) {
            Add(err, userDir);
            return;
        }
        for (const DirEntry& entry : entries) {
            if (entry.EntryKind != DirEntry::Kind::Directory || !clsData::IsListedDirectory(entry.Name))
                continue;
            QString folderName;
            qint32 orderNo = 0;
            if (clsData::IsDefaultFolderDirectoryName(entry.Name))
                folderName = entry.Name.mid(clsData::kValidationText.size());
            else if (!clsData::ParseFolderDirectoryName(entry.Name, folderName, orderNo)) {
                Add(1000, userDir + entry.Name);
                continue;
            }
            AuditFolder(sUserID, folderName, orderNo);
        }
    }

    void AuditFolder(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo) {
        const QString dir = clsData::FolderDirectory(sUserID, sFolderName, lOrderNo);
        std::vector<DirEntry> entries;
        if (const int err = modStoreFiles::ReadDirectory(dir, entries)) {
            Add(err, dir);
            return;
        }
        for (const DirEntry& entry : entries) {
            if (entry.EntryKind != DirEntry::Kind::File || entry.Name.startsWith('.'))
                continue;
            // The reader takes every file for a memo file named by all but its last four characters.
            const QString memoName = entry.Name.size() > clsData::kFileExt.size()
                                         ? entry.Name.chopped(clsData::kFileExt.size())
                                         : entry.Name;
            const QString path = dir + memoName + clsData::kFileExt;
            if (!modStoreFiles::Exists(path)) {
                Add(1005, path);
                continue;
            }
            if (ReportedEmpty(path))
                continue;
            Checked(path, [&] {
                clsData file;
                bool decode = true;
                qint32 noDeferral = -1;
                if (!file.LoadDataFromFile(memoName, sUserID, sFolderName, lOrderNo, decode, true, noDeferral))
                    return false;
                modMemoRecord::ReadMemoRecord(file, sUserID);
                return true;
            });
        }
    }

    QString msRoot;
    std::vector<StoreFinding> mFindings;
};

} // namespace

namespace modStoreAudit {

std::vector<StoreFinding> AuditStore(const QString& sRoot) {
    const modStoreContext::clsScope store(sRoot);
    const modErrorHandling::clsPresenterScope stops(
        [](long number, const QString&, const QString&) { throw CheckStopped{number}; });
    return clsAuditor(sRoot).Run();
}

QString FormatFinding(const StoreFinding& finding) {
    QString line = QString::number(finding.Number) + ' ' + finding.Path;
    if (!finding.Note.isEmpty())
        line += QStringLiteral(" (") + finding.Note + ')';
    return line;
}

} // namespace modStoreAudit
