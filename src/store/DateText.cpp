#include "store/DateText.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace modDateText {
namespace {
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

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

QDateTime ParseDateText(const QString& sText) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2}) (\\d{1,2})/([A-Za-z]{3})/(\\d{4})$"));
    const auto match = pattern.match(sText.trimmed());
    if (!match.hasMatch())
        return {};
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (match.captured(5).compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            month = i + 1;
    const QDate date(match.captured(6).toInt(), month, match.captured(4).toInt());
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid() || !time.isValid())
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
