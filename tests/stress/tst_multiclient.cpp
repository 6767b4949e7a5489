// Many programs on one store at once, as on a shared drive without a server: every memo must
// arrive exactly once, whole, wherever it was sent.
#include "StressSupport.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemo.h"
#include "model/modDelivery.h"
#include "support/ModelFixture.h"

#include <QHash>
#include <QTest>
#include <random>

namespace {

// Account IDs run u0 to u(n-1), so client i signs in as UserOf(i) and every client builds the same
// list of possible recipients from the same count.
QString UserOf(int i) {
    return QStringLiteral("u%1").arg(i);
}

// One client: signs in once, then sends its memos to random recipients and looks for new memos in
// between, as the program's timer would.
void RunClient(int iClient, int iClients, int iMemos) {
    modClock::Reset();
    QStringList users;
    for (int i = 0; i < iClients; ++i)
        users << UserOf(i);
    gsUserID = UserOf(iClient);
    LoadAccounts(users);
    gobjUser = gobjUsers->Item(gsUserID);
    // A missing account or a refused password throws rather than going on, so the child never
    // sends memos under a user it did not sign in as.
    if (!gobjUser || !gobjUser->CheckPassword(QStringLiteral("secret")))
        throw std::runtime_error("sign-in refused");
    clsFolders& folders = gobjUser->UsersFolders();
    folders.SetUpDefaultFolders(gsUserID);
    // The inbox is set up and read once here; the loop below only asks it for new memos, racing
    // with other clients writing into it.
    clsFolder* inbox = folders.Item(kNewMemosFolder);
    inbox->RefreshMemos();

    // Seeded from the client number, so each client draws its own sequence and a rerun with the
    // same sizes sends the same memos; client 2, for example, gets seed 2 * 7919 + 1 = 15839.
    std::mt19937 random(static_cast<unsigned>(iClient) * 7919u + 1u);
    for (int m = 0; m < iMemos; ++m) {
        QStringList recipients = users;
        std::shuffle(recipients.begin(), recipients.end(), random);
        // Keeps the first one to three shuffled users, so recipients are distinct and may include
        // the sender; random() % 3 == 2 gives three. With fewer than three clients, mid simply
        // returns fewer.
        recipients = recipients.mid(0, 1 + int(random() % 3));
        QString toUsers;
        for (const QString& userID : recipients)
            toUsers += modCommon::CreateUserStringFromUserID(userID);
        clsMemo memo;
        memo.SetFrom(gsUserID);
        memo.SetToUsers(toUsers);
        memo.SetSubject(QStringLiteral("memo %1").arg(m));
        // The tag "sender/m", such as "u3/17", is unique per memo and is what the check below
        // matches sent and delivered copies on; the padding of 0 to 2999 varies the file size.
        memo.SetContent(TaggedContent(QStringLiteral("%1/%2").arg(gsUserID).arg(m), int(random() % 3000)));
        QList<const clsUser*> accounts;
        for (const QString& userID : recipients)
            accounts << gobjUsers->Item(userID);
        // Any recipient whose copy failed ends this client, which the parent sees as a status
        // other than kChildOk.
        if (!modDelivery::SendMemo(memo, accounts).FailedFullNames.isEmpty())
            throw std::runtime_error("a copy failed");
        // Every tenth memo (m = 0, 10, 20, ...) the client looks for new memos, as the program's
        // timer would, while other clients are delivering.
        if (m % 10 == 0)
            inbox->CheckForNewMessages();
    }
}

} // namespace

class tst_MultiClient : public QObject {
    Q_OBJECT
private slots:
    void everyMemoArrivesExactlyOnce() {
        const int clients = StressSize("KV_CLIENTS", 8);
        const int memos = StressSize("KV_MEMOS", 250);
        ModelFixture model;
        for (int i = 0; i < clients; ++i)
            model.MakeAccount(UserOf(i), QStringLiteral("User %1").arg(i));

        // Each child uses its own machine view of the shared store (UseMachine with its index),
        // and all run at once.
        std::vector<pid_t> children;
        for (int i = 0; i < clients; ++i)
            children.push_back(StartChild([=, &model] {
                UseMachine(model.Store, i);
                RunClient(i, clients, memos);
            }));
        int fatalErrors = 0;
        int failedClients = 0;
        for (pid_t child : children) {
            const int status = WaitForChild(child);
            // Fatal stops are counted apart from other failures; both must come to zero at the
            // end.
            fatalErrors += status == kChildFatal ? 1 : 0;
            failedClients += status != kChildOk ? 1 : 0;
        }

        // What each sender's copy says was sent to whom, and what each recipient holds.
        UseCheckView(model.Store);
        // Keyed by tag. Tags are unique per memo, so two sent copies of one memo would collapse
        // into one key and leave expected.size() below clients * memos.
        QHash<QString, QStringList> expected; // tag -> recipients
        QHash<QString, int> delivered;        // recipient + " " + tag -> copies
        int partial = 0;
        int sentCopies = 0;
        for (int i = 0; i < clients; ++i) {
            for (const QString& name : MemoNames(UserOf(i), "KvNtO-[Sent Memos]")) {
                clsData file;
                QString tag;
                // A file that cannot be read whole, or whose content does not carry a complete
                // tag, counts as partial and is left out of both tallies.
                if (!ReadWholeMemo(UserOf(i), kSentMemosFolder, 0, name, file) ||
                    !IsWholeTaggedContent(file.GetParameter("Content"), tag)) {
                    ++partial;
                    continue;
                }
                ++sentCopies;
                expected.insert(tag, modCommon::ParseUserString(file.GetParameter("To")));
            }
            for (const QString& name : MemoNames(UserOf(i), "KvNtO-[New Memos]")) {
                clsData file;
                QString tag;
                if (!ReadWholeMemo(UserOf(i), kNewMemosFolder, 0, name, file) ||
                    !IsWholeTaggedContent(file.GetParameter("Content"), tag)) {
                    ++partial;
                    continue;
                }
                // Keyed by recipient and tag, so a memo delivered twice into one inbox shows as 2
                // here and is not counted as exactly once.
                ++delivered[UserOf(i) + ' ' + tag];
            }
        }
        int expectedCopies = 0;
        int exactlyOnce = 0;
        // Counts the (memo, recipient) pairs that hold exactly one copy; a missing copy gives 0
        // and a duplicate gives 2, and both fall short.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            for (const QString& recipient : it.value()) {
                ++expectedCopies;
                exactlyOnce += delivered.value(recipient + ' ' + it.key()) == 1 ? 1 : 0;
            }
        // Sums every tagged copy found, so stray copies with no matching sent memo make
        // filesInNewMemos exceed expectedCopies.
        int filesInNewMemos = 0;
        for (int copies : delivered)
            filesInNewMemos += copies;

        Figure("multi-client: %d clients x %d memos: %d memos delivered exactly once of %d expected, %d files in "
               "\"[New Memos]\", %d of %d sent copies kept, %d fatal errors, %d partial files seen",
               clients, memos, exactlyOnce, expectedCopies, filesInNewMemos, sentCopies, clients * memos, fatalErrors,
               partial);
        QCOMPARE(failedClients, 0);
        QCOMPARE(fatalErrors, 0);
        QCOMPARE(partial, 0);
        QCOMPARE(sentCopies, clients * memos);
        QCOMPARE(expected.size(), clients * memos);
        QCOMPARE(exactlyOnce, expectedCopies);
        QCOMPARE(filesInNewMemos, expectedCopies);
    }

    // Two writers save read receipts into one recipient's "[New Memos]" as fast as they can, so
    // many land in the same second; each must still get a file of its own.
    void readReceiptsInTheSameSecondsEachGetAFile() {
        const int receipts = StressSize("KV_RECEIPTS", 500);
        ModelFixture model;
        for (int i = 0; i < 3; ++i)
            model.MakeAccount(UserOf(i), QStringLiteral("User %1").arg(i));
        std::vector<pid_t> children;
        for (int writer = 1; writer <= 2; ++writer)
            children.push_back(StartChild([=, &model] {
                UseMachine(model.Store, writer);
                modClock::Reset();
                gsUserID = UserOf(writer);
                LoadAccounts({UserOf(0), UserOf(1), UserOf(2)});
                for (int k = 0; k < receipts; ++k) {
                    clsMemo receipt;
                    receipt.SetFrom(gsUserID);
                    receipt.SetToUsers(modCommon::CreateUserStringFromUserID(UserOf(0)));
                    receipt.SetSubject(QStringLiteral("READ RECEIPT: memo %1/%2").arg(writer).arg(k));
                    // Saves straight into u0's "[New Memos]" without any delivery step, so the
                    // writers compete only over file names there.
                    receipt.SaveMemo(UserOf(0), kNewMemosFolder);
                }
            }));
        int fatalErrors = 0;
        for (pid_t child : children)
            fatalErrors += WaitForChild(child) == kChildOk ? 0 : 1;

        UseCheckView(model.Store);
        QSet<QString> subjects;
        int partial = 0;
        const QStringList names = MemoNames(UserOf(0), "KvNtO-[New Memos]");
        for (const QString& name : names) {
            clsData file;
            if (ReadWholeMemo(UserOf(0), kNewMemosFolder, 0, name, file))
                subjects.insert(file.GetParameter("Subject"));
            else
                ++partial;
        }
        Figure("read receipts: 2 writers x %d receipts into one \"[New Memos]\": %d files, %d distinct receipts, %d "
               "fatal errors, %d partial files seen",
               receipts, int(names.size()), int(subjects.size()), fatalErrors, partial);
        QCOMPARE(fatalErrors, 0);
        QCOMPARE(partial, 0);
        // Subjects "memo writer/k" are distinct, so 2 * receipts distinct subjects together with
        // exactly that many files means no receipt overwrote another, none went missing and none
        // was written twice.
        QCOMPARE(int(subjects.size()), 2 * receipts);
        QCOMPARE(int(names.size()), 2 * receipts);
    }
};

QTEST_GUILESS_MAIN(tst_MultiClient)
#include "tst_multiclient.moc"
