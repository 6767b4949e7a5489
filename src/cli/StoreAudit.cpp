#include "cli/StoreAudit.h"

#include "cli/StoreAccess.h"
#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/MemoRecord.h"
#include "model/clsFolder.h"
#include "model/clsUser.h"
#include "store/EntryClashes.h"
#include "store/FileSystemKind.h"
#include "store/StoreChecks.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using modStoreAccess::kRead;
using modStoreAccess::kSearch;
using modStoreFiles::DirEntry;

namespace {

const QString kYoungNote = QStringLiteral("changed less than a minute ago: it may still be being written");
const QString kInUseNote =
    QStringLiteral("not checked: the share answered reading it with an I/O error for several seconds; another machine "
                   "may be moving it or hold it open");
const QString kUnreadableNote =
    QStringLiteral("could not be read by this user and was not checked: the store's owner or root sees all");
const QString kNoSetGroupIdNote =
    QStringLiteral("no set-group-ID bit: what a member makes here keeps the member's own group, so the other members "
                   "are refused it; set it with: chmod g+s");
const QString kMembersRefusedNote =
    QStringLiteral("the other members of the store's group cannot read it; every one of them stops here");
const QString kOwnerRefusedNote = QStringLiteral("the user it belongs to cannot read it, and stops here");
const QString kCopyReadableNote =
    QStringLiteral("a delivered memo that every member of the store's group can read, although this file system "
                   "keeps access lists that would give it to its recipient alone: a member who guesses its name can "
                   "read it until the recipient opens it");

// The program's checks stop it through the error presenter; here they only end one check.
struct CheckStopped {
    long Number;
};

enum class Outcome { Fine, Young, Gone, InUse };

// Bits that let a member of the group (or anyone else) change what only the owner should.
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

class clsAuditor {
public:
    clsAuditor(const QString& sRoot, std::vector<StoreFinding>& warnings) : msRoot(sRoot), mWarnings(warnings) {}

    std::vector<StoreFinding> Run() {
        std::vector<DirEntry> entries;
        if (const int err = modStoreFiles::ReadDirectory(msRoot, entries)) {
            Add(err, msRoot);
            return mFindings;
        }
        // On a share the modes shown may be made up and a chmod may go nowhere: findings and warnings
        // drawn from them would call a store safe, or say how to tighten it, on nothing.
        const modFileSystemKind::FileSystemKind fileSystem = modFileSystemKind::Classify(msRoot);
        mbModesTrusted = !fileSystem.IsNetworkOrFuse();
        if (!mbModesTrusted)
            Warn(msRoot, QStringLiteral("the store is on ") + fileSystem.Name + QStringLiteral(", ") +
                             fileSystem.Reason +
                             QStringLiteral(": check-store cannot judge who may change what here, and the "
                                            "share's own settings decide (on a Samba share: force group, create "
                                            "mask, directory mask)"));
        struct stat rootStat {};
        ::stat(QFile::encodeName(msRoot).constData(), &rootStat);
        const mode_t rootMode = rootStat.st_mode;
        mStoreGroup = rootStat.st_gid;
        // Entries are judged by their bits and owners, not by whether this user may read them, so
        // that root and every member find the same; the group has a part only where the root gives it one.
        mbShared = mbModesTrusted && (rootMode & S_IRWXG);
        if (mbModesTrusted && modCommon::LacksSetGroupId(rootMode))
            Add(EACCES, msRoot, kNoSetGroupIdNote);
        if (mbModesTrusted && (rootMode & S_IWGRP) && !(rootMode & S_ISVTX))
            Warn(msRoot, QStringLiteral("group-writable without the sticky bit: a member can rename or remove "
                                        "another member's user directory; tighten with: chmod +t"));
        if (!KeepsMemoDates())
            Warn(msRoot, QStringLiteral("the file system does not keep the dates set on files: a memo copied into "
                                        "a folder here is dated when it was copied, which changes its place in "
                                        "the list and when the trash removes it"));
        // User IDs ignore letter case: of two spellings, the one the program would not have made is
        // named, as the program names it, whichever is listed first.
        std::vector<QString> names;
        std::vector<QString> keys;
        for (const DirEntry& entry : entries) {
            QString userID;
            names.push_back(entry.Name);
            keys.push_back(entry.EntryKind == DirEntry::Kind::Directory && clsData::IsListedDirectory(entry.Name) &&
                                   clsData::ParseUserDirectoryName(entry.Name, userID)
                               ? modText::UpperCase(userID)
                               : QString());
        }
        const int rootFd = ::open(QFile::encodeName(msRoot).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const std::vector<QStringList> clashes =
            modEntryClashes::Judge(modEntryClashes::Kind::UserDirectories, rootFd, rootFd, names, keys);
        if (rootFd >= 0)
            ::close(rootFd);
        for (size_t i = 0; i < entries.size(); ++i) {
            const DirEntry& entry = entries[i];
            if (!clsData::IsListedDirectory(entry.Name))
                continue;
            QString userID;
            const bool named = clsData::ParseUserDirectoryName(entry.Name, userID);
            // Only a real directory is an account: every listing of the program passes over anything
            // else, and so does this one. It is named, since it keeps that user ID from being taken.
            if (entry.EntryKind != DirEntry::Kind::Directory) {
                if (named)
                    Warn(msRoot + entry.Name,
                         QStringLiteral("not a directory: passed over by every listing, so it is no account; an "
                                        "account of this user ID cannot be made until it is removed"));
                continue;
            }
            if (!named || !clashes[i].isEmpty()) {
                AddClash(1000, msRoot, entry, clashes[i]);
                continue;
            }
            Guarded(msRoot + entry.Name, [&] {
                AuditUser(userID);
                return Outcome::Fine;
            });
        }
        return mFindings;
    }

private:
    void Add(long lNumber, const QString& sPath, const QString& sNote = QString(),
             const QStringList& entries = QStringList()) {
        mFindings.push_back({lNumber, sPath, sNote, entries, {}, {}});
    }

    // Listed through its directories opened level by level without following links, as the program
    // lists it: a member who swaps her directory for a link cannot have another's files reported
    // under her path.
    int ListBelowRoot(const QString& sDir, std::vector<DirEntry>& entries) const {
        modStoreFiles::StoreDirectory directory;
        QString level;
        const int err = directory.Open(msRoot, sDir, level);
        return err != 0 ? err : modStoreFiles::ReadDirectory(directory.Fd(), entries);
    }

    // An entry at which the program stops by its name: one whose name is no text here carries its
    // bytes, so that it can be moved; one of a clash that cannot be told carries its twins.
    void AddClash(long lNumber, const QString& sDir, const DirEntry& entry, const QStringList& clash = QStringList()) {
        StoreFinding finding{lNumber, sDir + entry.Name, QString(), {}, {}, {}};
        if (entry.Unrepresentable)
            finding.RawPath = QFile::encodeName(sDir) + entry.RawName;
        if (clash.size() > 1)
            for (const QString& name : clash)
                finding.Twins.append(sDir + name);
        mFindings.push_back(std::move(finding));
    }

    // A share may keep the time of the write rather than the one set. Tried on a hidden file of
    // check-store's own, which goes again at once; where it cannot write, nothing is said.
    bool KeepsMemoDates() const {
        const int fd = ::open(QFile::encodeName(msRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return true;
        bool keeps = true;
        (void)modStoreFiles::KeepsFileTimes(fd, keeps);
        ::close(fd);
        return keeps;
    }

    void Warn(const QString& sPath, const QString& sNote) { mWarnings.push_back({0, sPath, sNote, {}, {}, {}}); }

    // A finding where those who need the entry may not use it as iWanted says: the user it belongs to
    // (uOwner), and in a shared store every member. True when it was reported.
    bool ReportedRefused(const QString& sPath, uid_t uOwner, int iWanted, bool bMembersNeedIt) {
        if (!mbModesTrusted)
            return false;
        if (!modStoreAccess::GrantsUser(sPath, uOwner, mStoreGroup, iWanted)) {
            Add(EACCES, sPath, kOwnerRefusedNote);
            return true;
        }
        if (bMembersNeedIt && mbShared && !modStoreAccess::GrantsMembers(sPath, mStoreGroup, iWanted)) {
            Add(EACCES, sPath, kMembersRefusedNote);
            return true;
        }
        return false;
    }

    static mode_t ModeOf(const QString& sPath) {
        struct stat st {};
        return ::lstat(QFile::encodeName(sPath).constData(), &st) == 0 ? st.st_mode : 0;
    }

    void WarnIfWritableByOthers(const QString& sPath, mode_t mode, const QString& sWhat) {
        if (mbModesTrusted && (mode & kOthersWrite))
            Warn(sPath, QStringLiteral("writable by other members: ") + sWhat +
                            QStringLiteral("; tighten with: chmod g-w,o-w"));
    }

    // Judged only where the list could have been given: on a share the group reads what waits in
    // "[New Memos]", as the README says, and nothing can be tightened.
    void WarnIfReadableByMembers(const QString& sPath) {
        if (mbModesTrusted && mbShared && modStoreAccess::KeepsAccessLists(sPath) &&
            modStoreAccess::GrantsMembers(sPath, mStoreGroup, kRead))
            Warn(sPath, kCopyReadableNote);
    }

    // Runs one of the program's checks; a stop becomes a finding for sPath (or, where this user may
    // not read, a warning), a file still being written a finding with a note, a file gone nothing.
    template <typename Check>
    void Guarded(const QString& sPath, Check check, const QStringList& entries = QStringList()) {
        try {
            const Outcome outcome = check();
            if (outcome == Outcome::Young)
                Add(1010, sPath, kYoungNote, entries);
            else if (outcome == Outcome::InUse)
                Warn(sPath, kInUseNote);
        } catch (const CheckStopped& stop) {
            if (stop.Number == EACCES)
                Warn(sPath, kUnreadableNote);
            else
                Add(stop.Number, sPath, QString(), entries);
        }
    }

    // Hidden files and name reservations that a killed writer left behind: the program of the folder's
    // owner clears them when it next reads the folder; until then they are told.
    void WarnIfLeftOver(const QString& sDir, const DirEntry& entry) {
        modStoreFiles::FileTimes times;
        if (modStoreFiles::GetFileTimes(sDir + entry.Name, times) != 0 ||
            !modStoreFiles::IsLeftOver(entry, times.ChangedMsecs))
            return;
        Warn(sDir + entry.Name, entry.EntryKind == DirEntry::Kind::File
                                    ? QStringLiteral("a half-written memo file left by a program that was ended")
                                    : QStringLiteral("a name reservation left by a program that was ended"));
    }

    // A move cut short (the program ended between two steps on a share) leaves one memo standing in
    // two of the user's folders, or twice in one: the same bytes and the same date under two names.
    // Each would be opened, moved and answered on its own, with a second read receipt.
    void WarnIfSecondName(const QString& sPath) {
        QByteArray bytes;
        modStoreFiles::FileTimes times;
        if (modStoreFiles::ReadWholeFile(sPath, bytes, &times) != 0)
            return;
        const QByteArray key =
            QByteArray::number(times.ModifiedSecs) + ':' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        const auto first = mUsersMemos.constFind(key);
        if (first == mUsersMemos.constEnd())
            mUsersMemos.insert(key, sPath);
        else
            Warn(sPath, QStringLiteral("the same memo as ") + *first +
                            QStringLiteral(", left under two names by a move that was cut short: it is shown, moved "
                                           "and answered twice until one of them is removed"));
    }

    // Empty files are the reader's to delete; the audit only reports them.
    bool ReportedEmpty(const QString& sPath, const QStringList& entries = QStringList()) {
        if (!modStoreFiles::IsEmptyRegularFile(sPath))
            return false;
        Add(1035, sPath, modStoreFiles::IsYoung(sPath) ? kYoungNote : QString(), entries);
        return true;
    }

    void AuditUser(const QString& sUserID) {
        mUsersMemos.clear();
        const QString userDir = clsData::UserDirectory(sUserID);
        struct stat dirStat {};
        ::lstat(QFile::encodeName(userDir).constData(), &dirStat);
        WarnIfWritableByOthers(userDir, dirStat.st_mode,
                               QStringLiteral("a member can replace the account file or move folders aside"));
        // Every member reads every account; the folders are the owner's alone.
        mOwner = dirStat.st_uid;
        if (ReportedRefused(userDir, mOwner, kRead | kSearch, true))
            return;
        const QString accountFile = userDir + QStringLiteral("UserInfo") + clsData::kFileExt;
        // Without a sound account file no program can load the account: the account is the entry.
        const QStringList account{userDir.chopped(1)};
        if (!modStoreFiles::Exists(accountFile))
            Add(1005, accountFile, modStoreFiles::IsYoung(userDir) ? kYoungNote : QString(), account);
        else if (!ReportedEmpty(accountFile, account) && !ReportedRefused(accountFile, mOwner, kRead, true)) {
            WarnIfWritableByOthers(accountFile, ModeOf(accountFile),
                                   QStringLiteral("a member can change the password of this account"));
            Guarded(
                accountFile,
                [&] {
                    clsUser account;
                    account.SetUserID(sUserID);
                    return account.LoadUserInfo() ? Outcome::Fine : Outcome::Young;
                },
                account);
        }

        std::vector<DirEntry> entries;
        if (const int err = ListBelowRoot(userDir, entries)) {
            if (err == EACCES)
                Warn(userDir, kUnreadableNote);
            else
                Add(err, userDir);
            return;
        }
        // Folder names ignore letter case, and an own folder never takes the name of a default one.
        // Two own folders of one name are both named: which of them the user meant cannot be told.
        QSet<QString> defaultNames;
        for (const QString& folder :
             {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder, kTrashFolder})
            defaultNames.insert(modText::CaseFolded(folder));
        QHash<QString, QStringList> ownFolders;
        for (const DirEntry& entry : entries) {
            QString folderName;
            qint32 orderNo = 0;
            if (entry.EntryKind == DirEntry::Kind::Directory && clsData::IsListedDirectory(entry.Name) &&
                !clsData::IsDefaultFolderDirectoryName(entry.Name) &&
                clsData::ParseFolderDirectoryName(entry.Name, folderName, orderNo))
                ownFolders[modText::CaseFolded(folderName)].append(entry.Name);
        }
        for (const DirEntry& entry : entries) {
            if (!clsData::IsListedDirectory(entry.Name))
                continue;
            const QString path = userDir + entry.Name;
            const bool isDefault = clsData::IsDefaultFolderDirectoryName(entry.Name);
            if (entry.EntryKind != DirEntry::Kind::Directory) {
                // Every program of the user opens the default folders by name.
                if (isDefault)
                    Add(1000, path);
                continue;
            }
            QString folderName;
            qint32 orderNo = 0;
            if (isDefault) {
                folderName = entry.Name.mid(clsData::kValidationText.size());
            } else if (!clsData::ParseFolderDirectoryName(entry.Name, folderName, orderNo) ||
                       defaultNames.contains(modText::CaseFolded(folderName))) {
                AddClash(1000, userDir, entry);
                continue;
            } else if (const QStringList& same = ownFolders[modText::CaseFolded(folderName)]; same.size() > 1) {
                AddClash(1000, userDir, entry, same);
                continue;
            }
            if (ReportedRefused(path, mOwner, kRead | kSearch, false))
                continue;
            Guarded(path, [&] {
                AuditFolder(sUserID, folderName, orderNo, path);
                return Outcome::Fine;
            });
        }
    }

    void AuditFolder(const QString& sUserID, const QString& sFolderName, qint32 lOrderNo, const QString& sPath) {
        const bool newMemos = lOrderNo == 0 && sFolderName == kNewMemosFolder;
        const mode_t mode = ModeOf(sPath);
        if (mbModesTrusted && newMemos && (mode & kOthersWrite) && !(mode & S_ISVTX))
            Warn(sPath, QStringLiteral("writable by other members without the sticky bit: a member can remove or "
                                       "rename memos delivered by others; tighten with: chmod +t"));
        else if (!newMemos)
            WarnIfWritableByOthers(sPath, mode, QStringLiteral("a member can remove or add memos"));

        const QString dir = clsData::FolderDirectory(sUserID, sFolderName, lOrderNo);
        std::vector<DirEntry> entries;
        if (const int err = ListBelowRoot(dir, entries)) {
            if (err == EACCES)
                Warn(sPath, kUnreadableNote);
            else
                Add(err, dir);
            return;
        }
        // Names that give one memo name: the one the program would not have made is named, as the
        // program names it, whichever is listed first.
        std::vector<QString> names;
        std::vector<QString> keys;
        for (const DirEntry& entry : entries) {
            const bool file = entry.EntryKind == DirEntry::Kind::File && !entry.Name.startsWith('.');
            names.push_back(entry.Name);
            keys.push_back(file && !entry.Unrepresentable
                               ? modText::CaseFolded(entry.Name.size() > clsData::kFileExt.size()
                                                         ? entry.Name.chopped(clsData::kFileExt.size())
                                                         : entry.Name)
                               : QString());
        }
        const int rootFd = ::open(QFile::encodeName(msRoot).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int dirFd = ::open(QFile::encodeName(dir).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const std::vector<QStringList> clashes =
            modEntryClashes::Judge(modEntryClashes::Kind::MemoFiles, rootFd, dirFd, names, keys);
        for (const int fd : {rootFd, dirFd})
            if (fd >= 0)
                ::close(fd);
        QSet<QString> read;
        int writableFiles = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const DirEntry& entry = entries[i];
            if (entry.Name.startsWith('.')) {
                WarnIfLeftOver(dir, entry);
                continue;
            }
            if (entry.EntryKind != DirEntry::Kind::File)
                continue;
            // A name that is no text here cannot be opened again by its name: the reader stops at it.
            if (entry.Unrepresentable || !clashes[i].isEmpty()) {
                AddClash(1005, dir, entry, clashes[i]);
                continue;
            }
            // The reader takes every file for a memo file named by all but its last four characters.
            const QString memoName = entry.Name.size() > clsData::kFileExt.size()
                                         ? entry.Name.chopped(clsData::kFileExt.size())
                                         : entry.Name;
            const QString path = dir + memoName + clsData::kFileExt;
            // A name with another ending leads the reader to path: both go, or the name stops it again.
            const QString listed = dir + entry.Name;
            const QStringList entries = listed == path ? QStringList() : QStringList{listed, path};
            if (!entry.Name.endsWith(clsData::kFileExt) && !modStoreFiles::Exists(path)) {
                Add(1005, path, QString(), {listed});
                continue;
            }
            if (ModeOf(dir + entry.Name) & kOthersWrite)
                ++writableFiles;
            if (newMemos)
                WarnIfReadableByMembers(dir + entry.Name);
            if (read.contains(path) || ReportedEmpty(path, entries) || ReportedRefused(path, mOwner, kRead, false))
                continue;
            read.insert(path);
            Guarded(
                path,
                [&] {
                    clsData file;
                    bool decode = true;
                    qint32 noDeferral = -1;
                    if (!file.LoadDataFromFile(memoName, sUserID, sFolderName, lOrderNo, decode, true, noDeferral))
                        return file.Vanished() ? Outcome::Gone : file.InUse() ? Outcome::InUse : Outcome::Young;
                    if (!modMemoRecord::ReadMemoRecord(file, sUserID))
                        return Outcome::Young;
                    WarnIfSecondName(path);
                    return Outcome::Fine;
                },
                entries);
        }
        if (mbModesTrusted && writableFiles > 0)
            Warn(sPath, QString::number(writableFiles) +
                            QStringLiteral(" memo files here are writable by other members, who can change them; "
                                           "tighten with: chmod g-w,o-w on the files"));
    }

    QString msRoot;
    gid_t mStoreGroup = 0;
    bool mbShared = false;
    uid_t mOwner = 0; // of the user directory being audited
    bool mbModesTrusted = true;
    QHash<QByteArray, QString> mUsersMemos; // the user's memo files by date and content: the first path
    std::vector<StoreFinding> mFindings;
    std::vector<StoreFinding>& mWarnings;
};

} // namespace

namespace modStoreAudit {

std::vector<StoreFinding> AuditStore(const QString& sRoot, std::vector<StoreFinding>* pWarnings) {
    const modStoreContext::clsScope store(sRoot, true);
    const modErrorHandling::clsPresenterScope stops(
        [](long number, const QString&, const QString&) { throw CheckStopped{number}; });
    std::vector<StoreFinding> warnings;
    std::vector<StoreFinding> findings = clsAuditor(sRoot, warnings).Run();
    if (pWarnings)
        *pWarnings = std::move(warnings);
    return findings;
}

QString FormatFinding(const StoreFinding& finding) {
    // Paths come from the store: a crafted name must not forge a line of its own.
    const QString path =
        finding.RawPath.isEmpty() ? modText::ForTerminal(finding.Path) : modText::BytesForTerminal(finding.RawPath);
    QString line =
        finding.Number != 0 ? QString::number(finding.Number) + ' ' + path : QStringLiteral("warning ") + path;
    if (!finding.Note.isEmpty())
        line += QStringLiteral(" (") + finding.Note + ')';
    else if (!finding.Twins.isEmpty()) {
        QStringList others = finding.Twins;
        others.removeAll(finding.Path);
        line += QStringLiteral(" (clashes with ") + modText::ForTerminal(others.join(QStringLiteral(" and "))) +
                QStringLiteral(": which one Kelvanote made cannot be told, so --quarantine moves neither)");
    }
    return line;
}

} // namespace modStoreAudit
