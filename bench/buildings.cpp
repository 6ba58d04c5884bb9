// How long a house takes to build where the user waits on it: the rebuild that runs on every drag step of a
// 12-corner house with eight doors, windows and house lights on its walls (meant to stay under 4 ms), of a
// 40-corner house, the roof skeleton alone over 100 corners, and the frame after the ground changed under a
// street of five houses, which every house rebuilds in (meant to stay within a 60 Hz frame).
#include "BenchGarden.h"

#include "geometry/RoofSkeleton.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Openings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The street the houses stand on, loading their doors and windows as they do in the program.
class Street : public bench::Garden {
public:
    // A house of the footprint in the scene, with a door, a house light and windows along its walls up to
    // the count of wall objects.
    Building* House(const std::vector<Vec3>& points, int wallObjects) {
        auto* house = Make<Building>();
        house->Create(points, 108, 0, 40, Building::DefaultRoofTexture, Building::DefaultWallTexture,
                      Building::DefaultTrimColor);
        for (int i = 0; i < wallObjects; ++i) {
            const Vec3 a = points[size_t(i) % points.size()];
            const Vec3 b = points[(size_t(i) + 1) % points.size()];
            const Vec3 at = a + (b - a) * 0.5f;
            WallObject* hanging = nullptr;
            if (i == 0) {
                hanging = Make<Door>();
                hanging->Create(Door::DefaultModel, at, 0);
            } else if (i == 1) {
                auto* light = Make<BuildingLight>();
                light->Create(BuildingLight::DefaultModel, at, BuildingLight::DefaultElevation, 0xFFFFFFFF);
                hanging = light;
            } else {
                hanging = Make<Window>();
                hanging->Create(Window::DefaultModel, at, Window::DefaultElevation);
            }
            hanging->AttachToNearestWall(at);
        }
        return house;
    }
};

// A star of the corner count about the centre: every other corner pulled in, clockwise in the plan.
std::vector<Vec3> Star(int corners, const Vec3& centre, float outer, float inner) {
    std::vector<Vec3> points;
    for (int i = 0; i < corners; ++i) {
        const float a = -6.2831853f * float(i) / float(corners);
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back(centre + Vec3(r * std::cos(a), 0, r * std::sin(a)));
    }
    return points;
}

// A plus of twelve corners: four wings round a square middle, clockwise in the plan.
std::vector<Vec3> Plus(const Vec3& at) {
    const float w = 120;
    const float l = 300;
    const std::vector<std::pair<float, float>> corners = {{-w, -l}, {-w, -w}, {-l, -w}, {-l, w}, {-w, w}, {-w, l},
                                                          {w, l},   {w, w},   {l, w},   {l, -w}, {w, -w}, {w, -l}};
    std::vector<Vec3> points;
    for (const auto& [x, z] : corners) {
        points.push_back(at + Vec3(x, 0, z));
    }
    return points;
}

void RebuildTwelveCornersEightWallObjects(benchmark::State& state) {
    Street street;
    Building* house = street.House(Plus(Vec3(1344, 0, 1344)), 8);
    for (auto _ : state) {
        house->Rebuild();
    }
    state.counters["wall objects"] = double(house->GetWallObjects().size());
}

void RebuildFortyCorners(benchmark::State& state) {
    Street street;
    Building* house = street.House(Star(40, Vec3(1344, 0, 1344), 600, 450), 0);
    for (auto _ : state) {
        house->Rebuild();
    }
}

void SkeletonOfHundredCorners(benchmark::State& state) {
    // An irregular star, so that the skeleton's events come one by one as in a drawn house.
    std::vector<SkeletonInputVertex> polygon;
    for (int i = 0; i < 100; ++i) {
        const double a = -6.283185307179586 * double(i) / 100.0;
        const double r = (i % 2 == 0 ? 1000.0 : 800.0) + 40.0 * std::sin(double(i) * 1.7);
        polygon.push_back({r * std::cos(a), 0.0, r * std::sin(a), 0.6 + 0.1 * std::cos(double(i) * 2.3)});
    }
    std::vector<SkeletonLine> lines;
    for (auto _ : state) {
        RoofSkeleton skeleton;
        skeleton.Build(polygon);
        benchmark::DoNotOptimize(skeleton.Result(lines, polygon));
    }
    state.counters["lines"] = double(lines.size());
}

void TerrainChangeUnderFiveHouses(benchmark::State& state) {
    Street street;
    for (int i = 0; i < 5; ++i) {
        street.House(Plus(Vec3(500.0f + float(i % 3) * 800.0f, 0, 600.0f + float(i / 3) * 900.0f)), 8);
    }
    Terrain* terrain = static_cast<Terrain*>(street.scene->GetTerrain());
    for (auto _ : state) {
        terrain->SetDirty();
        street.scene->Update();
    }
}

} // namespace

BENCHMARK(RebuildTwelveCornersEightWallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildFortyCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(SkeletonOfHundredCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(TerrainChangeUnderFiveHouses)->Unit(benchmark::kMillisecond);
