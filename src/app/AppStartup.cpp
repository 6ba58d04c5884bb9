// Start-up and shutdown of the design program: the single-instance lock, the data folder, the log, the
// skin, the sound system, the class registry, the command line, the resource libraries, the main window
// with the view and its render device, the settings, the document and its effect library, and the
// window's first placement. Shutdown releases everything in the reverse order of dependence: every
// resource before the device that made it.
#include "app/AppStartup.h"

#include "app/AppWin.h"
#include "app/BuildStamp.h"
#include "app/EditToolLink.h"
#include "app/InstanceHandoff.h"
#include "app/MainWindowServices.h"
#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/ScreenSaverBlocker.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/StringTable.h"
#include "core/Timing.h"
#include "core/WorkerPool.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/DefaultPropTables.h"
#include "document/DocumentClasses.h"
#include "document/FileDialogs.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "document/View.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/EffectLibrary.h"
#include "objects/ambient/Skybox.h"
#include "objects/ambient/WildlifeCreator.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/SceneLightmaps.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/Text.h"
#include "objects/water/WaterClasses.h"
#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/session/DesktopSession.h"
#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/NamedMutex.h"
#include "platform/system/SafeFile.h"
#include "platform/system/Version.h"
#include "platform/widgets/RecentFileList.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/RenderServices.h"
#include "render/ShaderLibrary.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"
#include "sound/SoundSystem.h"
#include "ui/InterfaceText.h"
#include "ui/LightmapProgressWindow.h"
#include "ui/PanelClasses.h"
#include "ui/PreviewCache.h"
#include "ui/ProgressDlg.h"
#include "ui/PromptDlg.h"
#include "ui/UIHost.h"
#include "ui/UISkin.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr const char* InstanceMutexName = "QuillmereMutex";
constexpr uint32_t InstanceWaitMs = 1000;
constexpr const char* ProductName = "Quillmere";
constexpr int MinimumDesktopWidth = 800;
constexpr int MinimumDesktopHeight = 600;
constexpr const char* UIFontFamily = "MS Shell Dlg";
constexpr int UIFontPoints = 8;
constexpr const char* HardwareAllowedValue = "HWAccelAllowed";

// The three outline-point symbols, then the four default textures.
constexpr std::array<const char*, 7> HeldTextureFiles{"data\\ui\\CtrlPoint.tga",
                                                      "data\\ui\\SelCtrlPoint.tga",
                                                      "data\\ui\\FirstCtrlPoint.tga",
                                                      "data\\default\\default_white.jpg",
                                                      "data\\default\\default_lmap.jpg",
                                                      "data\\default\\default_near_detail.jpg",
                                                      "data\\default\\default_far_detail.jpg"};
constexpr size_t NearDetailTexture = 5;
constexpr size_t FarDetailTexture = 6;

// What the Scene asks of the main window, the viewport and the device.
// The desktop's own screen-saver hold, through the platform layer: the walkthrough and a movie recording
// keep the screen saver and display power saving away while the user watches.
class DesktopScreenSaver final : public ScreenSaverInhibitor {
public:
    void SetInhibited(bool inhibited) override {
        const Platform::ScreenSaverHold hold =
            Platform::HoldOffScreenSaver(inhibited, ProductName, "A walk through the garden is shown");
        if (inhibited && hold == Platform::ScreenSaverHold::None) {
            App::Get().Log("The screen saver cannot be held off on this desktop");
        }
    }
};

class StartupSceneServices final : public MainWindowSceneServices {
public:
    void SetViewRedraw() override {
        if (Viewport* viewport = GetViewport()) {
            viewport->redrawRequested = true;
        }
    }
    void RenderIfDirty() override {
        if (Viewport* viewport = GetViewport()) {
            viewport->RenderIfDirty();
        }
    }
    void UpdateUI() override {
        if (AppWin* window = AppWin::Get()) {
            window->UpdateUI();
        }
    }
    bool IsDeviceLost() const override {
        const Device* device = Device::GetCurrent();
        return device == nullptr || device->IsLost();
    }
    CaptureState GetCaptureState() const override {
        const Device* device = Device::GetCurrent();
        return device != nullptr ? device->GetCaptureState() : CaptureState::None;
    }
    // The walkthrough goes full screen on the device, which shows its full-screen window over the display.
    void SetFullscreen(bool on) override {
        if (Device* device = Device::GetCurrent()) {
            device->SetFullscreen(on);
        }
    }
    void FlushTransparent(RenderContext* context) override {
        if (context != nullptr) {
            context->FlushTransparent();
        }
    }
    int32_t GetFrameCounter() const override { return App::Get().GetFrameCounter(); }
    // A new document's ground and sky: the real classes, made through the registry, set themselves up.
    void InitDefaultTerrain(Object* terrain) override {
        if (terrain != nullptr && terrain->IsTerrain()) {
            static_cast<Terrain*>(terrain)->InitDefault();
        }
    }
    void RegisterSky(Object* sky) override { RegisterSceneSky(sky); }

    // The question before a modified document is replaced: yes saves, no discards, cancel keeps it.
    int AskSaveChanges(int32_t messageId) override {
        return App::Get().ShowPrompt(messageId, "", PromptFlags::YesNoCancel | PromptFlags::IconQuestion);
    }
    // The walkthrough's lighting, on every processor, with the progress dialog over the main window.
    bool BuildLightmaps() override {
        Scene* scene = Scene::Get();
        if (scene == nullptr) {
            return true;
        }
        LightmapProgressWindow progress;
        return BuildSceneLightmaps(*scene, progress, WorkerPool::Get().GetThreadCount());
    }
    void SetMasterVolume(int32_t volume) override {
        if (sound != nullptr) {
            sound->SetMasterVolume(volume);
        }
    }
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) override {
        return effectLibrary != nullptr ? effectLibrary->CreateEffect(name, position, direction) : nullptr;
    }
    // The animals, as many as the settings ask for. Each walkthrough goes on from the generator's state
    // of the last one, so that a session sees different birds while every run of the program is the same.
    void CreateWildlife() override {
        Scene* scene = Scene::Get();
        const Settings* settings = App::Get().GetSettings();
        if (scene == nullptr || settings == nullptr) {
            return;
        }
        WildlifeCreator creator(*scene, wildlifeSeed);
        creator.Create(settings->wildlifeAmt);
        wildlifeSeed = creator.GetSeed();
    }
    void HoldScreenSaver() override { screenSaver.Acquire(); }
    void ReleaseScreenSaver() override { screenSaver.Release(); }

    // Borrowed from start-up, which makes them and deletes them after the Scene.
    SoundSystem* sound = nullptr;
    EffectLibrary* effectLibrary = nullptr;
    uint32_t wildlifeSeed = 1;
    // Held while the walkthrough runs; a blocker gives back what it holds when it goes.
    DesktopScreenSaver desktopScreenSaver;
    ScreenSaverBlocker screenSaver{&desktopScreenSaver};

private:
    static Viewport* GetViewport() { return AppWin::Get() != nullptr ? AppWin::Get()->GetViewport() : nullptr; }
};

void ShowFatalMessage(const char* caption, const char* text) {
    Platform::ShowMessageBox(AppWin::Get(), text != nullptr ? text : "", caption != nullptr ? caption : "",
                             Platform::MessageBoxIcon::Error);
}

// The settings' questions about the device, the desktop and the command line.
class StartupSettingsHost final : public SettingsHost {
public:
    bool IsSoftwareDevice() const override {
        const Device* device = Device::GetCurrent();
        return device == nullptr || device->IsSoftware();
    }
    bool HasLowVideoMemory() const override {
        const Device* device = Device::GetCurrent();
        return device != nullptr && device->HasLowVideoMemory();
    }
    int32_t GetDesktopWidth() const override { return Platform::GetScreenRect().Width(); }
    bool IsWindowSwitchOn() const override { return App::Get().GetSwitches().window; }
    void SetSkyTimeOfDay(int32_t index) override { SetSceneSkyTimeOfDay(index); }
    // The time of day's environment maps, which water and shiny models reflect.
    Resource* GetCubeTexture(const std::string& path) override { return ::GetCubeTexture(path); }
    Resource* GetTexture(const std::string& path) override { return ::GetTexture(path, false); }
    // The Dimensions command hides and shows the dimensions through the scene's filter.
    void ShowDimensions(bool on) override {
        if (Scene* scene = Scene::Get()) {
            scene->GetObjectList().SetClassShown(ClassIds::Dimension, on);
            scene->SetRedraw();
        }
    }
};

// The data folder is looked for in the current folder first, then beside the program; the folder that
// holds it becomes current, so that every relative path (the log's among them) lies in the install folder.
// A folder counts only when it holds the program's own data: the installed command is started from any
// folder, and a folder named data there (the user's own) is not the install folder.
void FindInstallFolder() {
    if (DataFileSystem::HoldsData(Platform::GetCurrentDirectory())) {
        return;
    }
    // A build tree holds the data beside the program, an installation in its shared data folder.
    for (const std::string& folder : {Platform::ExecutableDirectory(), Platform::SharedDataDirectory()}) {
        if (!folder.empty() && DataFileSystem::HoldsData(folder)) {
            Platform::ChangeDirectory(folder);
            return;
        }
    }
}

} // namespace

// What start-up made on the floors above the core, in the order it was made.
struct AppStartup::Parts {
    std::unique_ptr<Platform::NamedMutex> instanceMutex;
    // The lock beside which second starts leave the documents they hand over; empty without the lock.
    std::string handoffLock;
    bool windowingStarted = false;
    // Asks the user the program's questions and shows its errors.
    std::unique_ptr<Prompter> prompter;
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<Platform::Font> uiFont;
    int charWidth = 0;
    int charHeight = 0;
    int lineHeight = 0;
    std::unique_ptr<RenderServices> renderServices;
    std::array<ResourceRef<Texture>, HeldTextureFiles.size()> heldTextures;
    std::unique_ptr<StartupSettingsHost> settingsHost;
    std::unique_ptr<Device> device;
    std::unique_ptr<AppWin> mainWindow;
    MainWindowUIHost uiHost;
    StartupSceneServices sceneServices;
    Scene* scene = nullptr; // an engine object, owned by the table
    std::unique_ptr<EffectLibrary> effectLibrary;
};

namespace {

// A recovery copy that the automatic save of an earlier run left, because that run did not end normally:
// one question, to open it as the garden or to discard it. Unanswered, it is offered again next time.
void OfferRecovery(Scene& scene) {
    RecoveryCopy found;
    if (!DocumentAutoSave::FindCopy(found)) {
        return;
    }
    App::Get().Log("Found the recovery copy %s", found.copy.c_str());
    const std::string name =
        found.document.empty() ? std::string(LoadString(StringId::UntitledRecovery)) : found.document;
    switch (App::Get().ShowPrompt(StringId::RecoveryQuestion, name.c_str(),
                                  PromptFlags::YesNo | PromptFlags::IconQuestion)) {
    case PromptResult::Yes:
        // A copy that is no garden was shown as such, and would only be offered again.
        if (!scene.OpenRecovery(found)) {
            DocumentAutoSave::RemoveCopy(found.copy);
        }
        break;
    case PromptResult::No:
        App::Get().Log("Discarded the recovery copy %s", found.copy.c_str());
        DocumentAutoSave::RemoveCopy(found.copy);
        break;
    default:
        break;
    }
}

// Saves killed before their rename leave their new file beside the document; those beside the recent
// documents go, once they are too old to be another running instance's.
void RemoveStaleSaveFiles(const std::vector<std::string>& documents) {
    for (const std::string& document : documents) {
        Platform::RemoveLeftoverTemporaries(Platform::HostPath(document));
    }
}

// At every pass of the loop: a document handed over by a second start opens here, in a window the user
// can see, since the save question may come first; one request a pass, in the order of the starts. The
// requests wait while the walkthrough runs.
void TakeHandedOverDocument(AppStartup::Parts& parts) {
    std::string path;
    if (parts.handoffLock.empty() || (parts.scene != nullptr && parts.scene->IsRealtime()) ||
        !InstanceHandoff::TakeNext(parts.handoffLock, path)) {
        return;
    }
    App::Get().Log("Opening %s for a second start", path.c_str());
    if (parts.mainWindow == nullptr) {
        return;
    }
    if (parts.mainWindow->IsMinimized()) {
        parts.mainWindow->Show(Platform::ShowMode::Restore);
    }
    parts.mainWindow->OpenDocumentFile(path);
}

} // namespace

namespace {

// Where the instance lock left start-up: this is the only instance (with or without the lock), or a
// second start that has handed its document over and ends.
enum class InstanceLock { Taken, Missing, OtherInstance };

// A second start ends quietly once the first instance has kept the lock for a second, handing the
// document it was given to the running instance. It opens no log: that would empty the running
// instance's. A lock that cannot be made or taken at all is no other instance: the program runs
// without the hand-over, and says so once its window is up (the failure is kept for that).
InstanceLock TakeInstanceLock(AppStartup::Parts& made, int argc, char** argv, const std::string& startFolder,
                              int64_t startTime, std::string& lockFailure) {
    App& app = App::Get();
    made.instanceMutex = Platform::NamedMutex::Create(InstanceMutexName, &lockFailure);
    if (made.instanceMutex != nullptr && !made.instanceMutex->Wait(InstanceWaitMs)) {
        lockFailure = made.instanceMutex->GetFailure();
        if (lockFailure.empty()) {
            app.ParseCommandLine(argc, argv, startFolder);
            if (!app.GetDocumentPath().empty()) {
                InstanceHandoff::Send(made.instanceMutex->GetLockPath(), startTime, app.GetDocumentPath());
            }
            return InstanceLock::OtherInstance;
        }
        made.instanceMutex.reset();
    }
    if (made.instanceMutex == nullptr) {
        return InstanceLock::Missing;
    }
    made.handoffLock = made.instanceMutex->GetLockPath();
    // Requests written before the lock was ours were left for an instance that has ended.
    InstanceHandoff::RemoveStale(made.handoffLock, Platform::WallClockNanoseconds());
    return InstanceLock::Taken;
}

// The install folder becomes the working folder; the data files, the log and the resources are read
// from it.
void OpenDataAndLog(AppStartup::Parts& made) {
    FindInstallFolder();
    DataFileSystem::Options options;
    options.installFolder = Platform::GetCurrentDirectory();
    made.files = std::make_unique<DataFileSystem>(options);
    App::Get().OpenLog();
    // An installed program's folders are the system's: the screen shots and movies it saves for the user
    // go among the user's own files.
    SetDialogFolderPlace(Platform::IsInstalledProgram() ? DialogFolderPlace::UserFolders
                                                        : DialogFolderPlace::InstallFolder);
    Platform::DebugOutput("App::InitInstance");
    Platform::GetResources().LoadFolder(Platform::HostPath(InstallFolder()) + "/data/resources");
}

// The display, the program's icon, and from here every question and error on screen in the skinned
// prompt; false without a display.
bool StartWindowing(AppStartup::Parts& made) {
    App& app = App::Get();
    if (!Platform::InitWindowing()) {
        std::fprintf(stderr, "Quillmere needs a display and none could be opened: %s.\n",
                     Platform::WindowingFailure().c_str());
        app.Log("No display could be opened");
        return false;
    }
    made.windowingStarted = true;
    // Every window of the program shows its icon in the desktop's frame and task list.
    if (const Platform::Bitmap* icon = Platform::GetResources().GetIcon(IconId::Program)) {
        Platform::SetProgramIcon(*icon);
    }
    app.SetFatalMessageBox(ShowFatalMessage);
    made.prompter = std::make_unique<PromptDlgPrompter>();
    app.SetPrompter(made.prompter.get());
    InstallProgressDialog();
    made.skin = std::make_unique<UISkin>();
    return true;
}

// The real terrain, sky and tools first: the document's stand-ins only fill slots still empty. Then
// every class's one-time set-up (the Add tables) and the panels.
void RegisterClasses() {
    InstallEditTools();
    RegisterLandscapeClasses();
    RegisterBuildingClasses();
    RegisterAmbientClasses();
    RegisterWaterClasses();
    RegisterDocumentClasses();
    ClassRegistry::Get().InitClasses();
    RegisterPanelClasses();
}

void OpenInterfaceFont(AppStartup::Parts& made) {
    made.uiFont = Platform::Font::Create(UIFontFamily, UIFontPoints);
    if (made.uiFont != nullptr) {
        const Platform::TextMetrics& metrics = made.uiFont->GetMetrics();
        made.charWidth = metrics.averageCharWidth;
        made.charHeight = metrics.height;
        made.lineHeight = metrics.lineHeight;
    }
}

// The resource libraries (with the user interface's own art previews), the render services the label
// cache and the default material textures need, the shaders and the cursors.
void CreateLibraries(AppStartup::Parts& made) {
    App& app = App::Get();
    app.CreateLibraries(std::make_unique<PreviewCache>());
    made.renderServices = std::make_unique<RenderServices>();
    Platform::DebugOutput("App: Init controls");
    PreloadShaders();
    app.LoadCursors();
}

// The main window makes the View, its viewport and with it the render device; then the sound device and
// the settings, which ask the device. False (after the fatal error) when the window cannot be made.
bool CreateMainWindow(AppStartup::Parts& made) {
    App& app = App::Get();
    // The bars draw their captions and the status text in the interface font.
    SetInterfaceFont(made.uiFont.get());
    SetUIHost(&made.uiHost);
    made.mainWindow = std::make_unique<AppWin>(made.device);
    if (!made.mainWindow->CreateFrame()) {
        app.FatalError("Error creating view");
        return false;
    }
    EndAdapterProbe();
    made.skin->SetMainWindow(made.mainWindow.get());
    View* view = made.mainWindow->GetView();
    // The view answers the App's render pass and projects for the geometry library's picking.
    view->InstallServices();
    app.AddActiveControl(view);
    app.SetViewHandle(view->GetHandle());
    made.sound->Init(made.mainWindow.get());
    made.settingsHost = std::make_unique<StartupSettingsHost>();
    app.CreateSettings(made.settingsHost.get());
    return true;
}

// Textures every part of the program draws with stay loaded for the whole run.
void HoldTextures(AppStartup::Parts& made) {
    for (size_t i = 0; i < HeldTextureFiles.size(); ++i) {
        made.heldTextures[i] = GetTexture(HeldTextureFiles[i], false);
    }
    if (Texture* nearDetail = made.heldTextures[NearDetailTexture].Get()) {
        nearDetail->FadeMipContrast(true);
    }
    if (Texture* farDetail = made.heldTextures[FarDetailTexture].Get()) {
        farDetail->FadeMipContrast(false);
    }
}

// The Scene with its services and effect definitions, shown by the view. False (after the fatal error)
// when it cannot be made.
bool CreateDocument(AppStartup::Parts& made) {
    App& app = App::Get();
    made.scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
    if (made.scene == nullptr) {
        app.FatalError("Error creating view");
        return false;
    }
    made.scene->SetServices(&made.sceneServices);
    // The splines drape on the scene's ground, and the renderer's debug lines show in it.
    made.scene->InstallServices();
    // The document's effect definitions come with it; without them the walkthrough only lacks effects.
    made.effectLibrary = std::make_unique<EffectLibrary>();
    if (!made.effectLibrary->Load()) {
        app.Log("Error loading effect library");
    }
    made.sceneServices.effectLibrary = made.effectLibrary.get();
    app.AddActiveControl(made.scene);
    View* view = made.mainWindow->GetView();
    view->SetDocument(&made.scene->GetViewDocument());
    made.mainWindow->GetViewport()->SetScene(made.scene, &made.scene->GetViewDocument());
    return true;
}

// A garden that an earlier run left unsaved, then the one the command line names, or else the welcome
// screen.
void OpenFirstDocument(AppStartup::Parts& made, InstanceLock lock, const std::string& lockFailure) {
    App& app = App::Get();
    bool recovered = false;
    if (lock == InstanceLock::Missing) {
        app.Log("Running without the single-instance lock: %s", lockFailure.c_str());
        app.ShowPrompt(StringId::LockFailed, lockFailure.c_str(), PromptFlags::Ok | PromptFlags::IconWarning);
    } else {
        // Only while no other instance runs: its saves and its recovery copy are its own.
        RemoveStaleSaveFiles(made.mainWindow->GetRecentFiles().GetEntries());
        OfferRecovery(*made.scene);
        recovered = made.scene->IsModified();
    }

    if (!app.GetDocumentPath().empty()) {
        // After a recovered garden, the named one comes through the question about saving its changes.
        if (recovered) {
            made.mainWindow->OpenDocumentFile(app.GetDocumentPath());
        } else {
            made.scene->Open(app.GetDocumentPath());
        }
    } else if (!recovered && app.GetSettings() != nullptr && app.GetSettings()->IsShowIntro()) {
        // The screen shades the garden, so it waits until the view shows it.
        made.mainWindow->PostAfterFirstFrame(CommandIds::WelcomeMenu);
    }
}

} // namespace

bool AppStartup::InitInstance(int argc, char** argv) {
    App& app = App::Get();
    // A start after a shutdown in the same process (the tests, the benchmarks) logs and runs frames again.
    app.SetShuttingDown(false);
    TimeInit();
    // A document named on the command line is found from here, before start-up moves to the install folder.
    const std::string startFolder = Platform::GetCurrentDirectory();
    parts = std::make_unique<Parts>();
    Parts& made = *parts;

    const int64_t startTime = Platform::WallClockNanoseconds();
    std::string lockFailure;
    const InstanceLock lock = TakeInstanceLock(made, argc, argv, startFolder, startTime, lockFailure);
    if (lock == InstanceLock::OtherInstance) {
        parts.reset();
        return false;
    }
    (void)ProductName;
    // The hardware device's look at the adapter runs beside start-up until the device is made.
    StartAdapterProbe();

    OpenDataAndLog(made);
    if (!StartWindowing(made)) {
        return false;
    }
    // The installed families the text labels offer, read once before any document needs them.
    (void)Text::GetFontNames();
    // Made without a device; the main window opens it.
    made.sound = std::make_unique<SoundSystem>();
    made.sceneServices.sound = made.sound.get();
    RegisterClasses();
    OpenInterfaceFont(made);

    Platform::DebugOutput("App::Parse command line");
    app.ParseCommandLine(argc, argv, startFolder);
    if (app.GetSettingsBackend().GetIntOr(SettingsScope::User, UserSettingsKey, HardwareAllowedValue, 1) == 0) {
        app.GetSwitches().software = true;
    }

    CreateLibraries(made);
    if (!CreateMainWindow(made)) {
        return false;
    }
    HoldTextures(made);
    if (!CreateDocument(made)) {
        return false;
    }

    app.Log("Welcome to %s, version %d.%d (build %s)", LoadString(StringId::ProductName), Platform::VersionMajor,
            Platform::VersionMinor, GetBuildStamp());
    made.scene->New();

    const Platform::Rect desktop = Platform::GetScreenRect();
    if (desktop.Width() < MinimumDesktopWidth || desktop.Height() < MinimumDesktopHeight) {
        app.FatalErrorId(StringId::ResolutionRequired, "");
        return false;
    }

    app.SetFrameHost(made.mainWindow.get());
    app.SetFrameHooks([&made] { TakeHandedOverDocument(made); },
                      [] { ModelNode::SetGameTime(App::Get().GetGameTime()); });
    made.mainWindow->ShowAtStoredPlacement();
    OpenFirstDocument(made, lock, lockFailure);
    return true;
}

void AppStartup::ExitInstance() {
    App& app = App::Get();
    app.SetShuttingDown(true);
    EndAdapterProbe();
    DefaultPropTableRegistry::Get().ClearTables();
    if (parts == nullptr) {
        return;
    }
    if (parts->prompter != nullptr) {
        app.SetPrompter(nullptr);
        parts->prompter.reset();
    }
    SetProgressWindowMaker(nullptr);
    if (parts->instanceMutex != nullptr) {
        parts->instanceMutex->Release();
        parts->instanceMutex.reset();
    }
    // The windows go first, so that no message reaches a control that is being deleted.
    app.SetFrameHost(nullptr);
    app.SetFrameHooks(nullptr, nullptr);
    if (parts->skin != nullptr) {
        parts->skin->SetMainWindow(nullptr);
    }
    parts->mainWindow.reset();
    SetUIHost(nullptr);
    app.ClearActiveControls();
    app.SetViewHandle(Handle());
    app.ClearUndo();
    app.FlushDeletes();
    app.GetControlTable().DeleteAll();
    parts->scene = nullptr;
    parts->sceneServices.effectLibrary = nullptr;
    parts->effectLibrary.reset();
    app.DeleteSettings();
    parts->settingsHost.reset();
    app.ReleaseEffectPool();
    // The model copies let go of the models they were made from before any model goes.
    ReleaseModelInstances();
    // The sound output closes here; the sounds of the sound library go with the libraries below.
    parts->sceneServices.sound = nullptr;
    if (parts->sound != nullptr) {
        parts->sound->Shutdown();
        parts->sound.reset();
    }
    // Every resource goes before the device that made it.
    for (ResourceRef<Texture>& texture : parts->heldTextures) {
        texture = nullptr;
    }
    parts->renderServices.reset();
    app.DeleteLibraries();
    parts->device.reset();
    SetInterfaceFont(nullptr);
    parts->uiFont.reset();
    parts->skin.reset();
    parts->files.reset();
    app.DestroyCursors();
    if (parts->windowingStarted) {
        Platform::ShutdownWindowing();
    }
    parts.reset();
}

AppStartup::AppStartup() = default;

AppStartup::~AppStartup() = default;

void AppStartup::Install() {
    if (Get() == nullptr) {
        App::Get().SetStartupService(std::make_unique<AppStartup>());
    }
}

AppStartup* AppStartup::Get() {
    // The design program's start-up is the only one its App is given.
    return static_cast<AppStartup*>(App::Get().GetStartupService());
}
