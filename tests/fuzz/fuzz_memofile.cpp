// The memo reader of a folder on arbitrary bytes, against a plain reading of the same file: a file
// read whole, whose parameters are looked up by name one at a time. Both refuse the same files with
// the same error, and otherwise give the same memo. The folder also holds a good memo, so that the
// folder's reader serves more than one file with its buffers.
// Then the input lies three times among 60 small memos of another folder, read by the folder's
// reader (its files read side by side) and by reading the files one after another in listing
// order: the same memos in the same order, the same contents left to wait, and the same stop at
// the same file. Past the 50th memo the contents wait, so the input is met on both sides of that.
#include "FuzzSupport.h"

#include "model/MemoRecord.h"
#include "model/RecipientsList.h"
#include "model/clsFolder.h"
#include "model/clsMemo.h"
#include "model/clsMemos.h"
#include "startup/StartupGlobals.h"
#include "store/DefaultFolders.h"
#include "store/StoreChecks.h"
#include "store/clsData.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr long kNoError = 0;

long ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const FuzzFatal& e) {
        return e.Number;
    }
    return kNoError;
}

bool Flag(const clsData& file, const QString& sName) {
    const QString value = file.GetParameter(sName);
    if (value != QLatin1String("True") && value != QLatin1String("False"))
        file.RaiseTamperedFileError();
    return value == QLatin1String("True");
}

// The checks of a memo file, one parameter at a time, in the order the program makes them.
MemoRecord PlainReading(const QString& sFileName) {
    clsData file;
    bool decode = true;
    qint32 noDeferral = -1;
    if (!file.LoadDataFromFile(sFileName, gsUserID, kReadMemosFolder, 0, decode, true, noDeferral))
        Finding("a file left for later although the clock says it is old");
    MemoRecord record;
    record.From = file.GetParameter(QStringLiteral("From"));
    record.ToUsers = file.GetParameter(QStringLiteral("To"));
    const QStringList recipients = modCommon::ParseUserString(record.ToUsers);
    bool plainNames = modCommon::IsPlainName(record.From);
    for (const QString& userID : recipients)
        plainNames = plainNames && modCommon::IsPlainName(userID);
    if (!plainNames)
        file.RaiseTamperedFileError();
    if (record.From.compare(gsUserID, Qt::CaseInsensitive) != 0 && !recipients.contains(gsUserID, Qt::CaseInsensitive))
        file.RaiseIllegalFileError();
    record.Content = file.GetParameter(QStringLiteral("Content"));
    record.Subject = file.GetParameter(QStringLiteral("Subject"));
    record.ReadReceipt = Flag(file, QStringLiteral("ReadReceipt"));
    record.Critical = Flag(file, QStringLiteral("Critical"));
    record.Draft = Flag(file, QStringLiteral("Draft"));
    return record;
}

void WriteGoodMemo(const QString& sFolderName, const QString& sContent) {
    clsMemo memo;
    memo.SetFrom(QStringLiteral("fuzz"));
    memo.SetToUsers(modCommon::CreateUserStringFromUserID(QStringLiteral("fuzz")));
    memo.SetSubject(QStringLiteral("A good memo"));
    memo.SetContent(sContent);
    memo.SaveMemo(QString(), sFolderName);
}

struct ReadMemo {
    QString FileName;
    MemoRecord Record;
    QString MemoDate;
    bool ContentWaits = false;
};

// The folder's files read one after another in listing order through one reader, with the count
// of memos passing the date test that decides whose content waits.
std::vector<ReadMemo> OneAfterAnother(const QString& sFolderName) {
    std::vector<ReadMemo> memos;
    clsData listing;
    clsData file;
    qint32 passed = 0;
    for (QString name = listing.GetFirstMemo(sFolderName, 0); !name.isEmpty(); name = listing.GetNextMemo()) {
        bool decode = true;
        const qint32 passedBefore = passed;
        std::optional<MemoRecord> record;
        if (file.LoadDataFromFile(name, gsUserID, sFolderName, 0, decode, false, passed))
            record = modMemoRecord::ReadMemoRecord(file, gsUserID);
        if (!record) {
            passed = passedBefore;
            continue;
        }
        memos.push_back({name, *record, file.GetFileDate(), !decode});
    }
    return memos;
}

const QStringList kInputNames{QStringLiteral("Input-a"), QStringLiteral("Input-q"), QStringLiteral("Input-z")};

// Written anew for each reading, with one modification time, so that both readings see the same date.
void WriteInputs(const uint8_t* data, size_t size) {
    static const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QString& name : kInputNames) {
        WriteUserFile(QStringLiteral("KvNtO-[Sent Memos]/") + name + QStringLiteral(".KVN"), data, size);
        QFile file(clsData::MemoFilePath(gsUserID, kSentMemosFolder, 0, name));
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(written, QFileDevice::FileModificationTime))
            std::abort();
    }
}

void CompareWithOneAfterAnother(const uint8_t* data, size_t size) {
    WriteInputs(data, size);
    std::vector<ReadMemo> expected;
    FuzzFatal expectedStop{kNoError, QString()};
    try {
        expected = OneAfterAnother(kSentMemosFolder);
    } catch (const FuzzFatal& e) {
        expectedStop = e;
    }
    // Reading one after another removed an empty file; the folder's reader must meet the same one.
    WriteInputs(data, size);
    clsFolder folder;
    folder.SetName(kSentMemosFolder);
    clsMemos& memos = folder.FoldersMemos();
    FuzzFatal stop{kNoError, QString()};
    try {
        qint32 noNewMemos = 0;
        memos.RetrieveMemos(kSentMemosFolder, 0, false, noNewMemos);
    } catch (const FuzzFatal& e) {
        stop = e;
    }
    if (stop.Number != expectedStop.Number || stop.Message != expectedStop.Message)
        Finding("reading side by side stops otherwise than reading one after another");
    if (stop.Number != kNoError)
        return;
    if (memos.Count() != int(expected.size()))
        Finding("reading side by side gives another number of memos");
    for (int i = 1; i <= memos.Count(); ++i) {
        clsMemo* memo = memos.Item(i);
        const ReadMemo& want = expected[size_t(i - 1)];
        if (memo->FileName() != want.FileName || memo->MemoDate() != want.MemoDate ||
            memo->NeedDecode() != want.ContentWaits || memo->From() != want.Record.From ||
            memo->ToUsers() != want.Record.ToUsers || memo->Subject() != want.Record.Subject ||
            memo->ReadReceipt() != want.Record.ReadReceipt || memo->Critical() != want.Record.Critical ||
            memo->Draft() != want.Record.Draft || (!want.ContentWaits && memo->Content() != want.Record.Content)) {
            Finding("reading side by side gives another memo, or another order, than one after another");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        SetUpFuzzStore(QStringLiteral("fuzz"));
        QDir().mkpath(clsData::FolderDirectory(gsUserID, kReadMemosFolder, 0));
        WriteGoodMemo(kReadMemosFolder, QString(5000, QChar('x')));
        QDir().mkpath(clsData::FolderDirectory(gsUserID, kSentMemosFolder, 0));
        for (int i = 0; i < 60; ++i)
            WriteGoodMemo(kSentMemosFolder, QStringLiteral("small memo %1").arg(i));
        return true;
    }();
    (void)once;
    CompareWithOneAfterAnother(data, size);
    const QString input = QStringLiteral("Input");
    WriteUserFile(QStringLiteral("KvNtO-[Read Memos]/Input.KVN"), data, size);

    MemoRecord expected;
    const long expectedError = ErrorOf([&] { expected = PlainReading(input); });
    // The plain reading removed an empty file; the folder's reader must meet the same one.
    WriteUserFile(QStringLiteral("KvNtO-[Read Memos]/Input.KVN"), data, size);

    // A memo whose content is read later finds it through its folder.
    clsFolder folder;
    folder.SetName(kReadMemosFolder);
    clsMemos& memos = folder.FoldersMemos();
    const long error = ErrorOf([&] {
        qint32 noNewMemos = 0;
        memos.RetrieveMemos(kReadMemosFolder, 0, false, noNewMemos);
    });
    if (error != expectedError)
        Finding("the folder's reader and the plain reading end differently");
    if (error != kNoError)
        return 0;
    clsMemo* memo = memos.Item(input);
    if (!memo || memos.Count() != 2)
        Finding("the folder's reader lost a memo");
    if (memo->From() != expected.From || memo->ToUsers() != expected.ToUsers || memo->Subject() != expected.Subject ||
        memo->ReadReceipt() != expected.ReadReceipt || memo->Critical() != expected.Critical ||
        memo->Draft() != expected.Draft || memo->Content() != expected.Content)
        Finding("the folder's reader gives another memo than the plain reading");
    QStringList recipients;
    for (QString id = memo->GetFirstUserID(); !id.isEmpty(); id = memo->GetNextUserID())
        recipients.append(id);
    QStringList expectedRecipients = modCommon::ParseUserString(expected.ToUsers);
    // The recipients walk stops at the first empty user ID.
    const qsizetype firstEmpty = expectedRecipients.indexOf(QString());
    if (firstEmpty >= 0)
        expectedRecipients = expectedRecipients.first(firstEmpty);
    if (recipients != expectedRecipients)
        Finding("the folder's reader gives other recipients than the plain reading");
    clsMemo* good = memos.Item(memos.Item(1) == memo ? 2 : 1);
    if (good->Subject() != QLatin1String("A good memo") || good->Content() != QString(5000, QChar('x')))
        Finding("the good memo was read wrongly beside the input");
    return 0;
}
