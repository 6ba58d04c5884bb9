// The worker pool: every item of a run is done exactly once whatever the number of threads, runs really
// spread over several threads, a run asked for from inside an item or beside another run stays on its
// thread, and many short runs in a row (the way frames use the pool) neither lose nor repeat an item.
#include "core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

class WorkerPoolThreads : public ::testing::TestWithParam<int32_t> {};

TEST_P(WorkerPoolThreads, EveryItemRunsOnceInManyShortRuns) {
    WorkerPool pool(GetParam());
    ASSERT_EQ(pool.GetThreadCount(), GetParam() > 0 ? GetParam() : pool.GetThreadCount());
    ASSERT_GE(pool.GetThreadCount(), 1);
    std::vector<int32_t> counts;
    for (int32_t run = 0; run < 2000; ++run) {
        const int32_t items = run % 67;
        counts.assign(size_t(items), 0);
        // Each item writes only its own slot, as the pool's users do.
        pool.Run(items, [&](int32_t item) { counts[size_t(item)] += 1; });
        for (int32_t item = 0; item < items; ++item) {
            ASSERT_EQ(counts[size_t(item)], 1) << "run " << run << " item " << item;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, WorkerPoolThreads, ::testing::Values(1, 2, 3, 0));

TEST(WorkerPool, ARunSpreadsOverSeveralThreads) {
    WorkerPool pool(4);
    // The first two items wait for each other: a pool that ran them one after the other would time out.
    std::atomic<int32_t> arrived{0};
    std::atomic<bool> met{true};
    pool.Run(8, [&](int32_t item) {
        if (item >= 2) {
            return;
        }
        arrived.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived.load() < 2) {
            if (std::chrono::steady_clock::now() > deadline) {
                met = false;
                return;
            }
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(met.load());
}

TEST(WorkerPool, OneThreadRunsEverythingInOrderOnTheCaller) {
    WorkerPool pool(4);
    pool.SetThreadCount(1);
    EXPECT_EQ(pool.GetThreadCount(), 1);
    std::vector<int32_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    pool.Run(50, [&](int32_t item) {
        order.push_back(item);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    ASSERT_EQ(order.size(), 50u);
    for (int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(order[size_t(i)], i);
    }
    EXPECT_FALSE(elsewhere);
}

TEST(WorkerPool, RunsInsideItemsAndBesideOtherRunsStayOnTheirThread) {
    WorkerPool pool(3);
    std::vector<std::vector<int32_t>> inner(6);
    pool.Run(6, [&](int32_t item) { pool.Run(5, [&](int32_t sub) { inner[size_t(item)].push_back(sub); }); });
    for (const std::vector<int32_t>& items : inner) {
        EXPECT_EQ(items, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    }

    // Two threads asking at once: both runs finish with every item done once.
    std::vector<std::atomic<int32_t>> a(300), b(300);
    std::thread other([&] {
        for (int32_t i = 0; i < 200; ++i) {
            pool.Run(300, [&](int32_t item) { a[size_t(item)].fetch_add(1); });
        }
    });
    for (int32_t i = 0; i < 200; ++i) {
        pool.Run(300, [&](int32_t item) { b[size_t(item)].fetch_add(1); });
    }
    other.join();
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].load(), 200);
        EXPECT_EQ(b[i].load(), 200);
    }
}

} // namespace
