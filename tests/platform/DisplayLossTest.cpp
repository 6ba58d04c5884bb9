// A program whose X server goes away ends at once with exit code 1: it neither crashes on the dead
// connection on its way out (which would start the crash reporter) nor waits on it for ever. The test
// starts a private X server of its own, a child with a window on it, and ends the server under the child.
// A request the server refuses (here: on the child's own window, destroyed behind SDL's back) is logged
// and the child goes on to its ordinary end.
#include "platform/Diagnostics.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "support/CrashChild.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_syswm.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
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
    static Platform::Window top; // destroyed on the way out, as the program's own windows are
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

namespace {

std::string s_logged;

void RecordLog(const char* text) { s_logged += std::string(text) + "\n"; }

} // namespace

// The child: a window whose X window it destroys itself, as another program could; every later request
// on it is refused. It draws, pumps and destroys its window, then ends as a test that passed.
TEST(DisplayLossChild, DISABLED_RefusedRequests) {
    alarm(60);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", std::getenv(DisplayVariable), 1);
    SetLogSink(&RecordLog);
    ASSERT_TRUE(InitWindowing());
    Platform::Window top;
    ASSERT_TRUE(top.CreateTopLevel(nullptr, {50, 50, 250, 200}, WindowStyle::Popup | WindowStyle::Visible));
    PumpPendingMessages();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* native = nullptr;
    for (uint32_t id = 1; id < 64 && !native; ++id) {
        native = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(SDL_GetWindowWMInfo(native, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto destroyWindow = reinterpret_cast<int (*)(Display*, ::Window)>(dlsym(library, "XDestroyWindow"));
    auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(library, "XSync"));
    ASSERT_TRUE(destroyWindow && sync);
    destroyWindow(info.info.x11.display, info.info.x11.window);
    sync(info.info.x11.display, 0);
    for (int i = 0; i < 5; ++i) {
        top.Invalidate();
        PumpPendingMessages();
        top.Move({60 + i, 50, 250, 200});
        sync(info.info.x11.display, 0);
    }
    top.Destroy();
    PumpPendingMessages();
    sync(info.info.x11.display, 0);
    dlclose(library);
    EXPECT_NE(s_logged.find("The display refused a request: BadWindow"), std::string::npos) << s_logged;
}

TEST(DisplayLoss, ARefusedRequestIsLoggedAndTheProgramGoesOn) {
    PrivateXServer server;
    if (!server.Start()) {
        GTEST_SKIP() << "no X server (Xvfb) to run a program on";
    }
    CrashChild::Options options;
    options.gtestFilter = "DisplayLossChild.DISABLED_RefusedRequests";
    options.environment = {{DisplayVariable, ":" + std::to_string(server.display)}};
    const CrashChild::Outcome outcome = CrashChild::Run(options);
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 0);
}
