// Frames of the software device's fixed scene on each device at 640 x 480: the whole frame from the start
// of the scene to the presentation into the window (items per second are frames per second). The
// hardware device runs on whatever OpenGL the machine has, Mesa's llvmpipe on machines without a GPU; its
// figures also tell how many buffer copies reached the device per frame after the first (0 while the
// scene's buffers stay unchanged) and what share of the last frame's state settings the cache dropped.
#include "../tests/soft/SoftScene.h"

#include "core/LogFile.h"
#include "platform/Window.h"
#include "render/gl/GlStateManager.h"
#include "render/gl/HwDevice.h"
#include "render/soft/SoftwareDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

bool ReadBuiltData(const std::string& dataPath, std::string& text) {
    std::string path = std::string(QM_DATA_DIR) + "/" + dataPath.substr(5);
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return bool(in);
}

void SceneFrames(benchmark::State& bench, bool hardware) {
    App& app = App::Get();
    app.OpenLog("/tmp/quillmere_bench_device_scene.log");
    app.CreateLibraries();
    app.SetCurrentTime(1000);
    SoftScene scene = BuildSoftScene();
    SceneTextureReader reader{scene};
    SetTextureFileReader(&reader);
    Platform::InitWindowing();
    Platform::Window window;
    window.CreateTopLevel(nullptr, {0, 0, Width, Height},
                          Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
    {
        std::unique_ptr<Device> device;
        HwDevice* gl = nullptr;
        if (hardware) {
            auto made = std::make_unique<HwDevice>();
            made->SetFileReader(ReadBuiltData);
            gl = made.get();
            device = std::move(made);
        } else {
            device = std::make_unique<SoftwareDevice>();
        }
        if (!device->Init(&window, nullptr)) {
            bench.SkipWithError("the device cannot be made here");
        } else {
            SceneOnDevice frame(*device, scene);
            frame.DrawFrame();
            const int32_t uploadsBefore = gl != nullptr ? gl->GetBufferUploadCount() : 0;
            for (auto _ : bench) {
                frame.DrawFrame();
            }
            bench.SetItemsProcessed(bench.iterations());
            if (gl != nullptr) {
                const double frames = double(std::max<int64_t>(1, int64_t(bench.iterations())));
                bench.counters["buffer_copies_per_frame"] = double(gl->GetBufferUploadCount() - uploadsBefore) / frames;
                const GlStateManager& states = gl->GetStateManager();
                bench.counters["states_dropped"] =
                    double(states.GetFilteredCount()) / double(std::max<uint32_t>(1, states.GetCallCount()));
            }
        }
    }
    window.Destroy();
    app.DeleteLibraries();
    SetTextureFileReader(nullptr);
    LogFile::Get().Close();
}

void BM_SceneSoftware(benchmark::State& bench) { SceneFrames(bench, false); }

void BM_SceneHardware(benchmark::State& bench) { SceneFrames(bench, true); }

} // namespace

// Wall-clock time: the OpenGL driver draws on threads of its own, which the process's processor time of
// the calling thread would leave out.
BENCHMARK(BM_SceneSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneHardware)->Unit(benchmark::kMillisecond)->UseRealTime();
