// The worker pool: every item of a run is done exactly once whatever the number of threads, runs really
// spread over several threads, a run asked for from inside an item or beside another run stays on its
// thread, many short runs in a row (the way frames use the pool) neither lose nor repeat an item, and a
// growing run hands each item over as it comes, wakes every worker for a burst of them and does every one once;
// an item waiting for an earlier one's value wakes when it is stored.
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

// Growing runs, the way the software device hands over each part of a frame as it is made: the caller
// launches with a few items or none, adds the rest one or a few at a time while the workers take them, and
// joins right after its last grow or after polling; runs of another thread go on beside.
TEST_P(WorkerPoolThreads, EveryItemAddedToAGrowingRunRunsOnce) {
    WorkerPool pool(GetParam());
    constexpr int32_t MostItems = 60;
    std::vector<int32_t> counts(MostItems);
    std::vector<std::atomic<int32_t>> besideCounts(40);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> besideRuns{0};
    std::thread beside([&] {
        while (!stop.load()) {
            pool.Run(40, [&](int32_t item) { besideCounts[size_t(item)].fetch_add(1); });
            besideRuns.fetch_add(1);
        }
    });
    auto work = [&counts](int32_t item) { counts[size_t(item)] += 1; };
    int32_t onWorkers = 0;
    for (int32_t run = 0; run < 1500; ++run) {
        counts.assign(MostItems, 0);
        const int32_t items = run % MostItems;
        int32_t given = std::min(items, run % 3);
        const bool grows = pool.LaunchGrowing(given, work);
        onWorkers += grows ? 1 : 0;
        while (given < items) {
            const int32_t more = std::min(items, given + 1 + run % 4);
            volatile int32_t busyWork = 0;
            for (int32_t i = 0; i < run % 200; ++i) {
                busyWork = busyWork + i;
            }
            if (grows) {
                pool.Grow(more);
                // A count below the run's own changes nothing.
                pool.Grow(given);
            } else {
                // Items of a run the workers did not take run on the caller.
                for (int32_t item = given; item < more; ++item) {
                    work(item);
                }
            }
            given = more;
        }
        if (grows) {
            if (run % 5 == 0) {
                while (!pool.LaunchDone()) {
                    std::this_thread::yield();
                }
            }
            pool.Join();
        }
        for (int32_t item = 0; item < MostItems; ++item) {
            ASSERT_EQ(counts[size_t(item)], item < items ? 1 : 0) << "run " << run << " item " << item;
        }
    }
    // On a busy machine the thread beside may not have been scheduled while the runs above went by; a run
    // of its own always ends (beside another run it runs on that thread), so it gets its turn.
    while (besideRuns.load() == 0) {
        std::this_thread::yield();
    }
    stop = true;
    beside.join();
    for (const std::atomic<int32_t>& count : besideCounts) {
        EXPECT_GT(count.load(), 0);
    }
    if (pool.GetThreadCount() == 1) {
        EXPECT_EQ(onWorkers, 0);
    } else {
        // Without the runs beside, the workers take a growing run.
        counts.assign(MostItems, 0);
        ASSERT_TRUE(pool.LaunchGrowing(0, work));
        pool.Grow(MostItems);
        pool.Join();
        EXPECT_EQ(counts, std::vector<int32_t>(MostItems, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, WorkerPoolThreads, ::testing::Values(1, 2, 3, 0));

TEST(WorkerPool, AGrowingRunHandsEachItemOverAsItComes) {
    WorkerPool pool(3);
    // Each item tells the caller it ran; the caller waits for that before it grows the run again, long
    // enough for the workers to fall asleep in between. A pool that ran the items only at the join, or a
    // worker that did not wake for a grow, would time out.
    constexpr int32_t Items = 4;
    std::vector<std::atomic<bool>> ran(Items);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onCaller{false};
    auto work = [&](int32_t item) {
        onCaller = onCaller || std::this_thread::get_id() == caller;
        ran[size_t(item)] = true;
    };
    ASSERT_TRUE(pool.LaunchGrowing(1, work));
    bool met = true;
    for (int32_t item = 0; item < Items && met; ++item) {
        if (item > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pool.Grow(item + 1);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ran[size_t(item)].load() && met) {
            met = std::chrono::steady_clock::now() < deadline;
            std::this_thread::yield();
        }
        EXPECT_TRUE(met) << "item " << item << " waited for the join";
    }
    pool.Join();
    EXPECT_FALSE(onCaller.load());

    // A run grown to nothing ends at its join, and the pool takes the next run.
    auto nothing = [](int32_t) { ADD_FAILURE() << "an item of a run of none"; };
    ASSERT_TRUE(pool.LaunchGrowing(0, nothing));
    EXPECT_TRUE(pool.LaunchDone());
    pool.Join();
    std::vector<int32_t> after(20, 0);
    pool.Run(20, [&](int32_t item) { after[size_t(item)] += 1; });
    EXPECT_EQ(after, std::vector<int32_t>(20, 1));
}

TEST(WorkerPool, AGrowingRunWakesEveryWorkerForABurstOfItems) {
    WorkerPool pool(5);
    // The workers fall asleep before the run grows by one item for each of them at once, and every item
    // waits for all of them to have started: the caller does not join before, so a grow that left some
    // workers asleep would time out.
    constexpr int32_t Items = 4;
    std::atomic<int32_t> arrived{0};
    std::atomic<bool> met{true};
    auto work = [&](int32_t) {
        arrived.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived.load() < Items) {
            if (std::chrono::steady_clock::now() > deadline) {
                met = false;
                return;
            }
            std::this_thread::yield();
        }
    };
    for (const int32_t round : {0, 1}) {
        arrived = 0;
        ASSERT_TRUE(pool.LaunchGrowing(0, work)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pool.Grow(Items);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (arrived.load() < Items && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        pool.Join();
        EXPECT_TRUE(met.load()) << "round " << round;
    }
}

TEST(WorkerPool, TheCallerHelpingAGrowingRunTakesItsItemsUntilItsWaitIsOver) {
    WorkerPool pool(2);
    // The one worker is held in the first item until the third has run: only the caller, helping while it
    // waits for the second, can take those two. It stops helping once the second has run, whatever is
    // left; the join does the rest, every item once.
    constexpr int32_t Items = 6;
    std::vector<std::atomic<int32_t>> counts(Items);
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> gaveUp{false};
    auto work = [&](int32_t item) {
        if (item == 0) {
            firstStarted = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (counts[2].load() == 0 && !gaveUp) {
                gaveUp = std::chrono::steady_clock::now() > deadline;
                std::this_thread::yield();
            }
        }
        counts[size_t(item)].fetch_add(1);
    };
    ASSERT_TRUE(pool.LaunchGrowing(1, work));
    while (!firstStarted.load()) {
        std::this_thread::yield();
    }
    pool.Grow(3);
    auto ready = [&] { return counts[1].load() == 1 && counts[2].load() == 1; };
    pool.HelpUntil(ready, [&] {
        while (!ready()) {
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(counts[1].load(), 1);
    EXPECT_EQ(counts[2].load(), 1);
    pool.Grow(Items);
    pool.Join();
    EXPECT_FALSE(gaveUp.load()) << "the caller did not take the items it waited for";
    for (int32_t item = 0; item < Items; ++item) {
        EXPECT_EQ(counts[size_t(item)].load(), 1) << "item " << item;
    }
}

TEST(WorkerPool, AnItemAwaitingAnEarlierOnesValueWakesWhenItIsStored) {
    WorkerPool pool(4);
    // Each odd item waits for the value of the even one before it, which stores it at once, after a
    // moment (the waiter is still spinning) or after long enough for the waiter to be asleep. A wake-up
    // lost between a waiter's last look and its sleep would hang the run.
    constexpr int32_t Items = 60;
    std::vector<std::atomic<int32_t>> values(Items);
    std::vector<int32_t> seen(Items, -1);
    for (int32_t round = 0; round < 20; ++round) {
        for (std::atomic<int32_t>& value : values) {
            value.store(0);
        }
        pool.Run(Items, [&](int32_t item) {
            if (item % 2 == 0) {
                const int32_t delay = (item / 2 + round) % 3;
                if (delay > 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(delay == 1 ? 5 : 2000));
                }
                values[size_t(item)].store(item + 1, std::memory_order_seq_cst);
                WorkerPool::Changed(values[size_t(item)]);
            } else {
                WorkerPool::AwaitValue(values[size_t(item - 1)], [](int32_t value) { return value != 0; });
                seen[size_t(item)] = values[size_t(item - 1)].load();
            }
        });
        for (int32_t item = 1; item < Items; item += 2) {
            ASSERT_EQ(seen[size_t(item)], item) << "round " << round << " item " << item;
        }
    }
}

TEST(WorkerPool, AJoinDoesTheItemsAddedJustBefore) {
    WorkerPool pool(4);
    // The workers are still busy with the first items when the caller adds many more and joins at once:
    // the join takes what is left with them and returns once every item has.
    std::vector<std::atomic<int32_t>> counts(500);
    auto work = [&](int32_t item) {
        if (item < 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        counts[size_t(item)].fetch_add(1);
    };
    for (int32_t round = 0; round < 20; ++round) {
        for (std::atomic<int32_t>& count : counts) {
            count = 0;
        }
        ASSERT_TRUE(pool.LaunchGrowing(3, work));
        for (int32_t count = 10; count <= 500; count += 10) {
            pool.Grow(count);
        }
        pool.Join();
        for (size_t item = 0; item < counts.size(); ++item) {
            ASSERT_EQ(counts[item].load(), 1) << "round " << round << " item " << item;
        }
    }
}

TEST(WorkerPool, RunsAskedForBesideAGrowingRunStayOnTheirThread) {
    WorkerPool pool(3);
    const std::thread::id caller = std::this_thread::get_id();
    // A growing launch from inside an item runs its items on that thread at once, in order.
    std::vector<std::vector<int32_t>> inner(4);
    std::vector<uint8_t> innerLaunched(4, 0);
    pool.Run(4, [&](int32_t item) {
        auto sub = [&, item](int32_t s) { inner[size_t(item)].push_back(s); };
        innerLaunched[size_t(item)] = pool.LaunchGrowing(3, sub) ? 1 : 0;
    });
    for (size_t item = 0; item < inner.size(); ++item) {
        EXPECT_EQ(innerLaunched[item], 0);
        EXPECT_EQ(inner[item], (std::vector<int32_t>{0, 1, 2}));
    }

    // While the caller's growing run is open, its own runs and launches stay on it, in order.
    std::atomic<int32_t> grownDone{0};
    auto grown = [&](int32_t) { grownDone.fetch_add(1); };
    ASSERT_TRUE(pool.LaunchGrowing(2, grown));
    std::vector<int32_t> order;
    bool elsewhere = false;
    pool.Run(6, [&](int32_t item) {
        order.push_back(item);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(elsewhere);
    std::vector<int32_t> launched;
    auto more = [&](int32_t item) { launched.push_back(item); };
    EXPECT_FALSE(pool.LaunchGrowing(2, more));
    EXPECT_EQ(launched, (std::vector<int32_t>{0, 1}));
    pool.Grow(5);
    pool.Join();
    EXPECT_EQ(grownDone.load(), 5);
}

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
