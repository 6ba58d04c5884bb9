// A program whose X server goes away ends at once with exit code 1: it neither crashes on the dead
// connection on its way out (which would start the crash reporter) nor waits on it for ever. The test
// starts a private X server of its own, a child with a window on it, and ends the server under the child.
// A request the server refuses (here: on the child's own window, destroyed behind SDL's back) is logged
// and the child goes on to its ordinary end.
#include "platform/system/Diagnostics.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/CrashChild.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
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

namespace {

std::string s_logged;

void RecordLog(const char* text) { s_logged += std::string(text) + "\n"; }

// Another program on the display, through the X library as SDL reaches it, so that no X header is
// needed: it destroys every window there, and it can hold the server, which then answers no one else.
struct OutsideClient {
    using XWindow = unsigned long;
    void* library = dlopen("libX11.so.6", RTLD_LAZY);
    void* connection = nullptr;

    template <typename Function> Function Find(const char* name) {
        return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    }

    bool DestroyAllWindows(const char* display) {
        auto open = Find<void* (*)(const char*)>("XOpenDisplay");
        auto root = Find<XWindow (*)(void*)>("XDefaultRootWindow");
        auto query = Find<int (*)(void*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*)>("XQueryTree");
        auto destroy = Find<int (*)(void*, XWindow)>("XDestroyWindow");
        auto release = Find<int (*)(void*)>("XFree");
        auto sync = Find<int (*)(void*, int)>("XSync");
        connection = open && root && query && destroy && release && sync ? open(display) : nullptr;
        unsigned count = 0;
        XWindow top = 0, parent = 0;
        XWindow* windows = nullptr;
        if (connection && query(connection, root(connection), &top, &parent, &windows, &count) && windows) {
            for (unsigned i = 0; i < count; ++i) {
                destroy(connection, windows[i]);
            }
            release(windows);
            sync(connection, 0);
        }
        return count > 0;
    }

    void Hold(bool hold) {
        auto grab = Find<int (*)(void*)>(hold ? "XGrabServer" : "XUngrabServer");
        auto sync = Find<int (*)(void*, int)>("XSync");
        if (connection && grab && sync) {
            grab(connection);
            sync(connection, 0);
        }
    }

    ~OutsideClient() {
        if (auto close = Find<int (*)(void*)>("XCloseDisplay"); connection && close) {
            close(connection);
        }
        if (library) {
            dlclose(library);
        }
    }
};

// Whether the thread waits for an answer of the server: in poll() with no time limit (-1 as an int), where
// the X library waits (the call and its arguments, in hexadecimal, in the thread's /proc syscall file).
bool WaitsOnTheServer(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    std::string fds, count;
    unsigned long long timeout = 0;
    file >> call >> fds >> count >> std::hex >> timeout;
    return file && call == SYS_poll && int(uint32_t(timeout)) == -1;
}

} // namespace

// The child: a window that another program destroys. The requests on it that follow are refused: with the
// case "move", a move whose error comes back at once; with "close", its own destruction, whose error comes
// in only as the display's connection closes at the end of SDL's shutdown (the other program holds the
// server until then). The child goes on, and ends as a test that passed.
TEST(DisplayLossChild, DISABLED_RefusedRequests) {
    alarm(60);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", std::getenv(DisplayVariable), 1);
    const std::string refusal = "The display refused a request: BadWindow";
    const bool move = std::string(std::getenv(CrashChild::CaseVariable)) == "move";
    SetLogSink(&RecordLog);
    ASSERT_TRUE(InitWindowing());
    Window top;
    // A hidden window: SDL hides a shown one before it destroys it, and waits for the answers.
    const uint32_t style = move ? WindowStyle::Popup | WindowStyle::Visible : WindowStyle::Popup;
    ASSERT_TRUE(top.CreateTopLevel(nullptr, {50, 50, 250, 200}, style));
    PumpPendingMessages();
    OutsideClient other;
    ASSERT_TRUE(other.DestroyAllWindows(std::getenv(DisplayVariable)));
    std::thread release;
    if (move) {
        top.Move({60, 50, 250, 200});
        PumpPendingMessages();
        EXPECT_NE(s_logged.find(refusal), std::string::npos) << s_logged;
    } else {
        other.Hold(true);
        // The hold ends once this thread's shutdown waits on the server (ten seconds at most).
        const pid_t waiting = gettid();
        release = std::thread([&other, waiting] {
            for (int tries = 0; tries < 10000 && !WaitsOnTheServer(waiting); ++tries) {
                usleep(1000);
            }
            other.Hold(false);
        });
    }
    top.Destroy();
    ShutdownWindowing();
    if (release.joinable()) {
        release.join();
    }
    EXPECT_NE(s_logged.find(refusal), std::string::npos) << s_logged;
}

TEST(DisplayLoss, ARefusedRequestIsLoggedAndTheProgramGoesOn) {
    PrivateXServer server;
    if (!server.Start()) {
        GTEST_SKIP() << "no X server (Xvfb) to run a program on";
    }
    for (const char* when : {"move", "close"}) {
        CrashChild::Options options;
        options.gtestFilter = "DisplayLossChild.DISABLED_RefusedRequests";
        options.caseName = when;
        options.environment = {{DisplayVariable, ":" + std::to_string(server.display)}};
        const CrashChild::Outcome outcome = CrashChild::Run(options);
        EXPECT_TRUE(outcome.exited) << when << ": ended by signal " << outcome.signal;
        EXPECT_EQ(outcome.exitCode, 0) << when;
    }
}
