// The memo reader of a folder on arbitrary bytes, against a plain reading of the same file: a file
// read whole, whose parameters are looked up by name one at a time. Both refuse the same files with
// the same error, and otherwise give the same memo. The folder also holds a good memo, so that the
// folder's reader serves more than one file with its buffers.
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
#include <functional>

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
    record.Recipients = modCommon::ParseUserString(record.ToUsers);
    bool plainNames = modCommon::IsPlainName(record.From);
    for (const QString& userID : record.Recipients)
        plainNames = plainNames && modCommon::IsPlainName(userID);
    if (!plainNames)
        file.RaiseTamperedFileError();
    if (record.From.compare(gsUserID, Qt::CaseInsensitive) != 0 &&
        !record.Recipients.contains(gsUserID, Qt::CaseInsensitive))
        file.RaiseIllegalFileError();
    record.Content = file.GetParameter(QStringLiteral("Content"));
    record.Subject = file.GetParameter(QStringLiteral("Subject"));
    record.ReadReceipt = Flag(file, QStringLiteral("ReadReceipt"));
    record.Critical = Flag(file, QStringLiteral("Critical"));
    record.Draft = Flag(file, QStringLiteral("Draft"));
    return record;
}

void WriteGoodMemo() {
    clsMemo memo;
    memo.SetFrom(QStringLiteral("fuzz"));
    memo.SetToUsers(modCommon::CreateUserStringFromUserID(QStringLiteral("fuzz")));
    memo.SetSubject(QStringLiteral("A good memo"));
    memo.SetContent(QString(5000, QChar('x')));
    memo.SaveMemo(QString(), kReadMemosFolder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        SetUpFuzzStore(QStringLiteral("fuzz"));
        QDir().mkpath(clsData::FolderDirectory(gsUserID, kReadMemosFolder, 0));
        WriteGoodMemo();
        return true;
    }();
    (void)once;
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
    QStringList expectedRecipients = expected.Recipients;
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
