// The application object: the one instance that owns the program's core services. Its members are
// grouped by service; each group is implemented in a file of its own (named beside the group). The undo
// stack, the render pass and start-up belong to the floors above, which hand them to the App
// (core/AppServices.h); the App's calls of their names forward to them.
#pragma once

#include "core/ControlTable.h"
#include "core/Forward.h"
#include "core/ResourceLibrary.h"
#include "platform/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Command;
class PreviewHandle;
class PreviewLibrary;
class Prompter;
class ShaderMaker;
class SettingsBackend;
class SettingsHost;
class RenderPassService;
class StartupService;
class UndoService;
class WalkthroughService;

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

    // Opens the log file (the default name for null), truncating the previous log. The default log of an
    // installed program goes to the user's state folder, never to the system's folders it runs from.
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
    // The same with the reason on a second line ("Error writing garden.qmd. Is disk full?", then "The
    // file is read-only."); an empty reason shows the text alone.
    void ErrorBox(int stringId, const char* argument, const std::string& reason);
    // Asks the user with the string-table text formatted with the argument and returns the button
    // pressed (PromptResult); 2 (Cancel) at once while shutting down.
    int ShowPrompt(int stringId, const char* argument, unsigned flags);
    // The same with the reason on a second line; an empty reason asks with the text alone.
    int ShowPrompt(int stringId, const char* argument, unsigned flags, const std::string& reason);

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
    void ClearActiveControls() { activeControls.clear(); }
    const std::vector<Control*>& GetActiveControls() const { return activeControls; }

    // Queued events: delivered to their targets at the start of the next frame; events posted while
    // delivering wait for the frame after.
    void PostEvent(Handle target, int32_t code, int32_t value);
    void DeliverEvents();

    // ---- Shared resources and resource libraries (AppResources.cpp) ----

    // The kinds of shared resources, in the order of the library list that aging and the device
    // passes walk.
    enum class ResourceKind { Model, Preview, Shader, Texture, CubeTexture, Sound, Animation };
    static constexpr int ResourceKindCount = 7;

    // Makes the seven libraries; the preview cache is the user interface's own library (a plain one
    // when none is given). Aging is off for shaders.
    void CreateLibraries(std::unique_ptr<ResourceLibrary> previewCache = nullptr);
    void DeleteLibraries();
    ResourceLibrary* GetLibrary(ResourceKind kind) const;

    // The preview library of the user interface, or null while the preview library is a plain one.
    PreviewLibrary* GetPreviewLibrary() const;
    // The previews of art files (PreviewLibrary.h): a new handle, or null without the user interface's
    // preview library. An image file's thumbnail; a model's, keyed by the part choices (none for null);
    // the stored preview of any art file.
    std::unique_ptr<PreviewHandle> GetPreview(const std::string& path);
    std::unique_ptr<PreviewHandle> GetObjectPreview(const std::string& path, PartOverrides* overrides = nullptr);
    std::unique_ptr<PreviewHandle> GetImagePreview(const std::string& path);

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

    // The counter behind the names of things made at run time, which no data file has ("RockBorder%d",
    // "$LMapSheet_%d", the keys of model copies): every caller takes the next value.
    int32_t NextNameNumber() { return ++nameCounter; }
    int32_t GetNameCounter() const { return nameCounter; }

    // ---- Shaders (AppShaders.cpp) ----

    // The hardware device installs the maker of its shaders when it is made and takes it away when it
    // goes; without one (no device, or the software device) there are no shaders. The shader library's
    // getters (render/ShaderLibrary.h) make shaders through it.
    void SetShaderMaker(ShaderMaker* maker) { shaderMaker = maker; }
    ShaderMaker* GetShaderMaker() const { return shaderMaker; }
    // The parameter pool that every effect shares. The App holds it from the making of the hardware
    // device to shutdown, where it lets go of it before the libraries and the device go (and the device
    // lets go of its shaders); the device and its shaders hold it as well, so it lasts as long as the last
    // of them.
    void SetEffectPool(std::shared_ptr<void> pool) { effectPool = std::move(pool); }
    bool HasEffectPool() const { return effectPool != nullptr; }
    void ReleaseEffectPool();

    // ---- The services of the floors above (AppServices.cpp, core/AppServices.h) ----

    // The undo stack of the document (document/UndoStack.h), which the document installs as soon as
    // there is a command to push. Without one there is nothing to undo.
    void SetUndoService(std::unique_ptr<UndoService> service);
    UndoService* GetUndoService() const { return undoService.get(); }
    void PushCommand(std::unique_ptr<Command> command);
    void Undo();
    void Redo();
    // The names for the Edit menu; null when there is nothing to undo or redo.
    const char* GetUndoName() const;
    const char* GetRedoName() const;
    // Deletes every command (new and opened documents).
    void ClearUndo();

    // The render pass (document/RenderPass.h), borrowed from the View while it lives; null takes it away.
    void SetRenderPassService(RenderPassService* service) { renderPassService = service; }
    RenderPassService* GetRenderPassService() const { return renderPassService; }

    // Whether the document's walkthrough runs (document/Scene.h), which the Scene answers while it lives
    // (borrowed; null takes it away). False while no document answers.
    void SetWalkthroughService(const WalkthroughService* service) { walkthroughService = service; }
    const WalkthroughService* GetWalkthroughService() const { return walkthroughService; }
    bool IsWalkthroughRunning() const;

    // The program's start-up and shutdown (app/AppStartup.h), which its entry point installs before
    // InitInstance.
    void SetStartupService(std::unique_ptr<StartupService> service);
    StartupService* GetStartupService() const { return startupService.get(); }

    // ---- Settings (AppSettings.cpp) ----

    // The store behind the per-user and per-machine values: the platform's settings store unless
    // another is installed.
    void SetSettingsBackend(std::unique_ptr<SettingsBackend> backend);
    SettingsBackend& GetSettingsBackend();
    // Makes the program's Settings (after the render device exists) and deletes them at shutdown.
    void CreateSettings(SettingsHost* host);
    void DeleteSettings();
    Settings* GetSettings() const { return settings.get(); }

    // ---- Start-up, message loop and idle frame (AppFrame.cpp; start-up and shutdown in AppServices.cpp) ----

    // The switches of the command line.
    struct Switches {
        bool software = false;  // always the software device
        bool window = false;    // the walkthrough stays in a window
        bool crashTest = false; // CTRL-F1 forces a crash
        bool fps = false;       // the walkthrough shows the frame rate
        bool verbose = false;   // start-up's progress goes to the terminal as well as to the log
        bool oneThread = false; // the worker pool works on the calling thread alone
    };

    // What the idle frame needs of the windows above the core; the main window supplies it.
    class FrameHost {
    public:
        virtual ~FrameHost() = default;
        // False while there is no main window, it is minimised or no window of the program is active.
        virtual bool CanRunFrame() const = 0;
        // Renders the view when a redraw was requested and nothing was rendered this frame yet; true
        // when it rendered.
        virtual bool RenderIfDirty() = 0;
        // True while the main window is inside a sizing or moving loop, when nothing is rendered.
        virtual bool IsSizingOrMoving() const = 0;
    };

    // The clock (milliseconds, wrapping), the sleep of inactive frames and the wait for the next message
    // between frames; tests install their own.
    using ClockFunction = uint32_t (*)();
    using SleepFunction = void (*)(uint32_t milliseconds);

    // Starts the program through its start-up; false when it must end at once (another instance runs,
    // or no start-up is installed). Then Run until the quit message, and ExitInstance releases
    // everything in the order of dependence.
    bool InitInstance(int argc, char** argv);
    int Run();
    void ExitInstance();
    // One idle frame: deletions, queued events, the clocks, the active controls' updates, the render
    // when the view is dirty, resource aging and the frame statistics.
    void Frame();
    // Draws the active controls back to front through the render pass; nothing while there is none
    // or the main window is being moved or sized.
    void Render();

    // Input from the viewport and the full-screen window, offered to the active controls front to
    // back until one handles it; true when one did.
    bool OnLButtonDown(const CursorPoint* point);
    bool OnLButtonUp(const CursorPoint* point);
    bool OnMButtonDown(const CursorPoint* point);
    bool OnMButtonUp(const CursorPoint* point);
    bool OnRButtonDown(const CursorPoint* point);
    bool OnRButtonUp(const CursorPoint* point);
    bool OnMouseWheel(int32_t lines);
    bool OnMouseMove(const CursorPoint* point);
    bool OnKeyDown(int32_t key);
    bool OnKeyUp(int32_t key);

    // Reads the command line: switches after "/" or "-", a document path ending in ".qmd". A relative
    // document path is taken from the start folder (the folder the program was started in, the current
    // one when none is given), since start-up changes into the install folder before it opens it.
    void ParseCommandLine(int argc, char** argv, const std::string& startFolder = {});
    Switches& GetSwitches() { return switches; }
    const Switches& GetSwitches() const { return switches; }
    const std::string& GetDocumentPath() const { return documentPath; }

    // The loop back to the state of a new App: no frame host, hooks or clocks of its own, active, no
    // switches, fixed step or document named, game time, the frame counter, the statistics, the frame's
    // time and the last aging at zero, no event queued and the name counter at zero. A test program
    // starts the loop many times in one process, and each start must find what a new process finds.
    void ResetLoopState();

    void SetFrameHost(FrameHost* host) { frameHost = host; }
    FrameHost* GetFrameHost() const { return frameHost; }
    // What the floors above do in the loop (empty for nothing): everyPass at the start of every pass of
    // the idle frame, whether or not the frame then runs (a document that a second start handed over);
    // afterStep in every frame that runs, once game time has advanced and before the controls update
    // (the renderer's animation clock).
    using FrameHook = std::function<void()>;
    void SetFrameHooks(FrameHook everyPass, FrameHook afterStep);
    void SetClock(ClockFunction clock, SleepFunction sleep, SleepFunction waitForMessage);
    uint32_t ReadClock() const;

    // True while the program is the active application; frames run only then.
    bool IsAppActive() const { return appActive; }
    void SetAppActive(bool active) { appActive = active; }

    // Game time advances only by frames; the step is capped at 0.1 s unless a fixed step is set (a movie
    // being recorded), which every frame then takes whatever the wall clock says.
    float GetGameTime() const { return gameTime; }
    float GetFrameStep() const { return frameStep; }
    int32_t GetFrameCounter() const { return frameCounter; }
    void SetFixedStep(float step) { fixedStep = step; }
    float GetFixedStep() const { return fixedStep; }

    // The totals of the current statistics window: frames, update and render milliseconds.
    struct FrameStatistics {
        uint32_t frames = 0;
        uint32_t windowStart = 0;
        uint32_t updateMs = 0;
        uint32_t renderMs = 0;
    };
    const FrameStatistics& GetFrameStatistics() const { return statistics; }

    // The handle of the View's engine part, which input and updates reach first.
    Handle GetViewHandle() const { return viewHandle; }
    void SetViewHandle(Handle handle) { viewHandle = handle; }

    // The cursor table: the arrow, the wait cursor and the tools' cursors by index (AppCursors.cpp). An
    // entry whose resource did not load is null.
    static constexpr int CursorCount = 33;
    void LoadCursors();
    void DestroyCursors();
    const Platform::Cursor* GetCursor(int index) const;

private:
    App();
    ~App();

    // Shows a prompt's formatted text (logged with its string id where no prompter is installed).
    int ShowPromptText(int stringId, const std::string& text, unsigned flags);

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
    int32_t nameCounter = 0;

    // ---- state: shaders ----
    ShaderMaker* shaderMaker = nullptr;
    std::shared_ptr<void> effectPool;

    // ---- state: the services of the floors above ----
    std::unique_ptr<UndoService> undoService;
    RenderPassService* renderPassService = nullptr;
    const WalkthroughService* walkthroughService = nullptr;

    // ---- state: settings ----
    std::unique_ptr<SettingsBackend> settingsBackend;
    std::unique_ptr<Settings> settings;

    // ---- state: start-up, message loop and idle frame ----
    Switches switches;
    std::string documentPath;
    FrameHost* frameHost = nullptr;
    FrameHook passHook;
    FrameHook stepHook;
    ClockFunction clockFunction = nullptr; // null: the program's millisecond clock
    SleepFunction sleepFunction = nullptr; // null: the platform's sleep
    SleepFunction waitFunction = nullptr;  // null: the platform's wait for a message
    bool appActive = true;
    FrameStatistics statistics;
    uint32_t lastFrameTime = 0;
    float fixedStep = 0.0f;
    float gameTime = 0.0f;
    float frameStep = 0.0f;
    int32_t frameCounter = 0;
    Handle viewHandle;
    std::vector<const Platform::Cursor*> cursors;
    std::vector<std::unique_ptr<Platform::Cursor>> ownedCursors;
    // What start-up made and ExitInstance did not release goes after the destructor body, first of the members.
    std::unique_ptr<StartupService> startupService;
};
