// A window manager of a test's own X display (XvfbDisplay.h), as a user's desktop has one: openbox, started
// with the object and ended with it, for the tests of what the program's windows do when the window
// manager, not the program, decides which window is minimised, active or on top.
#pragma once

#include "support/XTopLevels.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

class XWindowManager {
public:
    explicit XWindowManager(const std::string& displayName) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::string(*entry).rfind("DISPLAY=", 0) != 0) {
                environment.emplace_back(*entry);
            }
        }
        environment.push_back("DISPLAY=" + displayName);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char openbox[] = "openbox";
        char* argv[] = {openbox, nullptr};
        if (posix_spawnp(&pid, "openbox", nullptr, nullptr, argv, envp.data()) != 0) {
            pid = -1;
            return;
        }
        Display* display = XOpenDisplay(displayName.c_str());
        if (display == nullptr) {
            return;
        }
        // It says it runs by a property of the root window.
        for (int i = 0; i < 500 && !running; ++i) {
            running =
                !XTopLevels::Items(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
            if (!running) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        XCloseDisplay(display);
    }
    ~XWindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    XWindowManager(const XWindowManager&) = delete;
    XWindowManager& operator=(const XWindowManager&) = delete;

    bool IsRunning() const { return running; }

private:
    pid_t pid = -1;
    bool running = false;
};
