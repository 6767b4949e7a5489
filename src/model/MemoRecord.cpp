#include "model/MemoRecord.h"

#include "model/RecipientsList.h"
#include "common/Codepage.h"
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
bool SameUserID(QStringView sA, QStringView sB) {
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
    // User IDs read from a file may later build paths (replies, read receipts).
    bool plainNames = modCommon::IsPlainName(record.From);
    bool ownMemo = SameUserID(record.From, sOwnerUserID);
    modCommon::ForEachUserID(record.ToUsers, [&](QStringView userID) {
        plainNames = plainNames && modCommon::IsPlainName(userID);
        ownMemo = ownMemo || SameUserID(userID, sOwnerUserID);
    });
    if (!plainNames)
        file.RaiseTamperedFileError();
    if (!ownMemo)
        file.RaiseIllegalFileError();
    if (bDecodeContent)
        record.Content = Text(file, values, Content);
    else
        Required(file, values, Content);
    // The longest subject the program writes is a read receipt's: a prefix and 200 characters. A
    // longer one is cut, so a forged file cannot make every list and notification carry it.
    constexpr qsizetype kLongestSubject = 200 + 14;
    record.Subject = Text(file, values, Subject).left(kLongestSubject);
    record.ReadReceipt = Flag(file, values, ReadReceipt);
    record.Critical = Flag(file, values, Critical);
    record.Draft = Flag(file, values, Draft);
    return record;
}

} // namespace modMemoRecord
