#include "store/Clock.h"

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

void SetNow(std::function<QDateTime()> now) {
    Source() = std::move(now);
}

void Reset() {
    Source() = nullptr;
}

} // namespace modClock
