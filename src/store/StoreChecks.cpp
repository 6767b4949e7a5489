/*
 * Checks names, directories and the store root's permission bits before the store builds paths on
 * them. User IDs are accepted as path parts only when plain. A directory is judged to exist by
 * whether it can be listed. RenameDirectory opens the shared parent level by level from the memo
 * storage directory and renames within it without replacing. MissingSetGroupIdAdvice stats the
 * root and spells out shell commands for the set-group-ID bit.
 */
#include "store/StoreChecks.h"

#include "common/modErrorHandling.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"

#include <QFile>
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A path as a shell takes it whole: in single quotes, a quote inside ended, given and reopened.
QString ShellQuoted(QString sPath) {
    // A trailing slash is dropped except on "/" alone; a quote becomes '"'"', so it's turns into
    // 'it'"'"'s'.
    if (sPath.size() > 1 && sPath.endsWith('/'))
        sPath.chop(1);
    return '\'' + sPath.replace(QStringLiteral("'"), QStringLiteral("'\"'\"'")) + '\'';
}

QString GroupName(gid_t gid) {
    // Should the entry not fit the buffer, or the group be unknown, the numeric group ID is shown
    // instead.
    std::vector<char> buffer(16384);
    group grp{};
    group* result = nullptr;
    if (::getgrgid_r(gid, &grp, buffer.data(), buffer.size(), &result) == 0 && result && result->gr_name)
        return QString::fromLocal8Bit(result->gr_name);
    return QString::number(gid);
}

} // namespace

namespace modCommon {

bool IsPlainName(QStringView sName) {
    // "." and ".." name the directory itself or its parent, never an entry of their own.
    if (sName.isEmpty() || sName == QLatin1String(".") || sName == QLatin1String(".."))
        return false;
    // One pass without branches, which the compiler can do many characters at a time: every user
    // ID of every memo read is checked.
    char16_t forbidden = 0;
    // A NUL counts as forbidden too; for "a/b" the slash sets forbidden to 1.
    for (const QChar c : sName)
        forbidden |= char16_t(int(c.unicode() == u'/') | int(c.unicode() == u'\\') | int(c.unicode() == 0));
    return forbidden == 0;
}

bool LacksSetGroupId(unsigned int iMode) {
    // Only a group-writable root matters: 0775 gives true, 02775 and 0755 give false.
    return (iMode & S_IWGRP) && !(iMode & S_ISGID);
}

QString MissingSetGroupIdAdvice() {
    const QString root = modStoreContext::MemoStorageDirectory();
    struct stat st {};
    // Empty whenever the root is unset, cannot be stat'ed or already has the bit, so callers may
    // append the result unconditionally.
    if (root.isEmpty() || ::stat(QFile::encodeName(root).constData(), &st) != 0 || !LacksSetGroupId(st.st_mode))
        return QString();
    // Quoted once, then used in all three commands.
    const QString quoted = ShellQuoted(root);
    return QStringLiteral(" - The memo storage directory lacks the set-group-ID bit, so what a member makes in it "
                          "keeps the member's own group and the other members cannot read it - The store's "
                          "administrator sets the bit with: chmod g+s ") +
           quoted + QStringLiteral(" - and gives what was made before the store's group with: chgrp -R ") +
           GroupName(st.st_gid) + ' ' + quoted + QStringLiteral(" && find ") + quoted +
           QStringLiteral(" -type d -exec chmod g+s {} +");
}

bool CheckDirectory(QString& sDirectory) {
    if (sDirectory.isEmpty())
        return false;
    // "/srv/memos" becomes "/srv/memos/"; any other non-empty path passes.
    if (!sDirectory.endsWith('/'))
        sDirectory += '/';
    return true;
}

bool DoesDirectoryExist(const QString& sDirectory) {
    if (sDirectory.isEmpty())
        return false;
    std::vector<modStoreFiles::DirEntry> entries;
    // A directory that exists but cannot be listed counts as missing here.
    return modStoreFiles::ReadDirectory(sDirectory, entries) == 0;
}

bool RenameDirectory(QString sOldName, QString sNewName) {
    if (sOldName.endsWith('/'))
        sOldName.chop(1);
    if (sNewName.endsWith('/'))
        sNewName.chop(1);
    if (!modStoreFiles::IsDirectory(sOldName))
        return false;
    // Renamed within the directory that holds it, opened level by level from the store's root.
    const QString parent = sOldName.left(sOldName.lastIndexOf('/') + 1);
    // Only renames within one parent are made: "/a/b/x" to "/a/b/y" share "/a/b/", while "/a/c/y"
    // yields EXDEV, which goes to the error handler.
    int err = sNewName.left(sNewName.lastIndexOf('/') + 1) == parent ? 0 : EXDEV;
    modStoreFiles::StoreDirectory directory;
    QString level;
    if (err == 0)
        err = directory.Open(modStoreContext::MemoStorageDirectory(), parent, level);
    if (err == 0)
        err = modStoreFiles::RenameDirectoryNoReplace(directory.Fd(), sOldName.mid(parent.size()),
                                                      sNewName.mid(parent.size()));
    // Gone in the meantime, as when another copy of the program renamed it first.
    if (err == ENOENT && !modStoreFiles::Exists(sOldName))
        return false;
    // A rename onto its own path reaches here with err 0.
    if (err != 0)
        modErrorHandling::HandleSystemError(err, QStringLiteral("modCommon:RenameDirectory Method"), sNewName);
    return true;
}

QString ValidateKvNtoSubDirectories(const QString& vntDirectory) {
    // "/" followed by the validation text, in any case, marks a directory inside the store rather
    // than its root.
    if (vntDirectory.contains('/' + clsData::kValidationText, Qt::CaseInsensitive))
        return QStringLiteral("You have entered a sub-directory/folder within the common directory/folder and not "
                              "the common directory/folder itself - Please try again");
    std::vector<modStoreFiles::DirEntry> entries;
    if (const int err = modStoreFiles::ReadDirectory(vntDirectory, entries))
        modErrorHandling::HandleSystemError(err, QStringLiteral("modCommon:ValidateKvNtoSubDirectories Method"),
                                            vntDirectory);
    for (const auto& entry : entries) {
        // Only directories are judged; files and passed-over names (leading ".", lost+found) are
        // skipped.
        if (entry.EntryKind != modStoreFiles::DirEntry::Kind::Directory ||
            modStoreFiles::IsPassedOverDirectory(entry.Name))
            continue;
        // Something must follow the validation text: a directory named exactly that text is
        // refused.
        if (entry.Name.size() <= clsData::kValidationText.size() || !entry.Name.startsWith(clsData::kValidationText))
            return QStringLiteral(
                "The directory/folder entered cannot be used for Kelvanote as there are sub-directories/folders in "
                "this directory/folder which were not created by Kelvanote - If you are creating the first account "
                "for this Kelvanote group, you need to enter an empty directory/folder that can be accessed by all "
                "other users in the group - Alternatively, if other user accounts have already been set up, you "
                "need to enter the same directory/folder that the other users entered when they were setting up "
                "their accounts - Please enter another directory/folder");
    }
    // Empty means usable, and so does a directory holding nothing.
    return QString();
}

} // namespace modCommon
