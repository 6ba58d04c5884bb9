// How fast the editing tools answer the mouse: the selection tools' pick of every object under the
// cursor through a garden of 10,000 placed plants, along a row of a hundred of them (a click must answer at once: well
// under 2 ms), and one step of a point drag of a 200-point region outline with the region's rebuild and the terrain's
// rebuild under it, as one frame runs them (well inside a 60 Hz frame).
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/View.h"
#include "edittools/EditToolClasses.h"
#include "edittools/PointTools.h"
#include "edittools/SelectTool.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Terrain.h"
#include "render/RenderServices.h"

#include "support/HeadlessViewWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A new terrain gets its default size, as in the program.
class GardenServices : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override { static_cast<Terrain*>(terrain)->InitDefault(); }
};

// The program's libraries and data, a view over a new document on its real terrain.
class Garden {
public:
    Garden() {
        App& app = App::Get();
        app.OpenLog(log.c_str());
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        app.CreateSettings(nullptr);
        app.CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = std::filesystem::path(QM_DATA_DIR).parent_path().string();
        files = std::make_unique<DataFileSystem>(options);
        renderServices = std::make_unique<RenderServices>();
        RegisterEditToolClasses();
        RegisterLandscapeClasses();
        RegisterDocumentClasses();
        ClassRegistry::Get().InitClasses();
        view = static_cast<View*>(app.CreateControl(ClassIds::View));
        scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        view->SetWindow(&window);
        view->SetDocument(&scene->GetViewDocument());
        scene->SetServices(&services);
        view->InstallServices();
        scene->InstallServices();
        scene->New();
        app.GetSettings()->gridSnap = false;
        view->ResetCameras(Vec3(2688, 0, 2688));
        view->SetViewMode(View::TopDownMode);
    }
    ~Garden() {
        App& app = App::Get();
        app.DestroyControl(scene);
        app.DestroyControl(view);
        app.ClearUndo();
        app.FlushDeletes();
        renderServices.reset();
        files.reset();
        app.DeleteLibraries();
        app.DeleteSettings();
        LogFile::Get().Close();
        std::remove(log.c_str());
    }

    std::string log = "/tmp/qm-bench-edit-tools-" + std::to_string(getpid()) + ".log";
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> renderServices;
    HeadlessViewWindow window{800, 600};
    GardenServices services;
    View* view = nullptr;
    Scene* scene = nullptr;
};

void PickAll(benchmark::State& state) {
    Garden garden;
    // 100 x 100 plants over the lot, one every 24 units.
    for (int32_t row = 0; row < 100; ++row) {
        for (int32_t column = 0; column < 100; ++column) {
            auto* plant = static_cast<Plant*>(App::Get().CreateControl(ClassIds::Plant));
            plant->Create(Plant::DefaultModel, Vec3(150.0f + 24.0f * column, 0, 150.0f + 24.0f * row), 0.0f);
            garden.scene->AddObject(plant, false);
        }
    }
    garden.scene->FlushQueues();
    auto* tool = static_cast<SelectTool*>(garden.scene->SetToolOf(ClassIds::MoveTool));
    // A low view along one row of plants: the ray under the cursor passes through the whole row, as a
    // click on a crowded bed does.
    const Vec3 row(150.0f + 24.0f * 50, 0, 150.0f);
    garden.view->SetCamera(View::PerspectiveMode, row.Add(Vec3(0, 40, -400)), row.Add(Vec3(0, 0, 2400)));
    CursorPoint middle;
    garden.view->WorldToScreen(middle, row.Add(Vec3(0, 6, 600)));
    size_t hits = 0;
    for (auto _ : state) {
        hits = tool->PickAll(middle).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void PointDragStep(benchmark::State& state) {
    Garden garden;
    std::vector<Vec3> outline;
    for (int32_t i = 0; i < 200; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / 200.0f;
        outline.emplace_back(1344.0f + 600.0f * std::cos(angle), 0.0f, 1344.0f + 600.0f * std::sin(angle));
    }
    auto* region = static_cast<Region*>(App::Get().CreateControl(ClassIds::Region));
    region->Create(outline, std::vector<float>(outline.size(), 0.0f));
    garden.scene->AddObject(region, true);
    region->SetSelected(true);
    garden.scene->SetPointMode(true);
    garden.scene->Update();
    Tool* tool = garden.scene->SetToolOf(ClassIds::SubMoveTool);
    // The press on the first point selects it; the first moves start the drag.
    CursorPoint at;
    garden.view->WorldToScreen(at, outline[0]);
    tool->OnLButtonDown(&at);
    CursorPoint step{at.x + 5, at.y};
    tool->OnMouseMove(&step);
    garden.scene->Update();
    int32_t offset = 0;
    for (auto _ : state) {
        offset = (offset + 1) % 40;
        const CursorPoint moved{at.x + 10 + offset, at.y + offset / 2};
        tool->OnMouseMove(&moved);
        garden.scene->Update();
        static_cast<Terrain*>(garden.scene->GetTerrain())->RebuildDirty();
    }
    tool->OnLButtonUp(&at);
}

} // namespace

BENCHMARK(PickAll)->Unit(benchmark::kMillisecond);
BENCHMARK(PointDragStep)->Unit(benchmark::kMillisecond);
