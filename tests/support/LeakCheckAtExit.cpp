// The leak check at the end of a test program, with threads still running whose heap blocks only a loaded
// library's thread-locals point to (the graphics driver's threads are like that at the end of a test
// program). Run through run-test.sh, it passes when the checker neither crashes on those threads' blocks
// nor reports what they hold as leaked.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>

namespace {

// Enough threads that some blocks land on every offset the allocator gives.
constexpr int ThreadCount = 1500;

using Touch = void* (*)();
Touch touch = nullptr;
pthread_barrier_t touched;

void* RunThread(void*) {
    touch();
    pthread_barrier_wait(&touched);
    // Still running when the program ends.
    for (;;) {
        pthread_barrier_t never;
        pthread_barrier_init(&never, nullptr, 2);
        pthread_barrier_wait(&never);
    }
    return nullptr;
}

} // namespace

int main() {
    void* module = dlopen(QM_THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "the thread-local module did not load: %s\n", dlerror());
        return 2;
    }
    touch = reinterpret_cast<Touch>(dlsym(module, "TouchThreadLocals"));
    if (touch == nullptr) {
        std::fprintf(stderr, "the thread-local module has no TouchThreadLocals\n");
        return 2;
    }
    pthread_barrier_init(&touched, nullptr, ThreadCount + 1);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    for (int i = 0; i < ThreadCount; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, RunThread, nullptr) != 0) {
            std::fprintf(stderr, "thread %d of %d was not started\n", i, ThreadCount);
            return 2;
        }
    }
    pthread_barrier_wait(&touched);
    std::printf("%d threads hold blocks through the module's thread-locals; the leak check follows\n", ThreadCount);
    return 0;
}
