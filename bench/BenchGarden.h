// The garden the object benchmarks stand on: the program's libraries and bundled data, settings in memory,
// and a real Scene with its default terrain in a headless View, so that objects find the ground under them
// and load their models and textures as they do in the program.
#pragma once

#include "core/App.h"
#include "core/ClassIds.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "document/View.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "render/RenderServices.h"
#include "support/HeadlessViewWindow.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace Bench {

class BenchGarden {
public:
    // The log goes to a file of the name under /tmp while the garden lasts. The landscape's and the
    // document's classes are always registered; families registers the others the benchmark uses
    // (RegisterBuildingClasses and the like), between the two.
    explicit BenchGarden(const char* logName, std::initializer_list<void (*)()> families = {})
        : log("/tmp/bench_" + std::string(logName) + "_" + std::to_string(getpid()) + ".txt") {
        App& app = App::Get();
        app.OpenLog(log.c_str());
        app.CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = std::filesystem::path(QM_DATA_DIR).parent_path().string();
        files = std::make_unique<DataFileSystem>(options);
        services = std::make_unique<RenderServices>();
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        app.CreateSettings(nullptr);
        RegisterLandscapeClasses();
        for (void (*registerFamily)() : families) {
            registerFamily();
        }
        RegisterDocumentClasses();
        view = static_cast<View*>(app.CreateControl(ClassIds::View));
        scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        view->SetWindow(&window);
        view->SetDocument(&scene->GetViewDocument());
        scene->SetServices(&sceneServices);
        scene->New();
        scene->Update();
    }
    ~BenchGarden() {
        App& app = App::Get();
        app.DestroyControl(scene);
        app.DestroyControl(view);
        app.FlushDeletes();
        app.DeleteSettings();
        services.reset();
        files.reset();
        app.DeleteLibraries();
        LogFile::Get().Close();
        std::remove(log.c_str());
    }
    BenchGarden(const BenchGarden&) = delete;
    BenchGarden& operator=(const BenchGarden&) = delete;

    // A new object of the class, in the scene at once.
    template <class T> T* Make() {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        scene->AddObject(object, true);
        return object;
    }
    Terrain* GetTerrain() const { return static_cast<Terrain*>(scene->GetTerrain()); }

    Scene* scene = nullptr;

private:
    // A new terrain gets its default size, as in the program.
    class TerrainServices final : public SceneServices {
    public:
        void InitDefaultTerrain(Object* terrain) override { static_cast<Terrain*>(terrain)->InitDefault(); }
    };

    std::string log;
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> services;
    HeadlessViewWindow window{1024, 768};
    TerrainServices sceneServices;
    View* view = nullptr;
};

} // namespace Bench
