// The worker pool: threads that wait a moment for the next run and then sleep until one starts, and take
// items one at a time from a shared counter; the run is over when its last item has returned.
#include "core/WorkerPool.h"

#include "core/SpinLock.h"

#include "platform/system/System.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Set while this thread runs an item, so that a run asked for from inside one stays on this thread.
thread_local bool t_inItem = false;

// How long a thread waits awake before it sleeps: a worker for the next run, the caller for the last
// items of its own. A frame asks for its runs a fraction of a millisecond apart; a sleeping thread takes
// longer than that to wake (and longer still on a busy machine), and one wake-up of every worker costs
// the waking thread about a tenth of a millisecond.
constexpr auto AwakeWait = std::chrono::microseconds(200);
// A yield that keeps the thread off its processor this long gave the processor to another thread that was
// waiting for one; with none waiting it comes back in about a microsecond.
constexpr auto BusyYield = std::chrono::microseconds(20);
// The most workers that wait awake for a growing run to grow; the others sleep at once. A frame's parts
// come one at a time, which a few awake workers take up as they come, and every worker more that waits
// awake for them only burns processor time. When more items come than those awake can take, sleepers
// are woken, and each worker that takes an item while more are left wakes one more.
constexpr int32_t MostAwakeForMore = 2;
// How many looks, a pause apart, a waiting thread takes at what it waits for before it looks at the clock.
constexpr int SpinLooks = 256;
// How long an item waits awake for a value another item stores (AwaitValue) before it sleeps until the
// value changes: long enough for a tile that waits for the tile before it, short against a part.
constexpr auto SpinWait = std::chrono::microseconds(30);

// Waits awake for ready() to hold, at most AwakeWait; whether it holds. It spins a moment, then offers its
// processor to any other thread that waits for one between looks. Once another thread has taken it up on
// that, the machine has more threads to run than processors: waiting awake would only take processor time
// from them, and the wait ends there, so that the caller sleeps instead.
template <typename Ready> bool WaitAwake(Ready&& ready) {
    for (int i = 0; i < SpinLooks; ++i) {
        if (ready()) {
            return true;
        }
        PauseToLookAgain();
    }
    const auto until = std::chrono::steady_clock::now() + AwakeWait;
    for (;;) {
        if (ready()) {
            return true;
        }
        const auto before = std::chrono::steady_clock::now();
        std::this_thread::yield();
        const auto after = std::chrono::steady_clock::now();
        if (after - before >= BusyYield || after >= until) {
            return ready();
        }
    }
}

} // namespace

bool WorkerPool::Spin(ReadyFunction ready, void* readyContext) {
    const auto until = std::chrono::steady_clock::now() + SpinWait;
    for (;;) {
        for (int i = 0; i < SpinLooks; ++i) {
            if (ready(readyContext)) {
                return true;
            }
            PauseToLookAgain();
        }
        if (std::chrono::steady_clock::now() >= until) {
            return ready(readyContext);
        }
    }
}

void WorkerPool::HelpItems(ReadyFunction ready, void* readyContext, AwaitFunction await, void* awaitContext) {
    if (growing && running.load(std::memory_order_relaxed) && !t_inItem) {
        TakeItems(ready, readyContext);
    }
    if (!ready(readyContext)) {
        await(awaitContext);
    }
}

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
    stopping.store(false);
    workers.reserve(size_t(threads - 1));
    // No run is going on, so every worker starts from the generation of now and takes part in the next.
    const uint32_t current = generation.load();
    for (int32_t i = 1; i < threads; ++i) {
        workers.emplace_back([this, current] { WorkerLoop(current); });
    }
}

void WorkerPool::Stop() {
    stopping.store(true);
    WakeWorkers(true);
    for (std::thread& worker : workers) {
        worker.join();
    }
    workers.clear();
}

void WorkerPool::WakeWorkers(bool all) {
    // Taking the lock orders the change the sleepers wait for before their look at it: a worker either
    // sees it before it sleeps or is asleep when the notification comes.
    { std::lock_guard<std::mutex> lock(mutex); }
    if (all) {
        wake.notify_all();
    } else {
        wake.notify_one();
    }
}

void WorkerPool::RunItems(int32_t count, ItemFunction itemFunction, void* itemContext, WaitFunction waitFunction,
                          void* waitContext, uint32_t intervalMs) {
    if (count <= 0) {
        return;
    }
    if (count == 1 || !BeginRun(count, itemFunction, itemContext, false, false)) {
        RunAlone(count, itemFunction, itemContext);
        return;
    }
    EndRun(waitFunction, waitContext, intervalMs);
}

bool WorkerPool::LaunchItems(int32_t count, ItemFunction itemFunction, void* itemContext, bool grows) {
    if (grows ? count < 0 : count <= 0) {
        return false;
    }
    if (!BeginRun(count, itemFunction, itemContext, true, grows)) {
        RunAlone(count, itemFunction, itemContext);
        return false;
    }
    return true;
}

bool WorkerPool::LaunchDone() {
    return itemsDone.load(std::memory_order_acquire) == itemCount.load(std::memory_order_relaxed);
}

void WorkerPool::Grow(int32_t count) {
    const int32_t before = itemCount.load(std::memory_order_relaxed);
    if (count <= before) {
        return;
    }
    // The store comes before the looks at the waiting workers, and a worker counts itself asleep before
    // its last look at the count: either it sees the new items or it is counted here. The workers still
    // waiting awake take the first new items; a sleeper wakes only for those beyond them, since a wake-up
    // costs the caller a call into the system.
    itemCount.store(count);
    const int32_t asleep = sleepers.load();
    if (asleep == 0) {
        return;
    }
    // The caller wakes two at most and goes back to its own work: each worker woken wakes one more while
    // items are left (TakeItems), so that the wake-ups spread over the workers.
    const int32_t wakes = std::min({asleep, count - before - idle.load(), int32_t(2)});
    if (wakes > 0) {
        { std::lock_guard<std::mutex> lock(mutex); }
        for (int32_t i = 0; i < wakes; ++i) {
            more.notify_one();
        }
    }
}

void WorkerPool::WakeOneMore(int32_t left) {
    // The store of the count came before the look at the sleepers (Grow), and a sleeper counts itself
    // before its last look at the count: a worker woken here either finds an item or sleeps again.
    if (sleepers.load() == 0 || idle.load() >= left) {
        return;
    }
    { std::lock_guard<std::mutex> lock(mutex); }
    more.notify_one();
}

void WorkerPool::Join() { EndRun(nullptr, nullptr, 0); }

bool WorkerPool::BeginRun(int32_t count, ItemFunction itemFunction, void* itemContext, bool relayWake, bool grows) {
    if (workers.empty() || t_inItem || running.exchange(true, std::memory_order_acquire)) {
        return false;
    }
    // A worker late for the run before may still be looking at it; it is gone in a moment unless the system
    // stopped it there.
    while (inside.load() != 0) {
        std::this_thread::yield();
    }
    function = itemFunction;
    context = itemContext;
    growing = grows;
    joining.store(false, std::memory_order_relaxed);
    itemCount.store(count, std::memory_order_relaxed);
    nextItem.store(0, std::memory_order_relaxed);
    itemsDone.store(0, std::memory_order_relaxed);
    relay.store(relayWake, std::memory_order_relaxed);
    open.store(true);
    generation.fetch_add(1);
    WakeWorkers(!relayWake);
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
    if (growing) {
        // The workers waiting for more leave once the items are taken.
        joining.store(true);
        if (sleepers.load() > 0) {
            { std::lock_guard<std::mutex> lock(mutex); }
            more.notify_all();
        }
    }
    TakeItems();
    auto finished = [this] {
        return itemsDone.load(std::memory_order_acquire) == itemCount.load(std::memory_order_relaxed);
    };
    if (!WaitAwake(finished)) {
        std::unique_lock<std::mutex> lock(mutex);
        if (waitFunction == nullptr) {
            done.wait(lock, finished);
        } else {
            const auto interval = std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 1));
            while (!done.wait_for(lock, interval, finished)) {
                // The waiting is done without the lock, so that the workers can finish meanwhile.
                lock.unlock();
                waitFunction(waitContext);
                lock.lock();
            }
        }
    }
    open.store(false);
    running.store(false, std::memory_order_release);
}

void WorkerPool::TakeItems(ReadyFunction until, void* untilContext) {
    t_inItem = true;
    // The items this thread has finished go into the shared count once it finds no item to take, not one
    // by one: every thread of the pool changing that count after each of a frame's few hundred items
    // would pass its line from one to the next all the time. The last item's thread finds none left right
    // after it, so the run is over as soon as before.
    int32_t finished = 0;
    for (;;) {
        if (until != nullptr && until(untilContext)) {
            break;
        }
        int32_t item;
        if (!growing) {
            item = nextItem.fetch_add(1, std::memory_order_relaxed);
            if (item >= itemCount.load(std::memory_order_relaxed)) {
                break;
            }
        } else {
            item = TakeGrownItem();
            if (const int32_t left = itemCount.load(std::memory_order_relaxed) - item - 1; item >= 0 && left > 0) {
                // More items are there than this thread takes now: a sleeper wakes for them.
                WakeOneMore(left);
            }
            if (item < 0 && until != nullptr) {
                break;
            }
            if (item < 0) {
                CountDone(finished);
                finished = 0;
                if (!joining.load()) {
                    WaitForMore();
                    continue;
                }
                // Whatever the caller gave before it joined is in the count now.
                item = TakeGrownItem();
                if (item < 0) {
                    break;
                }
            }
        }
        function(context, item);
        ++finished;
    }
    CountDone(finished);
    t_inItem = false;
}

void WorkerPool::CountDone(int32_t finished) {
    if (finished == 0) {
        return;
    }
    // A growing run is done only once its caller joins, so a count that grows past this one meanwhile
    // has its own last items to tell.
    if (itemsDone.fetch_add(finished, std::memory_order_acq_rel) + finished ==
        itemCount.load(std::memory_order_acquire)) {
        // The caller may be asleep on it.
        { std::lock_guard<std::mutex> lock(mutex); }
        done.notify_all();
    }
}

int32_t WorkerPool::TakeGrownItem() {
    // The acquiring read of the count sees whatever the caller put in place for the items before it grew.
    int32_t item = nextItem.load(std::memory_order_relaxed);
    while (item < itemCount.load(std::memory_order_acquire)) {
        if (nextItem.compare_exchange_weak(item, item + 1, std::memory_order_relaxed)) {
            return item;
        }
    }
    return -1;
}

void WorkerPool::WaitForMore() {
    auto ready = [this] { return nextItem.load(std::memory_order_relaxed) < itemCount.load() || joining.load(); };
    // Only the first few wait awake; the rest sleep at once.
    if (idle.fetch_add(1) < MostAwakeForMore) {
        const bool came = WaitAwake(ready);
        idle.fetch_sub(1);
        if (came) {
            return;
        }
    } else {
        idle.fetch_sub(1);
    }
    sleepers.fetch_add(1);
    {
        std::unique_lock<std::mutex> lock(mutex);
        more.wait(lock, ready);
    }
    sleepers.fetch_sub(1);
}

void WorkerPool::WorkerLoop(uint32_t seen) {
    auto called = [&] { return stopping.load(std::memory_order_relaxed) || generation.load() != seen; };
    for (;;) {
        if (!WaitAwake(called)) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, called);
        }
        if (stopping.load()) {
            return;
        }
        seen = generation.load();
        if (relay.exchange(false)) {
            WakeWorkers(true);
        }
        inside.fetch_add(1);
        // The run may have ended, and another begun, since the generation changed: only an open run's
        // items are taken, and while this worker is inside, the fields of the run stay as they are.
        if (open.load()) {
            TakeItems();
        }
        inside.fetch_sub(1);
    }
}
