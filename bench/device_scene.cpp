// Frames of the software device's fixed scene on each device at 1024 x 768: the whole frame from the start
// of the scene to the presentation into the window (items per second are frames per second). The software
// device runs on one thread and on every processor; the hardware device runs on whatever OpenGL the
// machine has, Mesa's llvmpipe on machines without a GPU, once with LP_NUM_THREADS=1 and once with its
// default threads; the last benchmark of a run reports the ratios. The hardware device's figures also tell
// how many buffer copies reached the device per frame after the first (0 while the scene's buffers stay
// unchanged) and what share of the last frame's state settings the cache dropped.
#include "../tests/soft/SoftScene.h"
#include "BenchDevices.h"

#include "core/LogFile.h"
#include "core/WorkerPool.h"
#include "platform/window/Window.h"
#include "render/gl/GlStateManager.h"
#include "render/gl/HwDevice.h"
#include "render/soft/SoftwareDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;

// Milliseconds per frame of each benchmark of the run, for the ratios at the end.
std::map<std::string, double>& FrameTimes() {
    static std::map<std::string, double> times;
    return times;
}

// threads: the worker pool's threads for the software device, LP_NUM_THREADS for llvmpipe; 0 for the default.
void SceneFrames(benchmark::State& bench, bool hardware, int threads) {
    if (hardware) {
        // llvmpipe reads its thread count when the OpenGL context is made.
        if (threads > 0) {
            setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        } else {
            unsetenv("LP_NUM_THREADS");
        }
    } else {
        WorkerPool::Get().SetThreadCount(threads);
    }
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
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : bench) {
                frame.DrawFrame();
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const std::string key = std::string(hardware ? "hardware" : "software") + (threads == 1 ? "1" : "All");
            FrameTimes()[key] = ms / double(std::max<int64_t>(1, int64_t(bench.iterations())));
            bench.SetItemsProcessed(bench.iterations());
            bench.counters["process_threads"] = CountThreads();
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
    WorkerPool::Get().SetThreadCount(0);
    app.DeleteLibraries();
    SetTextureFileReader(nullptr);
    LogFile::Get().Close();
}

void BM_SceneSoftware(benchmark::State& bench) { SceneFrames(bench, false, int(bench.range(0))); }

void BM_SceneHardwareRun(benchmark::State& bench) { SceneFrames(bench, true, int(bench.range(0))); }

// llvmpipe keeps the thread count it read when the process first made an OpenGL context, so each count is
// measured in a run of this program of its own (RunInChild), registered there only.
const bool s_childRegistered =
    IsBenchChild() && benchmark::RegisterBenchmark("BM_SceneHardwareRun", BM_SceneHardwareRun)
                              ->ArgName("lp_threads")
                              ->Arg(1)
                              ->Arg(0)
                              ->Unit(benchmark::kMillisecond)
                              ->UseRealTime() != nullptr;

void BM_SceneHardware(benchmark::State& bench) {
    const int lpThreads = int(bench.range(0));
    const ChildReport report =
        RunInChild("^BM_SceneHardwareRun/lp_threads:" + std::to_string(lpThreads) + "/", lpThreads, "process_threads");
    const double ms = report.ms;
    if (ms <= 0.0) {
        bench.SkipWithError("the hardware device's run did not report");
        return;
    }
    for (auto _ : bench) {
        bench.SetIterationTime(ms / 1000.0);
    }
    FrameTimes()[lpThreads == 1 ? "hardware1" : "hardwareAll"] = ms;
    bench.counters["process_threads"] = report.counter;
}

// The times of the runs before it and their ratios: the software device on one thread against llvmpipe on
// one, and on every processor against llvmpipe on its default threads.
void BM_SceneRatios(benchmark::State& bench) {
    for (auto _ : bench) {
    }
    std::map<std::string, double>& times = FrameTimes();
    const double soft1 = times["software1"], softAll = times["softwareAll"];
    const double hard1 = times["hardware1"], hardAll = times["hardwareAll"];
    std::printf("%dx%d whole frames: software device %.2f ms on one thread, %.2f ms on %d; hardware device on "
                "llvmpipe %.2f ms on one thread, %.2f ms on its default threads\n",
                Width, Height, soft1, softAll, WorkerPool::Get().GetThreadCount(), hard1, hardAll);
    if (soft1 > 0 && softAll > 0) {
        std::printf("one thread %.2f x faster than llvmpipe on one; all cores %.2f x faster than llvmpipe on its "
                    "threads\n",
                    hard1 / soft1, hardAll / softAll);
        bench.counters["one_thread_vs_llvmpipe"] = hard1 / soft1;
        bench.counters["all_cores_vs_llvmpipe"] = hardAll / softAll;
    }
}

} // namespace

// Wall-clock time: the OpenGL driver draws on threads of its own, which the process's processor time of
// the calling thread would leave out. In this order: the ratios at the end read the times of the others.
BENCHMARK(BM_SceneSoftware)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneHardware)->ArgName("lp_threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SceneRatios)->Iterations(1);
