// Speed of the design program as a user meets it: the time from start to the first frame presented in
// the main window (the whole start-up: data folder, log, skin, classes, libraries, main window with the
// view and its device, settings, the new document with terrain and sky, then the first frame), and the
// frame rate of the editing view once it runs. Headless on the software device, with the build's own
// data folder, without the welcome screen; the program's own settings are left untouched.
#include "app/AppWin.h"
#include "core/App.h"
#include "core/SettingsBackend.h"
#include "platform/FileSystem.h"
#include "platform/TestDriver.h"
#include "render/Device.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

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
