// The worker pool: threads that sleep until a run starts and take items one at a time under the pool's
// lock; the run is over when its last item has returned.
#include "core/WorkerPool.h"

#include "platform/System.h"

#include <algorithm>
#include <chrono>
#include <utility>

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
    if (count == 1 || !BeginRun(count, itemFunction, itemContext, false)) {
        RunAlone(count, itemFunction, itemContext);
        return;
    }
    EndRun(waitFunction, waitContext, intervalMs);
}

bool WorkerPool::LaunchItems(int32_t count, ItemFunction itemFunction, void* itemContext) {
    if (count <= 0) {
        return false;
    }
    if (!BeginRun(count, itemFunction, itemContext, true)) {
        RunAlone(count, itemFunction, itemContext);
        return false;
    }
    return true;
}

bool WorkerPool::LaunchDone() {
    // Asked often while the workers take items under the lock: a busy lock means they are not done, and
    // the asking thread does not sleep on it.
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    return lock.owns_lock() && itemsDone == itemCount;
}

void WorkerPool::Join() { EndRun(nullptr, nullptr, 0); }

bool WorkerPool::BeginRun(int32_t count, ItemFunction itemFunction, void* itemContext, bool relayWake) {
    if (workers.empty() || t_inItem) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (running) {
            return false;
        }
        running = true;
        function = itemFunction;
        context = itemContext;
        itemCount = count;
        nextItem = 0;
        itemsDone = 0;
        ++generation;
        relay = relayWake;
    }
    if (relayWake) {
        wake.notify_one();
    } else {
        wake.notify_all();
    }
    return true;
}

void WorkerPool::RunAlone(int32_t count, ItemFunction itemFunction, void* itemContext) {
    const bool outer = t_inItem;
    t_inItem = true;
    for (int32_t item = 0; item < count; ++item) {
        itemFunction(itemContext, item);
    }
    t_inItem = outer;
}

void WorkerPool::EndRun(WaitFunction waitFunction, void* waitContext, uint32_t intervalMs) {
    TakeItems();
    std::unique_lock<std::mutex> lock(mutex);
    if (waitFunction == nullptr) {
        done.wait(lock, [this] { return itemsDone == itemCount; });
    } else {
        const auto interval = std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 1));
        while (!done.wait_for(lock, interval, [this] { return itemsDone == itemCount; })) {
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
        ItemFunction itemFunction = nullptr;
        void* itemContext = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!running || nextItem >= itemCount) {
                break;
            }
            item = nextItem++;
            itemFunction = function;
            itemContext = context;
        }
        itemFunction(itemContext, item);
        std::lock_guard<std::mutex> lock(mutex);
        if (++itemsDone == itemCount) {
            done.notify_all();
        }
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
            if (std::exchange(relay, false)) {
                wake.notify_all();
            }
        }
        TakeItems();
    }
}
