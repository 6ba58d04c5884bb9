// How long the objects that paint and shape the ground take to rebuild, and the ground under them: a raised
// region large enough for a 512-texel mask, a slope across the whole terrain, a height grid of the
// largest size (600 units) and a height map over the whole terrain (2688 units). For each, a full rebuild
// (the end of an edit: the object's rebuild at level 3 and the terrain's rebuild of what it covers) and
// one frame of a drag (a level-1 rebuild inside the terrain's edit bracket, then the terrain's rebuild of
// the dirty rectangle, as the frame runs them). A drag frame must leave room for 60 frames a second.
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "document/RayQuery.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Terrain.h"
#include "render/RenderServices.h"

#include "../tests/landscape/ListScene.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Draped outlines stand on the terrain, as they do on the document's ground.
class TerrainProbe : public SurfaceProbe {
public:
    float SurfaceHeightAt(const Vec3& position, DrapeMode) override {
        RayQuery query(Vec3(position.x, 1200, position.z), Vec3(position.x, -1200, position.z), RayQueryFlags::Terrain);
        Terrain::GetSceneTerrain()->RayPick(query);
        return query.HasHit() ? query.hitPoint.y : 0.0f;
    }
};

enum class Kind { Region, Slope, HeightGrid, HeightMap };

// The program's libraries, data and texture reader, a terrain of the default size and one ground object.
class Garden {
public:
    explicit Garden(Kind made) : kind(made) {
        App& app = App::Get();
        app.OpenLog(log.c_str());
        app.CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = std::filesystem::path(QM_DATA_DIR).parent_path().string();
        files = std::make_unique<DataFileSystem>(options);
        services = std::make_unique<RenderServices>();
        RegisterLandscapeClasses();
        scene = std::make_unique<ListScene>();
        terrain = static_cast<Terrain*>(app.CreateControl(ClassIds::Terrain));
        terrain->InitDefault();
        scene->AddObject(terrain, false);
        SetSurfaceProbe(&probe);
        object = Make();
        scene->AddObject(object, false);
        object->OnAdded();
        terrain->RebuildDirty();
    }
    ~Garden() {
        SetSurfaceProbe(nullptr);
        scene.reset();
        App::Get().FlushDeletes();
        services.reset();
        files.reset();
        App::Get().DeleteLibraries();
        LogFile::Get().Close();
        std::remove(log.c_str());
    }

    // One frame of a drag: the object turns a little further, and the terrain rebuilds what it dirtied.
    void DragFrame(float angle) {
        Vec3 centre;
        object->GetPosition(centre);
        object->Rotate(start, centre, centre, startYaw, angle);
        terrain->RebuildDirty();
    }
    void BeginDrag() {
        start = object->GetTransform();
        startYaw = object->GetYaw();
        object->BeginEdit(EditKind::Drag);
    }
    // The end of an edit: the object's rebuild at level 3, then the terrain's rebuild of what it covers.
    void FullRebuild() {
        switch (kind) {
        case Kind::Region:
            static_cast<Region*>(object)->Rebuild(3);
            break;
        case Kind::Slope:
            static_cast<Slope*>(object)->Rebuild(3);
            break;
        case Kind::HeightGrid:
        case Kind::HeightMap:
            static_cast<GroundRectObject*>(object)->Rebuild(3);
            break;
        }
        terrain->RebuildDirty();
    }

    Terrain* terrain = nullptr;
    Object* object = nullptr;

private:
    // The garden's one ground object, of its kind.
    Object* Make() {
        App& app = App::Get();
        switch (kind) {
        case Kind::Region: {
            auto* region = static_cast<Region*>(app.CreateControl(ClassIds::Region));
            std::vector<Vec3> points;
            for (int i = 0; i < 12; ++i) {
                const float a = 6.2831853f * float(i) / 12.0f;
                points.push_back(Vec3(1344 + 150 * std::cos(a), 0, 1344 + 140 * std::sin(a)));
            }
            region->Create(points, {});
            region->SetProp(Region::RowHeight, "24", nullptr);
            return region;
        }
        case Kind::Slope: {
            auto* slope = static_cast<Slope*>(app.CreateControl(ClassIds::Slope));
            slope->Create(Vec3(1344, 0, 900), Vec3(1344, 0, 1140), 60);
            return slope;
        }
        case Kind::HeightGrid: {
            auto* grid = static_cast<HeightGrid*>(app.CreateControl(ClassIds::HeightGrid));
            grid->Create(Vec3(1344, 0, 1344), 600, 600, 0);
            grid->GetNet().SetPointHeight(12, 60);
            grid->GetNet().SetPointHeight(6, 30);
            grid->GetNet().SetPointHeight(18, -20);
            grid->UpdateTransform(false);
            return grid;
        }
        case Kind::HeightMap: {
            auto* map = static_cast<HeightMap*>(app.CreateControl(ClassIds::HeightMap));
            map->LoadImage("data\\heightmap\\rolling.tga", Vec3(1344, 0, 1344), 2688, 2688, 48, 0);
            return map;
        }
        }
        return nullptr;
    }

    Kind kind;
    std::string log = "/tmp/bench_ground_objects_" + std::to_string(getpid()) + ".log";
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> services;
    std::unique_ptr<ListScene> scene;
    TerrainProbe probe;
    Matrix start;
    float startYaw = 0.0f;
};

void FullRebuild(benchmark::State& state) {
    Garden garden(static_cast<Kind>(state.range(0)));
    for (auto _ : state) {
        garden.FullRebuild();
        benchmark::DoNotOptimize(garden.terrain->GetHeight(224, 224));
    }
}

void DragFrame(benchmark::State& state) {
    Garden garden(static_cast<Kind>(state.range(0)));
    garden.BeginDrag();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.01f;
        garden.DragFrame(angle);
        benchmark::DoNotOptimize(garden.terrain->GetHeight(224, 224));
    }
    garden.object->EndEdit();
}

} // namespace

// 0 region, 1 slope, 2 height grid, 3 height map.
BENCHMARK(FullRebuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(DragFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
