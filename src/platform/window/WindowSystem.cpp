// The desktop side of the window layer, over SDL: the display connection, one SDL window per top-level
// window showing its retained surface, and the translation of SDL's events into our messages. Mouse
// messages go to the window under the cursor (or to the capture holder), key messages to the focus window.
#include "platform/window/Window.h"

#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/Process.h"
#include "platform/system/Utf8.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Screenshot.h"
#include "platform/window/WindowLocal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace Platform {

namespace {

bool s_ready = false;
bool s_headless = false;
// The poll a service installed to read its own connection with the system's events (SetSystemEventPoll).
std::atomic<SystemEventPoll> s_systemEventPoll{nullptr};
// The windows and SDL's display are being shut down. A program that ends with exit() while they are (an
// X library's handler does that) comes back through the at-exit handler, which must not start again on
// what is half released: SDL would free its display's data twice.
bool s_closing = false;

// Dragging a window's frame gives only a stream of move and size events; the drag counts as over once
// the stream has paused this long.
constexpr uint32_t SizeMovePauseMs = 250;
Window* s_sizeMoveWindow = nullptr;
uint32_t s_sizeMoveLast = 0;
// Top-level windows shown and not exposed since: their desktop is still placing them (a window manager
// moves a new window to where it goes and sizes it to what it gives, a maximised one to the screen less its
// panels), and those moves and sizes are no drag of the frame. Without a desktop nothing places them.
std::vector<uint32_t> s_placing;

bool IsBeingPlaced(uint32_t nativeId) {
    return std::find(s_placing.begin(), s_placing.end(), nativeId) != s_placing.end();
}

// The files of the drop in progress, in the order the desktop names them.
std::vector<std::string> s_drops;

// The X library's handler of a broken connection (the X server ended, or the link to it broke), reached
// through the X library SDL uses. It must not return, and the program cannot go on without its display.
// It ends the program at once: the ordinary way out destroys windows and devices on the dead connection,
// which crashes (and starts the crash reporter) or waits on it for ever.
int OnDisplayLost(void*) {
    Logf("The connection to the display was lost; Quillmere ends.");
    std::fflush(nullptr);
    _exit(1);
}

// What the X library tells its error handler of a request the server refused (its documented layout).
struct RefusedRequest {
    int type;
    void* display;
    unsigned long resource;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};

using ErrorText = int (*)(void*, int, char*, int);
ErrorText s_errorText = nullptr;
int s_refusedRequests = 0;
constexpr int RefusedRequestsLogged = 20;

// The X library's handler of a refused request (a window that another program destroyed, a drawable gone
// before its last picture). The library's own prints it and ends the program with exit() from wherever
// the reply arrived, which runs the program's exit handlers and static destructors in the middle of
// whatever it was doing: the design is lost and the way out frees what is still in use. The error costs
// one request and nothing else, so it is logged and the program goes on.
int OnRequestRefused(void* display, void* event) {
    const RefusedRequest& refused = *static_cast<const RefusedRequest*>(event);
    if (++s_refusedRequests > RefusedRequestsLogged) {
        return 0;
    }
    char text[160] = "";
    if (s_errorText) {
        s_errorText(display, refused.errorCode, text, int(sizeof text));
    }
    Logf("The display refused a request: %s (error %d, request %d.%d, resource 0x%lx)%s", text, refused.errorCode,
         refused.requestCode, refused.minorCode, refused.resource,
         s_refusedRequests == RefusedRequestsLogged ? "; further ones are not logged" : "");
    return 0;
}

// Both handlers go in before SDL opens the display. SDL keeps the error handler it finds, hands every
// error on to it from a handler of its own, and puts it back before it closes the display, which is when
// the replies to the last requests (and their errors) come in: had it found the library's own, an error
// there would end the program in the middle of its shutdown. The library stays loaded: SDL loads it too.
void WatchDisplayConnection() {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if ((wanted && *wanted && !std::strstr(wanted, "x11")) || !std::getenv("DISPLAY")) {
        return;
    }
    static void* s_library = dlopen("libX11.so.6", RTLD_LAZY);
    if (!s_library) {
        return;
    }
    using LostHandler = int (*)(void*);
    using SetLostHandler = LostHandler (*)(LostHandler);
    if (auto set = reinterpret_cast<SetLostHandler>(dlsym(s_library, "XSetIOErrorHandler"))) {
        set(&OnDisplayLost);
    }
    using RefusedHandler = int (*)(void*, void*);
    using SetRefusedHandler = RefusedHandler (*)(RefusedHandler);
    s_errorText = reinterpret_cast<ErrorText>(dlsym(s_library, "XGetErrorText"));
    if (auto set = reinterpret_cast<SetRefusedHandler>(dlsym(s_library, "XSetErrorHandler"))) {
        set(&OnRequestRefused);
    }
}

// The program's screenshot switch: QM_SCREENSHOT names a file that gets the first top-level window's
// image once QM_SCREENSHOT_DELAY_MS (default 1000) have passed since it appeared.
bool s_screenshotDone = false;
uint32_t s_firstShown = 0;

SDL_Window* NativeOf(void* native) { return static_cast<SDL_Window*>(native); }

void Post(Window* window, MessageKind kind, int64_t param1, int64_t param2, Point point) {
    if (!window) {
        return;
    }
    Message message{window->GetId(), kind, param1, param2};
    message.point = point;
    QueueInput(std::move(message));
}

bool TakesInput(Window* window) {
    // A disabled window, or any window of a disabled top-level window (the owner of a modal box), takes
    // no mouse or key input.
    if (!window) {
        return false;
    }
    for (Window* w = window; w; w = w->GetParent()) {
        if (!w->IsEnabled()) {
            return false;
        }
    }
    return true;
}

// The first shown window of the tree, in child order, that accepts dropped files.
Window* FindFileTaker(Window& window) {
    if (!window.IsVisible()) {
        return nullptr;
    }
    if (window.GetStyle() & WindowStyle::AcceptFiles) {
        return &window;
    }
    for (Window* child = window.GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Window* taker = FindFileTaker(*child)) {
            return taker;
        }
    }
    return nullptr;
}

// The window that takes files dropped on a top-level window. The desktop names the window a drop landed
// on but not the point: the program the drag came from held the pointer, so the last position seen here
// says nothing about where the files went. The window that accepts files in that top-level window takes
// them, wherever on it they were dropped (the main window's view, say, for a drop on its bars). A
// disabled window, such as the owner of a modal dialog, takes none.
Window* DropTarget(Window& top) {
    Window* taker = FindFileTaker(top);
    return TakesInput(taker) ? taker : nullptr;
}

void NoteSizeMove(Window& top) {
    if (s_sizeMoveWindow != &top) {
        if (s_sizeMoveWindow && s_sizeMoveWindow->IsCreated()) {
            s_sizeMoveWindow->Send(MessageKind::ExitSizeMove);
        }
        s_sizeMoveWindow = &top;
        top.Send(MessageKind::EnterSizeMove);
    }
    s_sizeMoveLast = TickCountMs();
}

// The window that a mouse event at a surface point of a top-level window goes to.
Window* MouseTarget(Window& top, Point surfacePoint) {
    InputState& input = GetInputState();
    if (input.capture) {
        return input.capture;
    }
    return WindowInternals::HitTest(top, surfacePoint);
}

void UpdateHover(Window* target) {
    InputState& input = GetInputState();
    if (input.hover != target) {
        Post(input.hover, MessageKind::MouseLeave, 0, 0, {});
        input.hover = target;
    }
}

void TranslateMouseMotion(const SDL_MouseMotionEvent& e) {
    Window* top = FindTopLevelByNativeId(e.windowID);
    if (!top) {
        return;
    }
    InputState& input = GetInputState();
    Point surface{e.x, e.y};
    input.cursor = top->GetWindowRect().TopLeft() + surface;
    Window* target = MouseTarget(*top, surface);
    UpdateHover(input.capture ? WindowInternals::HitTest(*top, surface) : target);
    if (TakesInput(target) || target == input.capture) {
        Post(target, MessageKind::MouseMove, 0, CurrentMouseKeys(), target->ScreenToClient(input.cursor));
    }
}

void TranslateMouseButton(const SDL_MouseButtonEvent& e) {
    Window* top = FindTopLevelByNativeId(e.windowID);
    int32_t key = e.button == SDL_BUTTON_LEFT     ? Key::LeftButton
                  : e.button == SDL_BUTTON_RIGHT  ? Key::RightButton
                  : e.button == SDL_BUTTON_MIDDLE ? Key::MiddleButton
                                                  : 0;
    if (!top || key == 0) {
        return;
    }
    InputState& input = GetInputState();
    bool down = e.state == SDL_PRESSED;
    input.asyncDown[key] = down;
    Point surface{e.x, e.y};
    input.cursor = top->GetWindowRect().TopLeft() + surface;
    Window* target = MouseTarget(*top, surface);
    if (!TakesInput(target) && target != input.capture) {
        return;
    }
    int base = key == Key::LeftButton     ? int(MessageKind::LButtonDown)
               : key == Key::MiddleButton ? int(MessageKind::MButtonDown)
                                          : int(MessageKind::RButtonDown);
    // Down, up and double-click follow each other in the enumeration for every button.
    int kind = base + (down ? 0 : 1);
    if (down && e.clicks == 2 && (target->GetStyle() & WindowStyle::DoubleClicks)) {
        kind = base + 2;
    }
    Post(target, MessageKind(kind), 0, CurrentMouseKeys(), target->ScreenToClient(input.cursor));
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
    InputState& input = GetInputState();
    int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    if (notches == 0) {
        return;
    }
    // The wheel turns the window with the keyboard focus, as keys do; without one, the window under it.
    Window* target = input.focus;
    if (!target) {
        Window* top = FindTopLevelByNativeId(e.windowID);
        target = top ? WindowInternals::HitTest(*top, input.cursor - top->GetWindowRect().TopLeft()) : nullptr;
    }
    if (TakesInput(target)) {
        Post(target, MessageKind::MouseWheel, int64_t(notches) * WheelDelta, CurrentMouseKeys(),
             target->ScreenToClient(input.cursor));
    }
}

Window* KeyTarget(uint32_t windowId) {
    InputState& input = GetInputState();
    if (input.focus) {
        return input.focus;
    }
    return input.active ? input.active : FindTopLevelByNativeId(windowId);
}

void TranslateKey(const SDL_KeyboardEvent& e) {
    int32_t key = KeyFromNative(e.keysym.sym);
    if (key == 0) {
        return;
    }
    InputState& input = GetInputState();
    bool down = e.state == SDL_PRESSED;
    bool wasDown = input.asyncDown[key];
    input.asyncDown[key] = down;
    Window* target = KeyTarget(e.windowID);
    if (!TakesInput(target)) {
        return;
    }
    if (!down) {
        Post(target, MessageKind::KeyUp, key, 0, {});
        return;
    }
    // Holding a key gives further downs without ups, each marked as a repeat.
    Post(target, MessageKind::KeyDown, key, (e.repeat || wasDown) ? 1 : 0, {});
    // These keys type characters of their own, which edit fields expect as character input.
    if (key == Key::Backspace || key == Key::Tab || key == Key::Enter || key == Key::Escape) {
        Post(target, MessageKind::Char, key, 0, {});
    }
}

void TranslateText(const SDL_TextInputEvent& e) {
    Window* target = KeyTarget(e.windowID);
    if (!TakesInput(target)) {
        return;
    }
    // The text typed ends the composition that made it.
    Message ended{target->GetId(), MessageKind::Composition};
    QueueInput(std::move(ended));
    std::string_view text(e.text, strnlen(e.text, sizeof e.text));
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = Utf8::NextCodePoint(text, i);
        Post(target, MessageKind::Char, cp, 0, {});
    }
}

// An input method's composition so far: its text and the cursor in it, counted in code points.
void TranslateComposition(uint32_t windowId, const char* text, int cursor) {
    Window* target = KeyTarget(windowId);
    if (!TakesInput(target)) {
        return;
    }
    Message message{target->GetId(), MessageKind::Composition};
    message.text = text != nullptr ? text : "";
    size_t at = 0;
    for (int i = 0; i < cursor && at < message.text.size(); ++i) {
        Utf8::NextCodePoint(message.text, at);
    }
    message.param1 = int64_t(at);
    QueueInput(std::move(message));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
    Window* top = FindTopLevelByNativeId(e.windowID);
    if (!top) {
        return;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
        if (top->GetWindowRect().TopLeft() != Point{e.data1, e.data2}) {
            if (!IsBeingPlaced(e.windowID)) {
                NoteSizeMove(*top);
            }
            WindowInternals::OnNativeMoved(*top, {e.data1, e.data2});
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (top->GetWindowRect().GetSize() != Size{e.data1, e.data2}) {
            if (!IsBeingPlaced(e.windowID)) {
                NoteSizeMove(*top);
            }
            WindowInternals::OnNativeResized(*top, {e.data1, e.data2});
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        WindowInternals::OnNativeMinimized(*top, true, false);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        WindowInternals::OnNativeMinimized(*top, false, true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        WindowInternals::OnNativeMinimized(*top, false, false);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!(top->GetStyle() & (WindowStyle::Tooltip | WindowStyle::Menu))) {
            // A desktop may hand the focus back to a window that a modal dialog of ours keeps disabled
            // (when a box over the dialog closes, say), or give it to a shade that asked for none: the
            // modal window in front takes it and comes to the front, as it would from a click on it.
            Window* target = WindowInternals::ActivationTarget(*top);
            if (target != nullptr && target != top) {
                SDL_RaiseWindow(NativeOf(WindowInternals::Native(*target)));
            }
            WindowInternals::SetActiveTopLevel(target != nullptr ? target : top);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (GetInputState().active == top) {
            WindowInternals::SetActiveTopLevel(nullptr);
        }
        break;
    case SDL_WINDOWEVENT_LEAVE:
        UpdateHover(nullptr);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        std::erase(s_placing, e.windowID);
        MarkSurfaceDirty(top);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(top, MessageKind::SystemCommand, int64_t(SystemCommand::Close), 0, {});
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        TranslateMouseMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateMouseButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(e.wheel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(e.text);
        break;
    case SDL_TEXTEDITING:
        TranslateComposition(e.edit.windowID, e.edit.text, e.edit.start);
        break;
    case SDL_TEXTEDITING_EXT:
        TranslateComposition(e.editExt.windowID, e.editExt.text, e.editExt.start);
        SDL_free(e.editExt.text);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_DROPBEGIN:
        s_drops.clear();
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            s_drops.emplace_back(e.drop.file);
            SDL_free(e.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE: {
        Window* top = FindTopLevelByNativeId(e.drop.windowID);
        if (top && !s_drops.empty()) {
            if (Window* target = DropTarget(*top)) {
                Message message{target->GetId(), MessageKind::DropFiles};
                message.paths = std::move(s_drops);
                QueueInput(std::move(message));
            }
        }
        s_drops.clear();
        break;
    }
    default:
        break;
    }
}

void MaybeWriteScreenshot() {
    if (s_screenshotDone) {
        return;
    }
    const char* path = std::getenv("QM_SCREENSHOT");
    if (!path || !*path) {
        s_screenshotDone = true;
        return;
    }
    auto& tops = WindowInternals::TopLevels();
    if (tops.empty() || !tops.front()->IsVisible()) {
        return;
    }
    uint32_t now = TickCountMs();
    if (s_firstShown == 0) {
        s_firstShown = now;
    }
    const char* delayText = std::getenv("QM_SCREENSHOT_DELAY_MS");
    uint32_t delay = delayText ? uint32_t(std::strtoul(delayText, nullptr, 10)) : 1000;
    if (now - s_firstShown < delay) {
        return;
    }
    s_screenshotDone = true;
    if (SaveScreenshot(*tops.front(), path)) {
        Logf("Screenshot of the main window written to %s", path);
    }
}

// Why InitWindowing found no display, for the user: the display the environment names, or the driver
// the user asked for, with SDL's own reason.
std::string s_windowingFailure;

std::string DisplayFailure(const char* namedDriver, const char* reason) {
    if (namedDriver != nullptr) {
        return std::string("cannot open the display with the driver \"") + namedDriver +
               "\" that SDL_VIDEODRIVER names (" + reason + ")";
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
        return "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY names one";
    }
    const char* name = x11 != nullptr && *x11 != '\0' ? x11 : wayland;
    return std::string("cannot open the display \"") + name + "\" (" + reason + ")";
}

} // namespace

bool InitWindowing() {
    if (s_ready) {
        return true;
    }
    // The screen saver runs unless the program holds it off (DesktopSession.h) while the user watches.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Input methods' compositions of any length; the edit fields show them themselves.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Signals keep their ordinary meaning (and the crash capture its own handlers): SDL would turn an
    // interrupt into an event that nothing here asks for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Window surfaces are plain memory that the video driver shows; the 3D devices present into them
    // themselves. A GL renderer behind every window surface would only cost start-up time and memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Unless the user names a driver, only a real display will do: SDL would otherwise fall back on its
    // offscreen driver when the display cannot be opened, and every window would then be shown where
    // nobody sees it. The override is needed for an empty SDL_VIDEODRIVER, which SDL reads before a hint.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool driverNamed = named != nullptr && *named != '\0';
    if (driverNamed) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER); // the named one, even after a start that named none
    } else {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_OVERRIDE);
    }
    WatchDisplayConnection();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        s_windowingFailure = DisplayFailure(driverNamed ? named : nullptr, SDL_GetError());
        Logf("%s", s_windowingFailure.c_str());
        return false;
    }
    s_windowingFailure.clear();
    const char* driver = SDL_GetCurrentVideoDriver();
    s_headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    s_ready = true;
    SDL_StartTextInput();
    // SDL keeps its display connection and the libraries it loaded until it is shut down.
    static bool s_atExit = false;
    if (!s_atExit) {
        s_atExit = true;
        std::atexit([] {
            if (s_closing) {
                return; // exit() from within the shutdown below: SDL is half way through its own
            }
            ShutdownWindowing();
            SDL_Quit();
        });
    }
    return true;
}

void ShutdownWindowing() {
    if (!s_ready || s_closing) {
        return;
    }
    s_closing = true;
    while (!WindowInternals::TopLevels().empty()) {
        Window* top = WindowInternals::TopLevels().back();
        top->Destroy();
        auto& tops = WindowInternals::TopLevels();
        if (!tops.empty() && tops.back() == top) {
            tops.pop_back();
        }
    }
    ReleaseNativeCursors();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s_ready = false;
    s_closing = false;
}

bool IsWindowingReady() { return s_ready; }

const std::string& WindowingFailure() { return s_windowingFailure; }

namespace {
Rect s_textInputArea;
SDL_Surface* s_programIcon = nullptr;
std::vector<uint32_t> s_programIconPixels;

bool TakesProgramIcon(uint32_t style) { return !(style & (WindowStyle::Tooltip | WindowStyle::Menu)); }
} // namespace

void SetTextInputArea(const Window& window, const Rect& caret) {
    const Window* top = const_cast<Window&>(window).GetTopLevel();
    if (top == nullptr) {
        return;
    }
    // In the top-level window's own coordinates, which are its surface's.
    const Rect area = window.ClientToScreen(caret).Offset(Point{} - top->GetWindowRect().TopLeft());
    if (area == s_textInputArea) {
        return; // unchanged: the input method is not told again
    }
    s_textInputArea = area;
    if (s_ready) {
        SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
        SDL_SetTextInputRect(&rect);
    }
}

Rect LastTextInputArea() { return s_textInputArea; }

void SetProgramIcon(const Bitmap& icon) {
    if (s_programIcon != nullptr) {
        SDL_FreeSurface(s_programIcon);
        s_programIcon = nullptr;
    }
    if (icon.Width() <= 0 || icon.Height() <= 0) {
        return;
    }
    // The surface reads the pixels where they lie; they are kept for as long as it is.
    s_programIconPixels.assign(icon.Pixels(), icon.Pixels() + size_t(icon.Width()) * size_t(icon.Height()));
    s_programIcon = SDL_CreateRGBSurfaceWithFormatFrom(s_programIconPixels.data(), icon.Width(), icon.Height(), 32,
                                                       icon.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s_programIcon == nullptr) {
        return;
    }
    for (Window* top : WindowInternals::TopLevels()) {
        if (void* native = WindowInternals::Native(*top); native != nullptr && TakesProgramIcon(top->GetStyle())) {
            SDL_SetWindowIcon(NativeOf(native), s_programIcon);
        }
    }
}

bool IsHeadless() { return s_headless; }

Rect GetScreenRect() {
    SDL_Rect bounds{0, 0, 1280, 1024};
    if (s_ready) {
        SDL_GetDisplayBounds(0, &bounds);
    }
    return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

std::vector<ScreenMode> GetScreenModes() {
    std::vector<ScreenMode> modes;
    if (!s_ready) {
        return modes;
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Drivers without real modes (the offscreen one) list an empty one.
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back({mode.w, mode.h, int32_t(SDL_BITSPERPIXEL(mode.format))});
        }
    }
    return modes;
}

ScreenMode GetCurrentScreenMode() {
    SDL_DisplayMode mode{};
    if (s_ready && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        return {mode.w, mode.h, int32_t(SDL_BITSPERPIXEL(mode.format))};
    }
    const Rect screen = GetScreenRect();
    return {screen.Width(), screen.Height(), 32};
}

namespace {
// The window an owned window stands above on the desktop (is transient for): its owner, or, while a
// window of its owner's that takes no activation shows (a shade over the owner), that one, so that a
// desktop that brings the shade to the front on a click brings the modal screen over it along.
Window& StandsAbove(const Window& window, Window& owner) {
    if (!(window.GetStyle() & WindowStyle::NoActivate)) {
        const std::vector<Window*>& tops = WindowInternals::TopLevels();
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Window* shade = *it;
            if (shade != &window && shade->GetOwner() == &owner && shade->IsVisible() &&
                (shade->GetStyle() & WindowStyle::NoActivate)) {
                return *shade;
            }
        }
    }
    return owner;
}
} // namespace

bool CreateNativeWindow(Window& window, const Rect& r, uint32_t style, const std::string& title, void*& native,
                        uint32_t& nativeId) {
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (!(style & WindowStyle::Caption)) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (style & WindowStyle::Resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (style & WindowStyle::Tooltip) {
        flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
    } else if (style & WindowStyle::Menu) {
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    } else if (window.GetOwner()) {
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    // A dialog tells the window manager what it is, which frames it as one (no maximise button) and keeps it
    // above its owner; an empty hint leaves SDL to choose by the flags.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, (style & WindowStyle::Dialog) ? "_NET_WM_WINDOW_TYPE_DIALOG" : "");
    SDL_Window* created = SDL_CreateWindow(Utf8::Repair(title).c_str(), r.left, r.top, r.Width(), r.Height(), flags);
    if (!created) {
        Logf("CreateNativeWindow: %s", SDL_GetError());
        return false;
    }
    native = created;
    nativeId = SDL_GetWindowID(created);
    if (s_programIcon != nullptr && TakesProgramIcon(style)) {
        SDL_SetWindowIcon(created, s_programIcon);
    }
    // An owned window (a dialog) is transient for its owner and stays above it on the desktop; menus and
    // tool tips float above everything anyway. Desktops that cannot say so leave the order to the user.
    Window* owner = window.GetOwner();
    if (owner && !(style & (WindowStyle::Tooltip | WindowStyle::Menu))) {
        if (SDL_Window* belowNative = NativeOf(WindowInternals::Native(StandsAbove(window, *owner)))) {
            SDL_SetWindowModalFor(created, belowNative);
        }
    }
    if (style & WindowStyle::NoActivate) {
        SetNativeTakesNoFocus(created);
    }
    return true;
}

void DestroyNativeWindow(void* native) {
    if (native) {
        SDL_DestroyWindow(NativeOf(native));
    }
    if (s_sizeMoveWindow && !s_sizeMoveWindow->IsCreated()) {
        s_sizeMoveWindow = nullptr;
    }
}

void ShowNativeWindow(void* native, ShowMode mode) {
    SDL_Window* w = NativeOf(native);
    if (mode != ShowMode::Hide && mode != ShowMode::Minimize && !s_headless &&
        (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) == 0) {
        BeginPlacing(SDL_GetWindowID(w));
    }
    switch (mode) {
    case ShowMode::Hide:
        SDL_HideWindow(w);
        break;
    case ShowMode::Show:
        SDL_ShowWindow(w);
        SDL_RaiseWindow(w);
        break;
    case ShowMode::ShowNoActivate:
        SDL_ShowWindow(w);
        break;
    case ShowMode::Maximize:
        SDL_ShowWindow(w);
        SDL_MaximizeWindow(w);
        break;
    case ShowMode::Minimize:
        SDL_MinimizeWindow(w);
        break;
    case ShowMode::Restore:
        SDL_ShowWindow(w);
        SDL_RestoreWindow(w);
        break;
    }
}

void BeginPlacing(uint32_t nativeId) {
    if (!IsBeingPlaced(nativeId)) {
        s_placing.push_back(nativeId);
    }
}

void MoveNativeWindow(void* native, const Rect& r) {
    SDL_Window* w = NativeOf(native);
    SDL_SetWindowPosition(w, r.left, r.top);
    SDL_SetWindowSize(w, r.Width(), r.Height());
}

Rect GetNativeFrameExtents(void* native) {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (native == nullptr || SDL_GetWindowBordersSize(NativeOf(native), &top, &left, &bottom, &right) != 0) {
        return {};
    }
    return {left, top, right, bottom};
}

// The desktop takes titles in UTF-8 only: one with other bytes (a file name in another encoding) shows
// with those bytes replaced, where the desktop would refuse it whole.
void SetNativeTitle(void* native, const std::string& title) {
    SDL_SetWindowTitle(NativeOf(native), Utf8::Repair(title).c_str());
}

void SetNativeMinimumSize(void* native, Size size) {
    SDL_SetWindowMinimumSize(NativeOf(native), std::max(size.width, 1), std::max(size.height, 1));
}

namespace {

// The alpha byte of a surface means nothing on screen: where the window's own pixels are 32-bit red, green
// and blue in the same bytes, with or without alpha, a surface's pixels are theirs as they are.
bool TakesSurfacePixels(const SDL_Surface& shown) {
    const uint32_t format = shown.format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

uint32_t* GetNativePixels(void* native, Size size, int& pitch) {
    SDL_Surface* shown = native != nullptr ? SDL_GetWindowSurface(NativeOf(native)) : nullptr;
    if (shown == nullptr || shown->pixels == nullptr || SDL_MUSTLOCK(shown) || !TakesSurfacePixels(*shown) ||
        shown->w != size.width || shown->h != size.height || shown->pitch % 4 != 0) {
        return nullptr;
    }
    pitch = shown->pitch / 4;
    return static_cast<uint32_t*>(shown->pixels);
}

bool ShowNativePixels(void* native, const void* screen) {
    SDL_Window* w = NativeOf(native);
    SDL_Surface* shown = SDL_GetWindowSurface(w);
    if (shown == nullptr || shown->pixels != screen) {
        return false;
    }
    SDL_UpdateWindowSurface(w);
    return true;
}

void PresentNativeWindow(void* native, const Bitmap& surface) {
    SDL_Window* w = NativeOf(native);
    SDL_Surface* target = SDL_GetWindowSurface(w);
    if (!target) {
        return;
    }
    // Where the window takes the surface's pixels as they are, the rows are copied instead of converted
    // pixel by pixel.
    const uint32_t format = TakesSurfacePixels(*target) ? target->format->format : uint32_t(SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(surface.Pixels()), surface.Width(),
                                                             surface.Height(), 32, surface.Width() * 4, format);
    if (!source) {
        return;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(w);
}

Window* FindTopLevelByNativeId(uint32_t nativeId) {
    for (Window* top : WindowInternals::TopLevels()) {
        if (WindowInternals::NativeId(*top) == nativeId) {
            return top;
        }
    }
    return nullptr;
}

void TranslateSystemEvents() {
    if (!s_ready) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Translate(event);
    }
    // Programs the program started to run on their own are collected as soon as they end, and the
    // desktop's answers on its bus are heard.
    CollectEndedProcesses();
    if (const SystemEventPoll poll = s_systemEventPoll.load()) {
        poll();
    }
}

void SetSystemEventPoll(SystemEventPoll poll) { s_systemEventPoll.store(poll); }

void CheckSizeMoveEnd() {
    if (s_sizeMoveWindow && TickCountMs() - s_sizeMoveLast >= SizeMovePauseMs) {
        Window* window = s_sizeMoveWindow;
        s_sizeMoveWindow = nullptr;
        if (window->IsCreated()) {
            window->Send(MessageKind::ExitSizeMove);
        }
    }
}

void WaitSystemEvent(uint32_t timeoutMs) {
    if (s_ready) {
        SDL_WaitEventTimeout(nullptr, int(timeoutMs));
    } else {
        SleepMs(timeoutMs);
    }
}

void PresentSurfaces() {
    for (Window* top : WindowInternals::TopLevels()) {
        top->Present();
    }
    MaybeWriteScreenshot();
}

void CaptureNativeMouse(bool capture) {
    if (s_ready && !s_headless) {
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }
}

} // namespace Platform
