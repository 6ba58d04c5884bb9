// A program whose X server goes away ends at once with exit code 1: it neither crashes on the dead
// connection on its way out (which would start the crash reporter) nor waits on it for ever. The test
// starts a private X server of its own, a child with a window on it, and ends the server under the child.
#include "platform/Message.h"
#include "platform/Window.h"
#include "support/CrashChild.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Platform;

namespace {

constexpr const char* DisplayVariable = "QM_LOSS_DISPLAY";
constexpr const char* ReadyVariable = "QM_LOSS_READY";

// An X server without files: no lock file and no socket in the file system, only the abstract socket,
// on the first free display number, which it tells through a pipe.
struct PrivateXServer {
    pid_t pid = -1;
    int display = -1;

    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolock", "-nolisten", "unix", "-nolisten", "tcp",
                   "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return false;
        }
        std::string text;
        pollfd wait{fds[0], POLLIN, 0};
        while (text.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
            char buffer[16];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            text.append(buffer, size_t(got));
        }
        close(fds[0]);
        if (text.find('\n') == std::string::npos) {
            Stop();
            return false;
        }
        display = std::atoi(text.c_str());
        return true;
    }

    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~PrivateXServer() { Stop(); }
};

} // namespace

// The child: a window on the display its environment names, and the message loop, until the server goes.
TEST(DisplayLossChild, DISABLED_Run) {
    alarm(60); // a child that hangs ends by the alarm and fails the test
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", std::getenv(DisplayVariable), 1);
    ASSERT_TRUE(InitWindowing());
    static Window top; // destroyed on the way out, as the program's own windows are
    ASSERT_TRUE(top.CreateTopLevel(nullptr, {50, 50, 250, 200}, WindowStyle::Popup | WindowStyle::Visible));
    PumpPendingMessages();
    std::ofstream(std::getenv(ReadyVariable)) << "ready\n";
    for (;;) {
        PumpMessage();
    }
}

TEST(DisplayLoss, TheProgramEndsWithoutCrashingOrHanging) {
    PrivateXServer server;
    if (!server.Start()) {
        GTEST_SKIP() << "no X server (Xvfb) to end under a program";
    }
    ScratchFolder scratch;
    const std::string ready = scratch.Path() + "/ready";
    CrashChild::Options options;
    options.gtestFilter = "DisplayLossChild.DISABLED_Run";
    options.environment = {{DisplayVariable, ":" + std::to_string(server.display)}, {ReadyVariable, ready}};
    CrashChild::Outcome outcome;
    std::thread child([&] { outcome = CrashChild::Run(options); });
    for (int i = 0; i < 3000 && !std::filesystem::exists(ready); ++i) {
        usleep(10000);
    }
    const bool wasReady = std::filesystem::exists(ready);
    server.Stop();
    child.join();
    ASSERT_TRUE(wasReady) << "the child never showed its window";
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 1);
}
