// How long the terrain takes to rebuild its surface: the whole default terrain, the largest terrain, and a
// small dirty rectangle under one object, each with a few dozen ground-shaping objects in the scene; and
// how long each device takes to draw the whole default terrain in one frame, with the ratios between them.
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"
#include "document/HeightDeltaGrid.h"
#include "document/View.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "platform/system/System.h"
#include "platform/window/Window.h"
#include "render/gl/HwDevice.h"
#include "render/RenderContext.h"
#include "render/RenderServices.h"
#include "render/soft/SoftwareDevice.h"
#include "support/HeadlessViewWindow.h"

#include "../tests/landscape/ListScene.h"
#include "BenchDevices.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A mound of 300 x 300 units.
class Mound : public Object {
public:
    Mound(Terrain& terrain, const Vec3& corner) : Object(-1, 0), bounds(corner, corner + Vec3(300, 0, 300)) {
        Rect r;
        terrain.BoxToGridRect(bounds, &r);
        grid.Resize(r.GetWidth(), r.GetHeight());
        for (int32_t y = 0; y < grid.GetHeight(); ++y) {
            for (int32_t x = 0; x < grid.GetWidth(); ++x) {
                grid.At(x, y) = int16_t((x * (grid.GetWidth() - x) + y * (grid.GetHeight() - y)) / 4);
            }
        }
    }
    BoundingBox GetBounds() override { return bounds; }
    HeightDeltaGrid* GetHeightDeltas() override { return &grid; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}

    BoundingBox bounds;
    HeightDeltaGrid grid;
};

struct Ground {
    explicit Ground(int32_t size) {
        RegisterLandscapeClasses();
        terrain = static_cast<Terrain*>(App::Get().CreateControl(ClassIds::Terrain));
        scene.AddObject(terrain, false);
        terrain->Resize(size);
        const float extent = terrain->GetExtent().x;
        for (float z = 100; z + 300 < extent; z += 450) {
            for (float x = 100; x + 300 < extent; x += 450) {
                mounds.push_back(std::make_unique<Mound>(*terrain, Vec3(x, 0, z)));
                scene.AddObject(mounds.back().get(), false);
                scene.borrowed.push_back(mounds.back().get());
            }
        }
    }
    // The mounds outlive the scene that borrows them; the scene destroys the terrain.
    std::vector<std::unique_ptr<Mound>> mounds;
    ListScene scene;
    Terrain* terrain = nullptr;
};

void WholeRebuild(benchmark::State& state) {
    Ground ground(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        ground.terrain->InvalidateRect(nullptr);
        ground.terrain->RebuildDirty();
        benchmark::DoNotOptimize(ground.terrain->GetHeight(100, 100));
    }
    state.counters["vertices"] = double(ground.terrain->GetColumns()) * ground.terrain->GetRows();
    state.counters["objects"] = double(ground.mounds.size());
}

void SmallRectangle(benchmark::State& state) {
    Ground ground(static_cast<int32_t>(state.range(0)));
    ground.terrain->InvalidateRect(nullptr);
    ground.terrain->RebuildDirty();
    // One object's change: its box is invalidated and the rectangle grows over it alone.
    const BoundingBox box = ground.mounds[ground.mounds.size() / 2]->GetBounds();
    for (auto _ : state) {
        ground.terrain->InvalidateBox(box);
        ground.terrain->RebuildDirty();
        benchmark::DoNotOptimize(ground.terrain->GetHeight(100, 100));
    }
}

// ---- Drawing ----

constexpr int32_t Width = 1024;
constexpr int32_t Height = 768;

// Milliseconds per frame of each drawing benchmark of the run, by view and device, for the ratios at the end.
std::map<std::string, double>& FrameTimes() {
    static std::map<std::string, double> times;
    return times;
}

std::string FrameKey(bool perspective, const char* device) {
    return std::string(perspective ? "perspective/" : "plan/") + device;
}

// Frames of the whole default terrain (with the mounds above) into a 1024 x 768 window, seen through the
// editing camera a new document starts with: the plan from above, grid lines and all, or the perspective.
// On the software device with threads in the worker pool (0: one per processor), or on the hardware device
// over whatever OpenGL the process has (llvmpipe here, its threads set by the caller's LP_NUM_THREADS). A
// frame is the scene's start, the terrain's draw, the scene's end and the presentation into the window; a
// first frame outside the timing fills the terrain's tile buffers. Gives the wall-clock milliseconds per
// frame, 0 when the device cannot be made.
double DrawTerrainFrames(benchmark::State& state, bool perspective, bool hardware, int32_t threads) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    App& app = App::Get();
    const std::string log = "/tmp/bench_terrain_draw_" + std::to_string(getpid()) + ".log";
    app.OpenLog(log.c_str());
    app.CreateLibraries();
    app.SetCurrentTime(1000);
    DataFileSystem::Options options;
    options.installFolder = std::filesystem::path(QM_DATA_DIR).parent_path().string();
    auto files = std::make_unique<DataFileSystem>(options);
    app.CreateSettings(nullptr);
    if (!Platform::InitWindowing()) {
        state.SkipWithError("no display for the window");
        return 0.0;
    }
    double ms = 0.0;
    {
        Platform::Window window;
        window.CreateTopLevel(nullptr, {0, 0, Width, Height},
                              Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
        std::unique_ptr<Device> device;
        if (hardware) {
            auto gl = std::make_unique<HwDevice>();
            gl->SetFileReader(ReadBuiltData);
            device = std::move(gl);
        } else {
            WorkerPool::Get().SetThreadCount(threads);
            device = std::make_unique<SoftwareDevice>();
        }
        if (!device->Init(&window, nullptr)) {
            state.SkipWithError("the device cannot be made here");
            WorkerPool::Get().SetThreadCount(0);
            return 0.0;
        }
        device->SetViewportSize(Width, Height);
        auto services = std::make_unique<RenderServices>();
        {
            Ground ground(Terrain::DefaultSize);
            ground.terrain->InvalidateRect(nullptr);
            ground.terrain->RebuildDirty();
            HeadlessViewWindow target(Width, Height);
            View view(-1, 0);
            view.SetWindow(&target);
            view.InstallServices();
            view.ResetCameras(ground.terrain->GetExtent());
            if (perspective) {
                view.SetViewMode(View::PerspectiveMode);
            }
            auto drawFrame = [&] {
                if (!device->BeginScene()) {
                    return false;
                }
                RenderContext context(view.GetViewTransform(), view.GetProjection());
                ground.terrain->Render(&context);
                context.FlushTransparent();
                device->EndScene(context);
                device->Present();
                return true;
            };
            if (!drawFrame()) {
                state.SkipWithError("the scene did not begin");
            }
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                if (!drawFrame()) {
                    state.SkipWithError("the scene did not begin");
                    break;
                }
            }
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                 double(std::max<int64_t>(1, int64_t(state.iterations())));
            state.counters["threads"] = double(WorkerPool::Get().GetThreadCount());
            state.counters["process_threads"] = double(CountThreads());
            view.SetWindow(nullptr);
            // A check that the ground was drawn: the share of the window it covers; and a hash of the frame,
            // so that a change meant to leave the pixels alone can show it did.
            const Platform::Bitmap frame = window.ReadPixels();
            int64_t covered = 0;
            uint32_t hash = 2166136261u;
            for (int32_t i = 0; i < frame.Width() * frame.Height(); ++i) {
                covered += (frame.Pixels()[i] & 0xFFFFFFu) != 0 ? 1 : 0;
                hash = (hash ^ (frame.Pixels()[i] & 0xFFFFFFu)) * 16777619u;
            }
            state.counters["covered"] = double(covered) / double(int64_t(Width) * Height);
            state.counters["frame"] = double(hash);
        }
        services.reset();
        device.reset();
        WorkerPool::Get().SetThreadCount(0);
    }
    app.DeleteSettings();
    files.reset();
    app.DeleteLibraries();
    LogFile::Get().Close();
    std::remove(log.c_str());
    return ms;
}

// The plan (first argument 0) and the perspective (1), each with one thread (second argument 1) and with
// the default (0): every processor for the software device, llvmpipe's own choice for the hardware device.
void BothViews(benchmark::internal::Benchmark* b, const char* threads) {
    b->ArgNames({"perspective", threads})->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0});
    b->Unit(benchmark::kMillisecond);
}
void PoolThreads(benchmark::internal::Benchmark* b) { BothViews(b, "threads"); }
void LlvmpipeThreads(benchmark::internal::Benchmark* b) { BothViews(b, "lp_threads"); }

// The software device: first argument 0 for the plan, 1 for the perspective; second argument the pool's
// threads, 1 or 0 for one per processor.
void TerrainDraw(benchmark::State& state) {
    const bool perspective = state.range(0) == 1;
    const int32_t threads = int32_t(state.range(1));
    const double ms = DrawTerrainFrames(state, perspective, false, threads);
    if (ms > 0.0) {
        FrameTimes()[FrameKey(perspective, threads == 1 ? "soft1" : "softAll")] = ms;
    }
}

// The hardware device in this process, with the LP_NUM_THREADS it was started with: the run of its own
// that TerrainDrawOpenGL starts (RunInChild), registered there only.
void TerrainDrawOpenGLRun(benchmark::State& state) { DrawTerrainFrames(state, state.range(0) == 1, true, 0); }

const bool s_childRegistered =
    IsBenchChild() &&
    benchmark::RegisterBenchmark("TerrainDrawOpenGLRun", TerrainDrawOpenGLRun)->Apply(LlvmpipeThreads)->UseRealTime();

// The hardware device on llvmpipe: first argument as TerrainDraw's, second LP_NUM_THREADS, 1 or 0 for
// llvmpipe's default. Each runs in a process of its own, since llvmpipe reads its thread count once.
void TerrainDrawOpenGL(benchmark::State& state) {
    const bool perspective = state.range(0) == 1;
    const int lpThreads = int(state.range(1));
    const ChildReport report = RunInChild("^TerrainDrawOpenGLRun/perspective:" + std::to_string(state.range(0)) +
                                              "/lp_threads:" + std::to_string(lpThreads) + "/",
                                          lpThreads, "process_threads");
    if (report.ms <= 0.0) {
        state.SkipWithError("the hardware device's run did not report");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(report.ms / 1000.0);
    }
    FrameTimes()[FrameKey(perspective, lpThreads == 1 ? "gl1" : "glAll")] = report.ms;
    state.counters["process_threads"] = report.counter;
}

// The times of the drawing runs before it and their ratios, for the plan and the perspective: the
// software device on every processor against one thread (beside the processor count), on one thread
// against llvmpipe on one, and on every processor against llvmpipe with its default threads.
void TerrainDrawRatios(benchmark::State& state) {
    for (auto _ : state) {
    }
    std::map<std::string, double>& times = FrameTimes();
    const int processors = Platform::ProcessorCount();
    for (const bool perspective : {false, true}) {
        const double soft1 = times[FrameKey(perspective, "soft1")], softAll = times[FrameKey(perspective, "softAll")];
        const double gl1 = times[FrameKey(perspective, "gl1")], glAll = times[FrameKey(perspective, "glAll")];
        const char* name = perspective ? "perspective" : "plan";
        std::printf("terrain %s, %dx%d: software device %.2f ms on one thread, %.2f ms on %d; llvmpipe %.2f ms on "
                    "one thread, %.2f ms on its default threads\n",
                    name, Width, Height, soft1, softAll, processors, gl1, glAll);
        if (soft1 > 0.0 && softAll > 0.0) {
            std::printf("terrain %s: all cores %.2f x one thread (%.2f x the %d processors); one thread %.2f x "
                        "llvmpipe on one; all cores %.2f x llvmpipe on its threads\n",
                        name, soft1 / softAll, soft1 / softAll / processors, processors, gl1 > 0.0 ? gl1 / soft1 : 0.0,
                        glAll > 0.0 ? glAll / softAll : 0.0);
            state.counters[std::string(name) + "_all_vs_one"] = soft1 / softAll;
            state.counters[std::string(name) + "_one_vs_llvmpipe"] = gl1 > 0.0 ? gl1 / soft1 : 0.0;
            state.counters[std::string(name) + "_all_vs_llvmpipe"] = glAll > 0.0 ? glAll / softAll : 0.0;
        }
    }
}

} // namespace

// The default terrain (448 x 448 vertices) and the largest one the program makes (twice the size each way).
BENCHMARK(WholeRebuild)->Arg(Terrain::DefaultSize)->Arg(2 * Terrain::DefaultSize)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallRectangle)->Arg(Terrain::DefaultSize)->Arg(2 * Terrain::DefaultSize)->Unit(benchmark::kMicrosecond);
// The plan and the perspective camera of a new document on both devices, in this order: the ratios at the
// end read the times of the others. Wall-clock time, since the frame is drawn on several threads; the
// software device's processor time is that of all its threads, which tells its cost on a busy machine.
BENCHMARK(TerrainDraw)->Apply(PoolThreads)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(TerrainDrawOpenGL)->Apply(LlvmpipeThreads)->UseManualTime();
BENCHMARK(TerrainDrawRatios)->Iterations(1);
