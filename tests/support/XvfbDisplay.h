// An X display of a test's own: Xvfb on a display number it picks itself, ended with the object. For the
// tests that need a real X server (its screen saver, the properties a window manager reads), run in a
// child of the test program whose SDL uses it. The server does not start again when its last client
// leaves: a client connecting while it restarted would be refused.
#pragma once

#include "support/CrashChild.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbDisplay {
public:
    XvfbDisplay() {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        server = fork();
        if (server == 0) {
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        char number[16] = {};
        size_t got = 0;
        for (ssize_t n; got + 1 < sizeof number && (n = read(ends[0], number + got, 1)) > 0 && number[got] != '\n';) {
            got += size_t(n);
        }
        close(ends[0]);
        number[got] = '\0';
        if (got > 0) {
            name = std::string(":") + number;
        }
    }
    ~XvfbDisplay() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", empty when the server did not start.
    const std::string& Name() const { return name; }

private:
    pid_t server = -1;
    std::string name;
};

// ":N" of a display that no X server on this machine holds (no socket, no lock file), for the tests of
// a display that cannot be opened; empty when none is free.
inline std::string UnusedDisplayName() {
    for (int number = 987; number < 1987; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
    return "";
}

// Runs one (disabled) test of this program in a child whose SDL draws on an Xvfb of its own, with a scratch
// folder as its install and state folder; the child's test must pass.
inline void RunChildOnOwnDisplay(const std::string& gtestFilter) {
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    ScratchFolder scratch;
    CrashChild::Options options;
    options.gtestFilter = gtestFilter;
    options.install = scratch.Path();
    options.state = scratch.Path();
    options.environment = {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display.Name()}};
    const CrashChild::Outcome outcome = CrashChild::Run(options);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << "the child's test failed; its output is above";
}
