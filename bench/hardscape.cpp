// How long the built garden takes to rebuild where a user waits for it: a 30-point retaining wall 2400
// long with a cap (it rebuilds on every step of a drag, so it must stay well inside a frame), a fence of
// 100 points, a 480 x 480 deck with railings on all four edges and two stairs, and the frame after a change
// of the ground, in which 10 walls and 10 fences rebuild (it must leave room for 60 frames a second).
// Everything stands on a slope, so that walls drape, fences follow the ground and stairs find their foot.
#include "BenchGarden.h"

#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Slope.h"
#include "render/Model.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The garden's default terrain sloping 60 across the lot.
class SlopedGarden : public bench::Garden {
public:
    SlopedGarden() {
        auto* slope = Make<Slope>();
        slope->Create(Vec3(1344, 0, 200), Vec3(1344, 0, 2400), 60);
        scene->Update();
        scene->Update();
    }
};

// A gently winding line of count points, length long, starting at origin and running along +x.
std::vector<Vec3> WindingLine(const Vec3& origin, int count, float length) {
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        const float t = float(i) / float(count - 1);
        points.push_back(origin + Vec3(t * length, 0, 40.0f * std::sin(t * 12.0f)));
    }
    return points;
}

RetWall* MakeWall(SlopedGarden& garden, const Vec3& origin, int count, float length) {
    auto* wall = garden.Make<RetWall>();
    const std::vector<Vec3> points = WindingLine(origin, count, length);
    const size_t n = points.size();
    wall->Create(points, std::vector<float>(n, 1.0f), false, std::vector<float>(n, 12.0f), std::vector<float>(n, 30.0f),
                 true, false, true);
    return wall;
}

Fence* MakeFence(SlopedGarden& garden, const Vec3& origin, int count, float length) {
    auto* fence = garden.Make<Fence>();
    fence->Create(WindingLine(origin, count, length), "", Fence::DefaultStyleFile, 0, false, false);
    return fence;
}

void LongCappedWall(benchmark::State& state) {
    SlopedGarden garden;
    RetWall* wall = MakeWall(garden, Vec3(150, 0, 1200), 30, 2400);
    for (auto _ : state) {
        wall->Rebuild();
    }
    state.counters["meshes"] = double(wall->GetModel()->GetRoot().GetMeshes().size());
}

void HundredPointFence(benchmark::State& state) {
    SlopedGarden garden;
    Fence* fence = MakeFence(garden, Vec3(150, 0, 1200), 100, 2400);
    for (auto _ : state) {
        fence->Rebuild();
    }
    state.counters["meshes"] = double(fence->GetModel()->GetRoot().GetMeshes().size());
}

void RailedDeckWithStairs(benchmark::State& state) {
    SlopedGarden garden;
    auto* deck = garden.Make<Deck>();
    deck->Create({Vec3(1100, 0, 1100), Vec3(1580, 0, 1100), Vec3(1580, 0, 1580), Vec3(1100, 0, 1580)},
                 Deck::DefaultTexture, 30, 0, 1, true);
    int attached = 0;
    for (const Vec3& at : {Vec3(1340, 0, 1090), Vec3(1590, 0, 1340)}) {
        auto* stairs = garden.Make<DeckStairs>();
        stairs->SetParams(Vec3(), 48, 7, 10, true, 36, true, true);
        stairs->AttachToNearestDeck(at);
        attached += stairs->HasDeck() ? 1 : 0;
    }
    garden.scene->Update();
    garden.scene->Update();
    for (auto _ : state) {
        deck->Rebuild();
    }
    state.counters["stairs"] = double(attached);
}

void GroundChangeFrame(benchmark::State& state) {
    SlopedGarden garden;
    for (int i = 0; i < 10; ++i) {
        MakeWall(garden, Vec3(150, 0, 300.0f + float(i) * 200), 12, 1000);
        MakeFence(garden, Vec3(1300, 0, 300.0f + float(i) * 200), 12, 1000);
    }
    garden.scene->Update();
    Terrain* terrain = garden.GetTerrain();
    for (auto _ : state) {
        // What the frame after an edit of the ground does: every wall and fence on it rebuilds.
        terrain->SetDirty();
        garden.scene->Update();
    }
}

} // namespace

BENCHMARK(LongCappedWall)->Unit(benchmark::kMillisecond);
BENCHMARK(HundredPointFence)->Unit(benchmark::kMillisecond);
BENCHMARK(RailedDeckWithStairs)->Unit(benchmark::kMillisecond);
BENCHMARK(GroundChangeFrame)->Unit(benchmark::kMillisecond);
