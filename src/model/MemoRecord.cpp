#include "model/MemoRecord.h"

#include "model/RecipientsList.h"
#include "store/StoreChecks.h"
#include "store/clsData.h"

namespace {

// The flags of a memo file are the words "True" and "False"; anything else was not written by us.
bool BooleanParameter(const clsData& file, const QString& sName) {
    const QString value = file.GetParameter(sName);
    if (value != QLatin1String("True") && value != QLatin1String("False"))
        file.RaiseTamperedFileError();
    return value == QLatin1String("True");
}

} // namespace

namespace modMemoRecord {

bool StillBeingWritten(const clsData& file) {
    for (const char* name : {"Critical", "Draft", "From", "ReadReceipt", "Subject", "To", "Content"})
        if (!file.HasParameter(QLatin1String(name)))
            return file.IsYoung();
    return false;
}

MemoRecord ReadMemoRecord(const clsData& file, const QString& sOwnerUserID) {
    MemoRecord record;
    record.From = file.GetParameter(QStringLiteral("From"));
    record.ToUsers = file.GetParameter(QStringLiteral("To"));
    record.Recipients = modCommon::ParseUserString(record.ToUsers);
    // User IDs read from a file may later build paths (replies, read receipts).
    bool plainNames = modCommon::IsPlainName(record.From);
    for (const QString& userID : record.Recipients)
        plainNames = plainNames && modCommon::IsPlainName(userID);
    if (!plainNames)
        file.RaiseTamperedFileError();
    const bool ownMemo = record.From.compare(sOwnerUserID, Qt::CaseInsensitive) == 0 ||
                         record.Recipients.contains(sOwnerUserID, Qt::CaseInsensitive);
    if (!ownMemo)
        file.RaiseIllegalFileError();
    record.Content = file.GetParameter(QStringLiteral("Content"));
    record.Subject = file.GetParameter(QStringLiteral("Subject"));
    record.ReadReceipt = BooleanParameter(file, QStringLiteral("ReadReceipt"));
    record.Critical = BooleanParameter(file, QStringLiteral("Critical"));
    record.Draft = BooleanParameter(file, QStringLiteral("Draft"));
    return record;
}

} // namespace modMemoRecord
