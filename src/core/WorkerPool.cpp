// The worker pool: threads that sleep until a run starts, take items one at a time under the pool's lock,
// and report back when the run has no items left.
#include "core/WorkerPool.h"

#include "platform/System.h"

#include <algorithm>
#include <chrono>

namespace {

// Set while this thread runs an item, so that a run asked for from inside one stays on this thread.
thread_local bool t_inItem = false;

} // namespace

WorkerPool& WorkerPool::Get() {
    static WorkerPool pool;
    return pool;
}

WorkerPool::WorkerPool(int32_t count) { Start(count); }

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::SetThreadCount(int32_t count) {
    Stop();
    Start(count);
}

void WorkerPool::Start(int32_t count) {
    const int32_t threads = count > 0 ? count : std::max(1, Platform::ProcessorCount());
    stopping = false;
    workers.reserve(size_t(threads - 1));
    // No run is going on, so every worker starts from the generation of now and takes part in the next.
    const uint64_t current = generation;
    for (int32_t i = 1; i < threads; ++i) {
        workers.emplace_back([this, current] { WorkerLoop(current); });
    }
}

void WorkerPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    workers.clear();
}

void WorkerPool::RunItems(int32_t count, ItemFunction itemFunction, void* itemContext, WaitFunction waitFunction,
                          void* waitContext, uint32_t intervalMs) {
    if (count <= 0) {
        return;
    }
    bool alone = workers.empty() || count == 1 || t_inItem;
    if (!alone) {
        std::lock_guard<std::mutex> lock(mutex);
        alone = running;
        if (!alone) {
            running = true;
            function = itemFunction;
            context = itemContext;
            itemCount = count;
            nextItem = 0;
            busy = int32_t(workers.size());
            ++generation;
        }
    }
    if (alone) {
        const bool outer = t_inItem;
        t_inItem = true;
        for (int32_t item = 0; item < count; ++item) {
            itemFunction(itemContext, item);
        }
        t_inItem = outer;
        return;
    }
    wake.notify_all();
    TakeItems();
    std::unique_lock<std::mutex> lock(mutex);
    if (waitFunction == nullptr) {
        done.wait(lock, [this] { return busy == 0; });
    } else {
        const auto interval = std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 1));
        while (!done.wait_for(lock, interval, [this] { return busy == 0; })) {
            // The waiting is done without the lock, so that the workers can finish meanwhile.
            lock.unlock();
            waitFunction(waitContext);
            lock.lock();
        }
    }
    running = false;
    function = nullptr;
    context = nullptr;
}

void WorkerPool::TakeItems() {
    t_inItem = true;
    for (;;) {
        int32_t item = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (nextItem >= itemCount) {
                break;
            }
            item = nextItem++;
        }
        function(context, item);
    }
    t_inItem = false;
}

void WorkerPool::WorkerLoop(uint64_t seen) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) {
                return;
            }
            seen = generation;
        }
        TakeItems();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (--busy == 0) {
                done.notify_one();
            }
        }
    }
}
