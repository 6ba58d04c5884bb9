// What the document fuzz targets share: every object class of the program over the built data folder and
// the software device, a View on a window of its own size, and a Scene with a new document. Made once per
// fuzz program. Every texture reads as a small white square (FuzzTextures.h): decoding the bundled pictures
// is the image targets' work, and here it would cost most of every input. After each input the libraries
// age as the program's do every second, so that what one input loaded does not pile up.
#pragma once

#include "FuzzTextures.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/SettingsBackend.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "document/View.h"
#include "document/ViewHost.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/Skybox.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "objects/water/WaterClasses.h"
#include "platform/system/Diagnostics.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Device.h"
#include "render/DeviceHooks.h"
#include "render/RenderContext.h"
#include "render/RenderServices.h"

#include <algorithm>
#include <cstdint>
#include <functional>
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

// The program's answers about the ground and the sky, as start-up gives them, and the far-to-near pass.
class DocumentServices final : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override {
        if (terrain != nullptr && terrain->IsTerrain()) {
            static_cast<Terrain*>(terrain)->InitDefault();
        }
    }
    void RegisterSky(Object* sky) override { RegisterSceneSky(sky); }
    void FlushTransparent(RenderContext* context) override {
        if (context != nullptr) {
            context->FlushTransparent();
        }
    }
};

struct DocumentWorld {
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<Device> device;
    std::unique_ptr<RenderServices> renderServices;
    WhiteTextures textures;
    QuietViewWindow window;
    DocumentServices services;
    View* view = nullptr;
    Scene* scene = nullptr;
    // What an off-screen render of the device draws: the scene unless a target says otherwise.
    std::function<void(RenderContext&)> draw;
};

// The world, made on the first call.
inline DocumentWorld& GetDocumentWorld() {
    static DocumentWorld* s_world = [] {
        auto* world = new DocumentWorld;
        Platform::SetLogSink([](const char*) {});
        App& app = App::Get();
        app.SetCurrentTime(1);
        DataFileSystem::Options options;
        options.installFolder = QM_BUILD_DIR;
        world->files = std::make_unique<DataFileSystem>(options);
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        RegisterLandscapeClasses();
        RegisterBuildingClasses();
        RegisterWaterClasses();
        RegisterAmbientClasses();
        RegisterDocumentClasses();
        ClassRegistry::Get().InitClasses();
        app.CreateLibraries();
        world->renderServices = std::make_unique<RenderServices>();
        SetTextureFileReader(&world->textures);
        // Off-screen renders see through the View's perspective camera with its clip range, as the
        // program's viewport has them.
        DeviceHooks hooks;
        hooks.drawOffscreen = [world](RenderContext& context, Model*) {
            if (world->draw) {
                world->draw(context);
            } else if (world->scene != nullptr) {
                world->scene->Render(&context);
            }
        };
        hooks.viewProjection = [world] {
            ViewProjection projection;
            if (world->view != nullptr) {
                projection.fieldOfView = world->view->GetCamera(View::PerspectiveMode).fov;
                projection.nearDistance = world->view->GetNearClip();
                projection.farDistance = world->view->GetFarClip();
            }
            return projection;
        };
        world->device = GetDeviceBackEnds().software(hooks);
        world->device->Init(nullptr, nullptr);
        app.CreateSettings(nullptr);
        world->view = static_cast<View*>(app.CreateControl(ClassIds::View));
        world->scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        world->view->SetWindow(&world->window);
        world->view->SetDocument(&world->scene->GetViewDocument());
        world->scene->SetServices(&world->services);
        world->view->InstallServices();
        world->scene->InstallServices();
        // Every frame updates the view, then the scene, as in the program.
        app.AddActiveControl(world->view);
        app.AddActiveControl(world->scene);
        world->scene->New();
        return world;
    }();
    return *s_world;
}

// One frame of the program of the given length: the game clock and the frame time move on by it.
inline void RunFrame(float seconds) {
    struct AlwaysRunning final : App::FrameHost {
        bool CanRunFrame() const override { return true; }
        bool RenderIfDirty() override { return false; }
        bool IsSizingOrMoving() const override { return false; }
    };
    static AlwaysRunning s_host;
    static uint32_t s_clock = 0;
    App& app = App::Get();
    s_clock = std::max(s_clock, app.GetCurrentTime()) + static_cast<uint32_t>(seconds * 1000.0f);
    app.SetClock([] { return s_clock; }, [](uint32_t) {}, [](uint32_t) {});
    app.SetFrameHost(&s_host);
    app.SetFixedStep(seconds);
    app.Frame();
    app.SetFixedStep(0.0f);
    app.SetFrameHost(nullptr);
    app.SetClock(nullptr, nullptr, nullptr);
}

// The end of an input: a new document again when the input opened one, the objects it deleted gone, and the
// libraries aged as a second had passed, so that every input starts from the same state and leaves nothing
// of its own behind (the fuzzer's leak check runs an input again whenever it ends with more memory than it
// began).
enum class InputDocument { Untouched, Opened };
inline void EndInput(InputDocument document = InputDocument::Untouched) {
    App& app = App::Get();
    if (document == InputDocument::Opened) {
        GetDocumentWorld().scene->New();
    }
    app.FlushDeletes();
    app.SetCurrentTime(app.GetCurrentTime() + 2000);
    app.AgeResources();
}

} // namespace fuzz
