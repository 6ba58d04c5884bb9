// The program's one pool of worker threads, for work that splits into items that do not depend on each
// other: the software device's bands of a frame, the lightmap build. The thread that asks for the work
// takes part in it and gets control back when every item is done, so to the rest of the program a run is
// one ordinary call. An item must be a pure function of its inputs that writes only its own part of the
// output; then the result is the same, byte for byte, whatever the number of threads or the order in
// which the items ran.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class WorkerPool {
public:
    // The program's pool, made on first use with one thread per processor the process may run on.
    static WorkerPool& Get();

    // A pool of count threads, the caller's included (0: one per processor).
    explicit WorkerPool(int32_t count = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads that work on a run, the caller's included; at least 1.
    int32_t GetThreadCount() const { return int32_t(workers.size()) + 1; }
    // 0 for one per processor; 1 runs every item on the caller's thread. Called between runs only.
    void SetThreadCount(int32_t count);

    // Calls work(i) once for every i from 0 to count - 1, spread over the pool's threads and the caller's,
    // and returns when every call has returned. Items are handed out in rising order, each to the first
    // thread that is free. A run asked for from inside an item, or while another thread's run is going
    // on, does its items on the asking thread, in order.
    template <typename Work> void Run(int32_t count, Work&& work) {
        RunItems(
            count,
            [](void* workContext, int32_t item) { (*static_cast<std::remove_reference_t<Work>*>(workContext))(item); },
            &work, nullptr, nullptr, 0);
    }

    // As Run; and once the caller's thread has no item left to take while other threads still work on
    // theirs, it calls wait() about every intervalMs milliseconds until they are done. A computation on
    // the user interface thread answers its windows this way while the pool works for it; the items
    // that the caller's thread runs itself must do the same between their steps.
    template <typename Work, typename Wait>
    void RunWhileWaiting(int32_t count, Work&& work, Wait&& wait, uint32_t intervalMs) {
        RunItems(
            count,
            [](void* workContext, int32_t item) { (*static_cast<std::remove_reference_t<Work>*>(workContext))(item); },
            &work, [](void* waitContext) { (*static_cast<std::remove_reference_t<Wait>*>(waitContext))(); }, &wait,
            intervalMs);
    }

    // Starts a run of work(i) for i from 0 to count - 1 on the pool's other threads and returns at once,
    // so that the caller can do something else meanwhile. True when the workers took it: work must then
    // stay alive until the caller's Join, and no other run starts before that. False when they cannot
    // (a pool of one thread, a launch from inside an item or while another run is going on): the items
    // ran on the caller's thread, in order, before Launch returned.
    template <typename Work> bool Launch(int32_t count, Work& work) {
        return LaunchItems(
            count, [](void* workContext, int32_t item) { (*static_cast<Work*>(workContext))(item); }, &work);
    }
    // As Launch, for a run that the caller lengthens while it goes on (Grow), as the items come to be: a
    // worker that finds no item left sleeps until more come or the caller joins, instead of leaving the
    // run; the first few of them wait a moment awake before they sleep. count may be 0. False as for Launch: the count
    // items ran on the caller's thread, and the pool has no run that Grow could lengthen.
    template <typename Work> bool LaunchGrowing(int32_t count, Work& work) {
        return LaunchItems(
            count, [](void* workContext, int32_t item) { (*static_cast<Work*>(workContext))(item); }, &work, true);
    }
    // For the thread whose LaunchGrowing gave true, until it joins: the run has count items from now on,
    // those it had and the new ones after them (a count below the run's own changes nothing). The first
    // free thread takes each new item. What the new items read must be in place before the call.
    void Grow(int32_t count);
    // For the thread whose Launch gave true, until it joins: true when every item of the run so far is
    // done, so that Join would not wait.
    bool LaunchDone();
    // For the thread whose Launch gave true: takes the items of the run that no thread has taken yet and
    // returns when every item is done. The run is over then, and a growing one takes no more.
    void Join();
    // For the thread whose LaunchGrowing gave true, until it joins: takes items of the run as a worker
    // does until ready() holds; once none is left to take and ready() does not hold yet, await() waits for
    // it to, with AwaitValue on what the items store. Any item of the run may come to this thread
    // meanwhile. ready() must come to hold through the items given so far.
    template <typename Ready, typename Await> void HelpUntil(Ready&& ready, Await&& await) {
        HelpItems([](void* readyContext) { return (*static_cast<std::remove_reference_t<Ready>*>(readyContext))(); },
                  &ready, [](void* awaitContext) { (*static_cast<std::remove_reference_t<Await>*>(awaitContext))(); },
                  &await);
    }

    // For an item that needs a value that another item of the same run stores: waits until holds(value)
    // is true, spinning a moment and then asleep until the value changes. The other item stores the value
    // with memory_order_seq_cst, so that its wake-up cannot pass a thread that is just falling asleep, and
    // then wakes the waiters with Changed. The items it waits for must come earlier in the run, so that
    // threads have taken them already.
    template <typename T, typename Holds> static void AwaitValue(const std::atomic<T>& value, Holds&& holds) {
        T seen = value.load(std::memory_order_acquire);
        if (holds(seen)) {
            return;
        }
        auto looks = [&value, &holds, &seen] {
            seen = value.load(std::memory_order_acquire);
            return holds(seen);
        };
        if (Spin([](void* looksContext) { return (*static_cast<decltype(looks)*>(looksContext))(); }, &looks)) {
            return;
        }
        // A wait that outlasts the spin is one for a part or tile still being made, which takes far longer
        // than a thread takes to wake: asleep, it leaves the processor to the threads doing that work.
        // Counted among the sleepers before it looks once more, so that a store it does not see is one
        // whose Changed sees it counted and wakes it.
        valueSleepers.fetch_add(1, std::memory_order_seq_cst);
        seen = value.load(std::memory_order_seq_cst);
        while (!holds(seen)) {
            value.wait(seen, std::memory_order_acquire);
            seen = value.load(std::memory_order_acquire);
        }
        valueSleepers.fetch_sub(1, std::memory_order_relaxed);
    }
    // Wakes the threads in AwaitValue on the value, after its store. Most stores come while no thread
    // sleeps on any value, and then no system call is made.
    template <typename T> static void Changed(std::atomic<T>& value) {
        if (valueSleepers.load(std::memory_order_seq_cst) > 0) {
            value.notify_all();
        }
    }

private:
    // The threads asleep in AwaitValue, or about to be.
    static inline std::atomic<int> valueSleepers{0};

    using ItemFunction = void (*)(void* context, int32_t item);
    using WaitFunction = void (*)(void* context);
    using ReadyFunction = bool (*)(void* context);

    using AwaitFunction = void (*)(void* context);
    void HelpItems(ReadyFunction ready, void* readyContext, AwaitFunction await, void* awaitContext);
    // Looks at ready() for a few tens of microseconds, pausing between looks; whether it came to hold.
    static bool Spin(ReadyFunction ready, void* readyContext);

    void RunItems(int32_t count, ItemFunction function, void* context, WaitFunction waitFunction, void* waitContext,
                  uint32_t intervalMs);
    bool LaunchItems(int32_t count, ItemFunction function, void* context, bool grows = false);
    // Hands the run to the workers and wakes those asleep; false when they cannot take it (the items must
    // then run on the caller's thread).
    // A launch wakes one worker, which wakes the others: the launching thread goes back to its own work
    // after one wake-up instead of one for every worker.
    bool BeginRun(int32_t count, ItemFunction function, void* context, bool relayWake, bool grows);
    // Runs every item on the caller's thread, in order.
    static void RunAlone(int32_t count, ItemFunction function, void* context);
    // Takes items of the current run with the workers and waits for them; the run is over after it.
    void EndRun(WaitFunction waitFunction, void* waitContext, uint32_t intervalMs);
    void Start(int32_t count);
    void Stop();
    void WorkerLoop(uint32_t seen);
    // Takes items of the current run until none are left; of a growing one, until none are left after the
    // caller joined. With until, of a growing run only: until it holds or none is left now.
    void TakeItems(ReadyFunction until = nullptr, void* untilContext = nullptr);
    // Counts items this thread finished as done, and wakes the caller when they were the last.
    void CountDone(int32_t finished);
    // The next item of a growing run, -1 when every item given so far is taken.
    int32_t TakeGrownItem();
    // Waits for a growing run to have an item nobody took, or to be joined.
    void WaitForMore();
    // Wakes a worker asleep for more items of a growing run when those awake are fewer than the items
    // left untaken.
    void WakeOneMore(int32_t left);
    // Wakes the workers asleep for a run: all of them, or one that wakes the others.
    void WakeWorkers(bool all);

    std::vector<std::thread> workers;
    // Sleeping: workers waiting for a run, the caller waiting for the last item.
    std::mutex mutex;
    std::condition_variable wake;        // a run started, or the pool stops
    std::condition_variable done;        // the current run's last item returned
    std::condition_variable more;        // a growing run grew, or its caller joins
    std::atomic<uint32_t> generation{0}; // counts runs; a worker takes part once in each
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false}; // a caller has the pool for its run
    std::atomic<bool> relay{false};   // the first worker to wake wakes the others
    // The workers may take items of the run. A worker counts itself in inside before it looks, and a run
    // changes the fields below only while none is inside, so that a worker late for one run never reads
    // the next one half made.
    std::atomic<bool> open{false};
    std::atomic<int32_t> inside{0};

    // The current run. Items are handed out by one shared counter: a frame's run has a few hundred tiles of
    // a few microseconds each, which a lock taken for every item would turn into a queue of threads. A
    // growing run's count goes up while workers take items, so there the counter moves only below it.
    ItemFunction function = nullptr;
    void* context = nullptr;
    bool growing = false;
    std::atomic<bool> joining{false}; // the caller of a growing run joins: it takes no more items
    // Workers waiting awake for more, and asleep on more, each on a line of its own: the waiting workers
    // change idle at every wait, and a grow looks at sleepers, which seldom changes, and at idle only when
    // some sleep.
    alignas(64) std::atomic<int32_t> idle{0};
    alignas(64) std::atomic<int32_t> sleepers{0};
    alignas(64) std::atomic<int32_t> itemCount{0};
    alignas(64) std::atomic<int32_t> nextItem{0};
    // Items that have returned. A run is over when all have, whether or not every worker woke for it: a
    // worker the system is slow to wake does not hold the run up.
    alignas(64) std::atomic<int32_t> itemsDone{0};
};
