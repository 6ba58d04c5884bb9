// Clocks and local time: a monotonic millisecond clock, a high-resolution performance counter, the
// local wall-clock time and sleeping.
#pragma once

#include <cstdint>

namespace Platform {

// Milliseconds of a monotonic clock with an arbitrary start; wraps like a 32-bit tick count.
uint32_t TickCountMs();

// A monotonic high-resolution counter and its ticks per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

struct LocalTime {
    int year = 0;   // four digits
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 60
};

LocalTime GetLocalTime();

// The wall-clock time in nanoseconds since the epoch, as file modification times count it.
int64_t WallClockNanoseconds();

void SleepMs(uint32_t milliseconds);

} // namespace Platform
