// A lock for a few instructions' worth of work that many threads take often, such as handing out room
// from a shared store: a thread that finds it held looks again after a pause instead of sleeping, which
// would cost both threads a system call for a wait far shorter than one.
#pragma once

#include <atomic>
#include <thread>

// A moment's pause between two looks at something another thread is about to change.
inline void PauseToLookAgain() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

class SpinLock {
public:
    void lock() noexcept {
        int looks = 0;
        while (held.exchange(true, std::memory_order_acquire)) {
            while (held.load(std::memory_order_relaxed)) {
                // A holder that stays longer than a few hundred looks has lost its processor: this thread
                // offers its own between looks, so that the holder can finish.
                if (++looks < MostPausedLooks) {
                    PauseToLookAgain();
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    bool try_lock() noexcept {
        return !held.load(std::memory_order_relaxed) && !held.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { held.store(false, std::memory_order_release); }

private:
    static constexpr int MostPausedLooks = 256;
    std::atomic<bool> held{false};
};
