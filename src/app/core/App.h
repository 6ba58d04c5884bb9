// The application object: the one instance that owns the program's core services. Its members are
// grouped by service; each group is implemented in a file of its own (named beside the group), and
// start-up, the message loop and the idle frame live on the top floor (app/AppStartup.cpp).
#pragma once

#include "app/core/ControlTable.h"
#include "app/core/ResourceLibrary.h"

#include <cstdint>
#include <memory>
#include <vector>

class Settings;
class SettingsBackend;
class SettingsHost;

class App {
public:
    // The one instance, created on first use (static initialisers of the class registry may use it).
    static App& Get();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Shutdown: once set, nothing more is logged, no prompt is shown and a second fatal error does
    // nothing.
    bool IsShuttingDown() const { return shuttingDown; }
    void SetShuttingDown(bool value) { shuttingDown = value; }

    // ---- Log, fatal errors and prompts (AppLog.cpp) ----

    // ---- Engine objects, handles and the class registry (AppControls.cpp) ----

    // Engine objects are made only here, by class id or by class name, and named by handles. A
    // deleted control stops resolving at once and is freed by the next frame's FlushDeletes.
    Handle AllocHandle() { return controls.AllocHandle(); }
    Control* CreateControl(int32_t classId) { return controls.Create(classId); }
    Control* CreateControlByName(const char* className) { return controls.CreateByName(className); }
    Control* ResolveHandle(Handle handle) const { return controls.Resolve(handle); }
    void DeleteControl(Control* control) { controls.Delete(control); }
    void DestroyControl(Control* control) { controls.Destroy(control); }
    void FlushDeletes() { controls.FlushDeletes(); }
    ControlTable& GetControlTable() { return controls; }

    // The controls that receive input, updates and the device passes, front to back (the View's
    // engine part, then the Scene). Not owned.
    void AddActiveControl(Control* control) { activeControls.push_back(control); }
    void RemoveActiveControl(Control* control);
    const std::vector<Control*>& GetActiveControls() const { return activeControls; }

    // Queued events: delivered to their targets at the start of the next frame; events posted while
    // delivering wait for the frame after.
    void PostEvent(Handle target, int32_t code, int32_t value);
    void DeliverEvents();

    // ---- Shared resources and resource libraries (AppResources.cpp) ----

    // The kinds of shared resources, in the order of the library list that aging and the device
    // passes walk.
    enum class ResourceKind { Model, Preview, Shader, Texture, CubeTexture, Sound };
    static constexpr int ResourceKindCount = 6;

    // Makes the six libraries; the preview cache is the user interface's own library (a plain one
    // when none is given). Aging is off for shaders.
    void CreateLibraries(std::unique_ptr<ResourceLibrary> previewCache = nullptr);
    void DeleteLibraries();
    ResourceLibrary* GetLibrary(ResourceKind kind) const;

    // The clock time of the current frame in milliseconds, published at the start of every frame;
    // resources stamp their last use with it.
    uint32_t GetCurrentTime() const { return currentTime; }
    void SetCurrentTime(uint32_t now) { currentTime = now; }

    // Unloads resources that only their library holds and that were not used in the last second.
    void AgeResources();
    uint32_t GetLastAgingTime() const { return lastAgingTime; }
    // Device loss and reset: every library in list order, then every active control front to back.
    void OnDeviceLost();
    void OnDeviceReset();

    // ---- Settings (AppSettings.cpp) ----

    // The store behind the per-user and per-machine values. Until one is installed the App keeps
    // the values in memory.
    void SetSettingsBackend(std::unique_ptr<SettingsBackend> backend);
    SettingsBackend& GetSettingsBackend();
    // Makes the program's Settings (after the render device exists) and deletes them at shutdown.
    void CreateSettings(SettingsHost* host);
    void DeleteSettings();
    Settings* GetSettings() const { return settings.get(); }

private:
    App();
    ~App();

    bool shuttingDown = false;

    // ---- state: log, fatal errors and prompts ----

    // ---- state: engine objects ----
    ControlTable controls;
    std::vector<Control*> activeControls;
    std::vector<ControlEvent> events;

    // ---- state: resources ----
    std::vector<std::unique_ptr<ResourceLibrary>> libraries;
    uint32_t currentTime = 0;
    uint32_t lastAgingTime = 0;

    // ---- state: settings ----
    std::unique_ptr<SettingsBackend> settingsBackend;
    std::unique_ptr<Settings> settings;
};
