// A library the leak check's test loads at run time, as the graphics driver is loaded: its thread-locals
// live in a block of their own for each thread, made the first time the thread reaches them.
#include <cstdlib>

namespace {
thread_local char scratch[24];
thread_local void* kept = nullptr;
} // namespace

// Reaches this thread's block, and keeps a heap block that nothing but the thread-local points to.
extern "C" __attribute__((visibility("default"))) void* TouchThreadLocals() {
    scratch[0] = 1;
    if (kept == nullptr) {
        kept = std::malloc(100);
    }
    return kept;
}
