// Speed of the design program as a user meets it.
//
// BM_WindowAndFirstFrame starts the built program itself, as a user does, on an X server of its own (Xvfb,
// with openbox as the desktop when it is installed), with a new garden and with the largest sample garden
// named on its command line, and with no device switch (the device the program chooses itself, the
// software device on a machine without a graphics chip) and with QM_OPENGL_ON_CPU=1 (the OpenGL device on
// the same machine). It watches the screen from outside: the time from the start to the main window's
// mapping, to its own pixels (the bars) on the screen, and to the first frame of the view (the middle of
// the screen no longer of one colour). Its counters are those times in milliseconds and the first frame
// against the window's appearance, both the mapping and its pixels. The last benchmark of a run prints
// them side by side, with the load.
//
// BM_StartToFirstFrame and the frame benchmarks run the start-up in this process, headless on the software
// device, with the build's own data folder and without the welcome screen.
#include "app/AppWin.h"
#include "core/App.h"
#include "core/SettingsBackend.h"
#include "platform/FileSystem.h"
#include "platform/TestDriver.h"
#include "render/Device.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

// ---- The program started as a user starts it, watched from outside ----

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A program started with an environment of its own; its id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t child = -1;
    return posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp.data()) == 0 ? child : -1;
}

// Ends a child of ours by its id and collects it.
void EndChild(pid_t& child) {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
}

// This process's environment without the entries that name the display and the folders the program keeps
// its settings and log in, for the program's own.
std::vector<std::string> ProgramEnvironment(const std::string& display, const std::string& home) {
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
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment.emplace_back(*entry);
        }
        made->server =
            Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  environment, &actions);
        posix_spawn_file_actions_destroy(&actions);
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

// The times of one start, in milliseconds from it; 0 for what did not happen.
struct StartTimes {
    double mapped = 0;  // the main window is mapped (a desktop's frame, or the window itself)
    double painted = 0; // the window's own pixels are on the screen: it has appeared
    double frame = 0;   // the view's first frame is on the screen
};

// The colours of a rectangle of the screen, at most `enough` of them.
std::set<unsigned long> ColoursAt(Display* display, int x, int y, int width, int height, size_t enough) {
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

// Starts the program with the arguments and watches the screen until its first frame; false with the
// reason when it does not come.
bool StartAndWatch(PrivateDisplay& screen, const std::vector<std::string>& arguments, bool openGL, StartTimes& times,
                   std::string& reason) {
    char folder[] = "/tmp/startup-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        reason = "no scratch folder";
        return false;
    }
    const std::string home = folder;
    std::filesystem::create_directories(home + "/run");
    std::vector<std::string> environment = ProgramEnvironment(screen.Name(), home);
    if (openGL) {
        environment.push_back("QM_OPENGL_ON_CPU=1");
    }
    Display* display = screen.Connection();
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    // The main window's bars lie along its top, below a desktop's title bar; the view fills the middle.
    const int barsTop = screen.HasWindowManager() ? 24 : 4;
    const int middleX = screen.Width() / 2 - 16;
    const int middleY = screen.Height() / 2 - 16;
    const Clock::time_point start = Clock::now();
    pid_t program = Spawn(arguments, environment);
    bool ok = program > 0;
    if (!ok) {
        reason = "the program does not start";
    }
    while (ok && times.frame == 0) {
        const double now = MillisecondsSince(start);
        if (now > 30000) {
            reason = "no first frame within 30 s";
            ok = false;
            break;
        }
        if (waitpid(program, nullptr, WNOHANG) == program) {
            program = -1;
            reason = "the program ended before its first frame";
            ok = false;
            break;
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && times.mapped == 0) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width >= 640 &&
                    !attributes.override_redirect) {
                    times.mapped = now;
                }
            }
        }
        if (times.mapped != 0 && times.painted == 0 && ColoursAt(display, 8, barsTop, 400, 24, 2).size() >= 2) {
            times.painted = now;
        }
        if (times.painted != 0 && ColoursAt(display, middleX, middleY, 32, 32, 2).size() >= 2) {
            times.frame = now;
        }
        usleep(500);
    }
    EndChild(program);
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    std::filesystem::remove_all(home);
    return ok;
}

// The largest sample garden of the build: the one whose document is largest.
std::string LargestSample() {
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

// The figures of this run, by garden and device, for the table at the end.
struct StartFigures {
    double mapped = 0;
    double painted = 0;
    double frame = 0;
};
std::map<std::string, StartFigures>& StartTable() {
    static std::map<std::string, StartFigures> table;
    return table;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// state.range(0): 0 a new garden, 1 the largest sample; state.range(1): 0 the program's own device
// choice, 1 the OpenGL device.
void BM_WindowAndFirstFrame(benchmark::State& state) {
    std::string reason;
    std::unique_ptr<PrivateDisplay> screen = PrivateDisplay::Start(reason);
    if (screen == nullptr) {
        state.SkipWithError(reason.c_str());
        return;
    }
    // Another build's program, for a comparison in the same run.
    const char* other = std::getenv("QM_BENCH_PROGRAM");
    std::vector<std::string> arguments = {other != nullptr ? other : QM_PROGRAM};
    const bool sample = state.range(0) != 0;
    const bool openGL = state.range(1) != 0;
    if (sample) {
        const std::string path = LargestSample();
        if (path.empty()) {
            state.SkipWithError("the build has no sample gardens");
            return;
        }
        arguments.push_back(path);
    }
    std::vector<double> mapped, painted, frame;
    for (auto _ : state) {
        StartTimes times;
        if (!StartAndWatch(*screen, arguments, openGL, times, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        state.SetIterationTime(times.frame / 1000.0);
        mapped.push_back(times.mapped);
        painted.push_back(times.painted);
        frame.push_back(times.frame);
    }
    const StartFigures figures{Median(mapped), Median(painted), Median(frame)};
    state.counters["mapped_ms"] = figures.mapped;
    state.counters["shown_ms"] = figures.painted;
    state.counters["frame_ms"] = figures.frame;
    state.counters["frame_per_mapped"] = figures.mapped > 0 ? figures.frame / figures.mapped : 0;
    state.counters["frame_per_shown"] = figures.painted > 0 ? figures.frame / figures.painted : 0;
    state.SetLabel(std::string(sample ? "largest sample" : "new garden") + (openGL ? ", OpenGL" : ", own choice"));
    StartTable()[std::string(sample ? "largest sample" : "new garden") + (openGL ? " / OpenGL" : " / own choice")] =
        figures;
}
BENCHMARK(BM_WindowAndFirstFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The figures of the start benchmarks side by side: the first frame against the window's appearance, and
// the program's own choice of device against OpenGL, with the load.
void BM_StartSummary(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (StartTable().empty()) {
        return;
    }
    std::printf("\n%-30s %10s %10s %10s %12s\n", "start", "mapped ms", "window ms", "frame ms", "frame/window");
    for (const auto& [name, figures] : StartTable()) {
        std::printf("%-30s %10.0f %10.0f %10.0f %12.2f\n", name.c_str(), figures.mapped, figures.painted, figures.frame,
                    figures.painted > 0 ? figures.frame / figures.painted : 0.0);
    }
    for (const char* garden : {"new garden", "largest sample"}) {
        const auto own = StartTable().find(std::string(garden) + " / own choice");
        const auto gl = StartTable().find(std::string(garden) + " / OpenGL");
        if (own != StartTable().end() && gl != StartTable().end() && own->second.frame > 0) {
            std::printf("%-30s first frame with OpenGL %.2f x the program's own choice\n", garden,
                        gl->second.frame / own->second.frame);
        }
    }
    double loads[3] = {};
    getloadavg(loads, 3);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::printf("load average %.2f %.2f %.2f; %d of %ld processors allowed\n\n", loads[0], loads[1], loads[2],
                CPU_COUNT(&allowed), sysconf(_SC_NPROCESSORS_ONLN));
}
BENCHMARK(BM_StartSummary)->Iterations(1);

// ---- The start-up in this process ----

// The folder the build's data folder lies in is the install folder.
bool EnterInstallFolder(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path data(QM_DATA_DIR);
    if (!std::filesystem::is_directory(data) || !Platform::ChangeDirectory(data.parent_path().string())) {
        state.SkipWithError("the build's data folder is missing");
        return false;
    }
    return true;
}

bool Start() {
    App& app = App::Get();
    auto settings = std::make_unique<MemorySettingsBackend>();
    settings->SetInt(SettingsScope::User, UserSettingsKey, "ShowIntro", 0);
    app.SetSettingsBackend(std::move(settings));
    std::vector<char*> argv{const_cast<char*>("Quillmere"), const_cast<char*>("-software")};
    return app.InitInstance(static_cast<int>(argv.size()), argv.data());
}

void Stop() {
    App::Get().ExitInstance();
    App::Get().SetSettingsBackend(nullptr);
}

Viewport* MainViewport() { return AppWin::Get() != nullptr ? AppWin::Get()->GetViewport() : nullptr; }

// Runs frames until the view has presented its first image; false when it never does.
bool RunToFirstFrame() {
    Viewport* viewport = MainViewport();
    for (int frame = 0; frame < 100 && viewport != nullptr; ++frame) {
        Platform::TestDriver::Pump();
        App::Get().Frame();
        if (!viewport->redrawRequested) {
            return true;
        }
    }
    return false;
}

// Starts the program and runs it to its first frame; false, with the benchmark skipped, when it cannot.
bool StartRunning(benchmark::State& state) {
    if (!EnterInstallFolder(state)) {
        return false;
    }
    if (!Start() || !RunToFirstFrame()) {
        Stop();
        state.SkipWithError("the program did not start or drew no frame");
        return false;
    }
    return true;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!EnterInstallFolder(state)) {
        return;
    }
    for (auto _ : state) {
        if (!Start() || !RunToFirstFrame()) {
            state.PauseTiming();
            Stop();
            state.SkipWithError("the program did not start or drew no frame");
            return;
        }
        state.PauseTiming();
        Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// One idle frame of the editing view that draws the view again, as moving the mouse over it or any edit
// does; the rate is frames per second of the view alone, without the 16 ms spacing of the loop.
void BM_EditingViewFrame(benchmark::State& state) {
    if (!StartRunning(state)) {
        return;
    }
    Viewport* viewport = MainViewport();
    const Platform::Rect client = viewport->GetClientRect();
    for (auto _ : state) {
        viewport->redrawRequested = true;
        Platform::TestDriver::Pump();
        App::Get().Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["width"] = client.Width();
    state.counters["height"] = client.Height();
    Stop();
}
BENCHMARK(BM_EditingViewFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// An idle frame with nothing to draw: what the loop costs between edits.
void BM_IdleFrameWithoutRedraw(benchmark::State& state) {
    if (!StartRunning(state)) {
        return;
    }
    for (auto _ : state) {
        Platform::TestDriver::Pump();
        App::Get().Frame();
    }
    Stop();
}
BENCHMARK(BM_IdleFrameWithoutRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
