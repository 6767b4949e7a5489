/*
 * Now and Today read a settable function while one is installed through SetNow, and read the
 * system clock otherwise. Reset removes the function again.
 */
#include "store/Clock.h"

#include <ctime>

namespace modClock {
namespace {
std::function<QDateTime()>& Source() {
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

QDateTime Now() {
    return Source() ? Source()() : QDateTime::currentDateTime();
}

QDate Today() {
    if (Source())
        return Source()().date();
    const time_t now = std::time(nullptr);
    tm local{};
    if (!localtime_r(&now, &local))
        return QDateTime::currentDateTime().date();
    // tm counts years from 1900 and months from 0, so both are adjusted for QDate.
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void SetNow(std::function<QDateTime()> now) {
    Source() = std::move(now);
}

void Reset() {
    Source() = nullptr;
}

} // namespace modClock
