/*
 * Builds a demo memo store of four accounts by driving the program's own model and delivery code
 * on a fixed clock, so that each file is dated by a story told over the last forty days.
 * MakeDemoStore guards the directory with a marker file, sets up the global app and takes the
 * clock's time. MakeAccounts then saves the users and loads gobjUsers, which clsOffice::Send needs
 * in order to find recipients. WriteMemos makes the own folders and plays the story step by step,
 * calling WriteAt before each step. Reading or filing into an own folder must follow MakeFolders,
 * which records the folders' order numbers.
 */
#include "demo/DemoStore.h"

#include "common/TextRules.h"
#include "model/ModelGlobals.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "model/modDelivery.h"
#include "startup/clsApp.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/clsData.h"
#include "ui/memo/modMemoWindows.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace modDemoStore {
namespace {

const QString kAnna = QStringLiteral("aberg");
const QString kBen = QStringLiteral("bwalsh");
const QString kCarla = QStringLiteral("cnovak");
const QString kDavid = QStringLiteral("dsilva");

struct OwnFolder {
    QString UserID;
    QString Name;
};
// Each user's own folders get order numbers 1, 2, ... in the order listed here, counted per user:
// Anna's Projects is 1 and Suppliers is 2, and Ben's Budget is 1.
const OwnFolder kOwnFolders[] = {{kAnna, QStringLiteral("Projects")},
                                 {kAnna, QStringLiteral("Suppliers")},
                                 {kBen, QStringLiteral("Budget")},
                                 {kCarla, QStringLiteral("Clients")},
                                 {kDavid, QStringLiteral("Archive")}};

// When the store is made; the story's days are counted back from it.
QDateTime gdtMadeAt;
// The story's last moment, on the day the store is made. Made earlier in that day, the whole story
// moves back by as much, so that no memo is dated later than the clock.
const QTime kLastMoment(9, 10);

// The moment a memo is written: so many days before the store is made, at the given time.
void WriteAt(int iDaysAgo, int iHour, int iMinute) {
    // early is how far the whole story moves back: the seconds from the making moment to 9:10 that
    // day, plus one minute, never below zero. Made at 8:00, early is 4200 + 60 = 4260, so a memo
    // written for 9:10 is dated 7:59. Made at 9:10:30, early is -30 + 60 = 30, giving 9:09:30.
    // Made at 9:11 or later, early is 0 and every memo keeps its written time.
    const qint64 early = std::max<qint64>(0, gdtMadeAt.secsTo(QDateTime(gdtMadeAt.date(), kLastMoment)) + 60);
    const QDateTime when = QDateTime(gdtMadeAt.date().addDays(-iDaysAgo), QTime(iHour, iMinute)).addSecs(-early);
    // The clock stays fixed at this moment until the next WriteAt or Reset. Every file written in
    // between gets the same time: the sender's file, each copy and any read receipt.
    modClock::SetNow([when] { return when; });
}

// Builds a memo text from lines given in UTF-8, joined by CR LF; an empty string gives a blank
// line.
QString Lines(std::initializer_list<const char*> lines) {
    QStringList text;
    for (const char* line : lines)
        text << QString::fromUtf8(line);
    return text.join(QStringLiteral("\r\n"));
}

// One memo as it travels: the sender's file and the name each recipient's copy got.
struct Sent {
    std::shared_ptr<clsMemo> Memo;
    QHash<QString, QString> CopyNames;
};

// Plays the office's users: it sends, reads, files and drafts through the same model calls the
// program uses. It also keeps the order numbers of the own folders that MakeFolders made.
class clsOffice {
public:
    Sent Send(const QString& sFrom, const QStringList& sTo, const QString& sSubject, const QString& sText,
              bool bCritical = false, bool bReadReceipt = false) {
        auto memo = std::make_shared<clsMemo>();
        QString toUsers;
        QList<const clsUser*> recipients;
        for (const QString& userID : sTo) {
            toUsers += modCommon::CreateUserStringFromUserID(userID);
            // Every ID in sTo must already be in gobjUsers, which MakeAccounts reloads for this
            // purpose.
            recipients << gobjUsers->Item(userID);
        }
        memo->SetFrom(sFrom);
        memo->SetToUsers(toUsers);
        memo->SetSubject(sSubject);
        memo->SetContent(sText);
        memo->SetCritical(bCritical);
        memo->SetReadReceipt(bReadReceipt);
        Sent sent{memo, {}};
        // SendMemo names each recipient's copy. The names are kept by user ID so that Read can
        // find the reader's copy in the new-memos folder.
        for (const auto& [recipient, copyName] : modDelivery::SendMemo(*memo, recipients).CopyFileNames)
            sent.CopyNames.insert(recipient->UserID(), copyName);
        return sent;
    }

    // A reply or forward written as the compose window writes it: the earlier memo quoted below.
    Sent Answer(const Sent& earlier, bool bForward, const QString& sFrom, const QStringList& sTo,
                const QString& sText) {
        const QString subject = modMemoWindows::AnswerSubject(earlier.Memo->Subject(), bForward);
        const QString text = sText + modText::ToStoredLineBreaks(modMemoWindows::QuotedMemoText(*earlier.Memo));
        return Send(sFrom, sTo, subject, text);
    }

    // The recipient has read the memo: it lies in the folder given, and a receipt went back when asked.
    void Read(const Sent& sent, const QString& sReader, const QString& sFolder = kReadMemosFolder) {
        // Takes the reader's copy out of the new-memos folder into sFolder, passing that folder's
        // order number. Standard folders are never in mOrderNos and so get 0.
        clsData().DeleteFile(sReader, kNewMemosFolder, sent.CopyNames.value(sReader), 0, sFolder,
                             OrderNo(sReader, sFolder));
        if (!sent.Memo->ReadReceipt())
            return;
        clsMemo receipt;
        receipt.SetFrom(sReader);
        receipt.SetToUsers(modCommon::CreateUserStringFromUserID(sent.Memo->From()));
        // The prefix is 14 characters long. The receipt has no content, keeps the memo's critical
        // flag, and goes into the sender's new-memos folder at the same moment as the read.
        receipt.SetSubject(QStringLiteral("READ RECEIPT: ") + sent.Memo->Subject());
        receipt.SetCritical(sent.Memo->Critical());
        receipt.SaveMemo(sent.Memo->From(), kNewMemosFolder);
    }

    // The sender filed the own copy elsewhere.
    void File(const Sent& sent, const QString& sFolder) {
        const QString sender = sent.Memo->From();
        // The sender's copy leaves the sent-memos folder for sFolder; it is found there under the
        // memo's own file name.
        clsData().DeleteFile(sender, kSentMemosFolder, sent.Memo->FileName(), 0, sFolder, OrderNo(sender, sFolder));
    }

    void Draft(const QString& sFrom, const QStringList& sTo, const QString& sSubject, const QString& sText) {
        clsMemo memo;
        QString toUsers;
        for (const QString& userID : sTo)
            toUsers += modCommon::CreateUserStringFromUserID(userID);
        memo.SetFrom(sFrom);
        memo.SetToUsers(toUsers);
        memo.SetSubject(sSubject);
        memo.SetContent(sText);
        memo.SetDraft(true);
        // Saved under sFrom with the draft flag and an empty folder name; no recipient gets a
        // copy, and sTo may be empty, as in Ben's notes.
        memo.SaveMemo(sFrom, QString());
    }

    void MakeFolders() {
        // Each account gets the standard folders first, then its own folders from kOwnFolders. The
        // key "userID/name" lets OrderNo find them only when the name is spelt exactly as in
        // kOwnFolders.
        for (const DemoAccount& account : Accounts()) {
            clsFolders folders;
            folders.SetUpDefaultFolders(account.UserID);
            qint32 orderNo = 0;
            for (const OwnFolder& own : kOwnFolders)
                if (own.UserID == account.UserID) {
                    ++orderNo;
                    folders.Add(own.Name, orderNo, orderNo)->Create(account.UserID);
                    mOrderNos.insert(account.UserID + '/' + own.Name, orderNo);
                }
        }
    }

private:
    // Pairs that are not recorded, such as the standard folders, give 0.
    qint32 OrderNo(const QString& sUserID, const QString& sFolder) const {
        return mOrderNos.value(sUserID + '/' + sFolder, 0);
    }

    QHash<QString, qint32> mOrderNos;
};

void MakeAccounts() {
    // As the user details dialog takes them: its rules have no room for a full stop.
    const QStringList telephones{QStringLiteral("Ext 101"), QStringLiteral("Ext 102"), QStringLiteral("Ext 215"),
                                 QStringLiteral("(555) 0147")};
    // Accounts are made 40, 39, 38 and 37 days before the store, at 9:00, each taking the next
    // telephone number; the list needs one entry per account.
    int i = 0;
    for (const DemoAccount& account : Accounts()) {
        WriteAt(40 - i, 9, 0);
        clsUser user;
        user.SetUserID(account.UserID);
        user.SetFullName(account.FullName);
        user.SetTelephoneNumber(telephones.at(i++));
        user.SetPassword(account.Password);
        user.SetDateCreated(modDateText::FormatDateText(modClock::Now()));
        user.SaveUserInfo();
    }
    // Reloaded after every account is saved, so that Send can look each recipient up.
    gobjUsers = std::make_unique<clsUsers>();
    gobjUsers->GetUsers();
}

void WriteMemos() {
    // The steps run in the order written, but each memo's date comes from its WriteAt. The parking
    // memo, written later at day 30, is therefore dated before the welcome memo at day 24.
    clsOffice office;
    office.MakeFolders();

    WriteAt(24, 8, 45);
    const Sent welcome = office.Send(
        kDavid, {kAnna, kBen, kCarla}, QStringLiteral("Welcome to the new memo system"),
        Lines({"Hello everyone,", "", "from today we send our internal memos with Kelvanote instead of paper.",
               "Press F1 in any window for help. Please file what you keep in folders of your own.", "", "David"}));
    // Anna keeps the welcome memo in her own Projects folder; Ben and Carla leave theirs in read
    // memos, the default folder of Read.
    office.Read(welcome, kAnna, QStringLiteral("Projects"));
    office.Read(welcome, kBen);
    office.Read(welcome, kCarla);
    office.File(welcome, QStringLiteral("Archive"));

    WriteAt(22, 10, 5);
    const Sent budget =
        office.Send(kBen, {kDavid}, QStringLiteral("Budget figures for the second quarter"),
                    Lines({"David,", "", "the figures for the second quarter are in the shared spreadsheet.",
                           "Travel is 8% over plan; everything else is within budget.", "", "Ben"}),
                    false, true);
    // Ben asked for a receipt, so David's reading puts one into Ben's new memos at 10:05 on day
    // 22. Ben then files his sent copy in Budget, order number 1.
    office.Read(budget, kDavid, QStringLiteral("Archive"));
    office.File(budget, QStringLiteral("Budget"));

    WriteAt(21, 14, 30);
    const Sent printer = office.Send(kCarla, {kAnna, kBen, kDavid}, QStringLiteral("Printer on the 2nd floor"),
                                     Lines({"The printer on the 2nd floor is out of order until Thursday.",
                                            "Please use the one beside the kitchen.", "", "Carla"}));
    for (const QString& reader : {kAnna, kBen, kDavid})
        office.Read(printer, reader);

    WriteAt(20, 9, 15);
    const Sent order =
        office.Send(kAnna, {kCarla}, QStringLiteral("Order 4471 for Lindqvist & Sons"),
                    Lines({"Carla,", "", "Lindqvist & Sons have ordered 40 units of the grey cabinets (order 4471).",
                           "Can you confirm the delivery date with them?", "", "Anna"}),
                    false, true);
    office.Read(order, kCarla, QStringLiteral("Clients"));
    office.File(order, QStringLiteral("Suppliers"));

    WriteAt(19, 11, 40);
    const Sent orderReply = office.Answer(
        order, false, kCarla, {kAnna},
        Lines({"Anna,", "", "they expect the cabinets on the 14th. I have put it in the order.", "", "Carla"}));
    office.Read(orderReply, kAnna, QStringLiteral("Suppliers"));

    WriteAt(17, 16, 20);
    // A forward of Ben's budget memo: Answer quotes it below David's text and builds its subject
    // in the forward form.
    const Sent forwarded =
        office.Answer(budget, true, kDavid, {kAnna},
                      Lines({"Anna,", "", "for your planning: Ben's figures for the second quarter.", "", "David"}));
    office.Read(forwarded, kAnna, QStringLiteral("Projects"));

    WriteAt(15, 8, 55);
    const Sent fire = office.Send(kDavid, {kAnna, kBen, kCarla}, QStringLiteral("Fire drill on Friday at 10:00"),
                                  Lines({"There will be a fire drill on Friday at 10:00.",
                                         "Please leave by the nearest stairs and meet in the car park.", "", "David"}),
                                  true);
    for (const QString& reader : {kAnna, kBen, kCarla})
        office.Read(fire, reader);

    WriteAt(12, 13, 10);
    const Sent lunch = office.Send(kBen, {kAnna, kCarla}, QStringLiteral("Lunch on Wednesday?"),
                                   Lines({"Shall we try the new place on the corner on Wednesday?", "", "Ben"}));
    office.Read(lunch, kAnna);
    office.Read(lunch, kCarla);
    // The reply is fifteen minutes after the lunch memo, so it is dated after both reads at 13:10.
    WriteAt(12, 13, 25);
    const Sent lunchReply =
        office.Answer(lunch, false, kCarla, {kBen, kAnna}, Lines({"Yes, gladly. 12:30?", "", "Carla"}));
    office.Read(lunchReply, kBen);
    office.Read(lunchReply, kAnna);

    WriteAt(10, 9, 30);
    const Sent supplier =
        office.Send(kAnna, {kDavid}, QStringLiteral("New supplier for office chairs"),
                    Lines({"David,", "", "Berglund Office offers the chairs we tested at 12% below our current price.",
                           "Shall I ask them for a contract?", "", "Anna"}),
                    false, true);
    office.Read(supplier, kDavid);
    WriteAt(9, 10, 0);
    const Sent supplierReply = office.Answer(
        supplier, false, kDavid, {kAnna},
        Lines({"Anna,", "", "yes, please ask for a contract for one year, with the option to extend.", "", "David"}));
    office.Read(supplierReply, kAnna, QStringLiteral("Suppliers"));

    WriteAt(8, 15, 45);
    const Sent keys = office.Send(kCarla, {kBen}, QStringLiteral("Keys to the archive room"),
                                  Lines({"Ben, the keys to the archive room are in my top drawer.", "", "Carla"}));
    // Reading into kTrashFolder leaves the memo read and lying in the trash.
    office.Read(keys, kBen, kTrashFolder);

    WriteAt(30, 9, 0);
    const Sent oldParking = office.Send(kDavid, {kAnna, kBen, kCarla}, QStringLiteral("Parking spaces in March"),
                                        Lines({"The car park is being resurfaced in March.", "", "David"}));
    for (const QString& reader : {kAnna, kBen, kCarla})
        office.Read(oldParking, reader, kTrashFolder);

    WriteAt(7, 9, 50);
    const Sent room =
        office.Send(kCarla, {kDavid}, QStringLiteral("Meeting room booked"),
                    Lines({"David,", "", "the meeting room is booked for Monday from 13:30 to 16:00.", "", "Carla"}));
    office.Read(room, kDavid, kTrashFolder);

    WriteAt(6, 11, 15);
    const Sent visit =
        office.Send(kDavid, {kAnna, kCarla}, QStringLiteral("Client visit on Monday"),
                    Lines({"Lindqvist & Sons visit us on Monday at 14:00.", "Anna, please prepare the product samples;",
                           "Carla, please book the meeting room.", "", "David"}),
                    true, true);
    office.Read(visit, kCarla, QStringLiteral("Clients"));

    WriteAt(4, 9, 5);
    const Sent holiday =
        office.Send(kBen, {kDavid}, QStringLiteral("Holiday from the 20th"),
                    Lines({"David,", "", "I would like to take my holiday from the 20th for two weeks.",
                           "Carla has agreed to look after the invoices.", "", "Ben"}),
                    false, true);
    office.Read(holiday, kDavid);

    WriteAt(2, 16, 50);
    // The last three memos are never read, so each stays in its recipients' new-memos folders; the
    // contract's read receipt is therefore never sent.
    office.Send(
        kCarla, {kAnna}, QStringLiteral("Samples for Monday"),
        Lines({"Anna,", "", "the samples for Monday arrived this afternoon; they are in room 3.", "", "Carla"}));

    WriteAt(1, 10, 20);
    office.Send(kBen, {kAnna, kCarla, kDavid}, QStringLiteral("Invoices due this week"),
                Lines({"Please send me any invoices that are due this week by Thursday noon.", "", "Ben"}), true);

    WriteAt(0, 8, 30);
    office.Send(kDavid, {kAnna}, QStringLiteral("Contract with Berglund Office"),
                Lines({"Anna,", "", "the contract is signed. Thank you for finding them.", "", "David"}), false, true);

    WriteAt(1, 17, 5);
    office.Draft(kAnna, {kDavid}, QStringLiteral("Trade fair in autumn"),
                 Lines({"David,", "", "should we take a stand at the trade fair in the autumn? The deadline is"}));
    // Day 0 at 9:10 is kLastMoment, the latest date in the story, which WriteAt keeps at least a
    // minute before the store is made.
    WriteAt(0, 9, 10);
    office.Draft(kBen, {}, QStringLiteral("Notes for the budget meeting"),
                 Lines({"- travel over plan", "- new chairs", "- printer service contract"}));
    WriteAt(3, 12, 40);
    office.Draft(kCarla, {kAnna, kBen, kDavid}, QStringLiteral("Summer party"),
                 Lines({"Hello everyone,", "", "this year's summer party will be on"}));
    WriteAt(0, 7, 55);
    office.Draft(kDavid, {kBen}, QStringLiteral("Agenda for the budget meeting"),
                 Lines({"1. Second quarter", "2. Travel", "3."}));
}

bool IsEmptyDirectory(const QString& sDirectory) {
    // Hidden and system entries count, so a directory holding only hidden files, such as the
    // marker, is not empty.
    return QDir(sDirectory).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

QList<DemoAccount> Accounts() {
    return {{kAnna, QStringLiteral("Anna Berg"), QStringLiteral("anna-demo")},
            {kBen, QStringLiteral("Ben Walsh"), QStringLiteral("ben-demo")},
            {kCarla, QStringLiteral("Carla Novak"), QStringLiteral("carla-demo")},
            {kDavid, QStringLiteral("David Silva"), QStringLiteral("david-demo")}};
}

bool MakeDemoStore(const QString& sDirectory, bool bRemake, QString& sError) {
    QDir dir(sDirectory);
    // Checked before emptiness: a directory that is not empty is used only when it holds the
    // marker.
    const bool ours = QFile::exists(dir.filePath(kMarkerFileName));
    if (dir.exists() && !IsEmptyDirectory(sDirectory)) {
        if (!ours) {
            sError = sDirectory + QStringLiteral(" is not empty and is not a demo store: it is left alone");
            return false;
        }
        // Without bRemake, an existing demo store is kept as it is and true is returned; no
        // accounts or memos are written again.
        if (!bRemake)
            return true;
        if (!dir.removeRecursively()) {
            sError = QStringLiteral("The old demo store in ") + sDirectory + QStringLiteral(" could not be removed");
            return false;
        }
    }
    // The marker is written before any account, so a store whose making stops partway is still
    // recognised and can be made again with bRemake. mkpath also succeeds when the directory
    // already exists and is empty.
    QFile marker(dir.filePath(kMarkerFileName));
    if (!QDir().mkpath(sDirectory) || !marker.open(QIODevice::WriteOnly)) {
        sError = QStringLiteral("The demo store cannot be made in ") + sDirectory;
        return false;
    }
    marker.write("A demo store made by kelvanote-demo; it may be made again at any time.\n");
    marker.close();

    gobjApp = std::make_unique<clsApp>();
    // The storage directory is given as an absolute path with a trailing slash.
    gobjApp->SetMemoStorageDirectory(QDir(sDirectory).absolutePath() + '/');
    // Taken before any WriteAt fixes the clock, so the story counts back from the clock's own
    // time.
    gdtMadeAt = modClock::Now();
    MakeAccounts();
    WriteMemos();
    // Ends the fixed clock left behind by the last WriteAt.
    modClock::Reset();
    return true;
}

} // namespace modDemoStore
