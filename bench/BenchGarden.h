// The program's libraries, bundled data, effects and settings in memory, with a real Scene in a View, for
// the benchmarks that run a garden or build objects in one: its game clock is stepped by hand, 40 ms a
// frame.
#pragma once

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/View.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/EffectLibrary.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "objects/water/WaterClasses.h"
#include "render/RenderContext.h"
#include "render/RenderServices.h"
#include "render/TextureLibrary.h"
#include "support/HeadlessViewWindow.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace bench {

// The water test garden: ponds, a stream, a waterfall, a fountain, a jet, plants and a camera path.
inline const std::string GardenFile =
    (std::filesystem::path(QM_SOURCE_DIR) / "tests" / "water" / "fixtures" / "water-garden.qmd").string();

// The program's clock, stepped by hand: every frame of a benchmark is 40 ms of game time.
inline uint32_t s_clock = 1000;
inline uint32_t Clock() { return s_clock; }
inline void NoSleep(uint32_t) {}

class AlwaysRunning : public App::FrameHost {
public:
    bool CanRunFrame() const override { return true; }
    bool RenderIfDirty() override { return false; }
    bool IsSizingOrMoving() const override { return false; }
};

// One frame of the App: the clock moves on 40 ms and every active control updates.
inline void NextFrame() {
    static AlwaysRunning host;
    App& app = App::Get();
    s_clock += 40;
    app.SetClock(Clock, NoSleep, NoSleep);
    app.SetFrameHost(&host);
    app.SetFixedStep(0.04f);
    app.Frame();
    app.SetFixedStep(0.0f);
    app.SetFrameHost(nullptr);
}

class GardenServices : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override { static_cast<Terrain*>(terrain)->InitDefault(); }
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) override {
        return library.CreateEffect(name, position, direction);
    }
    void FlushTransparent(RenderContext* context) override { context->FlushTransparent(); }
    EffectLibrary library;
};

class EnvironmentHost : public SettingsHost {
public:
    Resource* GetCubeTexture(const std::string& path) override { return ::GetCubeTexture(path); }
    Resource* GetTexture(const std::string& path) override { return ::GetTexture(path, false); }
};

// A real Scene with its default terrain in a View; the View draws through the given window (a headless
// one of 1024 x 768 when none is given, which draws nothing).
class Garden {
public:
    explicit Garden(ViewWindow* viewWindow = nullptr) {
        App& app = App::Get();
        app.OpenLog(log.c_str());
        app.CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = std::filesystem::path(QM_DATA_DIR).parent_path().string();
        files = std::make_unique<DataFileSystem>(options);
        services = std::make_unique<RenderServices>();
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        app.CreateSettings(&settingsHost);
        app.GetSettings()->shadowQuality = 0;
        RegisterLandscapeClasses();
        RegisterBuildingClasses();
        RegisterAmbientClasses();
        RegisterWaterClasses();
        RegisterDocumentClasses();
        ClassRegistry::Get().InitClasses();
        sceneServices.library.Load();
        view = static_cast<View*>(app.CreateControl(ClassIds::View));
        scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        view->SetWindow(viewWindow != nullptr ? viewWindow : &window);
        view->SetDocument(&scene->GetViewDocument());
        scene->SetServices(&sceneServices);
        view->InstallServices();
        scene->InstallServices();
        scene->New();
        Settle();
    }
    ~Garden() {
        App& app = App::Get();
        if (scene->IsRealtime()) {
            scene->StopRealtime();
        }
        app.DestroyControl(scene);
        app.DestroyControl(view);
        app.FlushDeletes();
        app.DeleteSettings();
        app.SetSettingsBackend(nullptr);
        services.reset();
        files.reset();
        app.DeleteLibraries();
        LogFile::Get().Close();
        std::remove(log.c_str());
    }
    Garden(const Garden&) = delete;
    Garden& operator=(const Garden&) = delete;

    void Settle() {
        for (int i = 0; i < 3; ++i) {
            NextFrame();
            scene->Update();
        }
    }
    Terrain* GetTerrain() const { return static_cast<Terrain*>(scene->GetTerrain()); }
    // A new object of the class, in the scene at once.
    template <class T> T* Make() {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        scene->AddObject(object, true);
        return object;
    }
    template <class T> T* First() const {
        for (Object* object : scene->GetObjectList().GetObjects()) {
            if (object->IsKindOf(T::ClassId)) {
                return static_cast<T*>(object);
            }
        }
        return nullptr;
    }

    Scene* scene = nullptr;
    View* view = nullptr;
    GardenServices sceneServices;

private:
    std::string log = "/tmp/bench_garden_" + std::to_string(getpid()) + ".txt";
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> services;
    EnvironmentHost settingsHost;
    HeadlessViewWindow window{1024, 768};
};

} // namespace bench
