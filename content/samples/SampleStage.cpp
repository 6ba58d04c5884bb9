// The stage of the sample gardens: the program's document and object classes without a main window.
#include "SampleStage.h"

#include "core/ClassInfo.h"
#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/WorkerPool.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/View.h"
#include "document/ViewHost.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/EffectLibrary.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/ambient/Skybox.h"
#include "objects/ambient/WildlifeCreator.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/SceneLightmaps.h"
#include "objects/landscape/Terrain.h"
#include "objects/water/WaterClasses.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Device.h"
#include "render/DeviceHooks.h"
#include "render/LightmapProgress.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/RenderServices.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"
#include "render/Transform.h"

namespace Samples {
namespace {

// The view's window: a fixed client size, the device always there, nothing shown.
class StageViewWindow final : public ViewWindow {
public:
    // Holds for as long as a view uses this window: Create starts the device before it gives the
    // window to the view, and the stage's destructor destroys the view before the device.
    bool HasDevice() const override { return true; }
    Rect GetClientRect() const override { return {0, 0, Width, Height}; }
    Rect GetDeviceViewport() const override { return {0, 0, Width, Height}; }
    CursorPoint WrapCursor(const CursorPoint&) override { return {}; }
    void SetRedraw() override {}
    void RenderView(const Transform&, const Matrix&) override {}
    void OnDeviceCheck() override {}
    bool IsSizingOrMoving() const override { return false; }
    void RequestScreenshot(const std::string&) override {}
    void SelectViewTab(int32_t) override {}
    void UpdateUI() override {}
    void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
    // The walkthrough's settings as they are stored: the chosen camera path plays, as the program's
    // dialog leaves it when the user presses OK.
    bool ShowRealtimeSettings() override {
        Settings* settings = App::Get().GetSettings();
        Scene* scene = Scene::Get();
        // Nothing to choose from still answers true, which counts as the user pressing OK;
        // StartWalkthrough goes on to start the scene only on true.
        if (settings == nullptr || scene == nullptr) {
            return true;
        }
        // Counts the cameras alone, since it moves on only inside the class check. With a pond, a
        // camera, a tree and a second camera in the list and rtCameraIndex 1, the first camera
        // compares 0 and is switched off, and the second compares 1 and plays. An index past the
        // last camera leaves none playing.
        int32_t position = 0;
        for (Object* object : scene->GetObjectList().GetObjects()) {
            if (object->IsKindOf(RealtimeCamera::ClassId)) {
                static_cast<RealtimeCamera*>(object)->SetPlaying(position++ == settings->rtCameraIndex);
            }
        }
        return true;
    }

    // Create also makes the device's window this size, so the client area the view is told of
    // matches the window behind the device.
    static constexpr int32_t Width = 800;
    static constexpr int32_t Height = 600;
};

// What the document asks of the floors above: the real ground and sky, and the effect library's effects.
class StageServices final : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override {
        // The check guards the cast, which does none of its own; null or another kind of object is
        // passed over.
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
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) override {
        return library.CreateEffect(name, position, direction);
    }
    // The walkthrough's lighting on every processor, as the program builds it, with nobody to cancel it.
    bool BuildLightmaps() override {
        Scene* scene = Scene::Get();
        // No scene counts as success, as there is nothing to light.
        return scene == nullptr || BuildSceneLightmaps(*scene, progress, WorkerPool::Get().GetThreadCount());
    }

    // The walkthrough's animals, as many as the garden's settings ask for, from the program's own first
    // draws, so that the stage sees the animals the program shows.
    void CreateWildlife() override {
        Scene* scene = Scene::Get();
        const Settings* settings = App::Get().GetSettings();
        if (scene != nullptr && settings != nullptr) {
            WildlifeCreator(*scene, 1).Create(settings->wildlifeAmt);
        }
    }

    // Create loads it once the device has started, and before the scene receives these services
    // and can ask for an effect.
    EffectLibrary library;

private:
    class QuietProgress final : public LightmapProgress {
    public:
        void Start(const char*) override {}
        void SetRange(int32_t) override {}
        void SetPos(int32_t) override {}
        // Together with IsCancelled below, this tells the build to carry on at every question.
        bool Pump() override { return true; }
        bool IsCancelled() const override { return false; }
    };
    QuietProgress progress;
};

// The settings' questions: the device, and the time of day's environment maps from the texture libraries.
class StageSettingsHost final : public SettingsHost {
public:
    bool IsSoftwareDevice() const override {
        const Device* device = Device::GetCurrent();
        // With no current device the answer is software.
        return device == nullptr || device->IsSoftware();
    }
    void SetSkyTimeOfDay(int32_t index) override { SetSceneSkyTimeOfDay(index); }
    // The leading colons reach the global function; without them the name would find this member,
    // which would call itself for ever.
    Resource* GetCubeTexture(const std::string& path) override { return ::GetCubeTexture(path); }
    Resource* GetTexture(const std::string& path) override { return ::GetTexture(path, false); }
};

// Every frame of the stage runs, whatever the window system says.
class StageFrameHost final : public App::FrameHost {
public:
    bool CanRunFrame() const override { return true; }
    bool RenderIfDirty() override { return false; }
    bool IsSizingOrMoving() const override { return false; }
};

// The stage's clock: it moves only by the frames the stage runs, so every run settles the same way.
uint32_t s_clock = 0;
// Reads the counter without moving it, so time stands still within a frame however often it is
// asked for.
uint32_t StageClock() { return s_clock; }
void NoSleep(uint32_t) {}

} // namespace

// Members are destroyed in reverse order, so when Create gives up early the device goes before its
// window, and the window before the render services and the data files.
struct SampleStage::Parts {
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> renderServices;
    Platform::Window window;
    std::unique_ptr<Device> device;
    StageViewWindow viewWindow;
    StageServices services;
    StageSettingsHost settingsHost;
    StageFrameHost frameHost;
};

// Builds from the bottom up: files and resources, the app's libraries, the window, the device, the
// classes and settings, then the view and the scene. A failure returns null with the cause in
// reason; success leaves reason untouched.
std::unique_ptr<SampleStage> SampleStage::Create(const std::string& installFolder, const std::string& logFile,
                                                 std::string& reason, StageDevice kind) {
    App& app = App::Get();
    app.OpenLog(logFile.c_str());
    auto parts = std::make_unique<Parts>();
    DataFileSystem::Options options;
    options.installFolder = installFolder;
    options.userFolder = "";
    parts->files = std::make_unique<DataFileSystem>(options);
    Platform::GetResources().LoadFolder(installFolder + "/data/resources");
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    app.CreateLibraries();
    parts->renderServices = std::make_unique<RenderServices>();

    if (!Platform::InitWindowing()) {
        reason = "no window system (set SDL_VIDEODRIVER=offscreen)";
        return nullptr;
    }
    if (!parts->window.CreateTopLevel(nullptr, {0, 0, StageViewWindow::Width, StageViewWindow::Height},
                                      Platform::WindowStyle::Popup)) {
        reason = "the device's window cannot be made";
        return nullptr;
    }
    DeviceHooks hooks;
    // Looks the scene up at each call, because none exists yet when the device is made.
    // Transparent surfaces are flushed last, after the scene has been drawn.
    hooks.drawOffscreen = [](RenderContext& context, Model*) {
        if (Scene* shown = Scene::Get()) {
            context.BeginFrame();
            shown->Render(&context);
            context.FlushTransparent();
        }
    };
    parts->device =
        kind == StageDevice::Hardware ? GetDeviceBackEnds().hardware(hooks) : GetDeviceBackEnds().software(hooks);
    if (parts->device == nullptr || !parts->device->Init(&parts->window, nullptr)) {
        reason =
            kind == StageDevice::Hardware ? "the hardware device does not start" : "the software device does not start";
        return nullptr;
    }

    RegisterLandscapeClasses();
    RegisterBuildingClasses();
    RegisterAmbientClasses();
    RegisterWaterClasses();
    RegisterDocumentClasses();
    // Comes after all the registrations and before CreateControl, which makes the view and the
    // scene by their class ids.
    ClassRegistry::Get().InitClasses();
    app.CreateSettings(&parts->settingsHost);
    if (!parts->services.library.Load()) {
        reason = "the effect library does not load";
        return nullptr;
    }

    // Only the pointer moves; the parts stay where they are, so the addresses already given to the
    // device and the settings remain good. From here on a failure runs the stage's destructor,
    // which copes with a missing view or scene.
    std::unique_ptr<SampleStage> stage(new SampleStage(std::move(parts)));
    stage->view = static_cast<View*>(app.CreateControl(ClassIds::View));
    stage->scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
    if (stage->view == nullptr || stage->scene == nullptr) {
        reason = "the view or the scene cannot be made";
        return nullptr;
    }
    // The window, the document and the services are all in place before either InstallServices
    // call, and the first new document comes after both.
    stage->view->SetWindow(&stage->parts->viewWindow);
    stage->view->SetDocument(&stage->scene->GetViewDocument());
    stage->scene->SetServices(&stage->parts->services);
    stage->view->InstallServices();
    stage->scene->InstallServices();
    stage->scene->New();
    stage->Frame();
    return stage;
}

SampleStage::SampleStage(std::unique_ptr<Parts> stageParts) : parts(std::move(stageParts)) {}

SampleStage::~SampleStage() {
    App& app = App::Get();
    if (scene != nullptr) {
        // A running walkthrough is stopped while its scene is still whole.
        if (scene->IsRealtime()) {
            scene->StopRealtime();
        }
        app.DestroyControl(scene);
    }
    if (view != nullptr) {
        app.DestroyControl(view);
    }
    // The undo list and the pending deletes are emptied while the device is still there for
    // whatever they release.
    app.ClearUndo();
    app.FlushDeletes();
    // The settings were given a pointer to the host inside parts, so they go before parts does.
    app.DeleteSettings();
    ReleaseDefaultMaterialTextures();
    parts->device.reset();
    parts->window.Destroy();
    parts->renderServices.reset();
    app.DeleteLibraries();
    app.SetSettingsBackend(nullptr);
    parts->files.reset();
    Platform::GetResources().Clear();
}

// Needs the scene to exist, as it is updated at the end.
void SampleStage::Frame(float seconds) {
    App& app = App::Get();
    // Catches up with the app's own time first, so that time never runs backwards when the stage's
    // clock takes over.
    if (s_clock < app.GetCurrentTime()) {
        s_clock = app.GetCurrentTime();
    }
    // Whole milliseconds, cut off: a step of 1/60 s moves the clock by 16, while the fixed step
    // below keeps the exact fraction.
    s_clock += static_cast<uint32_t>(seconds * 1000.0f);
    app.SetClock(StageClock, NoSleep, NoSleep);
    app.SetFrameHost(&parts->frameHost);
    app.SetFixedStep(seconds);
    app.Frame();
    // The step and the host are set for this one frame only, which leaves the app no pointer to
    // the host between frames; the clock stays installed.
    app.SetFixedStep(0.0f);
    app.SetFrameHost(nullptr);
    scene->Update();
}

// Lets new objects take effect before they are read or saved: JetInto runs it between making a jet
// and asking for its arc.
void SampleStage::Settle() {
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
}

// The camera path is picked from the objects and the rtCameraIndex of this moment, so both must be
// set before the call.
bool SampleStage::StartWalkthrough(int32_t timeOfDay) {
    App::Get().GetSettings()->SetTimeOfDay(timeOfDay);
    return parts->viewWindow.ShowRealtimeSettings() && scene->StartRealtime();
}

// Uses a camera of its own, so neither the view's saved camera nor its window size affects the
// picture.
Platform::Image SampleStage::Render(const Vec3& eye, const Vec3& target, int32_t width, int32_t height) {
    Transform camera;
    camera.SetLookAt(eye, target, Vec3(0, 1, 0));
    constexpr uint32_t SkyColour = 0xFF8CB4E6u;
    return parts->device->RenderToBitmap(camera, nullptr, width, height, SkyColour);
}

} // namespace Samples
