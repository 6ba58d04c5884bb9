// Running the built program itself, as a user does, on an X server of its own, and watching it from
// outside: for the benchmarks of its start and of its memory.
#pragma once

#include "BenchRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The file a command names: itself when it holds a slash, else the first executable of that name in PATH.
inline std::string FindCommand(const std::string& command) {
    if (command.find('/') != std::string::npos) {
        return command;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= folders.size();) {
        size_t to = folders.find(':', from);
        to = to == std::string::npos ? folders.size() : to;
        const std::string candidate = (to > from ? folders.substr(from, to - from) : ".") + "/" + command;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        from = to + 1;
    }
    return command;
}

// What a child does before it becomes the program: the descriptor of ours it closes, and whether its
// output goes nowhere.
struct ChildSetup {
    int close = -1;
    bool quiet = false;
};

// A program started with an environment of its own; its id, or -1. The kernel ends it when this process
// ends, however that comes (a benchmark that fails, a crash, a signal, the runner's time limit), so that
// no program or X server of a benchmark outlives its run. That holds while the thread that started it
// lives: the benchmarks start their programs on the main thread.
inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   ChildSetup setup = {}) {
    const std::string file = FindCommand(arguments.at(0));
    if (access(file.c_str(), X_OK) != 0) {
        return -1;
    }
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    const int nowhere = setup.quiet ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec in a process with threads.
        if (!EndsWithParent(parent)) {
            _exit(127);
        }
        if (setup.close >= 0) {
            close(setup.close);
        }
        if (nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        execve(file.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
    return child;
}

// Ends a child of ours by its id and collects it.
inline void EndChild(pid_t& child) {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
}

// This process's environment without the entries that name the display and the folders the program keeps
// its settings and log in, for the program's own.
inline std::vector<std::string> ProgramEnvironment(const std::string& display, const std::string& home) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "SDL_VIDEODRIVER" &&
            name != "QM_OPENGL_ON_CPU" && name != "WAYLAND_DISPLAY") {
            environment.push_back(text);
        }
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_CONFIG_HOME=" + home + "/config");
    environment.push_back("XDG_DATA_HOME=" + home + "/data");
    environment.push_back("XDG_STATE_HOME=" + home + "/state");
    environment.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    environment.push_back("ALSOFT_DRIVERS=null");
    return environment;
}

// An X server of our own, with a desktop's window manager when one is installed; null when Xvfb cannot run.
class PrivateDisplay {
public:
    static std::unique_ptr<PrivateDisplay> Start(std::string& reason) {
        std::unique_ptr<PrivateDisplay> made(new PrivateDisplay);
        int ends[2];
        if (pipe(ends) != 0) {
            reason = "no pipe";
            return nullptr;
        }
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment.emplace_back(*entry);
        }
        made->server = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset"},
                             environment, ChildSetup{ends[0], true});
        close(ends[1]);
        std::string number;
        pollfd ready{ends[0], POLLIN, 0};
        char c = 0;
        while (made->server > 0 && poll(&ready, 1, 10000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        if (number.empty()) {
            reason = "Xvfb did not start (the benchmark needs Debian's xvfb)";
            return nullptr;
        }
        made->name = ":" + number;
        made->display = XOpenDisplay(made->name.c_str());
        if (made->display == nullptr) {
            reason = "no connection to Xvfb";
            return nullptr;
        }
        made->screen = DefaultScreenOfDisplay(made->display);
        environment.push_back("DISPLAY=" + made->name);
        made->windowManager = Spawn({"openbox"}, environment);
        if (made->windowManager > 0) {
            made->AwaitWindowManager();
        }
        return made;
    }
    ~PrivateDisplay() {
        EndChild(windowManager);
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        EndChild(server);
    }

    const std::string& Name() const { return name; }
    Display* Connection() const { return display; }
    int Width() const { return WidthOfScreen(screen); }
    int Height() const { return HeightOfScreen(screen); }
    bool HasWindowManager() const { return windowManager > 0; }

private:
    PrivateDisplay() = default;
    // A window manager says it runs by a property of the root window.
    void AwaitWindowManager() {
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 500; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                                  AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                               count > 0;
            if (data != nullptr) {
                XFree(data);
            }
            if (found) {
                return;
            }
            usleep(10000);
        }
    }

    pid_t server = -1;
    pid_t windowManager = -1;
    std::string name;
    Display* display = nullptr;
    Screen* screen = nullptr;
};

// The colours of a rectangle of the screen, at most `enough` of them.
inline std::set<unsigned long> ColoursAt(Display* display, int x, int y, int width, int height, size_t enough) {
    std::set<unsigned long> colours;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return colours;
    }
    for (int row = 0; row < height && colours.size() < enough; ++row) {
        for (int column = 0; column < width && colours.size() < enough; ++column) {
            colours.insert(XGetPixel(image, column, row) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return colours;
}

// The program of this build (built), or the one QM_BENCH_PROGRAM names (another build's, for a comparison
// in the same run), with the switch QM_BENCH_SWITCH names when it names one ("-software").
inline std::vector<std::string> ProgramToRun(const char* built) {
    const char* other = std::getenv("QM_BENCH_PROGRAM");
    std::vector<std::string> command = {other != nullptr ? other : built};
    if (const char* on = std::getenv("QM_BENCH_SWITCH"); on != nullptr && *on != '\0') {
        command.emplace_back(on);
    }
    return command;
}

// The program started on the display with a home of its own, a scratch folder where its settings, log and
// previews go; with QM_OPENGL_ON_CPU=1 when openGL. Ended, and the folder removed, when this goes.
class ProgramRun {
public:
    ProgramRun() = default;
    ~ProgramRun() {
        End();
        if (!home.empty()) {
            std::error_code error;
            std::filesystem::remove_all(home, error);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Start(const PrivateDisplay& screen, const std::vector<std::string>& arguments, bool openGL,
               std::string& reason) {
        char folder[] = "/tmp/program-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            reason = "no scratch folder";
            return false;
        }
        home = folder;
        std::filesystem::create_directories(home + "/run");
        std::vector<std::string> environment = ProgramEnvironment(screen.Name(), home);
        if (openGL) {
            environment.push_back("QM_OPENGL_ON_CPU=1");
        }
        process = Spawn(arguments, environment);
        if (process <= 0) {
            reason = "the program does not start";
            return false;
        }
        return true;
    }
    // True once the program has ended by itself (it is collected then).
    bool HasEnded() {
        if (process > 0 && waitpid(process, nullptr, WNOHANG) == process) {
            process = -1;
        }
        return process <= 0;
    }
    void End() { EndChild(process); }
    pid_t Id() const { return process; }

private:
    std::string home;
    pid_t process = -1;
};

// The largest sample garden of the build: the one whose document is largest.
inline std::string LargestSample() {
    const std::filesystem::path folder = std::filesystem::path(QM_DATA_DIR).parent_path() / "Sample Water Gardens";
    std::string largest;
    std::uintmax_t size = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".qmd" && entry.file_size() > size) {
            size = entry.file_size();
            largest = entry.path().string();
        }
    }
    return largest;
}

// The machine's load and the processors this process may use, for the figures beside it.
inline void PrintLoad() {
    double loads[3] = {};
    getloadavg(loads, 3);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::printf("load average %.2f %.2f %.2f; %d of %ld processors allowed\n\n", loads[0], loads[1], loads[2],
                CPU_COUNT(&allowed), sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace bench
