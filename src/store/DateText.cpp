#include "store/DateText.h"

#include <QRegularExpression>
#include <array>
#include <cstdio>

namespace modDateText {
namespace {
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString FormatDateText(const QDateTime& dt) {
    // Written into a buffer: every memo of a folder being opened gets one.
    const QDate d = dt.date();
    const QTime t = dt.time();
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d %d/%s/%04d", t.hour(), t.minute(), t.second(),
                                     d.day(), kMonths[d.month() - 1], d.year());
    return QString::fromLatin1(text, length);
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
