/*
 * Works out the main window's button states, folder order numbers, memo list texts, the new-memo
 * announcement and the trash age rule from plain values, with no widget involved. The two date
 * texts are written character by character into one QString made at its needed size. DisplayDate
 * takes its weekday and month names from a per-locale cache in NamesOf, and hands a locale without
 * ASCII digits to QLocale's own formatting.
 */
#include "ui/main/MainWindowRules.h"

#include "model/clsFolder.h"

#include <array>
#include <optional>

namespace modMainRules {

// Order index 0 gets only Create: it can't be renamed, deleted or moved. Index 1 can't move up,
// since up needs at least 2. The folder holding lHighestOrderIndex can't move down. For example,
// index 3 with highest 3 enables Up but not Down.
FolderButtons FolderButtonStates(qint32 lOrderIndex, qint32 lHighestOrderIndex) {
    FolderButtons buttons;
    buttons.RenameFolder = lOrderIndex != 0;
    buttons.DeleteFolder = lOrderIndex != 0;
    buttons.MoveFolderUp = lOrderIndex >= 2;
    buttons.MoveFolderDown = lOrderIndex != 0 && lOrderIndex < lHighestOrderIndex;
    return buttons;
}

// Goes left to right and raises a number only when it is not above the already adjusted one before
// it. For example {1, 3, 3, 2, 7} becomes {1, 3, 4, 5, 7}. An empty or one-element list comes back
// as given.
std::vector<qint32> DistinctOrderNos(const std::vector<qint32>& lOrderNos) {
    std::vector<qint32> distinct = lOrderNos;
    for (size_t i = 1; i < distinct.size(); ++i)
        if (distinct[i] <= distinct[i - 1])
            distinct[i] = distinct[i - 1] + 1;
    return distinct;
}

// Only blanks at the two ends go; blanks inside the name stay as typed.
QString FolderNameForUse(const QString& sTyped) {
    return sTyped.trimmed();
}

// Open and Reply/Forward need exactly one selected row; Move, Delete and Print accept several. The
// new memos folder allows none of these, and the draft folder allows no move. PreviewShows is set
// only for a single selection, so zero or several rows leave it Empty.
MemoButtons MemoButtonStates(int iSelected, const QString& sFolder, bool bSelectedIsDraft) {
    const bool inNewMemos = sFolder == kNewMemosFolder;
    MemoButtons buttons;
    buttons.OpenMemo = iSelected == 1;
    buttons.MoveMemo = !inNewMemos && sFolder != kDraftMemosFolder && iSelected >= 1;
    buttons.DeleteMemo = !inNewMemos && iSelected >= 1;
    buttons.PrintMemo = buttons.DeleteMemo;
    buttons.ReplyAndForward = !inNewMemos && iSelected == 1 && !bSelectedIsDraft;
    if (iSelected == 1)
        buttons.PreviewShows = inNewMemos ? Preview::NotInNewMemos : Preview::SelectedMemo;
    return buttons;
}

namespace {
// Writes n with at least iMinDigits digits at out, and moves out past them.
void PutNumber(QChar*& out, int n, int iMinDigits) {
    // Digits come out lowest first and are copied back in reverse. The do loop writes at least one
    // digit, so 0 gives "0", and it goes on until iMinDigits are written: n = 5 with iMinDigits 2
    // gives "05".
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 || count < iMinDigits);
    while (count > 0)
        *out++ = QLatin1Char(digits[--count]);
}

// std::copy returns the end of what it wrote, which becomes the next write position.
void PutText(QChar*& out, const QString& text) {
    out = std::copy(text.cbegin(), text.cend(), out);
}

// The short weekday and month names of the locale last asked for: the list asks for the same locale
// for every memo it shows.
struct DateNames {
    std::optional<QLocale> Locale;
    bool AsciiDigits = true;
    std::array<QString, 7> Days;    // Monday first
    std::array<QString, 12> Months; // January first
};

// One static cache: a call with a different locale replaces all the names, so the reference
// returned holds those names only until such a call.
const DateNames& NamesOf(const QLocale& locale) {
    static DateNames names;
    if (names.Locale != locale) {
        names.Locale = locale;
        // Only a locale whose zero digit is the ASCII "0" is formatted by hand in DisplayDate.
        names.AsciiDigits = locale.zeroDigit() == QLatin1String("0");
        for (int day = 1; day <= 7; ++day)
            names.Days[day - 1] = locale.dayName(day, QLocale::ShortFormat);
        for (int month = 1; month <= 12; ++month)
            names.Months[month - 1] = locale.monthName(month, QLocale::ShortFormat);
    }
    return names;
}
} // namespace

QString DisplayDate(QDate date, QTime time, const QLocale& locale) {
    const DateNames& names = NamesOf(locale);
    // A locale whose digits are not ASCII formats it itself. Two apostrophes make one in a date format.
    if (!names.AsciiDigits)
        return locale.toString(QDateTime(date, time), QStringLiteral("ddd-H:mm-d MMM ''yy"));
    // Otherwise put together by hand, as that format would, in one string made once: the list shows
    // one for every memo.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, matching the Monday-first array.
    const QString& dayName = names.Days[date.dayOfWeek() - 1];
    const QString& monthName = names.Months[month - 1];
    constexpr int kLongestRest = 16; // "-23:59-31 '99" and room to spare
    QString text(dayName.size() + monthName.size() + kLongestRest, Qt::Uninitialized);
    QChar* out = text.data();
    PutText(out, dayName);
    *out++ = u'-';
    PutNumber(out, time.hour(), 1);
    *out++ = u':';
    PutNumber(out, time.minute(), 2);
    *out++ = u'-';
    PutNumber(out, day, 1);
    *out++ = u' ';
    PutText(out, monthName);
    *out++ = u' ';
    *out++ = u'\'';
    PutNumber(out, year % 100, 2);
    // Cuts the string to what was written. For example, 09:05 on 3 December 1999 gives "Fri-9:05-3
    // Dec '99": the hour takes one digit or more, the minute always two.
    text.truncate(out - text.constData());
    return text;
}

// Always exactly 19 characters, every field at a fixed width, so nothing is cut afterwards.
QString SortDate(QDate date, QTime time) {
    // "yyyy/MM/dd HH:mm:ss", written straight into one string: the list holds one for every memo.
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    // Fills iDigits places from the right with the lowest digit first, so month 3 gives "03". It
    // then moves past them and writes the separator unless that is 0.
    auto put = [&out](int n, int iDigits, char16_t after) {
        for (int d = iDigits - 1; d >= 0; --d, n /= 10)
            out[d] = QLatin1Char(char('0' + n % 10));
        out += iDigits;
        if (after)
            *out++ = after;
    };
    put(year, 4, u'/');
    put(month, 2, u'/');
    put(day, 2, u' ');
    put(time.hour(), 2, u':');
    put(time.minute(), 2, u':');
    put(time.second(), 2, 0);
    return text;
}

// A plain, case-sensitive comparison; a draft never shows the sender.
bool ToFromShowsSender(bool bDraft, const QString& sFrom, const QString& sCurrentUserID) {
    return !bDraft && sFrom != sCurrentUserID;
}

QString ToFromText(bool bDraft, bool bShowsSender, const QString& sNames) {
    if (bDraft)
        return QStringLiteral("DRAFT: ") + sNames;
    return (bShowsSender ? QStringLiteral("FROM: ") : QStringLiteral("TO: ")) + sNames;
}

// Only exactly 1 takes the singular; 0 reads "0 new memos".
QString NewMemosMessage(qint32 lNewMemos) {
    const QString count =
        lNewMemos == 1 ? QStringLiteral("1 new memo") : QString::number(lNewMemos) + QStringLiteral(" new memos");
    return QStringLiteral("You have received ") + count;
}

// Both moments become local dates first. A memo at 23:59 is therefore one day from 00:01 on the
// next day, and the result is negative when dtTo's date is earlier.
qint64 CalendarDaysBetween(const QDateTime& dtFrom, const QDateTime& dtTo) {
    return dtFrom.toLocalTime().date().daysTo(dtTo.toLocalTime().date());
}

// Strictly more than: with lTrashInterval 30, a memo whose date and trash entry both lie 31 days
// back expires; at 30 days it does not.
bool TrashMemoExpired(const QDateTime& dtMemoDate, const QDateTime& dtEnteredTrash, const QDateTime& dtNow,
                      qint32 lTrashInterval) {
    return CalendarDaysBetween(dtMemoDate, dtNow) > lTrashInterval &&
           CalendarDaysBetween(dtEnteredTrash, dtNow) > lTrashInterval;
}

} // namespace modMainRules
