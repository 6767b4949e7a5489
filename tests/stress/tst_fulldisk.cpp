// A store on a small tmpfs mounted by the test (as root), filled up by sending memos through
// kelvanote-cli. The sender learns who did not receive a memo, no memo name ever shows a partial
// file, and nothing stored before is lost; an account update on the full disk leaves the account
// file as it was.

#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "model/RecipientsList.h"
#include "model/clsMemo.h"
#include "model/modDelivery.h"
#include "startup/clsApp.h"
#include "store/Clock.h"
#include "store/clsData.h"
#include "support/ModelFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kSender = QStringLiteral("alice");
const QStringList kRecipients{QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")};
const QString kPassword = QStringLiteral("secret");
const QString kNotReceived = QStringLiteral("The following user accounts did not receive your memo as either the "
                                            "disk was full or they do not exist anymore:");

QString FullName(const QString& sUserID) {
    return sUserID.left(1).toUpper() + sUserID.mid(1) + QStringLiteral(" Tester");
}

qint64 PageSize() {
    return ::sysconf(_SC_PAGESIZE);
}

// A tmpfs of iPages pages, unmounted and removed again whatever happens to the test.
class SmallDisk {
public:
    explicit SmallDisk(qint64 iPages) {
        QByteArray path = QFile::encodeName(QDir::tempPath()) + "/kvfull-XXXXXX";
        if (!::mkdtemp(path.data())) {
            mError = errno;
            return;
        }
        mPath = path;
        const QByteArray options = "size=" + QByteArray::number(iPages * PageSize()) + ",mode=0755";
        if (::mount("tmpfs", mPath.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
            mMounted = true;
        else
            mError = errno;
    }
    ~SmallDisk() {
        if (mMounted && ::umount2(mPath.constData(), 0) != 0)
            ::umount2(mPath.constData(), MNT_DETACH);
        if (!mPath.isEmpty())
            ::rmdir(mPath.constData());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mMounted; }
    QString Error() const { return QString::fromLocal8Bit(std::strerror(mError)); }
    QString Path() const { return QFile::decodeName(mPath) + '/'; }

private:
    QByteArray mPath;
    bool mMounted = false;
    int mError = 0;
};

// Writes a file of the given size outside the store; false when the disk had no room for it.
bool WriteFiller(const QString& sPath, qint64 iBytes) {
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(4096, 'f');
    for (qint64 left = iBytes; left > 0; left -= chunk.size())
        if (file.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
            return false;
    return file.flush();
}

// Fills whatever room is left on the disk.
void FillUp(const QString& sPath) {
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray chunk(4096, 'f');
    while (file.write(chunk) == chunk.size() && file.flush()) {
    }
}

// Every file visible in the store (no hidden ones), by path.
std::map<QString, QByteArray> VisibleFiles(const QString& sRoot) {
    std::map<QString, QByteArray> files;
    QDirIterator it(sRoot, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[file.fileName()] = file.readAll();
    }
    return files;
}

int HiddenFiles(const QString& sRoot) {
    int count = 0;
    QDirIterator it(sRoot, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        count += it.next().section('/', -1).startsWith('.') ? 1 : 0;
    return count;
}

// Looks at every visible file of the store again and again while the test writes, keeping each
// version it saw. Files are only ever published whole and never changed afterwards, so any path
// seen with more than one content, or with a content other than its last, was seen partial.
class Watcher {
public:
    explicit Watcher(const QString& sRoot)
        : mThread([this, sRoot] {
              while (!mStop) {
                  const std::map<QString, QByteArray> files = VisibleFiles(sRoot);
                  std::lock_guard<std::mutex> lock(mMutex);
                  for (const auto& [path, bytes] : files) {
                      QList<QByteArray>& seen = mSeen[path];
                      if (seen.isEmpty() || seen.last() != bytes)
                          seen.append(bytes);
                      ++mLooks;
                  }
              }
          }) {}
    ~Watcher() { Stop(); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    void Stop() {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    // Paths seen with a content other than the one they hold now.
    QStringList SeenPartial(const std::map<QString, QByteArray>& now) {
        QStringList partial;
        for (const auto& [path, versions] : mSeen) {
            const auto found = now.find(path);
            if (versions.size() != 1 || found == now.end() || found->second != versions.first())
                partial.append(path);
        }
        return partial;
    }
    qint64 Looks() const { return mLooks; }

private:
    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::map<QString, QList<QByteArray>> mSeen;
    qint64 mLooks = 0;
    std::thread mThread;
};

// A memo text of about iLength characters, distinct per memo, with line breaks.
QString MemoText(int iNumber, int iLength) {
    QString text = QStringLiteral("Memo %1").arg(iNumber);
    for (int line = 1; text.size() < iLength; ++line)
        text +=
            QStringLiteral("\nline %1 of memo %2: the quick brown fox jumps over the lazy dog").arg(line).arg(iNumber);
    return text;
}

struct SendResult {
    int ExitCode = -1;
    QString Out;
    QStringList Listed; // full names given as not having received the memo
    QString Err;
};

} // namespace

class tst_fulldisk : public QObject {
    Q_OBJECT

    std::unique_ptr<SmallDisk> mDisk;
    std::unique_ptr<ModelFixture> mModel;
    QString msRoot;

    QString FolderDir(const QString& sUserID, const QString& sFolder) const {
        return msRoot + QStringLiteral("KvNtO-") + sUserID + QStringLiteral("/KvNtO-") + sFolder + '/';
    }
    QString AccountFile(const QString& sUserID) const {
        return msRoot + QStringLiteral("KvNtO-") + sUserID + QStringLiteral("/UserInfo.KVN");
    }
    QStringList Memos(const QString& sUserID, const QString& sFolder) const {
        return QDir(FolderDir(sUserID, sFolder)).entryList(QDir::Files);
    }

    // Mounts the disk and makes a store on it with four accounts and a few memos, through the
    // program's own writers. Skips when the disk cannot be mounted.
    void SetUpStore(qint64 iPages) {
        if (geteuid() != 0)
            QSKIP("Needs root: it mounts a small tmpfs to fill up");
        mDisk = std::make_unique<SmallDisk>(iPages);
        if (!mDisk->Mounted())
            QSKIP(qPrintable(QStringLiteral("Cannot mount a tmpfs here: ") + mDisk->Error()));
        mModel = std::make_unique<ModelFixture>(kSender);
        // The readers judge how new a file is by the clock; the files here are really new.
        modClock::Reset();
        msRoot = mDisk->Path() + QStringLiteral("store/");
        QVERIFY(QDir().mkdir(msRoot));
        gobjApp->SetMemoStorageDirectory(msRoot);
        for (const QString& userID : QStringList(kSender) + kRecipients) {
            mModel->Ui->UserDetailsAnswers.enqueue({false, FullName(userID), QString(), kPassword});
            QVERIFY(gobjUsers->CreateNewUser(userID));
        }
        QString toUsers;
        for (const QString& userID : kRecipients)
            toUsers += modCommon::CreateUserStringFromUserID(userID);
        for (int i = 0; i < 5; ++i) {
            clsMemo memo;
            memo.SetFrom(kSender);
            memo.SetToUsers(toUsers);
            memo.SetSubject(QStringLiteral("Stored %1").arg(i));
            memo.SetContent(MemoText(i, 500 * (i + 1)).replace('\n', QStringLiteral("\r\n")));
            QList<const clsUser*> recipients;
            for (const QString& userID : kRecipients)
                recipients << gobjUsers->Item(userID);
            QVERIFY(modDelivery::SendMemo(memo, recipients).FailedFullNames.isEmpty());
        }
    }

    SendResult Send(const QString& sSubject, const QString& sText) const {
        QProcess cli;
        cli.start(QStringLiteral(KELVANOTE_CLI),
                  {QStringLiteral("send"), msRoot, QStringLiteral("--user"), kSender, QStringLiteral("--to"),
                   kRecipients.join(','), QStringLiteral("--subject"), sSubject});
        SendResult result;
        if (!cli.waitForStarted())
            return result;
        cli.write((kPassword + '\n' + sText).toUtf8());
        cli.closeWriteChannel();
        if (!cli.waitForFinished(30000) || cli.exitStatus() != QProcess::NormalExit)
            return result;
        result.ExitCode = cli.exitCode();
        result.Out = QString::fromLocal8Bit(cli.readAllStandardOutput()).trimmed();
        result.Err = QString::fromLocal8Bit(cli.readAllStandardError());
        QStringList lines = result.Err.split('\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty() && lines.first() == kNotReceived)
            result.Listed = lines.mid(1);
        return result;
    }

    // One send through the command-line client, checked against what it says: the sender's own copy
    // holds the text, every recipient not listed got exactly that file, a listed one got nothing; a
    // refused send (exit 4, the program's message) left no file at all. Files that arrived are added
    // to stored.
    void SendAndCheck(int iNumber, const QString& sText, std::map<QString, QByteArray>& stored, int& iRefused,
                      int& iDelivered, int& iListed) {
        const QStringList sentBefore = Memos(kSender, kSentMemosFolder);
        QList<QStringList> inboxesBefore;
        for (const QString& userID : kRecipients)
            inboxesBefore.append(Memos(userID, kNewMemosFolder));

        const SendResult result = Send(QStringLiteral("Fill %1").arg(iNumber), sText);
        QStringList sentNow = Memos(kSender, kSentMemosFolder);
        for (const QString& name : sentBefore)
            sentNow.removeOne(name);
        if (result.ExitCode == 4) {
            ++iRefused;
            QVERIFY2(result.Err.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(result.Err));
            QVERIFY(sentNow.isEmpty());
            for (int r = 0; r < kRecipients.size(); ++r)
                QCOMPARE(Memos(kRecipients[r], kNewMemosFolder), inboxesBefore[r]);
            return;
        }
        // Sent, and every recipient got a copy (0), or some did not and are listed (5).
        QVERIFY2(result.ExitCode == (result.Listed.isEmpty() ? 0 : 5),
                 qPrintable(QStringLiteral("exit %1: %2").arg(result.ExitCode).arg(result.Err)));
        QCOMPARE(sentNow, QStringList(result.Out + QStringLiteral(".KVN")));
        // Nothing on standard error but the list, and only recipients in it.
        QCOMPARE(result.Err.isEmpty(), result.Listed.isEmpty());
        for (const QString& name : result.Listed)
            QVERIFY2(std::count_if(kRecipients.begin(), kRecipients.end(),
                                   [&](const QString& userID) { return FullName(userID) == name; }) == 1 &&
                         result.Listed.count(name) == 1,
                     qPrintable(result.Err));

        clsData sent;
        QVERIFY(ReadWholeMemo(kSender, kSentMemosFolder, 0, result.Out, sent));
        QCOMPARE(sent.GetParameter(QStringLiteral("Content")), QString(sText).replace('\n', QStringLiteral("\r\n")));
        const QString sentPath = FolderDir(kSender, kSentMemosFolder) + sentNow.first();
        const QByteArray sentBytes = ReadBytes(sentPath);
        stored[sentPath] = sentBytes;

        for (int r = 0; r < kRecipients.size(); ++r) {
            QStringList arrived = Memos(kRecipients[r], kNewMemosFolder);
            for (const QString& name : inboxesBefore[r])
                arrived.removeOne(name);
            if (result.Listed.contains(FullName(kRecipients[r]))) {
                ++iListed;
                QVERIFY2(arrived.isEmpty(),
                         qPrintable(QStringLiteral("a file appeared in the [New Memos] of ") + kRecipients[r] +
                                    QStringLiteral(", who was listed as not having received the memo")));
                continue;
            }
            QCOMPARE(arrived.size(), 1);
            const QString path = FolderDir(kRecipients[r], kNewMemosFolder) + arrived.first();
            QCOMPARE(ReadBytes(path), sentBytes);
            stored[path] = sentBytes;
            ++iDelivered;
        }
    }

    static QByteArray ReadBytes(const QString& sPath) {
        QFile file(sPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The stored files that are gone or changed.
    static QStringList Lost(const std::map<QString, QByteArray>& stored) {
        QStringList lost;
        for (const auto& [path, bytes] : stored)
            if (ReadBytes(path) != bytes)
                lost.append(path);
        return lost;
    }

    QStringList AuditFindings() {
        QStringList found;
        for (const StoreFinding& finding : modStoreAudit::AuditStore(msRoot))
            found.append(modStoreAudit::FormatFinding(finding));
        // The audit swaps the store's global state and the error presenter; put ours back.
        gobjApp->SetMemoStorageDirectory(msRoot);
        gsUserID = kSender;
        InstallThrowingPresenter();
        return found;
    }

private slots:
    void cleanup() {
        mModel.reset();
        mDisk.reset();
    }

    void sendingAsTheDiskFills() {
        SetUpStore(160);
        if (QTest::currentTestFailed() || !mModel)
            return;
        // One page kept aside: freed once the disk is full, it holds the sender's own copy and nothing
        // more, so the last send must list every recipient.
        const QString reserve = mDisk->Path() + QStringLiteral("reserve");
        QVERIFY(WriteFiller(reserve, PageSize()));
        std::map<QString, QByteArray> stored = VisibleFiles(msRoot);
        const int storedBefore = int(stored.size());
        Watcher watcher(msRoot);

        // Memos of one page and of several, until even a one-page memo finds no room.
        QRandomGenerator random(5);
        int sends = 0, refused = 0, delivered = 0, listed = 0;
        bool full = false;
        while (!full && sends < 1000) {
            const bool small = sends % 3 == 0;
            const qint64 length =
                small ? random.bounded(100, 1500) : random.bounded(PageSize(), qMin<qint64>(3 * PageSize(), 60000));
            const int refusedBefore = refused;
            SendAndCheck(sends, MemoText(sends, int(length)), stored, refused, delivered, listed);
            if (QTest::currentTestFailed())
                return;
            ++sends;
            full = small && refused > refusedBefore;
        }
        QVERIFY2(full, "the disk never filled up");

        QVERIFY(QFile::remove(reserve));
        const int listedBefore = listed;
        SendAndCheck(sends, MemoText(sends, 200), stored, refused, delivered, listed);
        ++sends;
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(listed - listedBefore, int(kRecipients.size()));

        watcher.Stop();
        const QStringList partial = watcher.SeenPartial(VisibleFiles(msRoot));
        const QStringList lost = Lost(stored);
        const int temporary = HiddenFiles(msRoot);
        Figure("full disk: %d sends, %d refused (the sender's own copy did not fit), %d copies delivered, %d listed as "
               "not received, %lld partial files seen in %lld looks, %lld of %d stored files lost (%d from before the "
               "disk filled), %d temporary files left",
               sends, refused, delivered, listed, static_cast<long long>(partial.size()), watcher.Looks(),
               static_cast<long long>(lost.size()), int(stored.size()), storedBefore, temporary);
        QVERIFY2(partial.isEmpty(), qPrintable(partial.join('\n')));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join('\n')));
        QCOMPARE(temporary, 0);
        QVERIFY(refused > 0);
        const QStringList found = AuditFindings();
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    void accountUpdateOnFullDisk() {
        SetUpStore(64);
        if (QTest::currentTestFailed() || !mModel)
            return;
        const QString filler = mDisk->Path() + QStringLiteral("filler");
        FillUp(filler);
        const QByteArray before = ReadBytes(AccountFile(QStringLiteral("bob")));
        QVERIFY(!before.isEmpty());

        clsUser* bob = gobjUsers->Item(QStringLiteral("bob"));
        bob->SetFullName(QStringLiteral("Bob Renamed"));
        bob->SetPassword(QStringLiteral("changed"));
        const FatalError error = CatchFatal([&] { bob->SaveUserInfo(); });
        QCOMPARE(error.Number, long(ENOSPC));
        QVERIFY2(error.Message.contains(AccountFile(QStringLiteral("bob"))), qPrintable(error.Message));
        QCOMPARE(ReadBytes(AccountFile(QStringLiteral("bob"))), before);
        QCOMPARE(HiddenFiles(msRoot), 0);
        clsUsers reloaded;
        reloaded.GetUsers();
        QCOMPARE(reloaded.Item(QStringLiteral("bob"))->FullName(), FullName(QStringLiteral("bob")));
        QVERIFY(reloaded.Item(QStringLiteral("bob"))->CheckPassword(kPassword));
        Figure("full disk: account update refused with error %ld, account file unchanged (%lld bytes)", error.Number,
               static_cast<long long>(before.size()));

        // With room again the same update goes through: the refusal was the disk's.
        QVERIFY(QFile::remove(filler));
        bob->SaveUserInfo();
        clsUsers updated;
        updated.GetUsers();
        QCOMPARE(updated.Item(QStringLiteral("bob"))->FullName(), QStringLiteral("Bob Renamed"));
        QVERIFY(updated.Item(QStringLiteral("bob"))->CheckPassword(QStringLiteral("changed")));
    }
};

QTEST_GUILESS_MAIN(tst_fulldisk)
#include "tst_fulldisk.moc"
