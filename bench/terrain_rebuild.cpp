// How long the terrain takes to rebuild its surface: the whole default terrain, the largest terrain, and a
// small dirty rectangle under one object, each with a few dozen ground-shaping objects in the scene.
#include "app/core/App.h"
#include "objects/landscape/HeightDeltaGrid.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"

#include "../tests/landscape/ListScene.h"

#include <benchmark/benchmark.h>

#include <memory>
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

} // namespace

// The default terrain (448 x 448 vertices) and the largest one the program makes (twice the size each way).
BENCHMARK(WholeRebuild)->Arg(Terrain::DefaultSize)->Arg(2 * Terrain::DefaultSize)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallRectangle)->Arg(Terrain::DefaultSize)->Arg(2 * Terrain::DefaultSize)->Unit(benchmark::kMicrosecond);
