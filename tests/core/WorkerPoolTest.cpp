// The worker pool: every item of a run is done exactly once whatever the number of threads, runs really
// spread over several threads, a run asked for from inside an item or beside another run stays on its
// thread, and many short runs in a row (the way frames use the pool) neither lose nor repeat an item.
#include "core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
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

// Launched runs, the way the software device draws one part of a frame while it records the next: the
// caller keeps working, polls, joins, and launches again, with runs of other threads going on beside.
TEST_P(WorkerPoolThreads, LaunchedRunsDoEveryItemOnceWhileTheCallerWorks) {
    WorkerPool pool(GetParam());
    std::vector<int32_t> lists[2];
    std::vector<std::atomic<int32_t>> besideCounts(40);
    std::atomic<bool> stop{false};
    // Another thread's runs take the pool now and then: a launch beside one runs on the caller.
    std::thread beside([&] {
        while (!stop.load()) {
            pool.Run(40, [&](int32_t item) { besideCounts[size_t(item)].fetch_add(1); });
        }
    });
    int32_t launchedOnWorkers = 0;
    bool joined = true;
    std::vector<int32_t>* drawing = nullptr;
    std::function<void(int32_t)> launched;
    for (int32_t run = 0; run < 3000; ++run) {
        std::vector<int32_t>& list = lists[run % 2];
        const int32_t items = 1 + run % 37;
        list.assign(size_t(items), 0);
        // The caller's own work meanwhile, on the other list only.
        volatile int32_t busyWork = 0;
        for (int32_t i = 0; i < run % 50; ++i) {
            busyWork = busyWork + i;
        }
        if (!joined) {
            if (run % 3 != 0) {
                while (!pool.LaunchDone()) {
                    std::this_thread::yield();
                }
            }
            pool.Join();
            joined = true;
        }
        if (drawing != nullptr) {
            for (size_t item = 0; item < drawing->size(); ++item) {
                ASSERT_EQ((*drawing)[item], 1) << "run " << run << " item " << item;
            }
        }
        // Replaced only once the run before is joined.
        launched = [&list](int32_t item) { list[size_t(item)] += 1; };
        const bool onWorkers = pool.Launch(items, launched);
        launchedOnWorkers += onWorkers ? 1 : 0;
        joined = !onWorkers;
        drawing = &list;
        if (!onWorkers) {
            for (int32_t item = 0; item < items; ++item) {
                ASSERT_EQ(list[size_t(item)], 1) << "run " << run << " ran on the caller";
            }
        }
    }
    if (!joined) {
        pool.Join();
    }
    for (int32_t value : *drawing) {
        EXPECT_EQ(value, 1);
    }
    stop = true;
    beside.join();
    // The runs beside may have held the pool at every launch above; with nothing beside it, a launch goes to
    // the workers wherever there are any.
    std::vector<int32_t> alone(8, 0);
    launched = [&alone](int32_t item) { alone[size_t(item)] += 1; };
    if (pool.Launch(8, launched)) {
        pool.Join();
        ++launchedOnWorkers;
    }
    EXPECT_EQ(alone, std::vector<int32_t>(8, 1));
    if (pool.GetThreadCount() == 1) {
        EXPECT_EQ(launchedOnWorkers, 0);
    } else {
        EXPECT_GT(launchedOnWorkers, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, WorkerPoolThreads, ::testing::Values(1, 2, 3, 0));

TEST(WorkerPool, ALaunchedRunGoesOnWhileTheCallerWaitsForIt) {
    WorkerPool pool(3);
    // The item waits for the caller: a launch that ran its items before returning would time out.
    std::atomic<bool> callerWent{false};
    std::atomic<bool> met{true};
    auto work = [&](int32_t) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!callerWent.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                met = false;
                return;
            }
            std::this_thread::yield();
        }
    };
    ASSERT_TRUE(pool.Launch(1, work));
    callerWent = true;
    pool.Join();
    EXPECT_TRUE(met.load());
    // The poll does not wait for the pool's lock, which a worker waking late for the finished run may still
    // hold for a moment: once it is free the run reads as done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool done = pool.LaunchDone();
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        done = pool.LaunchDone();
    }
    EXPECT_TRUE(done);
}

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
