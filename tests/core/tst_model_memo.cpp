/*
 * Tests memos, recipient lists, saving, delivery and memo events. A recipient list is a string of
 * "length,ID," pairs built by modCommon and read back by clsMemo's GetFirstUserID/GetNextUserID.
 * Saving writes a parameter file named after a user and the clock, which the expected names show
 * reading 14:03:05 on 23 Sep 1999, and adds ~1 when that name is taken. Delivery copies the saved
 * file unchanged into each recipient's [New Memos] and keeps the sender's modification time.
 * clsRaiseMemoEvents turns its Raise calls into Qt signals.
 */
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsMemos.h"
#include "model/clsRaiseMemoEvents.h"
#include "model/modDelivery.h"
#include "support/ModelFixture.h"

#include <QFileInfo>
#include <QTest>

namespace {

const QString kNewMemos = QStringLiteral("[New Memos]");

// Returns a path relative to the store root: ("clerk1", "KvNtO-[Sent Memos]", "x") gives
// KvNtO-clerk1/KvNtO-[Sent Memos]/x.KVN.
QString MemoPath(const QString& sUserID, const QString& sFolderDirectory, const QString& sName) {
    return QStringLiteral("KvNtO-") + sUserID + '/' + sFolderDirectory + '/' + sName + ".KVN";
}

// A memo as the compose window fills it.
std::unique_ptr<clsMemo> ComposedMemo(const QString& sToUsers, bool bDraft = false) {
    auto memo = std::make_unique<clsMemo>();
    memo->SetContent(QStringLiteral("Line one\r\nLine two"));
    memo->SetSubject(QStringLiteral("Budget"));
    memo->SetCritical(true);
    memo->SetReadReceipt(true);
    memo->SetDraft(bDraft);
    // The sender is gsUserID, the fixture's current user.
    memo->SetFrom(gsUserID);
    memo->SetToUsers(sToUsers);
    return memo;
}

QStringList Recipients(clsMemo& memo) {
    QStringList ids;
    // Reads the To list until an empty ID comes back.
    for (QString id = memo.GetFirstUserID(); !id.isEmpty(); id = memo.GetNextUserID())
        ids.append(id);
    return ids;
}

} // namespace

class tst_model_memo : public QObject {
    Q_OBJECT
private slots:
    void recipientsListRoundTrip_data() {
        QTest::addColumn<QStringList>("userIDs");
        QTest::addColumn<QString>("list");
        // Each ID is written as its length, a comma, the ID and a comma, so "alice" becomes
        // "5,alice,". Because of the length, "a,3,b" is read as one five-character ID and is not
        // split at its commas.
        QTest::newRow("two") << QStringList{"alice", "bob"} << "5,alice,3,bob,";
        QTest::newRow("digits only") << QStringList{"007", "1"} << "3,007,1,1,";
        QTest::newRow("ten or more characters") << QStringList{"abcdefghij", "x"} << "10,abcdefghij,1,x,";
        QTest::newRow("commas and digits inside") << QStringList{"a,3,b", "c"} << "5,a,3,b,1,c,";
        QTest::newRow("none") << QStringList{} << "";
    }
    void recipientsListRoundTrip() {
        QFETCH(QStringList, userIDs);
        QFETCH(QString, list);
        QString built;
        for (const QString& id : userIDs)
            built += modCommon::CreateUserStringFromUserID(id);
        QCOMPARE(built, list);
        clsMemo memo;
        memo.SetToUsers(list);
        QCOMPARE(Recipients(memo), userIDs);
        // Past the last recipient, GetNextUserID keeps returning an empty string.
        QCOMPARE(memo.GetNextUserID(), QString());
    }

    void recipientsFromSelectedRows() {
        ModelFixture model;
        model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice Smith"));
        model.MakeAccount(QStringLiteral("007"), QStringLiteral("Bond"));
        model.MakeAccount(QStringLiteral("carol"), QStringLiteral("Carol"));
        // Rows follow the collection: Alice Smith, Bond, Carol; given out of row order.
        const QList<modCommon::SelectedRow> rows{{2, QStringLiteral("Carol")}, {0, QStringLiteral("Alice Smith")}};
        QCOMPARE(modCommon::CreateUserString(rows), QStringLiteral("5,alice,5,carol,"));
        // For the printer, the full names are joined with ", ".
        QCOMPARE(modCommon::CreateUserStringForPrinter(rows), QStringLiteral("Alice Smith, Carol"));
        QCOMPARE(modCommon::CreateUserString({}), QString());
        // Row 3 lies past the three accounts and fails with fatal error 9.
        QCOMPARE(CatchFatal([] { modCommon::CreateUserString({{3, QString()}}); }).Number, 9L);
    }

    void expansionsAreKeptUntilReset() {
        ModelFixture model;
        clsUser* alice = model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice Smith"));
        clsMemo memo;
        memo.SetFrom(QStringLiteral("ALICE"));
        // The sender is found even when written in another case. An ID with no account, zed, is
        // shown in angle brackets.
        memo.SetToUsers(QStringLiteral("5,alice,3,zed,"));
        QCOMPARE(memo.FromExpanded(), QStringLiteral("Alice Smith"));
        QCOMPARE(memo.ToUsersExpanded(), QStringLiteral("Alice Smith, <zed>"));

        alice->SetFullName(QStringLiteral("Alice Jones"));
        // The expansion is cached: a changed full name shows only after ResetToFrom.
        QCOMPARE(memo.FromExpanded(), QStringLiteral("Alice Smith"));
        memo.ResetToFrom();
        QCOMPARE(memo.FromExpanded(), QStringLiteral("Alice Jones"));
        QCOMPARE(memo.ToUsersExpanded(), QStringLiteral("Alice Jones, <zed>"));

        // An empty To list gives an empty expansion and no recipients.
        memo.SetToUsers(QString());
        QCOMPARE(memo.ToUsersExpanded(), QString());
        QCOMPARE(memo.GetFirstUserID(), QString());
    }

    void saveWritesTheRecordUnderANewName() {
        ModelFixture model;
        model.SetUpCurrentUser();
        auto memo = ComposedMemo(QStringLiteral("6,clerk1,"));
        // With no user and no folder, the memo goes to the current user's [Sent Memos], or to
        // [Draft Memos] for a draft. It is named user-yymmdd-hhmmss.
        memo->SaveMemo(QString(), QString());
        QCOMPARE(memo->FileName(), QStringLiteral("clerk1-990923-140305"));
        QCOMPARE(memo->MemoDate(), QStringLiteral("14:03:05 23/Sep/1999"));
        QCOMPARE(model.Store.ReadFile(MemoPath("clerk1", "KvNtO-[Sent Memos]", memo->FileName())),
                 ParameterFileBytes({{"Critical", "True"},
                                     {"Draft", "False"},
                                     {"From", "clerk1"},
                                     {"ReadReceipt", "True"},
                                     {"Subject", "Budget"},
                                     {"To", "6,clerk1,"},
                                     {"Content", "Line one\r\nLine two"}}));

        auto second = ComposedMemo(QString());
        second->SaveMemo(QString(), QStringLiteral("[Sent Memos]"));
        // A second save in the same second finds the name taken and gets the suffix ~1.
        QCOMPARE(second->FileName(), QStringLiteral("clerk1-990923-140305~1"));

        auto draft = ComposedMemo(QString(), true);
        draft->SaveMemo(QString(), QString());
        QVERIFY(model.Store.Exists(MemoPath("clerk1", "KvNtO-[Draft Memos]", "clerk1-990923-140305")));
        // This delete skips the trash, so both the draft folder and the trash end up empty.
        draft->DeleteMemoFileWithoutSendingToTrash(QStringLiteral("[Draft Memos]"), 0);
        QVERIFY(model.Store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[Draft Memos]")).isEmpty());
        QVERIFY(model.Store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[Trash]")).isEmpty());
    }

    void deliveryCopiesTheWholeFileToEachRecipient() {
        ModelFixture model;
        model.SetUpCurrentUser();
        model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice"));
        model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob"));
        // bob already holds a memo of that name.
        PutMemo(model.Store, "bob", "KvNtO-[New Memos]", "clerk1-990923-140305", MemoBytes("clerk1", "3,bob,"),
                QDateTime(QDate(1999, 9, 20), {}));
        QCOMPARE(model.Store.List("KvNtO-bob/KvNtO-[New Memos]"), QStringList({"clerk1-990923-140305.KVN"}));

        auto memo = ComposedMemo(QStringLiteral("5,alice,3,bob,"));
        memo->SaveMemo(QString(), QString());
        const QByteArray sent = model.Store.ReadFile(MemoPath("clerk1", "KvNtO-[Sent Memos]", memo->FileName()));
        // Delivered a minute later: the copies keep the sender's date.
        model.Store.PinClock(QDateTime(QDate(1999, 9, 23), QTime(14, 4, 5)));
        QVERIFY(memo->CopyMemo(QStringLiteral("alice"), kNewMemos));
        // The recipient ID matches regardless of case. Bob's copy becomes ~1 because he already
        // holds that name, while the memo's own FileName stays unchanged.
        QVERIFY(memo->CopyMemo(QStringLiteral("BOB"), kNewMemos));
        QCOMPARE(memo->FileName(), QStringLiteral("clerk1-990923-140305"));

        const QString aliceCopy = MemoPath("alice", "KvNtO-[New Memos]", "clerk1-990923-140305");
        const QString bobCopy = MemoPath("bob", "KvNtO-[New Memos]", "clerk1-990923-140305~1");
        QCOMPARE(model.Store.ReadFile(aliceCopy), sent);
        QCOMPARE(model.Store.ReadFile(bobCopy), sent);
        const QDateTime sentAt(QDate(1999, 9, 23), QTime(14, 3, 5));
        QCOMPARE(QFileInfo(model.Store.Root() + aliceCopy).lastModified(), sentAt);
        QCOMPARE(QFileInfo(model.Store.Root() + bobCopy).lastModified(), sentAt);

        // A recipient whose user directory is gone receives nothing.
        QVERIFY(QDir(model.Store.Root() + "KvNtO-alice").removeRecursively());
        // CopyMemo returns false and does not make the missing directory again.
        QVERIFY(!memo->CopyMemo(QStringLiteral("alice"), kNewMemos));
        QVERIFY(!model.Store.Exists(QStringLiteral("KvNtO-alice")));
    }

    void sendingReportsEachCopysNameAndWhoWasMissed() {
        ModelFixture model;
        model.SetUpCurrentUser();
        const clsUser* alice = model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice Ames"));
        const clsUser* bob = model.MakeAccount(QStringLiteral("bob"), QStringLiteral("Bob Burns"));
        const clsUser* carl = model.MakeAccount(QStringLiteral("carl"), QStringLiteral("Carl Cole"));
        PutMemo(model.Store, "bob", "KvNtO-[New Memos]", "clerk1-990923-140305", MemoBytes("clerk1", "3,bob,"),
                QDateTime(QDate(1999, 9, 20), {}));
        QVERIFY(QDir(model.Store.Root() + "KvNtO-carl").removeRecursively());

        auto memo = ComposedMemo(QStringLiteral("5,alice,3,bob,4,carl,"));
        // SendMemo saves the memo and then copies it to each user. A user it cannot reach is
        // reported by full name, and each copy is paired with the name it received.
        const modDelivery::DeliveryResult result = modDelivery::SendMemo(*memo, {alice, bob, carl});
        QCOMPARE(memo->FileName(), QStringLiteral("clerk1-990923-140305"));
        QVERIFY(model.Store.Exists(MemoPath("clerk1", "KvNtO-[Sent Memos]", memo->FileName())));
        QCOMPARE(result.FailedFullNames, QStringList{QStringLiteral("Carl Cole")});
        const QList<QPair<const clsUser*, QString>> copies{{alice, QStringLiteral("clerk1-990923-140305")},
                                                           {bob, QStringLiteral("clerk1-990923-140305~1")}};
        QCOMPARE(result.CopyFileNames, copies);
        QVERIFY(model.Store.Exists(MemoPath("bob", "KvNtO-[New Memos]", "clerk1-990923-140305~1")));
    }

    void readReceiptGoesToTheSendersNewMemos() {
        // The current user here is bob.
        ModelFixture model("bob");
        model.SetUpCurrentUser();
        model.MakeAccount(QStringLiteral("alice"), QStringLiteral("Alice"));
        // The opened memo names its sender in another letter case than the account.
        clsMemo opened;
        opened.SetFrom(QStringLiteral("ALICE"));
        opened.SetSubject(QStringLiteral("Budget"));

        clsMemo receipt;
        receipt.SetSubject(QStringLiteral("READ RECEIPT: ") + opened.Subject());
        receipt.SetFrom(gsUserID);
        receipt.SetToUsers(modCommon::CreateUserStringFromUserID(opened.From()));
        // Given a user and a folder, SaveMemo writes straight into alice's [New Memos] under a
        // name that starts with her ID, and bob's [Sent Memos] stays empty.
        receipt.SaveMemo(opened.From(), kNewMemos);

        QCOMPARE(receipt.FileName(), QStringLiteral("alice-990923-140305"));
        QCOMPARE(model.Store.List("KvNtO-bob/KvNtO-[Sent Memos]"), QStringList());
        // Switching gsUserID to alice lets RetrieveMemos read her folders. The To list keeps the
        // spelling taken from the opened memo, "5,ALICE,".
        gsUserID = QStringLiteral("alice");
        clsMemos received;
        qint32 count = 0;
        received.RetrieveMemos(kNewMemos, 0, false, count);
        QCOMPARE(received.Count(), 1);
        QCOMPARE(received.Item(1)->Subject(), QStringLiteral("READ RECEIPT: Budget"));
        QCOMPARE(received.Item(1)->From(), QStringLiteral("bob"));
        QCOMPARE(received.Item(1)->ToUsers(), QStringLiteral("5,ALICE,"));
    }

    void movingAMemoFollowsItsFile() {
        ModelFixture model;
        model.Store.MakeDir(QStringLiteral("KvNtO-clerk1/KvNtO-4-Projects"));
        clsFolders& folders = model.SetUpCurrentUser();
        model.Store.WriteMemo("clerk1", "[Trash]", "x");
        const QString name = model.Store.WriteMemo("clerk1", "[Read Memos]", "the text");
        // An old memo: its content is left unread.
        model.Store.SetModified(MemoPath("clerk1", "KvNtO-[Read Memos]", name), QDateTime(QDate(1999, 1, 1), {}));
        // A refresh leaves this old memo's content unread, so NeedDecode is still true.
        clsMemo* memo = folders.Item(QStringLiteral("[Read Memos]"))->RefreshMemos().Item(1);
        QVERIFY(memo->NeedDecode());

        // Given a target folder, DeleteMemoFile moves the file there and returns the name it has
        // in the new folder.
        QCOMPARE(memo->DeleteMemoFile("[Read Memos]", 0, "Projects", 4), name);
        // The folder is renamed before the content is first read.
        folders.RenameFolder(QStringLiteral("Projects"), QStringLiteral("Work"), 9);
        // The content is read from KvNtO-9-Work, the folder's new directory, and that read clears
        // NeedDecode.
        QCOMPARE(memo->Content(), QStringLiteral("the text"));
        QVERIFY(!memo->NeedDecode());
        QVERIFY(model.Store.Exists(MemoPath("clerk1", "KvNtO-9-Work", name)));

        // Into the trash, which holds that name already, then gone for good.
        QCOMPARE(memo->DeleteMemoFile(QStringLiteral("Work"), 9, QString(), 0), name + "~1");
        QCOMPARE(memo->FileName(), name + "~1");
        // Deleting from [Trash] removes the file for good and returns an empty name. The earlier
        // trash memo, x, stays.
        QCOMPARE(memo->DeleteMemoFile(QStringLiteral("[Trash]"), 0, QString(), 0), QString());
        QCOMPARE(model.Store.List(QStringLiteral("KvNtO-clerk1/KvNtO-[Trash]")), QStringList({name + ".KVN"}));
        QVERIFY(model.Store.List(QStringLiteral("KvNtO-clerk1/KvNtO-9-Work")).isEmpty());
    }

    void contentIsReadOnceWithTheBusyPointer() {
        ModelFixture model;
        clsFolder* sent = model.SetUpCurrentUser().Item(QStringLiteral("[Sent Memos]"));
        model.Store.WriteMemo("clerk1", "[Sent Memos]", "the text");
        clsMemo* memo = sent->RefreshMemos().Item(1);
        // Clearing the content and setting NeedDecode forces a read. Two Content calls then log
        // just one busy-pointer pair, because the second call finds the text already read.
        memo->SetContent(QString());
        memo->SetNeedDecode(true);
        model.Ui->Log.clear();
        QCOMPARE(memo->Content(), QStringLiteral("the text"));
        QCOMPARE(memo->Content(), QStringLiteral("the text"));
        QCOMPARE(model.Ui->Log, QStringList({"hourglass", "default"}));
    }

    void eventsReachTheListenerBeforeTheRaiseReturns() {
        // The listeners receive each signal before its Raise call returns, so heard is checked
        // right after each call.
        clsRaiseMemoEvents events;
        QStringList heard;
        clsMemo memo;
        clsMemo* added = nullptr;
        connect(&events, &clsRaiseMemoEvents::MemoDeleted, this,
                [&](const QString& file, const QString& folder) { heard << "deleted " + file + " " + folder; });
        connect(&events, &clsRaiseMemoEvents::MemoAdded, this, [&](clsMemo* m, const QString& folder, bool ignore) {
            added = m;
            heard << "added " + folder + (ignore ? " ignore" : "");
        });
        connect(&events, &clsRaiseMemoEvents::GoToNextMemo, this, [&] { heard << "next"; });
        connect(&events, &clsRaiseMemoEvents::GoToPreviousMemo, this, [&] { heard << "previous"; });
        connect(&events, &clsRaiseMemoEvents::DeleteMemo, this, [&] { heard << "delete"; });
        connect(&events, &clsRaiseMemoEvents::MoveMemo, this, [&] { heard << "move"; });
        connect(&events, &clsRaiseMemoEvents::CheckForNewMail, this, [&] { heard << "check"; });

        events.RaiseMemoDeletedEvent(QStringLiteral("a-1"), QStringLiteral("[Trash]"));
        QCOMPARE(heard, QStringList({"deleted a-1 [Trash]"}));
        events.RaiseMemoAddedEvent(&memo, kNewMemos, true);
        QCOMPARE(added, &memo);
        events.RaiseGoToNextMemo();
        events.RaiseGoToPreviousMemo();
        events.RaiseDeleteMemo();
        events.RaiseMoveMemo();
        events.RaiseCheckForNewMail();
        QCOMPARE(heard, QStringList({"deleted a-1 [Trash]", "added [New Memos] ignore", "next", "previous", "delete",
                                     "move", "check"}));
    }
};

QTEST_GUILESS_MAIN(tst_model_memo)
#include "tst_model_memo.moc"
