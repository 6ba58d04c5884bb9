// The program's one pool of worker threads, for work that splits into items that do not depend on each
// other: the software device's bands of a frame, the lightmap build. The thread that asks for the work
// takes part in it and gets control back when every item is done, so to the rest of the program a run is
// one ordinary call. An item must be a pure function of its inputs that writes only its own part of the
// output; then the result is the same, byte for byte, whatever the number of threads or the order in
// which the items ran.
#pragma once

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

private:
    using ItemFunction = void (*)(void* context, int32_t item);
    using WaitFunction = void (*)(void* context);

    void RunItems(int32_t count, ItemFunction function, void* context, WaitFunction waitFunction, void* waitContext,
                  uint32_t intervalMs);
    void Start(int32_t count);
    void Stop();
    void WorkerLoop(uint64_t seen);
    // Takes items of the current run until none are left.
    void TakeItems();

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake; // a run started, or the pool stops
    std::condition_variable done; // a worker finished its part of the run
    uint64_t generation = 0;      // counts runs; a worker takes part once in each
    int32_t busy = 0;             // workers still in the current run
    bool stopping = false;
    bool running = false; // a run is going on

    // The current run. The next item is taken under the mutex: runs have a few dozen items at most per
    // frame, and each is worth far more than the lock.
    ItemFunction function = nullptr;
    void* context = nullptr;
    int32_t itemCount = 0;
    int32_t nextItem = 0;
};
