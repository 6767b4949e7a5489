// Programs killed at any moment while they send, copy, move and delete memos, update their account
// and create accounts: afterwards the store must hold no half-written file under a real name, and
// the store audit must find nothing but the accounts whose creation was cut off.
#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "model/RecipientsList.h"
#include "model/clsMemo.h"
#include "model/modDelivery.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <random>

namespace {

const QStringList kUsers{"ann", "ben", "cat"};
const QString kOwnFolder = QStringLiteral("Projects");

QString RandomMemo(const QString& sUserID, const QString& sFolder, qint32 lOrderNo, std::mt19937& random) {
    clsData listing;
    QStringList names;
    const QString userBefore = gsUserID;
    gsUserID = sUserID;
    for (QString name = listing.GetFirstMemo(sFolder, lOrderNo); !name.isEmpty(); name = listing.GetNextMemo())
        names << name;
    gsUserID = userBefore;
    return names.isEmpty() ? QString() : names[int(random() % names.size())];
}

// One program's work, until it is killed.
[[noreturn]] void Work(int iRun) {
    modClock::Reset();
    FakeUserInterface& ui = InstallFakeUserInterface();
    gsUserID = kUsers[iRun % kUsers.size()];
    LoadAccounts(kUsers);
    gobjUser = gobjUsers->Item(gsUserID);
    std::mt19937 random(static_cast<unsigned>(iRun));
    // Every tenth program creates accounts, one after the other, until it is killed.
    for (int i = 0; iRun % 10 == 0; ++i) {
        ui.UserDetailsAnswers.enqueue({false, QStringLiteral("New %1 %2").arg(iRun).arg(i), QString(), "pw"});
        gobjUsers->CreateNewUser(QStringLiteral("new%1x%2").arg(iRun).arg(i));
    }
    for (int step = 0;; ++step) {
        const QString user = gsUserID;
        switch (random() % 6) {
        case 0: {
            const QString to = kUsers[int(random() % kUsers.size())];
            clsMemo memo;
            memo.SetFrom(user);
            memo.SetToUsers(modCommon::CreateUserStringFromUserID(to));
            memo.SetSubject(QStringLiteral("run %1").arg(iRun));
            memo.SetContent(TaggedContent(QStringLiteral("%1/%2").arg(iRun).arg(step), int(random() % 6000)));
            // An account whose owner is replacing its file on a share without an atomic rename over it is
            // passed over by that listing for a moment, as one being made.
            if (const clsUser* recipient = gobjUsers->Item(to))
                modDelivery::SendMemo(memo, {recipient});
            break;
        }
        case 1:
            if (const QString name = RandomMemo(user, kNewMemosFolder, 0, random); !name.isEmpty())
                clsData().DeleteFile(user, kNewMemosFolder, name, 0, kReadMemosFolder, 0);
            break;
        case 2:
            if (const QString name = RandomMemo(user, kReadMemosFolder, 0, random); !name.isEmpty())
                clsData().DeleteFile(user, kReadMemosFolder, name, 0, QString(), 0);
            break;
        case 3:
            if (const QString name = RandomMemo(user, kTrashFolder, 0, random); !name.isEmpty())
                clsData().DeleteFile(user, kTrashFolder, name, 0, QString(), 0);
            break;
        case 4:
            if (const QString name = RandomMemo(user, kSentMemosFolder, 0, random); !name.isEmpty()) {
                QString copy;
                clsData().Copy(user, kSentMemosFolder, user, kOwnFolder, name, 0, 1, copy);
            }
            break;
        default:
            gobjUser->SetTelephoneNumber(QString::number(random() % 100000));
            gobjUser->SaveUserInfo();
            break;
        }
    }
}

} // namespace

class tst_CrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedProgramsLeaveNoHalfFiles() {
        const int kills = StressSize("KV_KILLS", 200);
        // Kills land within this many milliseconds of a start: longer on a share, where a program
        // takes longer to get to work.
        const int window = std::max(StressSize("KV_KILL_WINDOW_MS", 27), 3);
        ModelFixture model;
        for (const QString& user : kUsers) {
            model.MakeAccount(user, user.toUpper());
            clsData().SaveFolder(kOwnFolder, user, 1);
        }

        std::mt19937 random(20261215u);
        int killed = 0;
        for (int run = 0; run < kills; ++run) {
            const pid_t child = StartChild([run, &model] {
                UseMachine(model.Store, run);
                Work(run);
            });
            ::usleep(2000 + random() % ((window - 2) * 1000));
            ::kill(child, SIGKILL);
            killed += WaitForChild(child) == 128 + SIGKILL ? 1 : 0;
        }

        // Every memo and account file that is visible under its own name must be whole, as the
        // server sees it.
        UseCheckView(model.Store);
        const auto list = [&](const QString& sRelative) {
            return QDir(model.Store.CheckRoot() + sRelative)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        int partial = 0;
        int memoFiles = 0;
        for (const QString& userDir : list(QString())) {
            const QString user = userDir.mid(6);
            for (const QString& folderDir : list(userDir)) {
                if (!folderDir.startsWith(QStringLiteral("KvNtO-")))
                    continue;
                const bool own = folderDir == QStringLiteral("KvNtO-1-Projects");
                for (const QString& name : MemoNames(user, folderDir)) {
                    clsData file;
                    QString tag;
                    ++memoFiles;
                    if (!ReadWholeMemo(user, own ? kOwnFolder : folderDir.mid(6), own ? 1 : 0, name, file) ||
                        !IsWholeTaggedContent(file.GetParameter("Content"), tag)) {
                        ++partial;
                        std::printf("partial: %s/%s/%s.KVN\n", qPrintable(userDir), qPrintable(folderDir),
                                    qPrintable(name));
                    }
                }
            }
            if (QFile::exists(model.Store.CheckRoot() + userDir + "/UserInfo.KVN")) {
                clsUser account;
                account.SetUserID(user);
                if (const FatalError e = CatchFatal([&] { account.LoadUserInfo(); }); e.Number != -1) {
                    ++partial;
                    std::printf("partial: %s/UserInfo.KVN (error %ld)\n", qPrintable(userDir), e.Number);
                }
            }
        }
        // The audit looks through the share, as an administrator's check-store would.
        UseMachine(model.Store, 0);

        // The audit reports exactly the accounts whose creation was cut off. The kills do not always
        // hit that moment, so one such directory, as a cut-off creation leaves it, is always there.
        model.Store.MakeDir(QStringLiteral("KvNtO-halfmade"));
        QStringList cutOff;
        for (const QString& userDir : model.Store.List(QString()))
            if (!model.Store.Exists(userDir + "/UserInfo.KVN"))
                cutOff << model.Store.Root() + userDir + "/UserInfo.KVN";
        QStringList reported;
        int otherFindings = 0;
        for (const StoreFinding& finding : modStoreAudit::AuditStore(model.Store.Root())) {
            if (finding.Number == 1005) {
                reported << finding.Path;
            } else {
                ++otherFindings;
                std::printf("other finding: %ld %s\n", finding.Number, qPrintable(finding.Path));
            }
        }
        cutOff.sort();
        reported.sort();

        Figure("crash safety: %d of %d programs killed at random moments; %d memo files checked, %d partial files "
               "seen; the audit reported %d findings: %d accounts whose creation was cut off (%d such "
               "directories), %d others",
               killed, kills, memoFiles, partial, int(reported.size()) + otherFindings, int(reported.size()),
               int(cutOff.size()), otherFindings);
        QCOMPARE(killed, kills);
        QVERIFY(memoFiles > 0);
        QCOMPARE(partial, 0);
        QCOMPARE(otherFindings, 0);
        QCOMPARE(reported, cutOff);
    }
};

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_crashsafety.moc"
