// How long the terrain takes to rebuild its surface: the whole default terrain, the largest terrain, and a
// small dirty rectangle under one object, each with a few dozen ground-shaping objects in the scene; and
// how long the software device takes to draw the whole default terrain in one frame.
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"
#include "document/HeightDeltaGrid.h"
#include "document/View.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "platform/Window.h"
#include "render/RenderContext.h"
#include "render/RenderServices.h"
#include "render/soft/SoftwareDevice.h"
#include "support/HeadlessViewWindow.h"

#include "../tests/landscape/ListScene.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// One frame of the whole default terrain (with the mounds above) on the software device into a 1024 x 768
// target, seen through the editing camera a new document starts with: the plan from above, grid lines
// and all (first argument 0), or the perspective (1); on one thread (second argument 1) or on every
// processor (0). The time covers the scene's start, the terrain's draw and the scene's end, not the
// presentation into the window; a first frame outside the timing fills the terrain's tile buffers.
void TerrainDraw(benchmark::State& state) {
    constexpr int32_t Width = 1024;
    constexpr int32_t Height = 768;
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
        return;
    }
    {
        Platform::Window window;
        window.CreateTopLevel(nullptr, {0, 0, Width, Height},
                              Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
        SoftwareDevice device;
        if (!device.Init(&window, nullptr)) {
            state.SkipWithError("the software device was not created");
            return;
        }
        device.SetViewportSize(Width, Height);
        auto services = std::make_unique<RenderServices>();
        {
            Ground ground(Terrain::DefaultSize);
            ground.terrain->InvalidateRect(nullptr);
            ground.terrain->RebuildDirty();
            HeadlessViewWindow target(Width, Height);
            View view(-1, 0);
            view.SetWindow(&target);
            view.ResetCameras(ground.terrain->GetExtent());
            if (state.range(0) == 1) {
                view.SetViewMode(View::PerspectiveMode);
            }
            WorkerPool::Get().SetThreadCount(int32_t(state.range(1)));
            auto drawFrame = [&] {
                if (!device.BeginScene()) {
                    return false;
                }
                RenderContext context(view.GetViewTransform(), view.GetProjection());
                ground.terrain->Render(&context);
                context.FlushTransparent();
                device.EndScene(context);
                return true;
            };
            if (!drawFrame()) {
                state.SkipWithError("the scene did not begin");
            }
            for (auto _ : state) {
                if (!drawFrame()) {
                    state.SkipWithError("the scene did not begin");
                    break;
                }
            }
            state.counters["threads"] = WorkerPool::Get().GetThreadCount();
            WorkerPool::Get().SetThreadCount(0);
            view.SetWindow(nullptr);
            // A check that the ground was drawn: the share of the target it covers.
            const Platform::Bitmap& frame = device.GetBackBuffer();
            int64_t covered = 0;
            for (int32_t i = 0; i < frame.Width() * frame.Height(); ++i) {
                covered += (frame.Pixels()[i] & 0xFFFFFFu) != 0 ? 1 : 0;
            }
            state.counters["covered"] = double(covered) / double(int64_t(Width) * Height);
            // A hash of the final frame, so that a change meant to leave the pixels alone can show it did.
            uint32_t hash = 2166136261u;
            for (int32_t i = 0; i < frame.Width() * frame.Height(); ++i) {
                hash = (hash ^ frame.Pixels()[i]) * 16777619u;
            }
            state.counters["frame"] = double(hash);
        }
        services.reset();
    }
    app.DeleteSettings();
    files.reset();
    app.DeleteLibraries();
    LogFile::Get().Close();
    std::remove(log.c_str());
}

} // namespace

// The default terrain (448 x 448 vertices) and the largest one the program makes (twice the size each way).
BENCHMARK(WholeRebuild)->Arg(Terrain::DefaultSize)->Arg(2 * Terrain::DefaultSize)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallRectangle)->Arg(Terrain::DefaultSize)->Arg(2 * Terrain::DefaultSize)->Unit(benchmark::kMicrosecond);
// The plan and the perspective camera of a new document, on one thread and on every processor. Wall-clock
// time, since the frame is drawn on several threads.
BENCHMARK(TerrainDraw)
    ->ArgNames({"perspective", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
