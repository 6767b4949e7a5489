#include "store/DateText.h"

#include <algorithm>
#include <array>

namespace modDateText {
namespace {
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 1 to 12 for a month's three letters in any case, 0 for anything else. Plain ASCII, as written, is
// compared by hand.
int MonthNumber(QStringView text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    for (int i = 0; i < 12; ++i) {
        const QLatin1String name(kMonths[i], 3);
        // ORing in 0x20 makes an ASCII capital small and leaves a small letter as it is.
        const bool same = ascii ? text.size() == name.size() &&
                                      std::equal(text.begin(), text.end(), name.begin(),
                                                 [](QChar a, char b) { return (a.unicode() | 0x20) == (b | 0x20); })
                                : text.compare(name, Qt::CaseInsensitive) == 0;
        if (same)
            return i + 1;
    }
    return 0;
}

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString FormatDateText(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return FormatDateText(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QString FormatDateText(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond) {
    // Written into a fixed buffer: every memo of a folder being opened gets one.
    char text[32];
    char* out = text;
    auto twoDigits = [&out](int n) {
        *out++ = char('0' + n / 10 % 10);
        *out++ = char('0' + n % 10);
    };
    twoDigits(iHour);
    *out++ = ':';
    twoDigits(iMinute);
    *out++ = ':';
    twoDigits(iSecond);
    *out++ = ' ';
    if (iDay >= 10)
        *out++ = char('0' + iDay / 10 % 10);
    *out++ = char('0' + iDay % 10);
    *out++ = '/';
    for (const char* month = kMonths[std::clamp(iMonth, 1, 12) - 1]; *month; ++month)
        *out++ = *month;
    *out++ = '/';
    // A file time outside years 0-9999 is possible on a damaged or hostile file; it keeps its digits.
    if (iYear < 0 || iYear > 9999)
        return QString::fromLatin1(text, out - text) + QString::asprintf("%04d", iYear);
    twoDigits(iYear / 100);
    twoDigits(iYear % 100);
    return QString::fromLatin1(text, out - text);
}

bool ParseDateParts(const QString& sText, QDate& date, QTime& time) {
    // "h:mm:ss d/mmm/yyyy", hour and day with one or two digits, blanks around it ignored. Read by
    // hand: the memo list reads one for every memo it shows.
    const QStringView text = QStringView(sText).trimmed();
    qsizetype pos = 0;
    auto number = [&](int iMinDigits, int iMaxDigits, int& value) {
        value = 0;
        int digits = 0;
        while (digits < iMaxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos].unicode() - '0');
            ++pos;
            ++digits;
        }
        return digits >= iMinDigits;
    };
    auto separator = [&](char c) { return pos < text.size() && text[pos++] == QLatin1Char(c); };
    int hour = 0, minute = 0, second = 0, day = 0, year = 0, month = 0;
    if (!number(1, 2, hour) || !separator(':') || !number(2, 2, minute) || !separator(':') || !number(2, 2, second) ||
        !separator(' ') || !number(1, 2, day) || !separator('/') || pos + 3 > text.size())
        return false;
    const QStringView monthText = text.sliced(pos, 3);
    pos += 3;
    month = MonthNumber(monthText);
    if (!separator('/') || !number(4, 4, year) || pos != text.size())
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return date.isValid() && time.isValid();
}

QDateTime ParseDateText(const QString& sText) {
    QDate date;
    QTime time;
    if (!ParseDateParts(sText, date, time))
        return {};
    return QDateTime(date, time);
}

QString FormatMemoStamp(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return TwoDigits(d.year() % 100) + TwoDigits(d.month()) + TwoDigits(d.day()) + '-' + TwoDigits(t.hour()) +
           TwoDigits(t.minute()) + TwoDigits(t.second());
}

} // namespace modDateText
