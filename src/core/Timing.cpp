#include "core/Timing.h"

#include "platform/system/Clock.h"

namespace {

int64_t s_start = -1;

} // namespace

void TimeInit() { s_start = Platform::PerformanceCounter(); }

int64_t TimeMs() {
    if (s_start < 0) {
        TimeInit();
    }
    int64_t elapsed = Platform::PerformanceCounter() - s_start;
    int64_t frequency = Platform::PerformanceFrequency();
    // Whole seconds and the remainder apart, so that the product cannot overflow.
    return elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency;
}
