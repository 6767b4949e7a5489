#include "store/EntryClashes.h"

#include "common/TextRules.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modEntryClashes {
namespace {

const QString kValidationText = QStringLiteral("KvNtO-");
const QString kFileExt = QStringLiteral(".KVN");

QString OwnerName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

// A user directory as the program makes it belongs to the member whose logon name is its user ID:
// a twin made by hand belongs to whoever made it.
bool OwnedByItsUser(int iDirFd, const QString& sName) {
    struct stat st {};
    if (::fstatat(iDirFd, QFile::encodeName(sName).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const QString owner = OwnerName(st.st_uid);
    return !owner.isEmpty() && modText::SameUpperCase(owner, sName.mid(kValidationText.size()));
}

bool HasMemoExtension(const QString& sName) {
    return sName.endsWith(kFileExt);
}

// A memo name begins with the user ID of an account spelled as the account spells it; a letter-case
// variant spells it otherwise (user directories differing only in case are themselves a clash).
bool SpelledAsItsAccount(int iRootFd, const QString& sName) {
    const QString userID = MemoNameUserID(sName.chopped(kFileExt.size()));
    struct stat st {};
    return !userID.isEmpty() &&
           ::fstatat(iRootFd, QFile::encodeName(kValidationText + userID).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

} // namespace

QString MemoNameUserID(const QString& sMemoName) {
    QString name = sMemoName;
    // "~n" suffixes, one for each time the name was taken where the memo went.
    for (qsizetype tilde = name.lastIndexOf('~'); tilde > 0; tilde = name.lastIndexOf('~')) {
        const QString number = name.mid(tilde + 1);
        bool digits = !number.isEmpty();
        for (const QChar c : number)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            break;
        name.truncate(tilde);
    }
    // "-YYMMDD-HHMMSS"
    constexpr qsizetype kStamp = 14;
    if (name.size() <= kStamp)
        return QString();
    for (qsizetype i = name.size() - kStamp; i < name.size(); ++i) {
        const qsizetype at = i - (name.size() - kStamp);
        const bool dash = at == 0 || at == 7;
        if (dash ? name[i] != '-' : !(name[i] >= '0' && name[i] <= '9'))
            return QString();
    }
    return name.left(name.size() - kStamp);
}

std::vector<QStringList> Judge(Kind kind, int iRootFd, int iDirFd, const std::vector<QString>& names,
                               const std::vector<QString>& keys) {
    std::vector<QStringList> verdicts(names.size());
    QHash<QString, std::vector<size_t>> groups;
    for (size_t i = 0; i < names.size(); ++i)
        if (!keys[i].isEmpty())
            groups[keys[i]].push_back(i);
    for (const std::vector<size_t>& group : std::as_const(groups)) {
        if (group.size() < 2)
            continue;
        // Each test keeps the entries the program could have made; those it drops are named alone.
        std::vector<size_t> candidates = group;
        auto narrow = [&](auto bOurs) {
            if (candidates.size() < 2)
                return;
            std::vector<size_t> kept;
            for (size_t i : candidates)
                if (bOurs(names[i]))
                    kept.push_back(i);
            if (kept.empty())
                return;
            for (size_t i : candidates)
                if (std::find(kept.begin(), kept.end(), i) == kept.end())
                    verdicts[i] = QStringList{names[i]};
            candidates = std::move(kept);
        };
        if (kind == Kind::UserDirectories) {
            narrow([&](const QString& sName) { return OwnedByItsUser(iDirFd, sName); });
        } else {
            narrow(HasMemoExtension);
            narrow([&](const QString& sName) { return SpelledAsItsAccount(iRootFd, sName); });
        }
        if (candidates.size() > 1) {
            QStringList all;
            for (size_t i : candidates)
                all.append(names[i]);
            all.sort(); // named alike, whatever the listing order
            for (size_t i : candidates)
                verdicts[i] = all;
        }
    }
    return verdicts;
}

} // namespace modEntryClashes
