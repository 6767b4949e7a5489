#include "ui/main/MainWindowRules.h"

#include "model/clsFolder.h"

#include <array>
#include <optional>

namespace modMainRules {

FolderButtons FolderButtonStates(qint32 lOrderIndex, qint32 lHighestOrderIndex) {
    FolderButtons buttons;
    buttons.RenameFolder = lOrderIndex != 0;
    buttons.DeleteFolder = lOrderIndex != 0;
    buttons.MoveFolderUp = lOrderIndex >= 2;
    buttons.MoveFolderDown = lOrderIndex != 0 && lOrderIndex < lHighestOrderIndex;
    return buttons;
}

std::vector<qint32> DistinctOrderNos(const std::vector<qint32>& lOrderNos) {
    std::vector<qint32> distinct = lOrderNos;
    for (size_t i = 1; i < distinct.size(); ++i)
        if (distinct[i] <= distinct[i - 1])
            distinct[i] = distinct[i - 1] + 1;
    return distinct;
}

QString FolderNameForUse(const QString& sTyped) {
    return sTyped.trimmed();
}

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
void AppendNumber(QString& text, int n, int iMinDigits) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 || count < iMinDigits);
    while (count > 0)
        text += QLatin1Char(digits[--count]);
}

// The short weekday and month names of the locale last asked for: the list asks for the same locale
// for every memo it shows.
struct DateNames {
    std::optional<QLocale> Locale;
    std::array<QString, 7> Days;    // Monday first
    std::array<QString, 12> Months; // January first
};

const DateNames& NamesOf(const QLocale& locale) {
    static DateNames names;
    if (names.Locale != locale) {
        names.Locale = locale;
        for (int day = 1; day <= 7; ++day)
            names.Days[day - 1] = locale.dayName(day, QLocale::ShortFormat);
        for (int month = 1; month <= 12; ++month)
            names.Months[month - 1] = locale.monthName(month, QLocale::ShortFormat);
    }
    return names;
}
} // namespace

QString DisplayDate(QDate date, QTime time, const QLocale& locale) {
    // A locale whose digits are not ASCII formats it itself. Two apostrophes make one in a date format.
    if (locale.zeroDigit() != QLatin1String("0"))
        return locale.toString(QDateTime(date, time), QStringLiteral("ddd-H:mm-d MMM ''yy"));
    // Otherwise put together by hand, as that format would: the list shows one for every memo.
    const DateNames& names = NamesOf(locale);
    QString text;
    text.reserve(32);
    text += names.Days[date.dayOfWeek() - 1];
    text += '-';
    AppendNumber(text, time.hour(), 1);
    text += ':';
    AppendNumber(text, time.minute(), 2);
    text += '-';
    AppendNumber(text, date.day(), 1);
    text += ' ';
    text += names.Months[date.month() - 1];
    text += QLatin1String(" '");
    AppendNumber(text, date.year() % 100, 2);
    return text;
}

QString SortDate(QDate date, QTime time) {
    // Written into a fixed buffer: the list holds one for every memo.
    char text[] = "yyyy/MM/dd HH:mm:ss";
    auto put = [&text](int at, int digits, int n) {
        for (int d = digits - 1; d >= 0; --d, n /= 10)
            text[at + d] = char('0' + n % 10);
    };
    put(0, 4, date.year());
    put(5, 2, date.month());
    put(8, 2, date.day());
    put(11, 2, time.hour());
    put(14, 2, time.minute());
    put(17, 2, time.second());
    return QString::fromLatin1(text, sizeof text - 1);
}

bool ToFromShowsSender(bool bDraft, const QString& sFrom, const QString& sCurrentUserID) {
    return !bDraft && sFrom != sCurrentUserID;
}

QString ToFromText(bool bDraft, bool bShowsSender, const QString& sNames) {
    if (bDraft)
        return QStringLiteral("DRAFT: ") + sNames;
    return (bShowsSender ? QStringLiteral("FROM: ") : QStringLiteral("TO: ")) + sNames;
}

QString NewMemosMessage(qint32 lNewMemos) {
    const QString count =
        lNewMemos == 1 ? QStringLiteral("1 new memo") : QString::number(lNewMemos) + QStringLiteral(" new memos");
    return QStringLiteral("You have received ") + count;
}

qint64 CalendarDaysBetween(const QDateTime& dtFrom, const QDateTime& dtTo) {
    return dtFrom.toLocalTime().date().daysTo(dtTo.toLocalTime().date());
}

bool TrashMemoExpired(const QDateTime& dtMemoDate, const QDateTime& dtEnteredTrash, const QDateTime& dtNow,
                      qint32 lTrashInterval) {
    return CalendarDaysBetween(dtMemoDate, dtNow) > lTrashInterval &&
           CalendarDaysBetween(dtEnteredTrash, dtNow) > lTrashInterval;
}

} // namespace modMainRules
