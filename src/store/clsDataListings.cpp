#include "store/clsData.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "store/EntryClashes.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"
#include "store/clsDataInternal.h"
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

using modDataInternal::Root;
using modDataInternal::Source;
using modErrorHandling::HandleError;
using modErrorHandling::HandleSystemError;
using modStoreFiles::DirEntry;

// ---------------------------------------------------------------------------------------------
// Listings

QString clsData::GetFirstUserID() {
    const QString root = Root();
    modStoreFiles::StoreDirectory rootDir;
    QString level;
    std::vector<DirEntry> entries;
    int err = rootDir.Open(root, root, level);
    if (err == 0)
        err = modStoreFiles::ReadDirectory(rootDir.Fd(), entries);
    if (err != 0)
        HandleSystemError(err, Source("GetFirstUserID"), root);
    msEntries.clear();
    std::vector<QString> keys;
    for (const DirEntry& e : entries) {
        QString userID;
        if (e.EntryKind == DirEntry::Kind::Directory && IsListedDirectory(e.Name)) {
            msEntries.push_back(e.Name);
            keys.push_back(ParseUserDirectoryName(e.Name, userID) ? modText::UpperCase(userID) : QString());
        }
    }
    // User IDs ignore letter case, the file system does not: of two spellings, the one the program
    // would not have made is named, whichever is listed first.
    msNamedWith =
        modEntryClashes::Judge(modEntryClashes::Kind::UserDirectories, rootDir.Fd(), rootDir.Fd(), msEntries, keys);
    mlCursor = 0;
    return GetNextUserID();
}

QString clsData::GetNextUserID() {
    if (mlCursor >= msEntries.size())
        return QString();
    const size_t at = mlCursor++;
    const QString& entry = msEntries[at];
    QString userID;
    if (!ParseUserDirectoryName(entry, userID))
        HandleError(1000, Source("RemoveValidationText"), false, Root() + entry);
    if (!msNamedWith[at].isEmpty())
        HandleError(1000, Source("RemoveValidationText"), false, NamedPaths(Root(), msNamedWith[at]));
    modStoreContext::SetHeldAccounts(true);
    return userID;
}

QString clsData::NamedPaths(const QString& sDir, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names)
        paths.append(sDir + name);
    return paths.join(QStringLiteral(" and "));
}

void clsData::AddFolder(const QString& sName, qint32 lOrderNo) {
    msEntries.push_back(sName);
    mlOrderNos.push_back(lOrderNo);
    mbTaken.push_back(false);
}

QString clsData::GetFirstNonDefFolder(const QString& sUserID, qint32& lOrderIndex, qint32& lOrderNo) {
    msEntries.clear();
    mlOrderNos.clear();
    mbTaken.clear();
    const QString userDir = UserDirectory(sUserID);
    modStoreFiles::StoreDirectory directory;
    std::vector<DirEntry> entries;
    int err = OpenDirectory(userDir, directory, "GetFirstNonDefFolder");
    if (err == 0)
        err = modStoreFiles::ReadDirectory(directory.Fd(), entries);
    if (err != 0)
        HandleSystemError(err, Source("GetFirstNonDefFolder"), userDir);
    // Folder names ignore letter case, and an own folder never takes the name of a default one.
    QSet<QString> defaults;
    for (const QString& folder : kDefaultFolderNames)
        defaults.insert(modText::CaseFolded(folder));
    struct Listed {
        QString DirName;
        QString Name;
        qint32 OrderNo;
    };
    std::vector<Listed> listed;
    QHash<QString, int> count;
    for (const DirEntry& e : entries) {
        if (e.EntryKind != DirEntry::Kind::Directory || !IsListedDirectory(e.Name) ||
            IsDefaultFolderDirectoryName(e.Name))
            continue;
        qint32 orderNo = 0;
        const QString name = RemoveValidationTextAndOrderNo(e.Name, userDir + e.Name, orderNo);
        if (defaults.contains(modText::CaseFolded(name)))
            HandleError(1000, Source("RemoveValidationTextAndOrderNo"), false, userDir + e.Name);
        ++count[modText::CaseFolded(name)];
        listed.push_back({e.Name, name, orderNo});
    }
    for (const Listed& folder : listed) {
        const QString folded = modText::CaseFolded(folder.Name);
        if (count.value(folded) > 1) {
            // A listing made while another copy of the program renamed a folder may show it under both
            // names: only folders that are still there clash, and then none of them is the one.
            if (!IsDirectoryAt(directory.Fd(), folder.DirName))
                continue;
            QStringList clash;
            for (const Listed& other : listed)
                if (modText::CaseFolded(other.Name) == folded && IsDirectoryAt(directory.Fd(), other.DirName))
                    clash.append(other.DirName);
            clash.removeDuplicates(); // a listing may give one entry twice while the directory changes
            clash.sort();             // named alike, whatever the listing order
            if (clash.size() > 1)
                HandleError(1000, Source("RemoveValidationTextAndOrderNo"), false, NamedPaths(userDir, clash));
        }
        AddFolder(folder.Name, folder.OrderNo);
    }
    return GetNextNonDefFolder(lOrderIndex, lOrderNo);
}

QString clsData::GetNextNonDefFolder(qint32& lOrderIndex, qint32& lOrderNo) {
    lOrderIndex = 1;
    lOrderNo = 0;
    std::optional<size_t> remembered;
    for (size_t i = 0; i < msEntries.size(); ++i) {
        if (mbTaken[i]) {
            ++lOrderIndex;
        } else if (lOrderNo == 0 || mlOrderNos[i] < lOrderNo) {
            remembered = i;
            lOrderNo = mlOrderNos[i];
        }
    }
    if (!remembered)
        return QString();
    mbTaken[*remembered] = true;
    return msEntries[*remembered];
}

QString clsData::GetFirstMemo(const QString& sFolderName, qint32 lOrderNo) {
    msEntries = ListMemos(sFolderName, lOrderNo);
    mlCursor = 0;
    return GetNextMemo();
}

std::vector<QString> clsData::ListMemos(const QString& sFolderName, qint32 lOrderNo) {
    const QString dir = FolderDirectory(gsUserID, sFolderName, lOrderNo);
    std::vector<QString> memos;
    modStoreFiles::StoreDirectory directory;
    std::vector<DirEntry> entries;
    int err = OpenDirectory(dir, directory, "GetFirstMemo");
    if (err == 0)
        err = modStoreFiles::ReadDirectory(directory.Fd(), entries, ".KVN");
    // An own folder that is gone was renamed or removed by another copy of the program; a share that
    // names open directories by their path says so only when the folder is listed.
    if (err == ENOENT && lOrderNo != 0 && modStoreFiles::IsDirectory(UserDirectory(gsUserID))) {
        mbVanished = true;
        return memos;
    }
    if (err != 0)
        HandleSystemError(err, Source("GetFirstMemo"), dir);
    modStoreFiles::RemoveLeftovers(directory.Fd(), entries, ".KVN");
    // Every name listed is read as its memo name plus ".KVN". A name that stands for no such file, or
    // for one that another name stands for already, is not ours: stopped here, a file missing later
    // can only have been moved by another copy of the program.
    // Names listed apart, each with the extension and each as case folding leaves it, stand for
    // distinct memos; only a folder holding some other name has its names checked against each other.
    const bool mayRepeat = std::any_of(entries.begin(), entries.end(), [](const DirEntry& e) {
        return e.EntryKind == DirEntry::Kind::File && (!e.SuffixDropped || !e.CaseFolded);
    });
    // Of names that give one memo name, the one the program would not have made is named (a stray
    // beside a memo, a letter-case variant), whichever is listed first.
    std::vector<QStringList> named;
    if (mayRepeat) {
        std::vector<QString> fileNames;
        std::vector<QString> keys;
        for (const DirEntry& e : entries) {
            if (e.EntryKind != DirEntry::Kind::File || e.Name.startsWith('.'))
                continue;
            fileNames.push_back(e.SuffixDropped ? e.Name + kFileExt : e.Name);
            keys.push_back(e.Unrepresentable ? QString() : modText::CaseFolded(TakeOffFileExt(fileNames.back())));
        }
        QString level;
        if (const int rootErr = mRootDirectory.IsOpen() ? 0 : mRootDirectory.Open(msRoot, msRoot, level))
            HandleSystemError(rootErr, Source("GetFirstMemo"), msRoot);
        named = modEntryClashes::Judge(modEntryClashes::Kind::MemoFiles, mRootDirectory.Fd(), directory.Fd(), fileNames,
                                       keys);
    }
    memos.reserve(entries.size());
    size_t file = 0;
    for (DirEntry& e : entries) {
        if (e.EntryKind != DirEntry::Kind::File || e.Name.startsWith('.'))
            continue;
        if (mayRepeat && !named[file++].isEmpty())
            HandleError(1005, Source("GetFirstMemo"), false, NamedPaths(dir, named[file - 1]));
        // A name whose bytes are no text here could not be opened by its name again: not ours.
        if (e.Unrepresentable)
            HandleError(1005, Source("GetFirstMemo"), false, dir + e.Name);
        // A name listed with the extension comes without it; another is reported as it was listed.
        if (!e.SuffixDropped) {
            const QString listed = e.Name;
            e.Name = TakeOffFileExt(listed);
            if (!modStoreFiles::ExistsAt(directory.Fd(), e.Name + kFileExt))
                HandleError(1005, Source("GetFirstMemo"), false, dir + e.Name + kFileExt);
        }
        memos.push_back(std::move(e.Name));
    }
    return memos;
}

QString clsData::GetNextMemo() {
    // Each name is handed out once, so it is handed over rather than copied.
    return mlCursor < msEntries.size() ? std::move(msEntries[mlCursor++]) : QString();
}
