/*
 * Reads the monotonic clock for ticks and the performance counter and the system's real-time clock
 * for dates, so measured spans stay unaffected when the date is set.
 */
#include "platform/system/Clock.h"

#include <ctime>

namespace Platform {

namespace {

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
uint32_t TickCountMs() { return uint32_t(MonotonicNs() / 1000000); }

int64_t PerformanceCounter() { return MonotonicNs(); }

int64_t PerformanceFrequency() { return 1000000000; }

int64_t WallClockNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + int64_t(now.tv_nsec);
}

LocalTime GetLocalTime() {
    time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    return t;
}

void SleepMs(uint32_t milliseconds) {
    timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps on for
    // just that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace Platform
