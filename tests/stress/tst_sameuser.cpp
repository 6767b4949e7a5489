// The same user signed in on two machines: one copy of the program moves memos between folders and
// renames a folder, round after round, while the other lists every folder, reads every memo and
// looks for new ones. What vanishes between a listing and its use was moved by the other copy: it
// is skipped, and neither copy ever stops.
#include "StressSupport.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "store/FilePublish.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("clerk1");
const QString kBoxNames[] = {QStringLiteral("Box"), QStringLiteral("Crate")};

clsFolders& SignIn() {
    modClock::Reset();
    gsUserID = kUser;
    LoadAccounts({kUser});
    gobjUser = gobjUsers->Item(kUser);
    if (!gobjUser)
        throw std::runtime_error("no account");
    clsFolders& folders = gobjUser->UsersFolders();
    folders.SetUpDefaultFolders(kUser);
    folders.SetUpNonDefaultFolders(kUser);
    return folders;
}

// Moves every memo of one folder into another, as the user would one by one.
void MoveAll(clsFolder& from, clsFolder& to) {
    from.SetFoldersMemos(nullptr);
    from.SetNeedRefresh(true);
    clsMemos& memos = from.RefreshMemos();
    for (int i = 1; i <= memos.Count(); ++i)
        memos.Item(i)->DeleteMemoFile(from.Name(), from.OrderNo(), to.Name(), to.OrderNo());
}

void RunMover(int iRounds) {
    clsFolders& folders = SignIn();
    clsFolder* inbox = folders.Item(kNewMemosFolder);
    for (int round = 0; round < iRounds; ++round) {
        clsFolder* box = folders.Item(kBoxNames[round % 2]);
        if (!box)
            throw std::runtime_error("the own folder went missing");
        MoveAll(*inbox, *box);
        MoveAll(*box, *inbox);
        folders.RenameFolder(box->Name(), kBoxNames[(round + 1) % 2], 0);
    }
}

// One copy of two that do the same at the same time: move every memo of "[New Memos]" and the own
// folder there and back, and rename the folder, reading the folders again after each round as the
// window does after the other copy's notice.
void RunRacingMover(int iRounds, const QString& sRoot) {
    modStoreContext::SetMemoStorageDirectory(sRoot);
    for (int round = 0; round < iRounds; ++round) {
        gobjUser = nullptr;
        clsFolders& folders = SignIn();
        clsFolder* inbox = folders.Item(kNewMemosFolder);
        clsFolder* box = folders.Item(kBoxNames[0]) ? folders.Item(kBoxNames[0]) : folders.Item(kBoxNames[1]);
        // Mid-rename by the other copy, a share's listing may show the folder under neither name for
        // a moment: the window would list it at its next look, and so does this round.
        if (!box)
            continue;
        MoveAll(*inbox, *box);
        MoveAll(*box, *inbox);
        const QString other = box->Name() == kBoxNames[0] ? kBoxNames[1] : kBoxNames[0];
        folders.RenameFolder(box->Name(), other, 0);
    }
}

// Lists and reads everything, over and over, until stopped; returns through its exit status only.
void RunLister() {
    SignIn();
    for (;;) {
        gobjUser = nullptr;
        clsFolders& folders = SignIn();
        for (int i = 1; i <= folders.Count(); ++i) {
            clsMemos& memos = folders.Item(i)->RefreshMemos();
            for (int m = 1; m <= memos.Count(); ++m)
                memos.Item(m)->Content();
        }
        folders.Item(kNewMemosFolder)->CheckForNewMessages();
    }
}

} // namespace

class tst_SameUser : public QObject {
    Q_OBJECT
private slots:
    // A folder of 32 memos or more is read side by side, on a local disk in runs read ahead together.
    void twoCopiesOfOneUserNeverStop_data() {
        QTest::addColumn<int>("memos");
        QTest::addColumn<int>("rounds");
        const int rounds = StressSize("KV_ROUNDS", 300);
        QTest::newRow("a few memos") << 6 << rounds;
        QTest::newRow("folders read side by side") << 64 << std::max(2, rounds / 15);
    }
    void twoCopiesOfOneUserNeverStop() {
        QFETCH(int, memos);
        QFETCH(int, rounds);
        ModelFixture model(kUser);
        model.Store.PinClock(QDateTime::currentDateTime());
        clsFolders& folders = model.SetUpCurrentUser();
        folders.Add(kBoxNames[0], 1, 1)->Create(kUser);
        for (int i = 0; i < memos; ++i)
            model.Store.WriteMemo(kUser, kNewMemosFolder, QStringLiteral("memo %1").arg(i), kUser,
                                  QStringLiteral("6,clerk1,"));

        const pid_t lister = StartChild([&model] {
            UseMachine(model.Store, 0);
            RunLister();
        });
        const pid_t mover = StartChild([=, &model] {
            UseMachine(model.Store, 1);
            RunMover(rounds);
        });
        const int moverStatus = WaitForChild(mover);
        ::kill(lister, SIGKILL);
        const int listerStatus = WaitForChild(lister);

        // The lister runs until it is ended: anything else means it stopped on its own.
        const int stops = (moverStatus != kChildOk ? 1 : 0) + (listerStatus != 128 + SIGKILL ? 1 : 0);
        UseCheckView(model.Store);
        QStringList held;
        for (const QString& folder : {QStringLiteral("KvNtO-[New Memos]"),
                                      QStringLiteral("KvNtO-") + QStringLiteral("1-") + kBoxNames[rounds % 2]})
            held << MemoNames(kUser, folder);
        Figure("same user twice: %d rounds of moving %d memos there and back and renaming a folder while another "
               "copy lists and reads; %d stops; %lld memos held afterwards",
               rounds, memos, stops, static_cast<long long>(held.size()));
        QCOMPARE(moverStatus, int(kChildOk));
        QCOMPARE(listerStatus, 128 + SIGKILL);
        QCOMPARE(held.size(), memos);
    }

    // Two copies moving the same memos and renaming the same folder at once: exactly one of two moves
    // of a memo wins, so every memo is there exactly once at the end, and neither copy stops. On a
    // share mounted twice (KV_STORE_DIRS) the copies sit on the two mounts.
    void twoCopiesMovingTheSameMemos() {
        const int rounds = StressSize("KV_ROUNDS", 1500);
        const int memos = 20;
        ModelFixture model(kUser);
        model.Store.PinClock(QDateTime::currentDateTime());
        clsFolders& folders = model.SetUpCurrentUser();
        folders.Add(kBoxNames[0], 1, 1)->Create(kUser);
        for (int i = 0; i < memos; ++i)
            model.Store.WriteMemo(kUser, kNewMemosFolder, QStringLiteral("memo %1").arg(i), kUser,
                                  QStringLiteral("6,clerk1,"));

        const QString first = model.Store.RootOnMachine(0);
        const QString second = model.Store.RootOnMachine(1);
        const pid_t a = StartChild([=] { RunRacingMover(rounds, first); });
        const pid_t b = StartChild([=] { RunRacingMover(rounds, second); });
        const int aStatus = WaitForChild(a);
        const int bStatus = WaitForChild(b);
        const int stops = (aStatus != kChildOk ? 1 : 0) + (bStatus != kChildOk ? 1 : 0);
        QStringList held;
        // Every file of every folder, hidden ones too: nothing may be left in two places or half made.
        QDir user(model.Store.CheckRoot() + QStringLiteral("KvNtO-") + kUser);
        for (const QString& folder : user.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            held += QDir(user.filePath(folder)).entryList(QDir::Files | QDir::Hidden);
        // The way memo files got their names on this file system, as the set-up's writes learned it.
        const int rootFd = ::open(QFile::encodeName(first).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const char* way = modPublish::WayName(modPublish::LearnedWay(rootFd));
        ::close(rootFd);
        Figure("same user twice, racing: %d rounds each of two copies%s moving the same %d memos and renaming one "
               "folder; %d stops; %lld files held afterwards; publish path: %s",
               rounds, first != second ? " on two mounts" : "", memos, stops, static_cast<long long>(held.size()), way);
        QCOMPARE(aStatus, int(kChildOk));
        QCOMPARE(bStatus, int(kChildOk));
        QCOMPARE(held.size(), memos);
    }
};

QTEST_GUILESS_MAIN(tst_SameUser)
#include "tst_sameuser.moc"
