// What the document fuzz targets share: the program's real object classes (the terrain, the sky and
// every class built so far) over the built data folder and the software device, a View on a window of
// its own size, and a Scene with a new document. Made once per fuzz program.
#pragma once

#include "app/DeviceBackEnds.h"
#include "core/App.h"
#include "core/ClassIds.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "document/View.h"
#include "document/ViewHost.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/Skybox.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "platform/Diagnostics.h"
#include "render/Device.h"
#include "render/RenderServices.h"

#include <memory>

namespace fuzz {

// A window that claims a device of a fixed size and shows nothing.
class QuietViewWindow final : public ViewWindow {
public:
    bool HasDevice() const override { return true; }
    Rect GetClientRect() const override { return {0, 0, 640, 480}; }
    Rect GetDeviceViewport() const override { return {0, 0, 640, 480}; }
    CursorPoint WrapCursor(const CursorPoint&) override { return {}; }
    void SetRedraw() override {}
    void RenderView(const Transform&, const Matrix&) override {}
    void OnDeviceCheck() override {}
    bool IsSizingOrMoving() const override { return false; }
    void RequestScreenshot(const std::string&) override {}
    void SelectViewTab(int32_t) override {}
    void UpdateUI() override {}
    void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
    bool ShowRealtimeSettings() override { return false; }
};

// The program's answers about the ground and the sky, as start-up gives them.
class DocumentServices final : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override {
        if (terrain != nullptr && terrain->IsTerrain()) {
            static_cast<Terrain*>(terrain)->InitDefault();
        }
    }
    void RegisterSky(Object* sky) override { RegisterSceneSky(sky); }
};

struct DocumentWorld {
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<Device> device;
    std::unique_ptr<RenderServices> renderServices;
    QuietViewWindow window;
    DocumentServices services;
    View* view = nullptr;
    Scene* scene = nullptr;
};

// The world, made on the first call.
inline DocumentWorld& GetDocumentWorld() {
    static DocumentWorld* s_world = [] {
        auto* world = new DocumentWorld;
        Platform::SetLogSink([](const char*) {});
        App& app = App::Get();
        DataFileSystem::Options options;
        options.installFolder = QM_BUILD_DIR;
        world->files = std::make_unique<DataFileSystem>(options);
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        RegisterLandscapeClasses();
        RegisterAmbientClasses();
        RegisterDocumentClasses();
        ClassRegistry::Get().InitClasses();
        app.CreateLibraries();
        world->renderServices = std::make_unique<RenderServices>();
        world->device = GetDeviceBackEnds().software(DeviceHooks{});
        world->device->Init(nullptr, nullptr);
        app.CreateSettings(nullptr);
        world->view = static_cast<View*>(app.CreateControl(ClassIds::View));
        world->scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        world->view->SetWindow(&world->window);
        world->view->SetDocument(&world->scene->GetViewDocument());
        world->scene->SetServices(&world->services);
        world->scene->New();
        return world;
    }();
    return *s_world;
}

} // namespace fuzz
