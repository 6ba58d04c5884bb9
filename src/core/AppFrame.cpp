// The message loop, the idle frame, the input dispatch to the active controls and the command line.
#include "core/App.h"

#include "core/LogFile.h"
#include "core/Prompter.h"
#include "core/SettingsBackend.h"
#include "core/StringTable.h"
#include "core/Timing.h"
#include "core/WorkerPool.h"
#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TextCase.h"
#include "platform/widgets/Accelerators.h"
#include "platform/window/Message.h"

#include <string_view>

namespace {

// Frames start at least this long after the previous one ended; the loop pumps messages meanwhile.
constexpr uint32_t FrameIntervalMs = 16;
// While the program is in the background or minimised the loop only sleeps.
constexpr uint32_t InactiveSleepMs = 100;
// A stall longer than this does not make simulated objects jump.
constexpr float MaxFrameStep = 0.1f;
constexpr uint32_t AgingIntervalMs = 1000;
constexpr uint32_t StatisticsWindowMs = 500;
// A render this slow (a dialog, a lightmap build) says nothing about the frame rate.
constexpr uint32_t SlowRenderMs = 2000;

uint32_t ProgramClock() { return static_cast<uint32_t>(TimeMs()); }

// A token after "-", or after "/" with no further "/", is a switch; "/home/..." is an absolute path.
bool IsSwitch(std::string_view token) {
    return token[0] == '-' || (token[0] == '/' && token.find('/', 1) == std::string_view::npos);
}

} // namespace

uint32_t App::ReadClock() const { return clockFunction != nullptr ? clockFunction() : ProgramClock(); }

void App::SetClock(ClockFunction clock, SleepFunction sleep, SleepFunction waitForMessage) {
    clockFunction = clock;
    sleepFunction = sleep;
    waitFunction = waitForMessage;
}

void App::SetFrameHooks(FrameHook everyPass, FrameHook afterStep) {
    passHook = std::move(everyPass);
    stepHook = std::move(afterStep);
}

int App::Run() {
    Log("App::Run");
    for (;;) {
        const uint32_t start = ReadClock();
        for (uint32_t elapsed = 0; elapsed < FrameIntervalMs; elapsed = ReadClock() - start) {
            Platform::Message message;
            if (!Platform::PeekMessage(message)) {
                // Waiting for the next message, rather than asking again at once, leaves the processor
                // free between frames and still answers a message as soon as it comes.
                const uint32_t remaining = FrameIntervalMs - elapsed;
                if (waitFunction != nullptr) {
                    waitFunction(remaining);
                } else {
                    Platform::WaitMessage(remaining);
                }
                continue;
            }
            if (message.kind == Platform::MessageKind::Quit) {
                return static_cast<int>(message.param1);
            }
            // The main window's menu bar and accelerators see keys before the focused window does.
            if (!Platform::RunMessageFilters(message)) {
                Platform::DispatchMessage(message);
            }
        }
        Frame();
    }
}

void App::Frame() {
    const uint32_t now = ReadClock();
    SetCurrentTime(now);
    if (passHook && !IsShuttingDown()) {
        passHook();
    }
    if (frameHost == nullptr || IsShuttingDown() || !appActive || !frameHost->CanRunFrame()) {
        if (sleepFunction != nullptr) {
            sleepFunction(InactiveSleepMs);
        } else {
            Platform::SleepMs(InactiveSleepMs);
        }
        return;
    }
    FlushDeletes();
    DeliverEvents();
    // A log that could not be kept is told to the user once, in a frame with the main window up.
    if (std::string failure; LogFile::Get().TakeFailure(failure)) {
        ShowPrompt(StringId::LogFailed, failure.c_str(), PromptFlags::Ok | PromptFlags::IconWarning);
    }

    if (fixedStep != 0.0f) {
        frameStep = fixedStep;
    } else {
        frameStep = static_cast<float>(now - lastFrameTime) * 0.001f;
        if (frameStep >= MaxFrameStep) {
            frameStep = MaxFrameStep;
        }
    }
    gameTime += frameStep;
    ++frameCounter;
    if (stepHook) {
        stepHook();
    }

    // An update may change the list (the walkthrough, a control removed), so index rather than iterate.
    for (size_t i = 0; i < activeControls.size(); ++i) {
        if (Control* control = activeControls[i]) {
            control->Update();
        }
    }
    lastFrameTime = now;

    const uint32_t renderStart = ReadClock();
    const bool rendered = frameHost->RenderIfDirty();
    const uint32_t renderEnd = ReadClock();

    if (now - GetLastAgingTime() > AgingIntervalMs) {
        AgeResources();
    }
    // Settings that could not be read or written are told once, over a view that shows the garden.
    TellSettingsStoreProblems();

    if (rendered && renderEnd - renderStart < SlowRenderMs) {
        if (now - statistics.windowStart > StatisticsWindowMs) {
            statistics.frames = 1;
            statistics.windowStart = now;
            statistics.updateMs = renderStart - now;
            statistics.renderMs = renderEnd - renderStart;
        } else {
            ++statistics.frames;
            statistics.updateMs += renderStart - now;
            statistics.renderMs += renderEnd - renderStart;
        }
    }
}

void App::ResetLoopState() {
    switches = Switches();
    documentPath.clear();
    frameHost = nullptr;
    passHook = nullptr;
    stepHook = nullptr;
    SetClock(nullptr, nullptr, nullptr);
    appActive = true;
    statistics = FrameStatistics();
    lastFrameTime = 0;
    fixedStep = 0.0f;
    gameTime = 0.0f;
    frameStep = 0.0f;
    frameCounter = 0;
    viewHandle = Handle();
    events.clear();
    nameCounter = 0;
    currentTime = 0;
    lastAgingTime = 0;
}

namespace {

// Offers one input event to the controls front to back; the first that handles it ends the walk.
template <typename Handler> bool Dispatch(const std::vector<Control*>& controls, Handler handler) {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] != nullptr && handler(*controls[i])) {
            return true;
        }
    }
    return false;
}

} // namespace

bool App::OnLButtonDown(const CursorPoint* point) {
    return Dispatch(activeControls, [point](Control& c) { return c.OnLButtonDown(point); });
}
bool App::OnLButtonUp(const CursorPoint* point) {
    return Dispatch(activeControls, [point](Control& c) { return c.OnLButtonUp(point); });
}
bool App::OnMButtonDown(const CursorPoint* point) {
    return Dispatch(activeControls, [point](Control& c) { return c.OnMButtonDown(point); });
}
bool App::OnMButtonUp(const CursorPoint* point) {
    return Dispatch(activeControls, [point](Control& c) { return c.OnMButtonUp(point); });
}
bool App::OnRButtonDown(const CursorPoint* point) {
    return Dispatch(activeControls, [point](Control& c) { return c.OnRButtonDown(point); });
}
bool App::OnRButtonUp(const CursorPoint* point) {
    return Dispatch(activeControls, [point](Control& c) { return c.OnRButtonUp(point); });
}
bool App::OnMouseWheel(int32_t lines) {
    return Dispatch(activeControls, [lines](Control& c) { return c.OnMouseWheel(lines); });
}
bool App::OnMouseMove(const CursorPoint* point) {
    // Moves that arrive while the windows are being torn down must not reach half-deleted tools.
    if (IsShuttingDown()) {
        return true;
    }
    return Dispatch(activeControls, [point](Control& c) { return c.OnMouseMove(point); });
}
bool App::OnKeyDown(int32_t key) {
    return Dispatch(activeControls, [key](Control& c) { return c.OnKeyDown(key); });
}
bool App::OnKeyUp(int32_t key) {
    return Dispatch(activeControls, [key](Control& c) { return c.OnKeyUp(key); });
}

void App::ParseCommandLine(int argc, char** argv, const std::string& startFolder) {
    constexpr std::string_view DocumentExtension = ".qmd";
    switches = Switches();
    Platform::SetDebugOutputToTerminal(false);
    documentPath.clear();
    for (int i = 1; i < argc; ++i) {
        const std::string_view token = argv[i] != nullptr ? argv[i] : "";
        if (token.empty()) {
            continue;
        }
        if (IsSwitch(token)) {
            const std::string_view name = token.substr(1);
            if (Platform::EqualNoCase(name, "software")) {
                Log("Forcing software rendering");
                switches.software = true;
            } else if (Platform::EqualNoCase(name, "window")) {
                Log("Forcing window rendering");
                switches.window = true;
            } else if (Platform::EqualNoCase(name, "crashtest")) {
                Log("Crash testing enabled -- press CTRL-F1 to force crash");
                switches.crashTest = true;
            } else if (Platform::EqualNoCase(name, "fps")) {
                Log("Fps reporting enabled");
                switches.fps = true;
            } else if (Platform::EqualNoCase(name, "verbose")) {
                switches.verbose = true;
                Platform::SetDebugOutputToTerminal(true);
            } else if (Platform::EqualNoCase(name, "onethread")) {
                // Rendering and batch work then run on the main thread only, for comparisons and for
                // machines where other threads are unwelcome.
                Log("Forcing one worker thread");
                switches.oneThread = true;
                WorkerPool::Get().SetThreadCount(1);
            }
            continue;
        }
        if (token.size() > DocumentExtension.size() &&
            Platform::EqualNoCase(token.substr(token.size() - DocumentExtension.size()), DocumentExtension)) {
            documentPath = std::string(token);
            if (documentPath[0] != '/') {
                const std::string folder = startFolder.empty() ? Platform::GetCurrentDirectory() : startFolder;
                if (!folder.empty()) {
                    documentPath = folder + (folder.back() == '/' ? "" : "/") + documentPath;
                }
            }
        }
    }
}
