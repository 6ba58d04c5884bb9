/*
 * Checks the clock calls against each other and against plain ranges: both counters over 1000
 * readings in a tight loop, a sleep measured by both counters around it, and the local time field
 * by field.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, CountersNeverRunBackwards) {
    int64_t lastCounter = Platform::PerformanceCounter();
    uint32_t lastTick = Platform::TickCountMs();
    for (int i = 0; i < 1000; ++i) {
        int64_t counter = Platform::PerformanceCounter();
        uint32_t tick = Platform::TickCountMs();
        EXPECT_GE(counter, lastCounter);
        // Unsigned difference, as callers take it, so that a wrap of the 32-bit tick count is no step back.
        EXPECT_LT(uint32_t(tick - lastTick), 0x80000000u);
        lastCounter = counter;
        lastTick = tick;
    }
    EXPECT_GT(Platform::PerformanceFrequency(), 0);
}

TEST(Clock, SleepLastsAtLeastTheAskedTime) {
    // Zero must return too, and 1005 goes past a full second.
    for (uint32_t ms : {0u, 1u, 30u, 1005u}) {
        int64_t start = Platform::PerformanceCounter();
        uint32_t startTick = Platform::TickCountMs();
        Platform::SleepMs(ms);
        int64_t elapsed = Platform::PerformanceCounter() - start;
        // Multiplied out so that no division rounds a short sleep up: elapsed / frequency >= ms /
        // 1000.
        EXPECT_GE(elapsed * 1000, int64_t(ms) * Platform::PerformanceFrequency()) << ms << " ms";
        EXPECT_GE(uint32_t(Platform::TickCountMs() - startTick), ms) << ms << " ms";
    }
}

TEST(Clock, LocalTimeFieldsAreInRange) {
    Platform::LocalTime t = Platform::GetLocalTime();
    EXPECT_GE(t.year, 2000);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    // 60 leaves room for a leap second.
    EXPECT_LE(t.second, 60);
}
