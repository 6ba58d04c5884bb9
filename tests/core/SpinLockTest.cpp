// The spin lock: while one thread holds it no other gets it, however many threads contend for it.
#include "core/SpinLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

TEST(SpinLock, KeepsOutEveryOtherThreadWhileHeld) {
    // More threads than this machine may have processors, so that holders lose theirs while they hold it:
    // each adds to two counts that only agree when no other thread is between its two additions.
    SpinLock lock;
    long first = 0;
    long second = 0;
    long disagreed = 0;
    constexpr int Threads = 24;
    constexpr int Rounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                const std::lock_guard<SpinLock> held(lock);
                disagreed += first != second ? 1 : 0;
                ++first;
                std::atomic_signal_fence(std::memory_order_seq_cst);
                ++second;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(disagreed, 0);
    EXPECT_EQ(first, long(Threads) * Rounds);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
}
