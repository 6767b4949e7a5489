#include "model/MemoRecord.h"

#include "model/RecipientsList.h"
#include "store/Codepage.h"
#include "store/StoreChecks.h"
#include "store/clsData.h"

#include <algorithm>
#include <array>

namespace {

// The parameters of the memo record, in the order they are written.
enum Field { Critical, Draft, From, ReadReceipt, Subject, To, Content, FieldCount };
constexpr std::array<QByteArrayView, FieldCount> kFieldNames{"Critical", "Draft", "From",   "ReadReceipt",
                                                             "Subject",  "To",    "Content"};

// The record's values as the file holds them.
using RawValues = std::array<const QByteArrayView*, FieldCount>;

RawValues FindValues(const clsData& file) {
    return file.FindParameters(kFieldNames);
}

QByteArrayView Required(const clsData& file, const RawValues& values, Field field) {
    if (!values[field])
        file.RaiseTamperedFileError();
    return *values[field];
}

QString Text(const clsData& file, const RawValues& values, Field field) {
    return modCodepage::Decode(Required(file, values, field));
}

// The flags of a memo file are the words "True" and "False"; anything else was not written by us.
bool Flag(const clsData& file, const RawValues& values, Field field) {
    const QByteArrayView value = Required(file, values, field);
    if (value != QByteArrayView("True") && value != QByteArrayView("False"))
        file.RaiseTamperedFileError();
    return value == QByteArrayView("True");
}

// User IDs ignore letter case. IDs equal but for case have the same length, which is asked first.
bool SameUserID(const QString& sA, const QString& sB) {
    return sA.size() == sB.size() && sA.compare(sB, Qt::CaseInsensitive) == 0;
}

} // namespace

namespace modMemoRecord {

std::optional<MemoRecord> ReadMemoRecord(const clsData& file, const QString& sOwnerUserID, bool bDecodeContent) {
    const RawValues values = FindValues(file);
    if (std::find(values.begin(), values.end(), nullptr) != values.end() && file.IsYoung())
        return std::nullopt;
    MemoRecord record;
    record.From = Text(file, values, From);
    record.ToUsers = Text(file, values, To);
    record.Recipients = modCommon::ParseUserString(record.ToUsers);
    // User IDs read from a file may later build paths (replies, read receipts).
    bool plainNames = modCommon::IsPlainName(record.From);
    for (const QString& userID : record.Recipients)
        plainNames = plainNames && modCommon::IsPlainName(userID);
    if (!plainNames)
        file.RaiseTamperedFileError();
    const bool ownMemo = SameUserID(record.From, sOwnerUserID) ||
                         std::any_of(record.Recipients.begin(), record.Recipients.end(),
                                     [&](const QString& userID) { return SameUserID(userID, sOwnerUserID); });
    if (!ownMemo)
        file.RaiseIllegalFileError();
    if (bDecodeContent)
        record.Content = Text(file, values, Content);
    else
        Required(file, values, Content);
    record.Subject = Text(file, values, Subject);
    record.ReadReceipt = Flag(file, values, ReadReceipt);
    record.Critical = Flag(file, values, Critical);
    record.Draft = Flag(file, values, Draft);
    return record;
}

} // namespace modMemoRecord
