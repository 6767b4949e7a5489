#pragma once

#include <QDateTime>
#include <functional>

// The one source of "now" for memo names, file times and ages. Tests pin it.
namespace modClock {

QDateTime Now();
void SetNow(std::function<QDateTime()> now);
void Reset();

} // namespace modClock
