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
// them side by side, with the load. QM_BENCH_PROGRAM names another build's program and QM_BENCH_SWITCH a
// switch for it, to compare two builds in one run.
//
// BM_StartToFirstFrame and the frame benchmarks run the start-up in this process, headless on the software
// device, with the build's own data folder and without the welcome screen.
#include "app/AppStartup.h"
#include "app/AppWin.h"
#include "BenchFigures.h"
#include "BenchRun.h"
#include "core/App.h"
#include "core/SettingsBackend.h"
#include "platform/system/FileSystem.h"
#include "platform/window/TestDriver.h"
#include "render/Device.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Last: the X headers it includes define names (None, Window) that the program's headers use.
#include "ProgramOnScreen.h"

namespace {

using namespace bench;

// ---- The program started as a user starts it, watched from outside ----

// The times of one start, in milliseconds from it; 0 for what did not happen.
struct StartTimes {
    double mapped = 0;  // the main window is mapped (a desktop's frame, or the window itself)
    double painted = 0; // the window's own pixels are on the screen: it has appeared
    double frame = 0;   // the view's first frame is on the screen
};

// Starts the program with the arguments and watches the screen until its first frame; false with the
// reason when it does not come.
bool StartAndWatch(PrivateDisplay& screen, const std::vector<std::string>& arguments, bool openGL, StartTimes& times,
                   std::string& reason) {
    Display* display = screen.Connection();
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    // The main window's bars lie along its top, below a desktop's title bar; the view fills the middle.
    const int barsTop = screen.HasWindowManager() ? 24 : 4;
    const int middleX = screen.Width() / 2 - 16;
    const int middleY = screen.Height() / 2 - 16;
    const Clock::time_point start = Clock::now();
    ProgramRun program;
    bool ok = program.Start(screen, arguments, openGL, reason);
    while (ok && times.frame == 0) {
        const double now = MillisecondsSince(start);
        if (now > 30000) {
            reason = "no first frame within 30 s";
            ok = false;
            break;
        }
        if (program.HasEnded()) {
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
    program.End();
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    return ok;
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

// state.range(0): 0 a new garden, 1 the largest sample; state.range(1): 0 the program's own device
// choice, 1 the OpenGL device.
void BM_WindowAndFirstFrame(benchmark::State& state) {
    std::string reason;
    std::unique_ptr<PrivateDisplay> screen = PrivateDisplay::Start(reason);
    if (screen == nullptr) {
        state.SkipWithError(reason.c_str());
        return;
    }
    std::vector<std::string> arguments = bench::ProgramToRun(QM_PROGRAM);
    const bool sample = state.range(0) != 0;
    const bool openGL = state.range(1) != 0;
    if (sample) {
        const std::string path = bench::LargestSample();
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
    const StartFigures figures{bench::Median(mapped), bench::Median(painted), bench::Median(frame)};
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
    ->Iterations(bench::Iterations(5))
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
    std::printf("\nThe first frame against the window's appearance: mapped by the desktop, and its own pixels shown\n");
    std::printf("%-30s %10s %10s %10s %13s %12s\n", "start", "mapped ms", "shown ms", "frame ms", "frame/mapped",
                "frame/shown");
    for (const auto& [name, figures] : StartTable()) {
        std::printf("%-30s %10.0f %10.0f %10.0f %13.2f %12.2f\n", name.c_str(), figures.mapped, figures.painted,
                    figures.frame, figures.mapped > 0 ? figures.frame / figures.mapped : 0.0,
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
    PrintLoad();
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
    // The design program's start-up answers App::InitInstance, as the program's entry point installs it.
    AppStartup::Install();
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
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(5));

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
BENCHMARK(BM_EditingViewFrame)->Unit(benchmark::kMillisecond)->MinTime(bench::Seconds(2.0));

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
