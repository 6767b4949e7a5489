#pragma once

#include <QDateTime>
#include <QString>

// Dates as stored in the files: "hh:mm:ss d/mmm/yyyy" with English month abbreviations, whatever the
// locale, so that every client of a store reads every other's dates.
namespace modDateText {

QString FormatDateText(const QDateTime& dt);
// The same from the date's parts (month 1 to 12).
QString FormatDateText(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond);
// An invalid QDateTime when the text is not a date text.
QDateTime ParseDateText(const QString& sText);
// The same as a date and a time, which needs no time-zone lookup; false when it is not a date text.
bool ParseDateParts(const QString& sText, QDate& date, QTime& time);
// The date and time part of a memo name: "YYMMDD-HHMMSS".
QString FormatMemoStamp(const QDateTime& dt);

} // namespace modDateText
