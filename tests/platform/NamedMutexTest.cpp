/*
 * Checks a mutex known by name through its lock file, both between two objects in one process and
 * between processes. A helper forks a child that takes the lock and reports through a pipe, so the
 * parent goes on only once the lock is held. The tests then end the owner by release, destruction
 * or SIGKILL and ask whether another object can take over. Lock paths depend on XDG_RUNTIME_DIR
 * and XDG_CONFIG_HOME, which must be set beforehand.
 */
#include "platform/system/NamedMutex.h"

#include "platform/system/Process.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that takes the mutex, tells the parent through a pipe and then waits to be killed.
pid_t StartHolder(const char* name) {
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        std::unique_ptr<Platform::NamedMutex> mutex = Platform::NamedMutex::Create(name);
        char answer = mutex && mutex->Wait(0) ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // The child never leaves this loop, so the mutex is not destroyed in the ordinary way and
        // only the kill ends its hold.
        for (;;) {
            pause();
        }
    }
    // With the parent's write end closed, a child that dies before answering makes read return 0
    // instead of blocking.
    close(ready[1]);
    char answer = 0;
    if (child < 0 || read(ready[0], &answer, 1) != 1 || answer != 'y') {
        // A child that answered 'n' is still pausing, so it has to be killed and reaped here.
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        child = -1;
    }
    close(ready[0]);
    return child;
}

} // namespace

TEST(NamedMutex, SecondOwnerWaitsUntilTheFirstReleases) {
    auto first = Platform::NamedMutex::Create("SameProcessMutex");
    auto second = Platform::NamedMutex::Create("SameProcessMutex");
    ASSERT_TRUE(first && second);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(first->GetLockPath(), std::string(runtime) + "/SameProcessMutex.lock");
    EXPECT_TRUE(first->Wait(0));
    EXPECT_TRUE(first->Wait(0)); // an owner asking again keeps it
    EXPECT_FALSE(second->Wait(50));
    EXPECT_FALSE(second->IsOwned());
    first->Release();
    EXPECT_TRUE(second->Wait(0));
    second.reset(); // destruction releases
    EXPECT_TRUE(first->Wait(0));
}

TEST(NamedMutex, LockDiesWithAKilledOwner) {
    pid_t holder = StartHolder("QuillmereMutex");
    ASSERT_GT(holder, 0);
    auto mutex = Platform::NamedMutex::Create("QuillmereMutex");
    ASSERT_TRUE(mutex);
    EXPECT_FALSE(mutex->Wait(1000)); // a second instance gives up after the program's wait
    kill(holder, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone before the lock is asked for again.
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(mutex->Wait(1000));
}

TEST(NamedMutex, StartedProgramsDoNotInheritTheLock) {
    auto owner = Platform::NamedMutex::Create("InheritMutex");
    ASSERT_TRUE(owner && owner->Wait(0));
    // The sleep outlives the owner, so a lock carried into it would make the Wait(0) below fail.
    Platform::ProcessId child = Platform::StartProcess({"sleep", "60"});
    ASSERT_NE(child, Platform::InvalidProcessId);
    owner.reset();
    auto next = Platform::NamedMutex::Create("InheritMutex");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->Wait(0));
    kill(child, SIGKILL);
    Platform::WaitProcess(child);
}

TEST(NamedMutex, FallsBackToTheConfigFolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(runtime && config);
    // Copied because unsetenv may invalidate the pointer getenv returned.
    std::string saved = runtime;
    unsetenv("XDG_RUNTIME_DIR");
    auto mutex = Platform::NamedMutex::Create("FallbackMutex");
    // Restored before the assertion, which would leave the test on failure with the variable still
    // unset.
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ASSERT_TRUE(mutex);
    EXPECT_EQ(mutex->GetLockPath(), std::string(config) + "/Tessaly/Quillmere/FallbackMutex.lock");
    EXPECT_TRUE(mutex->Wait(0));
}

TEST(NamedMutex, RefusesNamesThatLeaveTheFolder) {
    for (const char* name : {"", "..", "../Escape", "a/b", "with space"}) {
        EXPECT_FALSE(Platform::NamedMutex::Create(name)) << name;
    }
}
