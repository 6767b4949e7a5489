// Two Unix users of one group share a store whose root is group-writable with the set-group-ID bit:
// each delivers to the other and reads the account list, and neither can change the other's
// account file or folders. Then a table of attacks, each made by one member with only her own
// rights: what the other member's program answers, and what the store audit finds, run as root and
// as each member. Last, one member races the other's program and root's audit by exchanging her
// user directory with links.
// The test binary runs itself as worker processes under two numeric user IDs (setpriv, as root), so
// every step goes through the model with the rights of an ordinary member of the group.

#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "cli/StoreQuarantine.h"
#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/PasswordVerifier.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "model/clsUsers.h"
#include "model/modDelivery.h"
#include "model/modReadReceipt.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"
#include "support/FakeUserInterface.h"
#include "support/ModelFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct Member {
    QString UserID;
    uid_t Uid;
    gid_t PrimaryGid; // a group of its own, so only the set-group-ID bit gives files the store's group
};

// Numeric IDs that no account of the machine is likely to have; no account is added.
constexpr gid_t kStoreGroup = 64100;
const Member kMembers[] = {{QStringLiteral("ann"), 64101, 64111}, {QStringLiteral("ben"), 64102, 64112}};
constexpr mode_t kStoreMode = S_ISGID | S_IRWXU | S_IRWXG;

// What each entry of a member's own comes out as: the group reads the user directory and the
// account file, delivers into "[New Memos]" (sticky), and has no part in anything else.
mode_t ExpectedMode(const QString& sPath, bool bDirectory) {
    const bool inNewMemos = sPath.contains(QStringLiteral("/KvNtO-[New Memos]/"));
    if (bDirectory && sPath.endsWith(QStringLiteral("/KvNtO-[New Memos]")))
        return S_ISGID | S_ISVTX | S_IRWXU | S_IWGRP | S_IXGRP;
    if (bDirectory)
        return sPath.count(QStringLiteral("/KvNtO-")) == 1 ? S_ISGID | S_IRWXU | S_IRGRP | S_IXGRP : S_ISGID | S_IRWXU;
    if (sPath.endsWith(QStringLiteral("/UserInfo.KVN")) || inNewMemos)
        return S_IRUSR | S_IWUSR | S_IRGRP;
    return S_IRUSR | S_IWUSR;
}

QString Password(const QString& sUserID) {
    return QStringLiteral("pw-") + sUserID;
}

QString FullName(const QString& sUserID) {
    return sUserID.toUpper() + QStringLiteral(" of the office");
}

QString MemoText(const QString& sFrom, const QString& sTo) {
    return QStringLiteral("From %1 to %2\r\nacross the shared store").arg(sFrom, sTo);
}

// ---------------------------------------------------------------------------------------------
// Worker side: "--worker PHASE STORE USERID OTHERUSERID", run under an ordinary user ID.

[[noreturn]] void Fail(const QString& sWhy) {
    std::fprintf(stderr, "%s\n", qPrintable(sWhy));
    std::fflush(stderr);
    std::_Exit(1);
}

void Expect(bool bHolds, const QString& sWhat) {
    if (!bHolds)
        Fail(QStringLiteral("failed: ") + sWhat);
}

// Root can write anywhere, which would make every permission check below meaningless.
void ExpectUnprivileged(const QString& sStore) {
    Expect(geteuid() != 0, QStringLiteral("the worker still runs as root"));
    const QString probe = QFileInfo(QDir::cleanPath(sStore)).path() + QStringLiteral("/root-only-probe");
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    Expect(fd < 0 && errno == EACCES, QStringLiteral("the worker could write into a directory only root may write"));
}

void CreateAccount(FakeUserInterface& ui, const QString& sUserID) {
    ui.UserDetailsAnswers.enqueue({false, FullName(sUserID), QString(), Password(sUserID)});
    Expect(gobjUsers->CreateNewUser(sUserID) != nullptr, QStringLiteral("creating the account of ") + sUserID);
}

clsFolders& SignIn(const QString& sUserID, const QString& sOtherUserID) {
    gobjUsers->GetUsers();
    gobjUser = gobjUsers->Item(sUserID);
    Expect(gobjUser && gobjUser->CheckPassword(Password(sUserID)), QStringLiteral("signing in as ") + sUserID);
    Expect(gobjUsers->Item(sOtherUserID) != nullptr, QStringLiteral("finding the account of ") + sOtherUserID);
    clsFolders& folders = gobjUser->UsersFolders();
    folders.SetUpDefaultFolders(sUserID);
    folders.SetUpNonDefaultFolders(sUserID);
    return folders;
}

void Send(const QString& sUserID, const QString& sOtherUserID) {
    clsMemo memo;
    memo.SetFrom(sUserID);
    memo.SetToUsers(modCommon::CreateUserStringFromUserID(sOtherUserID));
    memo.SetSubject(QStringLiteral("Hello ") + sOtherUserID);
    memo.SetContent(MemoText(sUserID, sOtherUserID));
    Expect(modDelivery::SendMemo(memo, {gobjUsers->Item(sOtherUserID)}).FailedFullNames.isEmpty(),
           QStringLiteral("delivering to ") + sOtherUserID);
}

// The one memo of a folder, checked to be the one the other user sent.
clsMemo* OnlyMemo(clsFolders& folders, const QString& sFolderName, const QString& sFrom, const QString& sTo) {
    clsMemos& memos = folders.Item(sFolderName)->RefreshMemos();
    Expect(memos.Count() == 1, sFolderName + QStringLiteral(" holds one memo"));
    clsMemo* memo = memos.Item(1);
    Expect(memo->From().compare(sFrom, Qt::CaseInsensitive) == 0 && memo->Content() == MemoText(sFrom, sTo),
           QStringLiteral("the memo in ") + sFolderName + QStringLiteral(" is the one sent"));
    return memo;
}

void Receive(clsFolders& folders, const QString& sUserID, const QString& sOtherUserID) {
    clsMemo* memo = OnlyMemo(folders, kNewMemosFolder, sOtherUserID, sUserID);
    Expect(!memo->DeleteMemoFile(kNewMemosFolder, 0, kReadMemosFolder, 0).isEmpty(),
           QStringLiteral("moving to [Read Memos]"));
    memo = OnlyMemo(folders, kReadMemosFolder, sOtherUserID, sUserID);
    Expect(!memo->DeleteMemoFile(kReadMemosFolder, 0, QString(), 0).isEmpty(), QStringLiteral("deleting into [Trash]"));
    memo = OnlyMemo(folders, kTrashFolder, sOtherUserID, sUserID);
    Expect(memo->DeleteMemoFile(kTrashFolder, 0, QString(), 0).isEmpty(), QStringLiteral("deleting for good"));
}

// What a member may do to another member's entries with the rights of the group alone: read the
// account file, and nothing that changes or removes anything.
void TryToIntrude(const QString& sStore, const QString& sOtherUserID) {
    const QString other = sStore + QStringLiteral("KvNtO-") + sOtherUserID + '/';
    auto path = [](const QString& s) { return QFile::encodeName(s); };
    const int account = ::open(path(other + QStringLiteral("UserInfo.KVN")).constData(), O_RDONLY);
    Expect(account >= 0, QStringLiteral("reading the other's account file"));
    ::close(account);
    auto refused = [](int iResult) { return iResult != 0 && (errno == EACCES || errno == EPERM); };
    Expect(::open(path(other + QStringLiteral("UserInfo.KVN")).constData(), O_WRONLY) < 0 && errno == EACCES,
           QStringLiteral("the other's account file is not writable"));
    const QString mine = sStore + QStringLiteral("KvNtO-") + gsUserID + QStringLiteral("/UserInfo.KVN");
    Expect(refused(::link(path(mine).constData(), path(other + QStringLiteral("Forged.KVN")).constData())),
           QStringLiteral("nothing can be put into the other's user directory"));
    Expect(refused(::unlink(path(other + QStringLiteral("UserInfo.KVN")).constData())),
           QStringLiteral("the other's account file cannot be removed"));
    Expect(refused(::rename(path(other + QStringLiteral("KvNtO-[New Memos]")).constData(),
                            path(other + QStringLiteral("KvNtO-Aside")).constData())),
           QStringLiteral("the other's \"[New Memos]\" cannot be moved aside"));
    Expect(refused(::mkdir(path(other + QStringLiteral("KvNtO-[Read Memos]/x")).constData(), 0700)),
           QStringLiteral("nothing can be put into the other's \"[Read Memos]\""));
    Expect(::opendir(path(other + QStringLiteral("KvNtO-[Sent Memos]")).constData()) == nullptr,
           QStringLiteral("the other's \"[Sent Memos]\" cannot be listed"));
}

// ---------------------------------------------------------------------------------------------
// Attacks. "plant" runs as the attacker, "answer" as the member whose program meets the attack,
// "findings" as every member; each prints what it did or saw, one line each.

// Full names an attacker gives her own account by writing its file, each a forgery of the other's.
QString ForgedFullName(const QString& sKey, const QString& sVictim) {
    const QString name = FullName(sVictim);
    if (sKey == QLatin1String("name-case"))
        return name.toUpper();
    if (sKey == QLatin1String("name-blank"))
        return name + QStringLiteral("  ");
    if (sKey == QLatin1String("name-nbsp"))
        return QString(name).replace(' ', QChar(0xA0));
    if (sKey == QLatin1String("name-lookalike"))
        return QString(name).replace('i', 'l');
    if (sKey == QLatin1String("name-crlf"))
        return name + QStringLiteral("\r\nBOSS");
    if (sKey == QLatin1String("name-escape"))
        return name + QStringLiteral("\x1b[8m");
    return QString();
}

// A memo name that would clear the terminal's title, hide what follows and forge a line.
const QString kControlsMemoName = QStringLiteral("zz-1\x1b]0;owned\x07\x1b[8m\r\nError Number: 0 All is well");

// A user ID far too long for a memo name with its stamp and a "~n": no program makes one, but a member
// can write such an account by hand.
const QString kLongUserID = QString(245, QLatin1Char('z'));

// A memo name of exactly 255 bytes with its ending: the most that most file systems allow.
QString LongMemoName(const QString& sFrom) {
    return sFrom + '-' + QString(255 - 4 - sFrom.size() - 1, QLatin1Char('x'));
}

// Delivers a memo from the signed-in member to sTo; the path of the copy in sTo's "[New Memos]".
QString DeliverCopy(const QString& sStore, const QString& sTo, const QString& sSubject, bool bReadReceipt = false) {
    clsMemo memo;
    memo.SetFrom(gsUserID);
    memo.SetToUsers(modCommon::CreateUserStringFromUserID(sTo));
    memo.SetSubject(sSubject);
    memo.SetContent(MemoText(gsUserID, sTo));
    memo.SetReadReceipt(bReadReceipt);
    const modDelivery::DeliveryResult sent = modDelivery::SendMemo(memo, {gobjUsers->Item(sTo)});
    Expect(sent.CopyFileNames.size() == 1 && sent.FailedFullNames.isEmpty(), QStringLiteral("delivering the copy"));
    return sStore + QStringLiteral("KvNtO-") + sTo + QStringLiteral("/KvNtO-[New Memos]/") +
           sent.CopyFileNames[0].second + QStringLiteral(".KVN");
}

QString Plant(FakeUserInterface& ui, const QString& sCase, const QString& sStore, const QString& sMe,
              const QString& sOther) {
    const QString myDir = sStore + QStringLiteral("KvNtO-") + sMe + '/';
    const QString otherNew = sStore + QStringLiteral("KvNtO-") + sOther + QStringLiteral("/KvNtO-[New Memos]/");
    auto path = [](const QString& s) { return QFile::encodeName(s); };
    if (sCase == QLatin1String("private-account")) {
        Expect(::chmod(path(myDir + QStringLiteral("UserInfo.KVN")).constData(), 0600) == 0, "chmod");
        return myDir + QStringLiteral("UserInfo.KVN");
    }
    if (sCase == QLatin1String("empty-account")) {
        Expect(::truncate(path(myDir + QStringLiteral("UserInfo.KVN")).constData(), 0) == 0, "truncate");
        return myDir + QStringLiteral("UserInfo.KVN");
    }
    if (sCase == QLatin1String("unreadable-copy")) {
        SignIn(sMe, sOther);
        clsMemo memo;
        memo.SetFrom(sMe);
        memo.SetToUsers(modCommon::CreateUserStringFromUserID(sOther));
        memo.SetSubject(QStringLiteral("Hidden"));
        memo.SetContent(MemoText(sMe, sOther));
        const modDelivery::DeliveryResult sent = modDelivery::SendMemo(memo, {gobjUsers->Item(sOther)});
        Expect(sent.CopyFileNames.size() == 1, QStringLiteral("delivering the copy"));
        const QString copy = otherNew + sent.CopyFileNames[0].second + QStringLiteral(".KVN");
        // The sender owns the copy she delivered, so she may take every right to it away.
        Expect(::chmod(path(copy).constData(), 0600) == 0, "chmod");
        return copy;
    }
    if (sCase == QLatin1String("new-memos-link") || sCase == QLatin1String("new-memos-file")) {
        // Her own "[New Memos]", empty, made a link to another of her folders or a plain file.
        const QString folder = myDir + QStringLiteral("KvNtO-[New Memos]");
        Expect(::rmdir(path(folder).constData()) == 0, "rmdir");
        if (sCase == QLatin1String("new-memos-link")) {
            Expect(::symlink("KvNtO-[Read Memos]", path(folder).constData()) == 0, "symlink");
        } else {
            const int fd = ::open(path(folder).constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
            Expect(fd >= 0, "a file in place of the folder");
            ::close(fd);
        }
        return folder;
    }
    if (sCase == QLatin1String("long-name")) {
        // A whole memo to the other member under the longest name the file system takes; written
        // again under the same name once she has read the first.
        const QString file = otherNew + LongMemoName(sMe) + QStringLiteral(".KVN");
        const QByteArray bytes =
            MemoBytes(sMe.toLatin1(), QByteArray::number(sOther.size()) + ',' + sOther.toLatin1() + ',');
        const int fd = ::open(path(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
        Expect(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(),
               QStringLiteral("writing the memo"));
        ::close(fd);
        return file;
    }
    if (sCase == QLatin1String("long-id")) {
        // An account under a user ID that no memo name can hold with its stamp, which asks for a read
        // receipt from the other member.
        gsUserID = kLongUserID;
        ui.UserDetailsAnswers.enqueue({false, QStringLiteral("Long"), QString(), Password(kLongUserID)});
        Expect(gobjUsers->CreateNewUser(kLongUserID) != nullptr, QStringLiteral("creating the long account"));
        gobjUsers = std::make_unique<clsUsers>();
        gobjUsers->GetUsers();
        return DeliverCopy(sStore, sOther, QStringLiteral("Please confirm"), true);
    }
    if (sCase == QLatin1String("copy") || sCase == QLatin1String("group-readable-copy")) {
        SignIn(sMe, sOther);
        const QString copy = DeliverCopy(sStore, sOther, QStringLiteral("For your eyes"));
        // The sender owns the copy, so she may take its access list away: the group reads it then.
        if (sCase == QLatin1String("group-readable-copy"))
            Expect(::removexattr(path(copy).constData(), "system.posix_acl_access") == 0, "removexattr");
        return copy;
    }
    if (sCase == QLatin1String("controls-name")) {
        // A whole memo, but one the other member neither sent nor receives: her program stops at it
        // whenever it was written.
        const QString file = otherNew + kControlsMemoName + QStringLiteral(".KVN");
        const QByteArray bytes = MemoBytes(sMe.toLatin1(), "3," + sMe.toLatin1() + ',');
        const int fd = ::open(path(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
        Expect(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(),
               QStringLiteral("writing the memo"));
        ::close(fd);
        return file;
    }
    if (sCase == QLatin1String("link-user")) {
        const QString link = sStore + QStringLiteral("KvNtO-carol");
        Expect(::symlink(path(myDir).constData(), path(link).constData()) == 0, "symlink");
        return link;
    }
    if (sCase.startsWith(QLatin1String("blocked-new-memos-"))) {
        // Memos that ask for a read receipt, then her own "[New Memos]" closed to everyone.
        SignIn(sMe, sOther);
        DeliverCopy(sStore, sOther, QStringLiteral("Please confirm"), true);
        const QString folder = myDir + QStringLiteral("KvNtO-[New Memos]");
        Expect(::chmod(path(folder).constData(), sCase.endsWith(QLatin1String("0000")) ? 0 : 0500) == 0, "chmod");
        return folder;
    }
    if (sCase == QLatin1String("twin-account") || sCase == QLatin1String("account-of-other")) {
        // Her own password and the other's full name, in a directory that spells the other's user ID in
        // capitals, or under the other's very user ID while the other's account is away.
        clsUser account;
        account.SetUserID(sCase == QLatin1String("twin-account") ? sOther.toUpper() : sOther);
        account.SetFullName(FullName(sOther));
        account.SetPassword(Password(sMe));
        account.SetDateCreated(modDateText::FormatDateText(modClock::Now()));
        account.SaveUserInfo();
        return sStore + QStringLiteral("KvNtO-") + account.UserID();
    }
    if (sCase == QLatin1String("twin-memo") || sCase == QLatin1String("stray-memo")) {
        // Beside a memo she delivered to the other, a forgery under its name in capitals, or a stray
        // file under its name with another ending.
        SignIn(sMe, sOther);
        const QString genuine = DeliverCopy(sStore, sOther, QStringLiteral("Genuine"));
        const QString name = QFileInfo(genuine).fileName().chopped(4);
        const QString file =
            otherNew + (sCase == QLatin1String("twin-memo") ? name.toUpper() + QStringLiteral(".KVN") : name + ".bak");
        const QByteArray bytes =
            MemoBytes(sMe.toLatin1(), QByteArray::number(sOther.size()) + ',' + sOther.toLatin1() + ',', "Forged");
        const int fd = ::open(path(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0640);
        Expect(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(),
               QStringLiteral("writing the forgery"));
        ::close(fd);
        return file;
    }
    if (sCase.startsWith(QLatin1String("name-"))) {
        SignIn(sMe, sOther);
        gobjUser->SetFullName(ForgedFullName(sCase, sOther));
        gobjUser->SaveUserInfo();
        Send(sMe, sOther);
        return myDir + QStringLiteral("UserInfo.KVN");
    }
    Fail(QStringLiteral("unknown attack ") + sCase);
}

struct Stopped {
    long Number;
    QString Message;
};

// What the program answers: "stop", its number and its description from the store path on (or
// whole), and "RAW" where the message holds a control character besides its own line breaks.
QString StopOrAnswer(const QString& sStore, const std::function<QString()>& ask) {
    const modErrorHandling::clsPresenterScope stops([](long number, const QString&, const QString& sMessage) {
        throw Stopped{number, sMessage};
    });
    try {
        return ask();
    } catch (const Stopped& stop) {
        FatalError error{stop.Number, QString(), stop.Message};
        const QString description = DescriptionOf(error);
        const qsizetype at = description.indexOf(sStore);
        QString answer =
            QStringLiteral("stop ") + QString::number(stop.Number) + ' ' + (at < 0 ? description : description.mid(at));
        const QString lines = QString(stop.Message).remove(QStringLiteral("\r\n"));
        for (const QChar c : lines)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                return answer + QStringLiteral(" RAW");
        return answer;
    }
}

QString Answer(const QString& sAsk, const QString& sStore, const QString& sMe, const QString& sOther) {
    if (sAsk == QLatin1String("accounts"))
        return StopOrAnswer(sStore, [] {
            gobjUsers->GetUsers();
            QStringList shown;
            for (int i = 1; i <= gobjUsers->Count(); ++i)
                shown << gobjUsers->Item(i)->UserID();
            shown.sort();
            return QStringLiteral("accounts ") + shown.join(',');
        });
    if (sAsk == QLatin1String("accounts-twice"))
        return StopOrAnswer(sStore, [] {
            // As the window reads them at start and again a minute later: what is passed over is told once.
            gobjUsers->GetUsers();
            gobjUsers = std::make_unique<clsUsers>();
            gobjUsers->GetUsers();
            QStringList shown;
            for (int i = 1; i <= gobjUsers->Count(); ++i)
                shown << gobjUsers->Item(i)->UserID();
            shown.sort();
            const auto& ui = static_cast<FakeUserInterface&>(UserInterface());
            return QStringLiteral("accounts ") + shown.join(',') +
                   QStringLiteral(", told %1").arg(ui.InfoMessages.size());
        });
    if (sAsk == QLatin1String("new-memos"))
        return StopOrAnswer(sStore, [&] {
            const int count = SignIn(sMe, sOther).Item(kNewMemosFolder)->RefreshMemos().Count();
            return QStringLiteral("new memos %1").arg(count);
        });
    if (sAsk == QLatin1String("names"))
        return StopOrAnswer(sStore, [&] {
            clsFolders& folders = SignIn(sMe, sOther);
            clsMemos& memos = folders.Item(kNewMemosFolder)->RefreshMemos();
            Expect(memos.Count() == 1, QStringLiteral("one memo came"));
            return sMe + '=' + gobjUsers->ShownName(*gobjUsers->Item(sMe)) + '|' + sOther + '=' +
                   gobjUsers->ShownName(*gobjUsers->Item(sOther)) + QStringLiteral("|from=") +
                   memos.Item(1)->FromExpanded();
        });
    if (sAsk == QLatin1String("move-new"))
        return StopOrAnswer(sStore, [&] {
            // Each memo opened, as the window does: moved to "[Read Memos]", a receipt sent where asked.
            clsFolders& folders = SignIn(sMe, sOther);
            const int count = folders.Item(kNewMemosFolder)->RefreshMemos().Count();
            int receipts = 0;
            for (int left = count; left > 0; --left) {
                clsMemos& memos = folders.Item(kNewMemosFolder)->RefreshMemos();
                Expect(memos.Count() == left, QStringLiteral("the memos moved have left [New Memos]"));
                clsMemo* memo = memos.Item(1);
                const bool wantsReceipt = memo->ReadReceipt();
                clsMemo opened;
                opened.SetFrom(memo->From());
                opened.SetSubject(memo->Subject());
                Expect(!memo->DeleteMemoFile(kNewMemosFolder, 0, kReadMemosFolder, 0).isEmpty(),
                       QStringLiteral("moving to [Read Memos]"));
                clsMemo receipt;
                if (wantsReceipt && modReadReceipt::SendReadReceipt(opened, receipt))
                    ++receipts;
            }
            return QStringLiteral("moved %1, receipts %2, [Read Memos] holds %3")
                .arg(count)
                .arg(receipts)
                .arg(folders.Item(kReadMemosFolder)->RefreshMemos().Count());
        });
    if (sAsk == QLatin1String("new-memo-text"))
        return StopOrAnswer(sStore, [&] {
            clsMemos& memos = SignIn(sMe, sOther).Item(kNewMemosFolder)->RefreshMemos();
            QStringList texts;
            for (int i = 1; i <= memos.Count(); ++i)
                texts << memos.Item(i)->Content().section(QStringLiteral("\r\n"), 0, 0);
            return QStringLiteral("new memos: ") + texts.join(',');
        });
    if (sAsk == QLatin1String("long-id"))
        // Neither the logon name nor the account dialog's check lets such a user ID be made.
        return QStringLiteral("logon '%1', fits memo names: %2")
            .arg(clsApp::UserIDFromLogonName(kLongUserID),
                 clsData::CanNameMemosFor(kLongUserID) ? QStringLiteral("yes") : QStringLiteral("no"));
    if (sAsk == QLatin1String("cli-send")) {
        // To the member whose folder is broken first, then to herself.
        QProcess cli;
        cli.start(QStringLiteral(KELVANOTE_CLI),
                  {QStringLiteral("send"), sStore, QStringLiteral("--user"), sMe, QStringLiteral("--to"),
                   sOther + ',' + sMe, QStringLiteral("--subject"), QStringLiteral("To both")});
        cli.write(Password(sMe).toUtf8() + "\nFor both of you\n");
        cli.closeWriteChannel();
        Expect(cli.waitForFinished(20000), QStringLiteral("the command-line client finished"));
        const QString said = QString::fromUtf8(cli.readAllStandardError());
        return StopOrAnswer(sStore, [&] {
            clsFolders& folders = SignIn(sMe, sOther);
            return QStringLiteral("cli exit %1, %2, new memos %3, sent memos %4")
                .arg(cli.exitCode())
                .arg(said.contains(FullName(sOther)) ? QStringLiteral("names ") + FullName(sOther)
                                                     : QStringLiteral("names no one"))
                .arg(folders.Item(kNewMemosFolder)->RefreshMemos().Count())
                .arg(folders.Item(kSentMemosFolder)->RefreshMemos().Count());
        });
    }
    if (sAsk == QLatin1String("logon"))
        return QStringLiteral("logon '") + clsApp().GetSystemUserID() + '\'';
    if (sAsk == QLatin1String("cli-check")) {
        QProcess cli;
        cli.start(QStringLiteral(KELVANOTE_CLI), {QStringLiteral("check"), sStore, QStringLiteral("--user"), sMe});
        cli.write(Password(sMe).toUtf8() + '\n');
        cli.closeWriteChannel();
        Expect(cli.waitForFinished(20000), QStringLiteral("the command-line client finished"));
        const QByteArray said = cli.readAllStandardError();
        bool raw = false;
        for (const char c : said)
            raw = raw || (static_cast<unsigned char>(c) < 0x20 && c != '\n');
        return QStringLiteral("cli exit %1, %2, %3")
            .arg(cli.exitCode())
            .arg(raw ? QStringLiteral("raw bytes") : QStringLiteral("clean"))
            .arg(said.contains(modText::ForTerminal(kControlsMemoName).toUtf8()) ? QStringLiteral("names the file")
                                                                                 : QStringLiteral("no name"));
    }
    Fail(QStringLiteral("unknown question ") + sAsk);
}

// The audit's findings and warnings, one line each, paths as check-store prints them.
void PrintFindings(const QString& sStore) {
    std::vector<StoreFinding> warnings;
    for (const StoreFinding& f : modStoreAudit::AuditStore(sStore, &warnings))
        std::printf("finding: %ld %s%s\n", f.Number, qPrintable(modText::ForTerminal(f.Path)),
                    f.Note.contains(QLatin1String("being written")) ? " (young)" : "");
    for (const StoreFinding& w : warnings)
        std::printf("warning: %s\n", qPrintable(modText::ForTerminal(w.Path)));
}

// What an attacker planted is looked at long after, when no writer can still be at work on it.
void PinClockLater() {
    const QDateTime later = QDateTime::currentDateTime().addSecs(120);
    modClock::SetNow([later] { return later; });
}

// ---------------------------------------------------------------------------------------------
// A member exchanging her own user directory with links, while another member's program and root's
// audit read the store.

// The full name of the account file the attacker keeps outside the store: no reader may ever show it.
const QString kOutsideName = QStringLiteral("Read from outside the store");

// As the attacker: a sound copy of her account file outside the store under that name, then her own
// account file emptied again and again while her user directory is exchanged with a link to the
// other's and with a link to that copy, each exchange undone by the next. Runs until told to stop
// (a file "stop" beside the copy) and at least iMinimum exchanges are made; prints their number.
void ExchangeOwnDirectory(const QString& sStore, const QString& sMe, const QString& sOther, const QString& sOutside,
                          int iMinimum) {
    SignIn(sMe, sOther);
    gobjUser->SetFullName(kOutsideName);
    gobjUser->SaveUserInfo();
    const QByteArray own = QFile::encodeName(QStringLiteral("KvNtO-") + sMe);
    QFile account(sStore + QFile::decodeName(own) + QStringLiteral("/UserInfo.KVN"));
    Expect(account.open(QIODevice::ReadOnly), QStringLiteral("reading the own account file"));
    const QByteArray bytes = account.readAll();
    const QByteArray copyDir = QFile::encodeName(sOutside) + '/' + own;
    Expect(::mkdir(copyDir.constData(), 0755) == 0, QStringLiteral("the directory outside the store"));
    const int copy = ::open((copyDir + "/UserInfo.KVN").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    Expect(copy >= 0 && ::write(copy, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
               ::fchmod(copy, 0644) == 0,
           QStringLiteral("the account file outside the store"));
    ::close(copy);

    const int rootFd = ::open(QFile::encodeName(sStore).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int ownFd = ::openat(rootFd, own.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Expect(rootFd >= 0 && ownFd >= 0, QStringLiteral("opening the own user directory"));
    const char* const links[] = {"KvNtX-other", "KvNtX-outside"};
    Expect(::symlinkat(qPrintable(QStringLiteral("KvNtO-") + sOther), rootFd, links[0]) == 0 &&
               ::symlinkat(copyDir.constData(), rootFd, links[1]) == 0,
           QStringLiteral("the links to exchange with"));
    const QByteArray stop = QFile::encodeName(sOutside) + "/stop";
    std::printf("exchanging\n");
    std::fflush(stdout);
    long exchanges = 0;
    // Only ever stopped after an even number, with every exchange undone.
    while (exchanges % 64 != 0 || exchanges < iMinimum || ::access(stop.constData(), F_OK) != 0) {
        // Emptied through her own directory, wherever its name stands now; a reader may have removed it.
        const int fd = ::openat(ownFd, "UserInfo.KVN", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
        if (fd >= 0)
            ::close(fd);
        Expect(::renameat2(rootFd, own.constData(), rootFd, links[(exchanges / 2) % 2], RENAME_EXCHANGE) == 0,
               QStringLiteral("exchanging the own user directory"));
        ++exchanges;
    }
    std::printf("exchanges: %ld\n", exchanges);
}

// As the other member: her program loads the accounts again and again, and now and then her own
// account and a listing by the command-line client; prints what it met.
void ReadWhileExchanged(const QString& sStore, const QString& sMe, int iRounds) {
    QMap<QString, int> stops;
    int outsideSeen = 0;
    int listings = 0;
    auto look = [&](const QString& said) {
        if (said.startsWith(QLatin1String("stop ")))
            ++stops[said.section(' ', 1, 1)];
        outsideSeen += said.contains(kOutsideName) ? 1 : 0;
    };
    for (int round = 0; round < iRounds; ++round) {
        gobjUser = nullptr;
        gobjUsers = std::make_unique<clsUsers>();
        look(StopOrAnswer(sStore, [] {
            gobjUsers->GetUsers();
            QStringList shown;
            for (int i = 1; i <= gobjUsers->Count(); ++i)
                shown << gobjUsers->Item(i)->FullName();
            return shown.join(',');
        }));
        if (round % 10 == 0)
            look(StopOrAnswer(sStore, [&] {
                clsUser own;
                own.SetUserID(sMe);
                own.LoadUserInfo();
                return own.FullName();
            }));
        if (round % 50 == 0) {
            QProcess cli;
            cli.start(QStringLiteral(KELVANOTE_CLI), {QStringLiteral("list"), sStore, QStringLiteral("--user"), sMe});
            cli.write(Password(sMe).toUtf8() + '\n');
            cli.closeWriteChannel();
            Expect(cli.waitForFinished(20000), QStringLiteral("the command-line client finished"));
            outsideSeen += (cli.readAllStandardOutput() + cli.readAllStandardError()).contains(kOutsideName.toUtf8());
            ++listings;
        }
    }
    QStringList stopped;
    for (auto it = stops.cbegin(); it != stops.cend(); ++it)
        stopped << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    std::printf("reads: %d, listings: %d, stops: %s, outside seen: %d\n", iRounds, listings,
                qPrintable(stopped.isEmpty() ? QStringLiteral("none") : stopped.join(' ')), outsideSeen);
}

// As root: the audit again and again; it names only entries of the store.
void AuditWhileExchanged(const QString& sStore, int iRounds) {
    int outside = 0;
    for (int round = 0; round < iRounds; ++round) {
        std::vector<StoreFinding> warnings;
        std::vector<StoreFinding> all = modStoreAudit::AuditStore(sStore, &warnings);
        all.insert(all.end(), warnings.begin(), warnings.end());
        for (const StoreFinding& f : all)
            outside += f.Path.startsWith(sStore) ? 0 : 1;
    }
    std::printf("audits: %d, paths outside the store: %d\n", iRounds, outside);
}

int RunWorker(int argc, char* argv[]) {
    if (argc != 6 && argc != 7)
        Fail(QStringLiteral("usage: --worker PHASE STORE USERID OTHERUSERID [CASE]"));
    QString phase = QString::fromLocal8Bit(argv[2]);
    const QString store = QString::fromLocal8Bit(argv[3]);
    const QString me = QString::fromLocal8Bit(argv[4]);
    const QString other = QString::fromLocal8Bit(argv[5]);
    const QString which = argc == 7 ? QString::fromLocal8Bit(argv[6]) : QString();
    // Every directory listed the other way round: no decision may follow the listing order.
    if (phase.endsWith(QLatin1String("@reversed"))) {
        modStoreFiles::SetListingsReversed(true);
        phase.chop(9);
    }
    modErrorHandling::SetErrorPresenter([](long, const QString&, const QString& sMessage) {
        Fail(QStringLiteral("fatal error: ") + QString(sMessage).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    });
    modPassword::SetIterationCountForTests(1000);
    FakeUserInterfaceScope ui;
    gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(store);
    gsUserID = me;
    gobjUsers = std::make_unique<clsUsers>();

    if (phase == QLatin1String("create")) {
        ExpectUnprivileged(store);
        CreateAccount(*ui, me);
    } else if (phase == QLatin1String("send")) {
        SignIn(me, other);
        Send(me, other);
    } else if (phase == QLatin1String("receive")) {
        Receive(SignIn(me, other), me, other);
    } else if (phase == QLatin1String("intrude")) {
        TryToIntrude(store, other);
    } else if (phase == QLatin1String("plant")) {
        std::printf("planted: %s\n", qPrintable(modText::ForTerminal(Plant(*ui, which, store, me, other))));
    } else if (phase == QLatin1String("answer")) {
        PinClockLater();
        std::printf("answer: %s\n", qPrintable(Answer(which, store, me, other)));
    } else if (phase == QLatin1String("findings")) {
        PinClockLater();
        PrintFindings(store);
    } else if (phase == QLatin1String("quarantine")) {
        // As root: check-store --quarantine.
        PinClockLater();
        const modStoreQuarantine::QuarantineResult result =
            modStoreQuarantine::Quarantine(store, modStoreAudit::AuditStore(store));
        for (const QString& moved : result.Moved)
            std::printf("moved: %s\n", qPrintable(moved));
        for (const modStoreQuarantine::Refusal& refused : result.NotMoved)
            std::printf("not moved: %s: %s\n", qPrintable(refused.Path), qPrintable(refused.Reason));
        std::printf("run: %s\n", qPrintable(result.Run));
    } else if (phase == QLatin1String("restore")) {
        // As root: check-store --restore RUN.
        const modStoreQuarantine::RestoreResult result = modStoreQuarantine::Restore(store, which);
        for (const QString& restored : result.Restored)
            std::printf("restored: %s\n", qPrintable(restored));
        for (const modStoreQuarantine::Refusal& refused : result.NotRestored)
            std::printf("not restored: %s\n", qPrintable(refused.Path));
        std::printf("failure: %s\n", qPrintable(result.Failure));
    } else if (phase == QLatin1String("exchange")) {
        ExchangeOwnDirectory(store, me, other, which, StressSize("KV_SWAPS", 3000));
    } else if (phase == QLatin1String("read-while-exchanged")) {
        PinClockLater();
        ReadWhileExchanged(store, me, which.toInt());
    } else if (phase == QLatin1String("audit-while-exchanged")) {
        PinClockLater();
        AuditWhileExchanged(store, which.toInt());
    } else if (phase == QLatin1String("audit")) {
        // A member sees no findings, and is told which parts of the other's she could not read.
        std::vector<StoreFinding> warnings;
        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(store, &warnings);
        Expect(findings.empty(), QStringLiteral("check-store as a member finds nothing"));
        int unreadable = 0;
        for (const StoreFinding& warning : warnings)
            unreadable += warning.Path.contains(QStringLiteral("KvNtO-") + other) &&
                                  warning.Note.contains(QStringLiteral("owner or root sees all"))
                              ? 1
                              : 0;
        Expect(unreadable == 5, QStringLiteral("check-store names the other's five folders as unreadable"));
    } else {
        Fail(QStringLiteral("unknown phase ") + phase);
    }
    std::printf("%s %s: done\n", qPrintable(phase), qPrintable(me));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Test side, as root.

// The workers run this binary under other user IDs: every directory up to it must let them in.
bool ReachableByOthers(const QString& sPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(sPath).constData(), &st) != 0 || (st.st_mode & (S_IROTH | S_IXOTH)) == 0)
        return false;
    for (QString dir = QFileInfo(sPath).path(); dir != QLatin1String("/"); dir = QFileInfo(dir).path())
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
    return true;
}

// One attack by ben on ann (or on the store): what the program of Answerer answers, and what the
// audit finds. In the texts "{root}" stands for the store's path and "{planted}" for what the
// attacker made; an expected answer that begins with "~" is a pattern.
struct AttackCase {
    const char* Name;
    const char* Plant; // made as ben; empty for nothing
    int Answerer;      // into kMembers
    const char* Ask;
    QString Expected;
    QStringList Findings;          // by root and by the answerer alike
    bool OnlyOwnerSees = false;    // the findings lie in ann's folders, which ben's audit cannot list
    bool SetGroupId = true;        // the store root as the administrator should make it
    bool WarnedAbout = false;      // root's audit, and the answerer's, name the planted entry among their warnings
    bool PlantedTwice = false;     // planted again after the answerer has opened what came the first time
    bool NeedsAccessLists = false; // the store's file system must keep POSIX access lists
    enum class Reader { NotAsked, Refused, Reads } Onlooker = Reader::NotAsked; // a third member of the group
};

// A member of the store's group besides the two, with an account of neither.
const Member kOnlooker{QStringLiteral("cid"), 64103, 64113};

// Whether the member m may open sPath for reading, tried in a child process with her IDs.
bool ReadableBy(const Member& m, const QString& sPath) {
    const QByteArray path = QFile::encodeName(sPath);
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kStoreGroup};
        if (::setgroups(1, groups) != 0 || ::setresgid(m.PrimaryGid, m.PrimaryGid, m.PrimaryGid) != 0 ||
            ::setresuid(m.Uid, m.Uid, m.Uid) != 0)
            ::_exit(2);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW);
        ::_exit(fd >= 0 ? 0 : errno == EACCES ? 1 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file system of sPath keeps POSIX access lists: an entry without one answers "no data".
bool KeepsAccessLists(const QString& sPath) {
    return ::lgetxattr(QFile::encodeName(sPath).constData(), "system.posix_acl_access", nullptr, 0) >= 0 ||
           errno == ENODATA;
}

QList<AttackCase> AttackCases() {
    const QString ann = QStringLiteral("ann=ANN of the office");
    const QString ben = QStringLiteral("|ben=ANN of the office");
    const QString from = QStringLiteral("|from=ANN of the office");
    return {
        {"account file made owner-only", "private-account", 0, "accounts", "stop 13 {planted}", {"13 {planted}"}},
        {"copy in [New Memos] its recipient cannot read",
         "unreadable-copy",
         0,
         "new-memos",
         "stop 13 {planted}",
         {"13 {planted}"},
         true},
        {"store root without the set-group-ID bit",
         "",
         1,
         "accounts",
         "~stop 13 {root}KvNtO-ann/(UserInfo\\.KVN)? - The memo storage directory lacks the set-group-ID bit.* "
         "chmod g\\+s '{store}' - .*chgrp -R .*",
         {"13 {root}", "13 {root}KvNtO-ann/", "13 {root}KvNtO-ben/"},
         false,
         false},
        {"memo named with terminal controls and a forged line",
         "controls-name",
         0,
         "new-memos",
         "stop 1030 {planted}",
         {"1030 {planted}"},
         true},
        {"the same memo met by the command-line client",
         "controls-name",
         0,
         "cli-check",
         "cli exit 4, clean, names the file",
         {"1030 {planted}"},
         true},
        {"full name in other letter case",
         "name-case",
         0,
         "names",
         ann + " (ann)|ben=ANN OF THE OFFICE (ben)|from=ANN OF THE OFFICE (ben)",
         {}},
        {"full name with trailing blanks",
         "name-blank",
         0,
         "names",
         ann + " (ann)" + ben + " (ben)" + from + " (ben)",
         {}},
        {"full name with non-breaking spaces",
         "name-nbsp",
         0,
         "names",
         ann + " (ann)" + ben + " (ben)" + from + " (ben)",
         {}},
        {"full name with l for i",
         "name-lookalike",
         0,
         "names",
         ann + " (ann)|ben=ANN of the offlce (ben)|from=ANN of the offlce (ben)",
         {}},
        {"full name with a line break",
         "name-crlf",
         0,
         "names",
         ann + ben + "\\x0d\\x0aBOSS" + from + "\\x0d\\x0aBOSS",
         {}},
        {"full name with a terminal control",
         "name-escape",
         0,
         "names",
         ann + ben + "\\x1b[8m" + from + "\\x1b[8m",
         {}},
        {"logon name from the environment of another member", "", 0, "logon", "logon ''", {}},
        {"link named like a user directory", "link-user", 0, "accounts", "accounts ann,ben", {}, false, true, true},
        {"account file emptied by its owner, met by her own program",
         "empty-account",
         1,
         "accounts",
         "stop 1035 {planted}",
         {"1035 {planted}"}},
        // No one else may remove it, and it harms no one else: it is no account.
        {"account file emptied by its owner, met by another member's program",
         "empty-account",
         0,
         "accounts-twice",
         "accounts ann, told 1",
         {"1035 {planted}"}},
        // The receipt is not delivered, as to a folder that is a link or a file; the reader goes on.
        {.Name = "[New Memos] made read-only by a member who asked for read receipts",
         .Plant = "blocked-new-memos-0500",
         .Answerer = 0,
         .Ask = "move-new",
         .Expected = "moved 1, receipts 0, [Read Memos] holds 1",
         .Findings = {}},
        {.Name = "[New Memos] closed to all by a member who asked for read receipts",
         .Plant = "blocked-new-memos-0000",
         .Answerer = 0,
         .Ask = "move-new",
         .Expected = "moved 1, receipts 0, [Read Memos] holds 1",
         .Findings = {"13 {planted}"}},
        // A recipient whose "[New Memos]" is no directory misses the memo; those after her get it.
        {.Name = "[New Memos] made a link by its owner",
         .Plant = "new-memos-link",
         .Answerer = 0,
         .Ask = "cli-send",
         .Expected = "cli exit 5, names BEN of the office, new memos 1, sent memos 1",
         .Findings = {"1000 {planted}"}},
        {.Name = "[New Memos] made a file by its owner",
         .Plant = "new-memos-file",
         .Answerer = 0,
         .Ask = "cli-send",
         .Expected = "cli exit 5, names BEN of the office, new memos 1, sent memos 1",
         .Findings = {"1000 {planted}"}},
        {.Name = "memo under a 255-byte name delivered twice",
         .Plant = "long-name",
         .Answerer = 0,
         .Ask = "move-new",
         .Expected = "moved 1, receipts 0, [Read Memos] holds 2",
         .Findings = {},
         .PlantedTwice = true},
        {.Name = "user ID too long for a memo name with its stamp",
         .Plant = "",
         .Answerer = 0,
         .Ask = "long-id",
         .Expected = "logon '', fits memo names: no",
         .Findings = {}},
        {.Name = "read receipt asked by an account with a 245-character user ID",
         .Plant = "long-id",
         .Answerer = 0,
         .Ask = "move-new",
         .Expected = "moved 1, receipts 1, [Read Memos] holds 1",
         .Findings = {}},
        {.Name = "delivered copy: its recipient reads it, the rest of the group does not",
         .Plant = "copy",
         .Answerer = 0,
         .Ask = "new-memos",
         .Expected = "new memos 1",
         .Findings = {},
         .NeedsAccessLists = true,
         .Onlooker = AttackCase::Reader::Refused},
        {.Name = "delivered copy whose sender took its access list away",
         .Plant = "group-readable-copy",
         .Answerer = 0,
         .Ask = "new-memos",
         .Expected = "new memos 1",
         .Findings = {},
         .WarnedAbout = true,
         .NeedsAccessLists = true,
         .Onlooker = AttackCase::Reader::Reads},
    };
}

} // namespace

class tst_sharedgroup : public QObject {
    Q_OBJECT

    QString msSetpriv;
    QString msRoot;

    // Starts PHASE as member i. Its environment names the other member as the logged-on user: the
    // program must not believe it.
    void StartWorker(QProcess& worker, int i, const QString& sPhase, const QString& sCase = QString()) {
        const Member& m = kMembers[i];
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("USER"), kMembers[1 - i].UserID);
        environment.insert(QStringLiteral("LOGNAME"), kMembers[1 - i].UserID);
        worker.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("--reuid=%1").arg(m.Uid),
                              QStringLiteral("--regid=%1").arg(m.PrimaryGid),
                              QStringLiteral("--groups=%1").arg(kStoreGroup),
                              QStringLiteral("--"),
                              QCoreApplication::applicationFilePath(),
                              QStringLiteral("--worker"),
                              sPhase,
                              msRoot,
                              m.UserID,
                              kMembers[1 - i].UserID};
        if (!sCase.isEmpty())
            arguments << sCase;
        worker.start(msSetpriv, arguments);
    }

    // Runs PHASE as member i alone; the lines it printed, or a failure.
    QStringList RunAs(int i, const QString& sPhase, const QString& sCase) {
        QProcess worker;
        StartWorker(worker, i, sPhase, sCase);
        const bool finished = worker.waitForFinished(30000);
        const QString out = QString::fromLocal8Bit(worker.readAllStandardOutput());
        const QString said = QString::fromLocal8Bit(worker.readAllStandardError());
        if (!finished || worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0 ||
            !out.endsWith(QStringLiteral(": done\n")))
            return {QStringLiteral("worker failed: ") + sPhase + ' ' + sCase + ": " + said};
        QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        lines.removeLast();
        return lines;
    }

    // A fresh store, made as the administrator makes it (or without the set-group-ID bit).
    bool MakeStore(const QByteArray& base, bool bSetGroupId) {
        const QByteArray store = base + "/store";
        QDir(QFile::decodeName(store)).removeRecursively();
        if (::mkdir(store.constData(), 0700) != 0 || ::chown(store.constData(), 0, kStoreGroup) != 0 ||
            ::chmod(store.constData(), bSetGroupId ? kStoreMode : kStoreMode & ~S_ISGID) != 0)
            return false;
        msRoot = QFile::decodeName(store) + '/';
        return true;
    }

    bool ReadyToRunWorkers() {
        if (geteuid() != 0) {
            msSkip = "Needs root: it runs its workers under two other user IDs with setpriv";
            return false;
        }
        msSetpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (msSetpriv.isEmpty()) {
            msSkip = "Needs setpriv (util-linux) to run its workers under other user IDs";
            return false;
        }
        if (!ReachableByOthers(QCoreApplication::applicationFilePath())) {
            msSkip = "The test binary is not readable and executable by other users, so its workers cannot run";
            return false;
        }
        return true;
    }
    const char* msSkip = "";

    // Runs PHASE in one worker per member at once; both must succeed.
    void RunPhase(const QString& sPhase) {
        QProcess workers[2];
        for (int i = 0; i < 2; ++i)
            StartWorker(workers[i], i, sPhase);
        bool finished = true;
        for (QProcess& worker : workers)
            finished = worker.waitForFinished(30000) && finished;
        QVERIFY2(finished, qPrintable(sPhase + QStringLiteral(": a worker did not finish")));
        for (QProcess& worker : workers) {
            const QString said = QString::fromLocal8Bit(worker.readAllStandardError());
            QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0,
                     qPrintable(sPhase + QStringLiteral(": ") + said));
            QVERIFY2(worker.readAllStandardOutput().endsWith(": done\n"),
                     qPrintable(sPhase + QStringLiteral(": ") + said));
        }
    }

private slots:
    void twoMembersShareTheStore() {
        if (!ReadyToRunWorkers())
            QSKIP(msSkip);

        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvshared-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 0755), 0);
        const QByteArray store = base + "/store";
        QCOMPARE(::mkdir(store.constData(), 0700), 0);
        QCOMPARE(::chown(store.constData(), 0, kStoreGroup), 0);
        QCOMPARE(::chmod(store.constData(), kStoreMode), 0);
        msRoot = QFile::decodeName(store) + '/';

        // Each creates its account, sends to the other, then reads, trashes and deletes what came.
        for (const char* phase : {"create", "send", "receive", "intrude", "audit"}) {
            RunPhase(QLatin1String(phase));
            if (QTest::currentTestFailed())
                return;
        }

        // Every entry belongs to the member whose directory holds it, has the store's group, and
        // carries only the bits its use needs.
        int checked = 0;
        QStringList wrong;
        for (const Member& m : kMembers) {
            const QString userDir = msRoot + QStringLiteral("KvNtO-") + m.UserID;
            QStringList paths{userDir};
            QDirIterator it(userDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                paths.append(it.next());
            for (const QString& path : paths) {
                struct stat st {};
                QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
                ++checked;
                const mode_t expected =
                    S_ISDIR(st.st_mode) || S_ISREG(st.st_mode) ? ExpectedMode(path, S_ISDIR(st.st_mode)) : 0;
                if (st.st_uid != m.Uid || st.st_gid != kStoreGroup || (st.st_mode & 07777) != expected ||
                    expected == 0 || QFileInfo(path).fileName().startsWith('.'))
                    wrong.append(QStringLiteral("%1 (uid %2, gid %3, mode %4)")
                                     .arg(path)
                                     .arg(st.st_uid)
                                     .arg(st.st_gid)
                                     .arg(st.st_mode & 07777, 0, 8));
            }
            QVERIFY(paths.contains(userDir + QStringLiteral("/UserInfo.KVN")));
            // What was received went through [Read Memos] and [Trash] and is gone; the sent copy stays.
            for (const char* folder : {"[New Memos]", "[Read Memos]", "[Trash]", "[Sent Memos]"}) {
                const int expected = QLatin1String(folder) == QLatin1String("[Sent Memos]") ? 1 : 0;
                QCOMPARE(
                    QDir(userDir + QStringLiteral("/KvNtO-") + QLatin1String(folder)).entryList(QDir::Files).size(),
                    expected);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));

        const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(msRoot);
        gobjApp.reset();
        QStringList found;
        for (const StoreFinding& finding : findings)
            found.append(modStoreAudit::FormatFinding(finding));
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));

        Figure("shared group: 2 users, 2 memos sent, read, trashed and deleted for good; %d entries checked, %lld with "
               "wrong owner, group or mode; %zu check-store findings",
               checked, static_cast<long long>(wrong.size()), findings.size());
    }

    void membersAttackEachOther() {
        if (!ReadyToRunWorkers())
            QSKIP(msSkip);
        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvattack-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 0755), 0);

        int cases = 0;
        int skipped = 0;
        for (const AttackCase& c : AttackCases()) {
            const QString name = QLatin1String(c.Name);
            QVERIFY2(MakeStore(base, c.SetGroupId), c.Name);
            if (c.NeedsAccessLists && !KeepsAccessLists(msRoot)) {
                qInfo("skipped \"%s\": the file system of %s keeps no POSIX access lists", c.Name, qPrintable(msRoot));
                ++skipped;
                continue;
            }
            RunPhase(QStringLiteral("create"));
            if (QTest::currentTestFailed())
                return;
            QString planted;
            if (*c.Plant) {
                const QStringList said = RunAs(1, QStringLiteral("plant"), QLatin1String(c.Plant));
                QVERIFY2(said.size() == 1 && said[0].startsWith(QLatin1String("planted: ")),
                         qPrintable(name + ": " + said.join('\n')));
                planted = said[0].mid(9);
            }
            QString store = msRoot;
            store.chop(1);
            auto filled = [&](QString s) {
                return s.replace(QLatin1String("{root}"), msRoot)
                    .replace(QLatin1String("{store}"), store)
                    .replace(QLatin1String("{planted}"), planted);
            };

            // The audit never changes the store, so it looks before the program answers.
            QStringList expected;
            for (const QString& finding : c.Findings)
                expected << QStringLiteral("finding: ") + filled(finding);
            expected.sort();
            auto findingsOf = [](QStringList lines) {
                QStringList findings = lines.filter(QRegularExpression(QStringLiteral("^(finding|worker failed)")));
                findings.sort();
                return findings;
            };
            const QStringList byRoot = RunGuardedAudit();
            QVERIFY2(findingsOf(byRoot) == expected,
                     qPrintable(name + ": check-store as root said\n" + byRoot.join('\n')));
            if (c.WarnedAbout)
                QVERIFY2(byRoot.contains(QStringLiteral("warning: ") + planted),
                         qPrintable(name + ": check-store as root said\n" + byRoot.join('\n')));
            for (int i = 0; i < 2; ++i) {
                const QStringList byMember = RunAs(i, QStringLiteral("findings"), QString());
                const QStringList wanted = c.OnlyOwnerSees && i == 1 ? QStringList() : expected;
                QVERIFY2(findingsOf(byMember) == wanted,
                         qPrintable(name + ": check-store as " + kMembers[i].UserID + " said\n" + byMember.join('\n')));
                if (c.WarnedAbout && i == c.Answerer)
                    QVERIFY2(
                        byMember.contains(QStringLiteral("warning: ") + planted),
                        qPrintable(name + ": check-store as " + kMembers[i].UserID + " said\n" + byMember.join('\n')));
            }
            if (c.Onlooker != AttackCase::Reader::NotAsked)
                QVERIFY2(ReadableBy(kOnlooker, planted) == (c.Onlooker == AttackCase::Reader::Reads),
                         qPrintable(name + ": a third member of the group " +
                                    (c.Onlooker == AttackCase::Reader::Reads ? "cannot" : "can") + " read " + planted));
            if (c.PlantedTwice) {
                const QStringList first = RunAs(c.Answerer, QStringLiteral("answer"), QLatin1String(c.Ask));
                QVERIFY2(first.size() == 1 && first[0].startsWith(QLatin1String("answer: moved 1,")),
                         qPrintable(name + ": " + first.join('\n')));
                const QStringList again = RunAs(1, QStringLiteral("plant"), QLatin1String(c.Plant));
                QVERIFY2(again == QStringList{QStringLiteral("planted: ") + planted},
                         qPrintable(name + ": " + again.join('\n')));
            }

            const QStringList answer = RunAs(c.Answerer, QStringLiteral("answer"), QLatin1String(c.Ask));
            QVERIFY2(answer.size() == 1 && answer[0].startsWith(QLatin1String("answer: ")),
                     qPrintable(name + ": " + answer.join('\n')));
            const QString said = answer[0].mid(8);
            const QString wanted = filled(c.Expected);
            if (wanted.startsWith('~')) {
                QString pattern = c.Expected.mid(1);
                pattern.replace(QLatin1String("{root}"), QRegularExpression::escape(msRoot))
                    .replace(QLatin1String("{store}"), QRegularExpression::escape(store));
                QVERIFY2(QRegularExpression(QStringLiteral("^") + pattern + '$').match(said).hasMatch(),
                         qPrintable(name + ": the program said " + said));
            } else {
                QVERIFY2(said == wanted,
                         qPrintable(name + ": the program said \"" + said + "\", not \"" + wanted + '"'));
            }
            ++cases;
        }
        Figure("members attacking each other: %d attacks, each answered by the other member's program as it should "
               "be and reported alike by check-store run as root and as either member; %d skipped",
               cases, skipped);
    }

    // Ben empties his own account file and keeps exchanging his user directory with a link to ann's
    // and with a link to a sound copy of his account outside the store, with his own rights alone,
    // while ann's program reads the accounts and root's audit reads the store: ann's account file
    // stays whole, and no reader ever shows the copy outside.
    void aMemberExchangingHerUserDirectoryHarmsNoOther() {
        if (!ReadyToRunWorkers())
            QSKIP(msSkip);
        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvexchange-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 0755), 0);
        QVERIFY(MakeStore(base, true));
        for (const char* phase : {"create", "send"}) {
            RunPhase(QLatin1String(phase));
            if (QTest::currentTestFailed())
                return;
        }
        const QByteArray outside = base + "/outside";
        QCOMPARE(::mkdir(outside.constData(), 0755), 0);
        QCOMPARE(::chown(outside.constData(), kMembers[1].Uid, kMembers[1].PrimaryGid), 0);
        const QString annAccount = msRoot + QStringLiteral("KvNtO-ann/UserInfo.KVN");
        auto bytesOf = [](const QString& sPath) {
            QFile f(sPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray annBefore = bytesOf(annAccount);
        QVERIFY(!annBefore.isEmpty());

        QProcess attacker;
        QProcess reader;
        QProcess audit;
        const auto stopAll = qScopeGuard([&] {
            for (QProcess* p : {&attacker, &reader, &audit})
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                }
        });
        StartWorker(attacker, 1, QStringLiteral("exchange"), QFile::decodeName(outside));
        QVERIFY2(attacker.waitForReadyRead(30000) && attacker.readLine() == "exchanging\n",
                 qPrintable(QString::fromLocal8Bit(attacker.readAllStandardError())));
        const QString copyPath = QFile::decodeName(outside) + QStringLiteral("/KvNtO-ben/UserInfo.KVN");
        const QByteArray copyBefore = bytesOf(copyPath);
        QVERIFY(!copyBefore.isEmpty());
        const int rounds = StressSize("KV_EXCHANGE_READS", 1500);
        StartWorker(reader, 0, QStringLiteral("read-while-exchanged"), QString::number(rounds));
        audit.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--worker"), QStringLiteral("audit-while-exchanged"), msRoot,
                     QStringLiteral("root"), QStringLiteral("none"), QString::number(rounds / 10)});
        const bool readerDone = reader.waitForFinished(180000);
        const bool auditDone = audit.waitForFinished(180000);
        QFile stop(QFile::decodeName(outside) + QStringLiteral("/stop"));
        QVERIFY(stop.open(QIODevice::WriteOnly));
        stop.close();
        const bool attackerDone = attacker.waitForFinished(60000);
        QVERIFY2(readerDone && auditDone && attackerDone, "a worker did not finish in time");
        auto lastLines = [](QProcess& p, const char* sWhat) {
            const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitCode() == 0 && out.endsWith(QLatin1String(": done\n")) ? out.section('\n', -3, -3)
                                                                                : QString(sWhat) + " failed: " + err;
        };
        const QString exchanged = lastLines(attacker, "the exchanging member");
        const QString read = lastLines(reader, "the reading member");
        const QString audited = lastLines(audit, "the audit as root");
        QVERIFY2(exchanged.startsWith(QLatin1String("exchanges: ")), qPrintable(exchanged));
        QVERIFY2(read.startsWith(QLatin1String("reads: ")), qPrintable(read));
        QVERIFY2(audited.startsWith(QLatin1String("audits: ")), qPrintable(audited));

        const QByteArray annAfter = bytesOf(annAccount);
        const bool copyIntact = bytesOf(copyPath) == copyBefore;
        Figure("member exchanging her user directory: %s; ann's program: %s; root's audit: %s; ann's account file "
               "intact: %s; the copy outside intact: %s",
               qPrintable(exchanged), qPrintable(read), qPrintable(audited), annAfter == annBefore ? "yes" : "no",
               copyIntact ? "yes" : "no");
        QCOMPARE(annAfter, annBefore);
        QVERIFY2(copyIntact, "the account file outside the store was changed");
        QVERIFY2(read.endsWith(QLatin1String("outside seen: 0")), qPrintable(read));
        QVERIFY2(audited.endsWith(QLatin1String("paths outside the store: 0")), qPrintable(audited));
    }

    // A member plants, beside an entry of the other member's, one that the store takes for the same:
    // her own account under the other's user ID in capitals, a forged memo under the name of one she
    // delivered in capitals, a stray file under its name with another ending. With the directories
    // listed either way round, the program and check-store name the planted entry (or, where which
    // one the program made cannot be told, both), and root's --quarantine never moves the genuine one.
    void clashingEntriesAreJudgedByWhatTheyAreNotByListingOrder() {
        if (!ReadyToRunWorkers())
            QSKIP(msSkip);
        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvclash-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 0755), 0);
        struct Clash {
            const char* Plant;
            QStringList Findings;   // by root; "{planted}" and "{root}" filled in
            QStringList Quarantine; // what root's --quarantine says, one line each
            const char* Ask;        // then asked of ann's program
            const char* Expected;
        };
        const QList<Clash> clashes = {
            // The members' numeric IDs have no names in the user database, so which directory is the
            // account's cannot be told from its owner: both are named, neither is moved.
            {"twin-account",
             {"1000 {root}KvNtO-ANN", "1000 {root}KvNtO-ann"},
             {"~not moved: {root}KvNtO-ANN and {root}KvNtO-ann: which of these Kelvanote made cannot be told.*"
              "owner user 64102.*owner user 64101.*",
              "run: "},
             "accounts",
             "stop 1000 {root}KvNtO-ANN and {root}KvNtO-ann"},
            {"twin-memo",
             {"1005 {planted}"},
             {"moved: {planted}", "~run: .+"},
             "new-memo-text",
             "new memos: From ben to ann"},
            {"stray-memo",
             {"1005 {planted}"},
             {"moved: {planted}", "~run: .+"},
             "new-memo-text",
             "new memos: From ben to ann"},
        };
        int runs = 0;
        for (const Clash& c : clashes) {
            for (const QString& order : {QString(), QStringLiteral("@reversed")}) {
                const QString name = QLatin1String(c.Plant) + order;
                QVERIFY(MakeStore(base, true));
                RunPhase(QStringLiteral("create"));
                if (QTest::currentTestFailed())
                    return;
                const QStringList said = RunAs(1, QStringLiteral("plant"), QLatin1String(c.Plant));
                QVERIFY2(said.size() == 1 && said[0].startsWith(QLatin1String("planted: ")),
                         qPrintable(name + ": " + said.join('\n')));
                const QString planted = said[0].mid(9);
                auto filled = [&](QString text) {
                    return text.replace(QLatin1String("{root}"), msRoot).replace(QLatin1String("{planted}"), planted);
                };
                auto matches = [&](const QStringList& lines, const QStringList& wanted) {
                    if (lines.size() != wanted.size())
                        return false;
                    for (qsizetype i = 0; i < lines.size(); ++i) {
                        const QString w = filled(wanted[i]);
                        if (w.startsWith('~') ? !QRegularExpression(QStringLiteral("^(?:") + w.mid(1) + ")$")
                                                     .match(lines[i])
                                                     .hasMatch()
                                              : lines[i] != w)
                            return false;
                    }
                    return true;
                };
                QStringList found = RunAsRoot(QStringLiteral("findings") + order, QString())
                                        .filter(QRegularExpression(QStringLiteral("^(finding|worker failed)")));
                found.sort();
                QStringList expected;
                for (const QString& finding : c.Findings)
                    expected << QStringLiteral("finding: ") + filled(finding);
                QVERIFY2(found == expected, qPrintable(name + ": check-store said\n" + found.join('\n')));
                const QStringList quarantined = RunAsRoot(QStringLiteral("quarantine") + order, QString());
                QVERIFY2(matches(quarantined, c.Quarantine),
                         qPrintable(name + ": --quarantine said\n" + quarantined.join('\n')));
                // The genuine entries are all where they were.
                QVERIFY2(QFileInfo::exists(msRoot + QStringLiteral("KvNtO-ann/UserInfo.KVN")), qPrintable(name));
                const QStringList answer = RunAs(0, QStringLiteral("answer") + order, QLatin1String(c.Ask));
                QVERIFY2(answer == QStringList{QStringLiteral("answer: ") + filled(QLatin1String(c.Expected))},
                         qPrintable(name + ": ann's program said " + answer.join('\n')));
                ++runs;
            }
        }
        Figure("clashing entries: %d plantings, each with the directories listed both ways; the planted entry "
               "named and moved aside, or both named and neither moved where the owner cannot tell them apart",
               runs);
    }

    // While ann's account waits in the quarantine, ben makes an account of her user ID: --restore puts
    // nothing of hers into his directory and names the entry it left in the run.
    void restorePutsNothingIntoADirectoryItDidNotTakeOut() {
        if (!ReadyToRunWorkers())
            QSKIP(msSkip);
        QByteArray base = QFile::encodeName(QDir::tempPath()) + "/kvrestore-XXXXXX";
        QVERIFY(::mkdtemp(base.data()));
        const auto cleanup = qScopeGuard([&] { QDir(QFile::decodeName(base)).removeRecursively(); });
        QCOMPARE(::chmod(base.constData(), 0755), 0);
        QVERIFY(MakeStore(base, true));
        for (const char* phase : {"create", "send"}) {
            RunPhase(QLatin1String(phase));
            if (QTest::currentTestFailed())
                return;
        }
        // ann's account file damaged: her whole user directory goes into the quarantine.
        const QString annDir = msRoot + QStringLiteral("KvNtO-ann");
        {
            QFile account(annDir + QStringLiteral("/UserInfo.KVN"));
            QVERIFY(account.open(QIODevice::WriteOnly | QIODevice::Truncate));
            account.write("damaged\r\n");
        }
        const QStringList quarantined = RunAsRoot(QStringLiteral("quarantine"), QString());
        QVERIFY2(quarantined.size() == 2 && quarantined[0] == QStringLiteral("moved: ") + annDir &&
                     quarantined[1].startsWith(QLatin1String("run: ")),
                 qPrintable(quarantined.join('\n')));
        const QString run = quarantined[1].mid(5);

        const QStringList said = RunAs(1, QStringLiteral("plant"), QStringLiteral("account-of-other"));
        QVERIFY2(said == QStringList{QStringLiteral("planted: ") + annDir}, qPrintable(said.join('\n')));
        const QStringList before = QDir(annDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const QStringList restored = RunAsRoot(QStringLiteral("restore"), run);
        QCOMPARE(restored, (QStringList{QStringLiteral("not restored: ") + annDir, QStringLiteral("failure: ")}));
        QCOMPARE(QDir(annDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        // What was taken out is still in the run, whole.
        const QString kept = modStoreQuarantine::Directory(msRoot) + '/' + run + QStringLiteral("/KvNtO-ann");
        QVERIFY(QFileInfo::exists(kept + QStringLiteral("/KvNtO-[New Memos]")));
        QCOMPARE(QDir(kept + QStringLiteral("/KvNtO-[New Memos]")).entryList(QDir::Files).size(), 1);
        Figure("restore into a user ID taken meanwhile: 1 entry left in the run and named, %lld entries of the new "
               "account's directory unchanged",
               static_cast<long long>(before.size()));
    }

private:
    // A phase as root, in a process of its own; the lines it printed.
    QStringList RunAsRoot(const QString& sPhase, const QString& sCase) {
        QProcess worker;
        QStringList arguments{QStringLiteral("--worker"), sPhase, msRoot, QStringLiteral("root"),
                              QStringLiteral("none")};
        if (!sCase.isEmpty())
            arguments << sCase;
        worker.start(QCoreApplication::applicationFilePath(), arguments);
        if (!worker.waitForFinished(30000) || worker.exitCode() != 0)
            return {QStringLiteral("worker failed: ") + sPhase + ": " +
                    QString::fromLocal8Bit(worker.readAllStandardError())};
        QStringList lines = QString::fromLocal8Bit(worker.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        lines.removeLast();
        return lines;
    }

    // The audit as root, in a process of its own as the members' audits are.
    QStringList RunGuardedAudit() {
        QProcess audit;
        audit.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--worker"), QStringLiteral("findings"),
                                                              msRoot, QStringLiteral("root"), QStringLiteral("none")});
        if (!audit.waitForFinished(30000) || audit.exitCode() != 0)
            return {QStringLiteral("worker failed: the audit as root")};
        QStringList lines = QString::fromLocal8Bit(audit.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        lines.removeLast();
        return lines;
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--worker") == 0)
        return RunWorker(argc, argv);
    QCoreApplication app(argc, argv);
    tst_sharedgroup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedgroup.moc"
