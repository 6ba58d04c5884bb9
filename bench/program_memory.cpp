// The resident memory of the design program as a user meets it: the built program started with the largest
// sample garden on an X server of its own (see ProgramOnScreen.h), with no device switch (the device the
// program chooses itself, the software device on a machine without a graphics chip) and with
// QM_OPENGL_ON_CPU=1 (the OpenGL device on the same machine). It is read from the outside: once the first
// frame has been idle for a few seconds, then every 10 s of a walkthrough started as a user starts it
// (Ctrl+Enter, Enter), for two minutes unless QM_WALK_SECONDS says otherwise. Its counters: the idle
// figure, the walk's figure at 60 s and the least and the most of its later figures against it, and the
// mappings of an OpenGL driver in the process. The last benchmark of a run prints them side by side, with
// the load. QM_BENCH_PROGRAM names another build's program and QM_BENCH_SWITCH a switch for it, to compare
// two builds in one run.
#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Last: the X headers it includes define names that other headers use.
#include "ProgramOnScreen.h"

namespace {

using namespace bench;

// The resident memory of a process in MB, and the mappings of an OpenGL driver and its compiler in it.
double ResidentMegabytesOf(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

int DriverMappingsOf(pid_t process) {
    std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        count += line.find("/dri/") != std::string::npos || line.find("libLLVM") != std::string::npos ||
                         line.find("libgallium") != std::string::npos
                     ? 1
                     : 0;
    }
    return count;
}

// Keys as the keyboard gives them, through the X server's test extension (loaded when the benchmark runs).
class Keyboard {
public:
    // The library stays loaded: it hooks itself into the display's closing.
    explicit Keyboard(Display* connection) : display(connection) {
        if (void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_NODELETE)) {
            fake = reinterpret_cast<FakeKey>(dlsym(library, "XTestFakeKeyEvent"));
        }
    }
    bool IsThere() const { return fake != nullptr; }
    // The keys pressed in order and released in the other order.
    void Press(std::initializer_list<KeySym> keys) {
        for (KeySym key : keys) {
            fake(display, XKeysymToKeycode(display, key), True, 0);
        }
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            fake(display, XKeysymToKeycode(display, *key), False, 0);
        }
        XFlush(display);
    }

private:
    using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
    Display* display;
    FakeKey fake = nullptr;
};

struct MemoryFigures {
    double idle = 0;
    double at60 = 0;
    double least = 0;
    double most = 0;
    int driverMappings = 0;
};

std::map<std::string, MemoryFigures>& MemoryTable() {
    static std::map<std::string, MemoryFigures> table;
    return table;
}

void Sleep(double seconds) { usleep(useconds_t(seconds * 1e6)); }

// Runs the program with the garden until its first frame, then idle, then through the walkthrough; false
// with the reason when it does not get that far.
bool Measure(PrivateDisplay& screen, const std::string& garden, bool openGL, double walkSeconds, MemoryFigures& figures,
             std::string& reason) {
    Keyboard keyboard(screen.Connection());
    if (!keyboard.IsThere()) {
        reason = "no X test extension (libXtst) to give the keys";
        return false;
    }
    std::vector<std::string> arguments = ProgramToRun(QM_PROGRAM);
    arguments.push_back(garden);
    ProgramRun program;
    bool ok = program.Start(screen, arguments, openGL, reason);
    Display* display = screen.Connection();
    const Clock::time_point start = Clock::now();
    // The first frame: the middle of the screen no longer of one colour.
    while (ok && ColoursAt(display, screen.Width() / 2 - 16, screen.Height() / 2 - 16, 32, 32, 2).size() < 2) {
        if (MillisecondsSince(start) > 60000 || program.HasEnded()) {
            reason = "no first frame";
            ok = false;
        }
        usleep(2000);
    }
    if (ok) {
        Sleep(bench::IsShortest() ? 1.0 : 5.0);
        figures.idle = ResidentMegabytesOf(program.Id());
        figures.driverMappings = DriverMappingsOf(program.Id());
        // The walkthrough's settings, then OK.
        keyboard.Press({XK_Control_L, XK_Return});
        Sleep(2.0);
        keyboard.Press({XK_Return});
        std::vector<double> after60;
        for (double at = 10.0; at <= walkSeconds + 1e-6; at += 10.0) {
            Sleep(10.0);
            if (program.HasEnded()) {
                reason = "the program ended in the walkthrough";
                ok = false;
                break;
            }
            const double resident = ResidentMegabytesOf(program.Id());
            if (at >= 60.0 - 1e-6 && figures.at60 == 0) {
                figures.at60 = resident;
            } else if (at > 60.0) {
                after60.push_back(resident);
            }
        }
        if (!after60.empty()) {
            figures.least = *std::min_element(after60.begin(), after60.end());
            figures.most = *std::max_element(after60.begin(), after60.end());
        }
    }
    return ok;
}

// state.range(0): 0 the program's own choice of device, 1 the OpenGL device.
void BM_WalkthroughMemory(benchmark::State& state) {
    std::string reason;
    std::unique_ptr<PrivateDisplay> screen = PrivateDisplay::Start(reason);
    if (screen == nullptr) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const std::string garden = LargestSample();
    if (garden.empty()) {
        state.SkipWithError("the build has no sample gardens");
        return;
    }
    const char* seconds = std::getenv("QM_WALK_SECONDS");
    // At the shortest, one look 10 s into the walk; else at least to the 60 s figure and one after it.
    const double walkSeconds =
        bench::IsShortest() ? 10.0 : std::max(70.0, seconds != nullptr ? std::atof(seconds) : 120.0);
    const bool openGL = state.range(0) != 0;
    MemoryFigures figures;
    for (auto _ : state) {
        if (!Measure(*screen, garden, openGL, walkSeconds, figures, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
    }
    state.counters["idle_MB"] = figures.idle;
    state.counters["walk60_MB"] = figures.at60;
    state.counters["later_least_MB"] = figures.least;
    state.counters["later_most_MB"] = figures.most;
    state.counters["driver_mappings"] = figures.driverMappings;
    state.SetLabel(openGL ? "OpenGL" : "own choice");
    MemoryTable()[openGL ? "OpenGL" : "own choice"] = figures;
}
BENCHMARK(BM_WalkthroughMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MemorySummary(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (MemoryTable().empty()) {
        return;
    }
    std::printf("\nResident memory of the largest sample garden (MB): idle, and a walkthrough at 60 s and after\n");
    std::printf("%-12s %8s %8s %8s %8s %10s %8s\n", "device", "idle", "walk 60s", "least", "most", "change %",
                "driver");
    for (const auto& [name, f] : MemoryTable()) {
        const double change = f.at60 > 0 ? 100.0 * std::max(f.most - f.at60, f.at60 - f.least) / f.at60 : 0.0;
        std::printf("%-12s %8.0f %8.0f %8.0f %8.0f %10.1f %8d\n", name.c_str(), f.idle, f.at60, f.least, f.most, change,
                    f.driverMappings);
    }
    const auto own = MemoryTable().find("own choice");
    const auto gl = MemoryTable().find("OpenGL");
    if (own != MemoryTable().end() && gl != MemoryTable().end() && gl->second.idle > 0 && gl->second.at60 > 0) {
        std::printf("own choice against OpenGL: idle %.2f, walk %.2f\n", own->second.idle / gl->second.idle,
                    own->second.at60 / gl->second.at60);
    }
    PrintLoad();
}
BENCHMARK(BM_MemorySummary)->Iterations(1);

} // namespace
