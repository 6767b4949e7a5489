#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for memo names, file times and ages. Tests pin it.
namespace modClock {

QDateTime Now();
// Now().date(), without the time-zone file being looked at again: only the first call of the
// process reads it.
QDate Today();
void SetNow(std::function<QDateTime()> now);
void Reset();

} // namespace modClock
