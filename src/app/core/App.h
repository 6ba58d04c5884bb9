// The application object: the one instance that owns the program's core services. Its members are
// grouped by service; each group is implemented in a file of its own (named beside the group), and
// start-up, the message loop and the idle frame live on the top floor (app/AppStartup.cpp).
#pragma once

#include "app/core/ControlTable.h"
#include "app/core/ResourceLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Command;
class Prompter;
class UndoStack;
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

    // Shows the text of a fatal error to the user (caption, text) and waits until it is read.
    using FatalMessageBox = void (*)(const char* caption, const char* text);

    // Makes Log and FatalError the sinks of the platform layer's diagnostics, so that every floor
    // logs into the one log and ends through the one fatal path.
    void InstallDiagnosticSinks();

    // Opens the log file (the default name for null), truncating the previous log.
    bool OpenLog(const char* name = nullptr);
    // Formats the text and writes it as one log line; nothing while shutting down.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Ends the program with exit code 1 after logging the text and showing it in a message box
    // captioned "Error" (a null or empty format logs "Terminating without message" and shows
    // nothing). Returns at once, doing nothing, when the program is already shutting down.
    void FatalError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // FatalError with the string-table text formatted with one argument text.
    void FatalErrorId(int stringId, const char* argument);

    // An error the user must see: logs the formatted string-table text and shows it with an OK
    // button and the error icon. Nothing while shutting down.
    void ErrorBox(int stringId, const char* argument);
    // Asks the user with the string-table text formatted with the argument and returns the button
    // pressed (PromptResult); 2 (Cancel) at once while shutting down.
    int ShowPrompt(int stringId, const char* argument, unsigned flags);

    // The prompt dialog (borrowed; null restores the stand-in that logs and takes the default).
    void SetPrompter(Prompter* prompter);
    // The message box of fatal errors (null restores the stand-in that writes to stderr).
    void SetFatalMessageBox(FatalMessageBox box);
    // While the walkthrough runs, log lines are not flushed one by one.
    void SetRealtimeLogging(bool running);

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

    // ---- Undo commands (app/document/AppUndo.cpp) ----

    // The undo stack of the document. Commands live on the document floor, so the stack is made
    // there, on first use, and handed its deleter with it.
    void PushCommand(std::unique_ptr<Command> command);
    void Undo();
    void Redo();
    // The names for the Edit menu; null when there is nothing to undo or redo.
    const char* GetUndoName() const;
    const char* GetRedoName() const;
    // Deletes every command (new and opened documents).
    void ClearUndo();
    UndoStack& GetUndoStack();

    // ---- Settings (AppSettings.cpp) ----

    // The store behind the per-user and per-machine values: the platform's settings store unless
    // another is installed.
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
    Prompter* prompter = nullptr;
    FatalMessageBox fatalMessageBox = nullptr;

    // ---- state: engine objects ----
    ControlTable controls;
    std::vector<Control*> activeControls;
    std::vector<ControlEvent> events;

    // ---- state: resources ----
    std::vector<std::unique_ptr<ResourceLibrary>> libraries;
    uint32_t currentTime = 0;
    uint32_t lastAgingTime = 0;

    // ---- state: undo ----
    std::unique_ptr<UndoStack, void (*)(UndoStack*)> undoStack{nullptr, nullptr};

    // ---- state: settings ----
    std::unique_ptr<SettingsBackend> settingsBackend;
    std::unique_ptr<Settings> settings;
};
