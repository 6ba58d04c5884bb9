// How long the walkthrough's lighting takes on a garden built in code, at each shadow quality and on 1, 2, 4,
// 8 and all workers: the default terrain with hills; a 240 x 360 x 108 house-sized block with a gable roof in
// about 30 charts; 120 trees of a charted trunk and a vertex-lit canopy of 1,500 triangles; 300 charted
// rocks and shrubs of about 300 triangles; four lamps' lights; the afternoon sun. Each run prints the
// preparation and the lighting apart, and the processor count, by which the targets scale.
#include "BenchRun.h"
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/WorkerPool.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/HeightDeltaGrid.h"
#include "document/ModelLighting.h"
#include "document/Scene.h"
#include "document/View.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/LightEffect.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/SceneLightmaps.h"
#include "objects/landscape/Terrain.h"
#include "render/LightmapBuilder.h"
#include "render/LightmapProgress.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshShapes.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderServices.h"
#include "support/HeadlessViewWindow.h"
#include "support/LightmapTestSupport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using lightmaptest::Ball;
using lightmaptest::Vertex;

constexpr float Pi = 3.14159265f;

class GardenServices : public SceneServices {
public:
    // The cast is unchecked: the object handed in must be a Terrain.
    void InitDefaultTerrain(Object* terrain) override { static_cast<Terrain*>(terrain)->InitDefault(); }
};

// The progress window of a build nobody watches.
class Unwatched final : public LightmapProgress {
public:
    void Start(const char*) override {}
    void SetRange(int32_t) override {}
    void SetPos(int32_t) override {}
    // Does no work, so no window handling lands in the measured times.
    bool Pump() override { return true; }
    bool IsCancelled() const override { return false; }
};

// Rolling hills over the whole terrain.
class Hills : public Object {
public:
    explicit Hills(Terrain& ground) : Object(-1, 0), bounds(ground.GetBounds()) {
        Rect r;
        ground.BoxToGridRect(bounds, &r);
        // One cell for each grid position the bounds cover, so the terrain must already have its
        // size when this object is made.
        grid.Resize(r.GetWidth(), r.GetHeight());
        for (int32_t y = 0; y < grid.GetHeight(); ++y) {
            for (int32_t x = 0; x < grid.GetWidth(); ++x) {
                const float h = 30.0f * std::sin(float(x) * 0.021f) * std::cos(float(y) * 0.017f) +
                                12.0f * std::sin(float(x + y) * 0.05f);
                // Deltas are stored in sixteenths of a unit, so a height of 1.5 becomes 24. The
                // two waves reach at most 30 + 12 = 42 units, or 672, far inside the range of
                // int16_t.
                grid.At(x, y) = int16_t(std::lround(h * 16.0f));
            }
        }
    }
    BoundingBox GetBounds() override { return bounds; }
    // Hands out a pointer to its own member, so this object must leave the scene before it is
    // freed.
    HeightDeltaGrid* GetHeightDeltas() override { return &grid; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}

private:
    BoundingBox bounds;
    HeightDeltaGrid grid;
};

// A scene object of one model built in code, in world coordinates, lit as every model is.
class CodeModel : public Object {
public:
    // The bounds are gathered once, here, so every mesh must be in the model before it is wrapped.
    // The identity matrix is right because the vertices are already in world coordinates.
    explicit CodeModel(Model* built) : Object(-1, 0), model(built) {
        std::vector<Mesh*> meshes;
        model->CollectMeshes(meshes);
        for (Mesh* mesh : meshes) {
            mesh->AccumulateBounds(Matrix::Identity(), bounds);
        }
    }
    BoundingBox GetBounds() override { return bounds; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    void Light(LightmapContext* context) override { LightObjectModel(context, model.Get()); }

private:
    ResourceRef<Model> model;
    BoundingBox bounds;
};

// Quads and triangles as charts of their own, their uv a hundredth of their size in the world.
class ChartedFaces {
public:
    // Corners go around the face, with b beside a along the width and d beside a along the height.
    // The normal is (c - a) x (b - a): for a wall with b at +x and d straight up from a, it points
    // to -z. A 60 x 108 panel gets a uv of 0.6 x 1.08.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        const Vec3 n = (c - a).Cross(b - a);
        Vec3 normal = n;
        normal.Normalize();
        const float w = a.Distance(b) / 100, h = a.Distance(d) / 100;
        // Indices are 16 bits wide, so one ChartedFaces can hold at most 65,536 vertices. The
        // block uses 102.
        const uint16_t base = uint16_t(vertices.size());
        // Each face adds its own vertices even where it meets a neighbour, which keeps the charts
        // separate. They are stored as a, d, c, b, so that the winding of both triangles agrees
        // with the normal.
        vertices.insert(vertices.end(), {Vertex(a, normal, 0, 0), Vertex(d, normal, 0, h), Vertex(c, normal, w, h),
                                         Vertex(b, normal, w, 0)});
        indices.insert(indices.end(),
                       {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
    void Triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
        Vec3 normal = (c - a).Cross(b - a);
        normal.Normalize();
        // b and c are laid along the two uv axes, so the chart has a right angle at a whatever the
        // real angle there is. The gable's sides of about 139 and 240 give 1.39 and 2.4.
        const float w = a.Distance(b) / 100, h = a.Distance(c) / 100;
        const uint16_t base = uint16_t(vertices.size());
        vertices.insert(vertices.end(), {Vertex(a, normal, 0, 0), Vertex(c, normal, 0, h), Vertex(b, normal, w, 0)});
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2)});
    }
    // Takes the vertex and index counts as they stand, so call it after the last face is added.
    std::unique_ptr<Mesh> Make() const {
        return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()),
                                      int32_t(indices.size()), Material(), false);
    }

private:
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// Starts the program's libraries, settings, view and scene around a headless window, fills the
// scene and takes it all down again. LightmapBuild makes one for each run, outside the timed loop.
class Garden {
public:
    Garden() {
        App& app = App::Get();
        app.OpenLog(log.c_str());
        app.CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = std::filesystem::path(QM_DATA_DIR).parent_path().string();
        files = std::make_unique<DataFileSystem>(options);
        services = std::make_unique<RenderServices>();
        // The backend must be in place before CreateSettings; keeping the settings in memory
        // leaves a user's own out of the measure.
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        app.CreateSettings(nullptr);
        app.GetSettings()->SetTimeOfDay(3);
        // The classes are registered before the first CreateControl that asks for one of their
        // ids.
        RegisterLandscapeClasses();
        RegisterAmbientClasses();
        RegisterDocumentClasses();
        view = static_cast<View*>(app.CreateControl(ClassIds::View));
        scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        view->SetWindow(&window);
        view->SetDocument(&scene->GetViewDocument());
        // Set before New, so that the hook for the default terrain is there when the scene makes
        // its document.
        scene->SetServices(&sceneServices);
        view->InstallServices();
        scene->InstallServices();
        scene->New();
        scene->Update();
        Terrain& terrain = *static_cast<Terrain*>(scene->GetTerrain());
        // Hills reads the terrain's bounds in its constructor, which is why this waits until New
        // and Update have run.
        shaped.push_back(std::make_unique<Hills>(terrain));
        scene->AddObject(shaped.back().get(), true);
        // The hills reach over the whole terrain, so all of it is marked for rebuilding and the
        // next Update shapes it.
        terrain.InvalidateBox(terrain.GetBounds());
        scene->Update();

        Build();
        // The first three lamps stand 80, 80 and 100 units from the block's walls, inside their
        // farDistance of 220. The fourth is about 369 from its nearest corner, out in the ring of
        // trees.
        for (const Vec3& at : {Vec3(1100, 60, 1200), Vec3(1500, 60, 1200), Vec3(1300, 40, 900), Vec3(900, 30, 1600)}) {
            auto* light = static_cast<LightEffect*>(app.CreateControl(ClassIds::LightEffect));
            LightSource& lamp = light->GetLight();
            lamp.type = LightType::Point;
            lamp.position = at;
            lamp.color = Vec3(1.0f, 0.8f, 0.5f);
            lamp.nearDistance = 20;
            lamp.farDistance = 220;
            scene->AddEffect(light, nullptr);
        }
    }
    // The order matters. The scene holds plain pointers to the shaped objects, so they are removed
    // from it before they are freed, and the scene and view go before the flush. Services and
    // libraries go last, once clearing shaped has dropped the references to the models.
    ~Garden() {
        App& app = App::Get();
        scene->StopEffects(nullptr);
        for (auto& object : shaped) {
            scene->RemoveObject(object.get(), true);
        }
        app.DestroyControl(scene);
        app.DestroyControl(view);
        shaped.clear();
        app.FlushDeletes();
        app.DeleteSettings();
        services.reset();
        files.reset();
        app.DeleteLibraries();
        LogFile::Get().Close();
        std::remove(log.c_str());
    }

    Scene* scene = nullptr;

private:
    // Expects a finished model, since CodeModel measures it at once. The unique_ptr in shaped
    // keeps ownership; the scene gets only the raw pointer.
    void Add(Model* model) {
        shaped.push_back(std::make_unique<CodeModel>(model));
        scene->AddObject(shaped.back().get(), true);
    }
    // The counter gives each of the 421 models a name of its own, from LightmapBench1 for the
    // block.
    Model* NewModel() { return CreateModel("LightmapBench" + std::to_string(++models)); }

    void Build() {
        // One base height for everything built here; it is not sampled from the hills.
        const float ground = 40;
        // The block: walls in panels of 60, a gable roof in two halves a side.
        {
            ChartedFaces faces;
            const float x0 = 1180, x1 = x0 + 240, z0 = 1000, z1 = z0 + 360, y0 = ground, y1 = ground + 108;
            auto wall = [&](const Vec3& from, const Vec3& to) {
                // Rounding keeps a distance a hair under 240 or 360 from losing a panel. The walls
                // get 4, 6, 4 and 6 panels, which with four roof quads and two gable triangles
                // makes 26 charts.
                const int panels = int(std::lround(from.Distance(to) / 60));
                for (int i = 0; i < panels; ++i) {
                    const Vec3 a = from + (to - from) * (float(i) / float(panels));
                    // The same formula gives this panel's end and the next one's start, so
                    // neighbours meet without a gap.
                    const Vec3 b = from + (to - from) * (float(i + 1) / float(panels));
                    faces.Quad(a, b, b + Vec3(0, y1 - y0, 0), a + Vec3(0, y1 - y0, 0));
                }
            };
            // The walls follow the footprint around in one direction, which turns each panel's
            // normal out of the block. Swapping the ends of one would turn it inwards.
            wall(Vec3(x0, y0, z0), Vec3(x1, y0, z0));
            wall(Vec3(x1, y0, z0), Vec3(x1, y0, z1));
            wall(Vec3(x1, y0, z1), Vec3(x0, y0, z1));
            wall(Vec3(x0, y0, z1), Vec3(x0, y0, z0));
            // The middle of the block is (1300, 1180), the point the trees and rocks are placed
            // around.
            const float ridge = y1 + 70, xm = (x0 + x1) / 2, zm = (z0 + z1) / 2;
            for (const float za : {z0, zm}) {
                // The first pass covers z0 to zm and the second zm to z1. Comparing floats is
                // exact here because za is a copy of z0.
                const float zb = za == z0 ? zm : z1;
                faces.Quad(Vec3(x0, y1, za), Vec3(x0, y1, zb), Vec3(xm, ridge, zb), Vec3(xm, ridge, za));
                faces.Quad(Vec3(xm, ridge, za), Vec3(xm, ridge, zb), Vec3(x1, y1, zb), Vec3(x1, y1, za));
            }
            faces.Triangle(Vec3(x0, y1, z0), Vec3(xm, ridge, z0), Vec3(x1, y1, z0));
            faces.Triangle(Vec3(x1, y1, z1), Vec3(xm, ridge, z1), Vec3(x0, y1, z1));
            Model* block = NewModel();
            block->GetRoot().AddMesh(faces.Make());
            Add(block);
        }
        // 120 trees around the block and 300 rocks and shrubs between them.
        for (int i = 0; i < 120; ++i) {
            const float angle = float(i) * 2 * Pi / 120;
            // Five distances from 420 to 780 take turns, 24 trees on each, so the trees fill a
            // belt instead of one circle.
            const float reach = 420 + float(i % 5) * 90;
            const Vec3 base(1300 + std::cos(angle) * reach, ground, 1180 + std::sin(angle) * reach);
            Model* tree = NewModel();
            tree->GetRoot().AddMesh(
                TubeMesh({base, base + Vec3(2, 50, 1), base + Vec3(4, 100, 3)}, 8, {7, 5, 3}, Material()));
            // The 25 x 30 cells of two triangles make the canopy's 1,500; the last argument is
            // true here for vertex lighting and false for the charted rocks.
            tree->GetRoot().AddMesh(Ball(base + Vec3(4, 130, 3), Vec3(45, 40, 45), 25, 30, true));
            Add(tree);
        }
        for (int i = 0; i < 300; ++i) {
            const float angle = float(i) * 2 * Pi / 300 + 0.01f;
            // Distances run from 300 to 940. The nearest still clears the block, whose corners lie
            // about 216 from the centre, and the farthest stays on the terrain.
            const float reach = 300 + float(i % 9) * 80;
            const Vec3 at(1300 + std::cos(angle) * reach, ground, 1180 + std::sin(angle) * reach);
            Model* rock = NewModel();
            rock->GetRoot().AddMesh(Ball(at, Vec3(10 + float(i % 4) * 3, 7, 9), 10, 15, false));
            Add(rock);
        }
        scene->Update();
    }

    // The process id keeps the logs of two runs at the same time apart.
    std::string log = "/tmp/bench_lightmap_" + std::to_string(getpid()) + ".txt";
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> services;
    // The view and scene hold pointers to the window and services. Both are members, so they
    // outlive the destructor's body, where the view and scene are destroyed.
    HeadlessViewWindow window{1024, 768};
    GardenServices sceneServices;
    View* view = nullptr;
    std::vector<std::unique_ptr<Object>> shaped;
    int32_t models = 0;
};

void LightmapBuild(benchmark::State& state) {
    const int32_t quality = int32_t(state.range(0));
    const int32_t cores = WorkerPool::Get().GetThreadCount();
    // An argument of 0 stands for all workers, as many as the shared pool has threads.
    const int32_t workers = state.range(1) > 0 ? int32_t(state.range(1)) : cores;
    // A pool of just that many threads: a run of the pool waits until each of its threads has looked in,
    // so idle threads beyond the workers would count against them.
    WorkerPool pool(workers);
    Garden garden;
    // Has to follow the garden, whose constructor creates the settings.
    App::Get().GetSettings()->shadowQuality = quality;
    Unwatched progress;
    LightmapTimes times;
    double prep = 0;
    double lighting = 0;
    for (auto _ : state) {
        // Each iteration lights the same garden again, and its times are added up for the averages
        // below.
        if (!BuildSceneLightmaps(*garden.scene, progress, workers, &pool, &times)) {
            state.SkipWithError("the build did not finish");
            break;
        }
        prep += times.prepMs;
        lighting += times.lightingMs;
    }
    // At least 1, so that a build that fails at once does not divide by zero.
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["prep_ms"] = prep / runs;
    state.counters["lighting_ms"] = lighting / runs;
    state.counters["workers"] = workers;
    state.counters["cores"] = cores;
}

// Three qualities by five worker counts make 15 runs. Real time is used because the lighting runs
// on the pool's threads, which the main thread's processor time would leave out.
BENCHMARK(LightmapBuild)
    ->ArgNames({"quality", "workers"})
    ->ArgsProduct({{1, 2, 3}, {1, 2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Iterations(2));

} // namespace
