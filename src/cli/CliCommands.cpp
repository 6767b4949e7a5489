#include "cli/CliCommands.h"

#include "common/TextRules.h"

#include "cli/StoreAudit.h"
#include "cli/StoreQuarantine.h"
#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsMemoSearch.h"
#include "model/clsMemos.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "model/modDelivery.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "common/Codepage.h"
#include "store/DateText.h"
#include "store/StoreChecks.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <openssl/crypto.h>
#include <optional>
#include <unistd.h>

namespace modCli {
namespace {

void Say(const QString& sText) {
    std::fprintf(stderr, "%s\n", qPrintable(sText));
}

} // namespace

void Unreachable(const QString& sStore, int iErr) {
    QString text = QStringLiteral("The memo storage directory ") + modText::ForTerminal(sStore) +
                   QStringLiteral(" cannot be reached");
    text += iErr != 0 ? QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(iErr)) + ')'
                      : QStringLiteral(": it holds no accounts (a network drive that is not connected?)");
    Say(text);
    std::fflush(stderr);
    std::_Exit(kUnreachable);
}

namespace {

QTextStream& StandardInput() {
    static QTextStream in(stdin);
    return in;
}

// The first line of standard input as bytes, read through the stream the memo's text follows in.
QByteArray FirstLineOfStandardInput() {
    QByteArray line;
    for (int c = std::getc(stdin); c != EOF && c != '\n'; c = std::getc(stdin))
        line += char(c);
    return line;
}

// The password, or nothing (and said) when it is no valid UTF-8: a replacement character folded in
// would make a different password that might still match another.
std::optional<QString> ReadPassword(const Options& options) {
    QByteArray line;
    if (options.PasswordFile.isEmpty()) {
        line = FirstLineOfStandardInput();
    } else {
        QFile file(options.PasswordFile);
        if (file.open(QIODevice::ReadOnly))
            line = file.readLine();
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString password = decoder.decode(line);
    OPENSSL_cleanse(line.data(), size_t(line.size()));
    if (decoder.hasError()) {
        Say(QStringLiteral("The password is not valid UTF-8 text"));
        return std::nullopt;
    }
    return password;
}

// The store's path ending with "/". A store that cannot be listed (no such directory, not a
// directory, no access, a share that does not answer) ends the command with kUnreachable.
QString ExistingStore(const Options& options) {
    QString store = options.Store;
    modCommon::CheckDirectory(store);
    std::vector<modStoreFiles::DirEntry> entries;
    if (const int err = modStoreFiles::ReadDirectory(store, entries))
        Unreachable(store, err);
    return store;
}

// The user's folders. A default folder directory that is missing is made again, as the window
// does at start; but only by the account's own user: one made by another (root, say) would be
// theirs, and the account's own program could not use it.
void SetUpFolders(clsUser& user) {
    auto folders = std::make_unique<clsFolders>();
    if (QFileInfo(clsData::UserDirectory(user.UserID())).ownerId() == ::geteuid())
        folders->SetUpDefaultFolders(user.UserID());
    else
        for (const QString& name :
             {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder, kTrashFolder})
            folders->Add(name, 0, 0);
    folders->SetUpNonDefaultFolders(user.UserID());
    user.SetUsersFolders(std::move(folders));
}

// Loads the accounts of the store and signs the user in; nothing when that was refused (and said).
clsUser* SignIn(const Options& options) {
    const QString store = ExistingStore(options);
    gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(store);
    gobjUsers = std::make_unique<clsUsers>();
    gobjUsers->GetUsers();
    // A mount point whose share has gone reads as an empty directory.
    if (gobjUsers->Count() == 0)
        Unreachable(store, 0);
    clsUser* user = gobjUsers->Item(options.UserID);
    if (!user) {
        Say(QStringLiteral("There is no account with the user ID ") + modText::ForTerminal(options.UserID));
        return nullptr;
    }
    std::optional<QString> password = ReadPassword(options);
    if (!password)
        return nullptr;
    const bool matches = user->CheckPassword(*password);
    password->fill(QChar(0));
    if (!matches) {
        Say(QStringLiteral("You have entered the wrong password"));
        return nullptr;
    }
    gsUserID = user->UserID();
    gobjUser = user;
    SetUpFolders(*user);
    return user;
}

} // namespace

int Send(const Options& options) {
    if (!SignIn(options))
        return kRefused;
    const QString subject = modText::WithoutTrailingBlanks(options.Subject);
    if (const QString refusal = modCommon::TextRefusal(subject, modCommon::SubjectRules()); !refusal.isEmpty()) {
        Say(refusal);
        return kUsage;
    }
    const QString content = modText::ToStoredLineBreaks(StandardInput().readAll());
    if (content.size() > 65535) {
        Say(QStringLiteral("The memo is too long: it holds %1 characters and may hold 65535").arg(content.size()));
        return kUsage;
    }
    if (!modCodepage::CanEncode(content)) {
        Say(QStringLiteral("The memo holds characters that Kelvanote cannot store - Please remove them"));
        return kUsage;
    }
    QList<const clsUser*> recipients;
    for (const QString& userID : options.To) {
        clsUser* recipient = gobjUsers->Item(userID);
        if (!recipient) {
            Say(QStringLiteral("There is no account with the user ID ") + modText::ForTerminal(userID));
            return kRefused;
        }
        // User IDs ignore letter case: one named twice gets one copy.
        if (!recipients.contains(recipient))
            recipients.append(recipient);
    }
    if (recipients.isEmpty()) {
        Say(QStringLiteral("No users have been selected to send the memo to - please select one or more users "
                           "from the \"To\" list"));
        return kUsage;
    }

    QString toUsers;
    for (const clsUser* recipient : recipients)
        toUsers += modCommon::CreateUserStringFromUserID(recipient->UserID());
    clsMemo memo;
    memo.SetContent(content);
    memo.SetSubject(subject);
    memo.SetCritical(options.Critical);
    memo.SetReadReceipt(options.ReadReceipt);
    memo.SetFrom(gsUserID);
    memo.SetToUsers(toUsers);
    QStringList notReceived = modDelivery::SendMemo(memo, recipients).FailedFullNames;
    for (QString& fullName : notReceived)
        fullName = modText::ShownForTerminal(fullName);
    if (!notReceived.isEmpty())
        Say(QStringLiteral("The following user accounts did not receive your memo as either the disk was full or "
                           "they do not exist anymore:\n") +
            notReceived.join('\n'));
    std::printf("%s\n", qPrintable(memo.FileName()));
    return notReceived.isEmpty() ? kOk : kNotDelivered;
}

int List(const Options& options) {
    clsUser* user = SignIn(options);
    if (!user)
        return kRefused;
    clsFolder* folder = user->UsersFolders().Item(options.Folder);
    if (!folder) {
        Say(QStringLiteral("There is no folder called '") + modText::ForTerminal(options.Folder) + '\'');
        return kUsage;
    }
    clsMemos& memos = folder->RefreshMemos();
    std::vector<clsMemo*> rows;
    for (int i = 1; i <= memos.Count(); ++i)
        rows.push_back(memos.Item(i));
    std::stable_sort(rows.begin(), rows.end(), [](clsMemo* a, clsMemo* b) {
        return modDateText::ParseDateText(a->MemoDate()) > modDateText::ParseDateText(b->MemoDate());
    });
    const bool outgoing = folder->Name() == kSentMemosFolder || folder->Name() == kDraftMemosFolder;
    // Everything shown comes from the store: a crafted name or subject must not forge a line or a column.
    for (clsMemo* memo : rows)
        std::printf("%s\t%s\t%s\n", qPrintable(modText::ForTerminal(memo->MemoDate())),
                    qPrintable(modText::ShownForTerminal(outgoing ? memo->ToUsersExpanded() : memo->FromExpanded())),
                    qPrintable(modText::ForTerminal(memo->Subject())));
    return kOk;
}

int Check(const Options& options) {
    clsUser* user = SignIn(options);
    if (!user)
        return kRefused;
    const qint32 found = user->UsersFolders().Item(kNewMemosFolder)->CheckForNewMessages();
    const QString memos = found == 1 ? QStringLiteral("1 new memo") : QString::number(found) + " new memos";
    std::printf("You have received %s\n", qPrintable(memos));
    return kOk;
}

int Search(const Options& options) {
    const QString query = options.Words.join(' ');
    if (query.trimmed().isEmpty()) {
        Say(QStringLiteral("Give the words to look for"));
        return kUsage;
    }
    clsUser* user = SignIn(options);
    if (!user)
        return kRefused;
    if (options.FolderGiven && !user->UsersFolders().Item(options.Folder)) {
        Say(QStringLiteral("There is no folder called '") + modText::ForTerminal(options.Folder) + '\'');
        return kUsage;
    }
    // The folder as the user's folders spell it: names ignore letter case.
    const QString only = options.FolderGiven ? user->UsersFolders().Item(options.Folder)->Name() : QString();
    clsMemoSearch search(query, QLocale::system(), clsMemoSearch::Accounts(*gobjUsers),
                         clsMemoSearch::Folders(user->UsersFolders(), only));
    std::vector<SearchHit> hits;
    while (search.Step(std::chrono::hours(1), hits)) {
    }
    std::vector<std::pair<QDateTime, const SearchHit*>> rows;
    for (const SearchHit& hit : hits)
        rows.emplace_back(modDateText::ParseDateText(hit.MemoDate), &hit);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Everything shown comes from the store: a crafted name or subject must not forge a line or a column.
    for (const auto& [date, hit] : rows) {
        clsMemo memo;
        memo.SetFrom(hit->From);
        std::printf("%s\t%s\t%s\t%s\n", qPrintable(modText::ForTerminal(hit->MemoDate)),
                    qPrintable(modText::ForTerminal(hit->FolderName)),
                    qPrintable(modText::ShownForTerminal(memo.FromExpanded())),
                    qPrintable(modText::ForTerminal(hit->Subject)));
    }
    return rows.empty() ? kFindings : kOk;
}

namespace {

// A path for a command line to copy: quoted for the shell where it needs it, and safe for a terminal.
QString ShellWord(const QString& sText) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(sText).hasMatch())
        return sText;
    const QString quoted = '\'' + QString(sText).replace('\'', QStringLiteral("'\\''")) + '\'';
    // A name with control characters cannot be pasted anyway; it must not drive the terminal.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f-\\x9f]"));
    return control.match(quoted).hasMatch() ? modText::ForTerminal(quoted) : quoted;
}

void PrintLine(const QString& sWhat, const QString& sPath, const QString& sNote = QString()) {
    const QString note = sNote.isEmpty() ? QString() : QStringLiteral(" (") + sNote + ')';
    std::printf("%s %s%s\n", qPrintable(sWhat), qPrintable(modText::ForTerminal(sPath)), qPrintable(note));
}

QString RestoreCommand(const QString& sStore, const QString& sRun) {
    return QStringLiteral("kelvanote-cli check-store ") + ShellWord(sStore) + QStringLiteral(" --restore ") +
           ShellWord(sRun);
}

// The audit's report: what stops the program, then the warnings, then what the quarantine holds.
bool ReportStore(const QString& sStore) {
    std::vector<StoreFinding> warnings;
    const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(sStore, &warnings);
    for (const StoreFinding& finding : findings)
        std::printf("%s\n", qPrintable(modStoreAudit::FormatFinding(finding)));
    // Warnings stop no one: they say what to tighten, and what this user could not see.
    for (const StoreFinding& warning : warnings)
        std::printf("%s\n", qPrintable(modStoreAudit::FormatFinding(warning)));
    const QStringList runs = modStoreQuarantine::Runs(sStore);
    if (!runs.isEmpty())
        PrintLine(QStringLiteral("quarantine"), modStoreQuarantine::Directory(sStore),
                  (runs.size() == 1 ? QStringLiteral("1 run: ") : QString::number(runs.size()) + " runs: ") +
                      modText::ForTerminal(runs.join(QStringLiteral(", "))) + QStringLiteral("; put one back with: ") +
                      RestoreCommand(sStore, QStringLiteral("RUN")));
    return findings.empty();
}

int QuarantineStore(const QString& sStore) {
    const modStoreQuarantine::QuarantineResult result =
        modStoreQuarantine::Quarantine(sStore, modStoreAudit::AuditStore(sStore));
    if (!result.Failure.isEmpty()) {
        Say(modText::ForTerminal(result.Failure));
        return kFatal;
    }
    for (const QString& path : result.Moved)
        PrintLine(QStringLiteral("moved"), path);
    for (const modStoreQuarantine::Refusal& refusal : result.NotMoved)
        PrintLine(QStringLiteral("not moved"), refusal.Path, refusal.Reason);
    for (const modStoreQuarantine::Refusal& left : result.Left)
        PrintLine(QStringLiteral("left"), left.Path, left.Reason + QStringLiteral("; look again in a minute"));
    if (!result.Run.isEmpty()) {
        PrintLine(QStringLiteral("quarantined in"), modStoreQuarantine::Directory(sStore) + '/' + result.Run);
        std::printf("To put it back: %s\n", qPrintable(RestoreCommand(sStore, result.Run)));
    }
    std::printf("The store now:\n");
    const bool clean = ReportStore(sStore);
    if (clean)
        std::printf("clean\n");
    return clean ? kOk : kFindings;
}

int RestoreRun(const QString& sStore, const QString& sRun) {
    const modStoreQuarantine::RestoreResult result = modStoreQuarantine::Restore(sStore, sRun);
    if (!result.Failure.isEmpty()) {
        Say(modText::ForTerminal(result.Failure));
        return kUsage;
    }
    for (const QString& path : result.Restored)
        PrintLine(QStringLiteral("restored"), path);
    for (const modStoreQuarantine::Refusal& refusal : result.NotRestored)
        PrintLine(QStringLiteral("not restored"), refusal.Path, refusal.Reason);
    return result.NotRestored.empty() ? kOk : kFindings;
}

} // namespace

int CheckStore(const Options& options) {
    const QString store = ExistingStore(options);
    if (!options.RestoreRun.isEmpty())
        return RestoreRun(store, options.RestoreRun);
    // An empty directory is what a share that is not mounted leaves: never called clean.
    std::vector<modStoreFiles::DirEntry> entries;
    if (modStoreFiles::ReadDirectory(store, entries) == 0 && entries.empty())
        Unreachable(store, 0);
    if (options.Quarantine)
        return QuarantineStore(store);
    return ReportStore(store) ? kOk : kFindings;
}

} // namespace modCli
