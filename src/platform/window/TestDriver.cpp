// Injection of mouse and keyboard events as SDL events, so that they take the path of real input.
#include "platform/window/TestDriver.h"

#include "platform/system/Utf8.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WindowLocal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Platform::TestDriver {

namespace {

// The native window and the surface position of a client point.
bool Locate(Window& window, Point client, uint32_t& nativeId, Point& surface) {
    // A window that is not created, or whose top-level window is gone, has no place to send input
    // to.
    Window* top = window.GetTopLevel();
    if (!top) {
        return false;
    }
    nativeId = WindowInternals::NativeId(*top);
    // Native events count from the corner of the top-level surface. With the client area at (12,
    // 40), the client point (5, 5) becomes (17, 45).
    surface = WindowInternals::ClientRectInSurface(window).TopLeft() + client;
    return nativeId != 0;
}

uint8_t NativeButton(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return SDL_BUTTON_LEFT;
    case MouseButton::Middle:
        return SDL_BUTTON_MIDDLE;
    case MouseButton::Right:
        return SDL_BUTTON_RIGHT;
    }
    // Reached only by a value outside the enumeration, which counts as the left button.
    return SDL_BUTTON_LEFT;
}

// Queues one press or release. Without a native window to address it queues nothing and reports
// nothing, so a test sees only that its input had no effect.
void PushButton(Window& window, Point client, MouseButton button, bool down, int clicks) {
    uint32_t id = 0;
    Point at;
    if (!Locate(window, client, id, at)) {
        return;
    }
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = id;
    event.button.button = NativeButton(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The field holds 8 bits: 0 is raised to 1, and 300 becomes 255 where a plain cast would wrap
    // it to 44.
    event.button.clicks = uint8_t(std::clamp(clicks, 1, 255));
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
}

// The focused window comes first and the active one stands in for it. Only top-level windows have
// a native id, hence the climb; 0 means that no window can take the keys.
uint32_t ActiveNativeId() {
    Window* target = Window::GetFocus() ? Window::GetFocus() : Window::GetActive();
    Window* top = target ? target->GetTopLevel() : nullptr;
    return top ? WindowInternals::NativeId(*top) : 0;
}

// The target window is looked up when the event is queued, not when it is delivered. A focus
// change that still waits in the queue has to be pumped before the key is pushed.
void PushKey(int32_t key, bool down, bool repeat) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = ActiveNativeId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = NativeFromKey(key);
    // The scancode is derived from the key code through SDL's current keyboard layout, so both
    // fields name the same key.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    SDL_PushEvent(&event);
}

} // namespace

void MouseMove(Window& window, Point client) {
    uint32_t id = 0;
    Point at;
    if (!Locate(window, client, id, at)) {
        return;
    }
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.x = at.x;
    event.motion.y = at.y;
    SDL_PushEvent(&event);
}

void MouseDown(Window& window, Point client, MouseButton button, int clicks) {
    PushButton(window, client, button, true, clicks);
}

// A release carries a click count of 1, also after a press that was sent with more.
void MouseUp(Window& window, Point client, MouseButton button) { PushButton(window, client, button, false, 1); }

// Each step is delivered before the next is queued, so the press meets whatever state the move has
// set up. The Window object must outlive all the pumps; if it is merely destroyed as a window on
// the way, Locate fails and the remaining steps queue nothing.
void Click(Window& window, Point client, MouseButton button) {
    MouseMove(window, client);
    Pump();
    MouseDown(window, client, button);
    Pump();
    MouseUp(window, client, button);
    Pump();
}

void Wheel(Window& window, Point client, int notches) {
    uint32_t id = 0;
    Point at;
    if (!Locate(window, client, id, at)) {
        return;
    }
    // The wheel event is given no position here, so a move queued ahead of it brings the pointer
    // to the point first.
    MouseMove(window, client);
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = id;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

void KeyDown(int32_t key, bool repeat) { PushKey(key, true, repeat); }

void KeyUp(int32_t key) { PushKey(key, false, false); }

void TypeText(std::string_view utf8) {
    // Text events carry up to 31 bytes; longer texts are cut between code points.
    size_t i = 0;
    while (i < utf8.size()) {
        // The limit leaves the last byte of SDL's 32-byte field as the zero that ends the text. 70
        // ASCII bytes go out as events of 31, 31 and 8 bytes.
        const size_t end = i + Utf8::CutLength(utf8.substr(i), 31);
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = ActiveNativeId();
        std::memcpy(event.text.text, utf8.data() + i, end - i);
        SDL_PushEvent(&event);
        i = end;
    }
}

// Unlike TypeText this sends a single event: a composition longer than the field is cut between
// code points and the rest is dropped.
void Compose(std::string_view utf8, int cursor) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = ActiveNativeId();
    const size_t length = Utf8::CutLength(utf8, sizeof event.edit.text - 1);
    std::memcpy(event.edit.text, utf8.data(), length);
    event.edit.start = cursor;
    SDL_PushEvent(&event);
}

Rect TextInputArea() { return LastTextInputArea(); }

// Only the report of a new size is queued; nothing here resizes the native window itself.
void DragFrameTo(Window& topLevel, Size size) {
    if (!topLevel.IsTopLevel()) {
        return;
    }
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowInternals::NativeId(topLevel);
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = size.width;
    event.window.data2 = size.height;
    SDL_PushEvent(&event);
}

void FrameWindow(Window& topLevel, const Rect& extents) {
    if (!topLevel.IsTopLevel()) {
        return;
    }
    // The extents are stored before the move is queued, so a handler of that move that asks for
    // the frame already gets them.
    WindowInternals::SetTestFrame(topLevel, extents);
    const Rect r = topLevel.GetWindowRect();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowInternals::NativeId(topLevel);
    event.window.event = SDL_WINDOWEVENT_MOVED;
    // A window at (100, 100) framed with left 4 and top 24 is reported at (104, 124).
    event.window.data1 = r.left + extents.left;
    event.window.data2 = r.top + extents.top;
    SDL_PushEvent(&event);
}

void PlaceShownWindow(Window& topLevel, const Rect& placed) {
    if (!topLevel.IsTopLevel()) {
        return;
    }
    const uint32_t id = WindowInternals::NativeId(topLevel);
    // The placing is announced before its events enter the queue, so it is already known when the
    // first of them is delivered.
    BeginPlacing(id);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = SDL_WINDOWEVENT_MOVED;
    event.window.data1 = placed.left;
    event.window.data2 = placed.top;
    SDL_PushEvent(&event);
    // SDL_PushEvent copies the event into the queue, so the same structure can be refilled for the
    // next one.
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = placed.Width();
    event.window.data2 = placed.Height();
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    event.window.data1 = 0;
    event.window.data2 = 0;
    SDL_PushEvent(&event);
}

namespace {

void PushFocusEvent(Window& topLevel, uint8_t kind) {
    if (!topLevel.IsTopLevel()) {
        return;
    }
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowInternals::NativeId(topLevel);
    event.window.event = kind;
    SDL_PushEvent(&event);
}

} // namespace

void GiveFocus(Window& topLevel) { PushFocusEvent(topLevel, SDL_WINDOWEVENT_FOCUS_GAINED); }

void TakeFocus(Window& topLevel) { PushFocusEvent(topLevel, SDL_WINDOWEVENT_FOCUS_LOST); }

// Queues a begin event, one event for each path and a complete event, in that order; an empty list
// still gives the begin and the complete.
void DropFiles(Window& topLevel, const std::vector<std::string>& paths) {
    if (!topLevel.IsTopLevel()) {
        return;
    }
    const uint32_t id = WindowInternals::NativeId(topLevel);
    SDL_Event event{};
    event.drop.windowID = id;
    event.type = SDL_DROPBEGIN;
    SDL_PushEvent(&event);
    for (const std::string& path : paths) {
        // The event's receiver frees the name, as it frees the desktop's.
        event.type = SDL_DROPFILE;
        // Each event gets its own copy from SDL's allocator, since the caller's strings may be
        // gone by the time the queue is read.
        event.drop.file = SDL_strdup(path.c_str());
        SDL_PushEvent(&event);
    }
    event.type = SDL_DROPCOMPLETE;
    // Cleared so that the closing event does not carry the last name again, which belongs to the
    // receiver of the event before.
    event.drop.file = nullptr;
    SDL_PushEvent(&event);
}

bool Pump() { return PumpPendingMessages(); }

Bitmap ReadPixels(Window& window) {
    // Waiting paints are delivered first so that the pixels read are up to date. The window object
    // must survive that.
    Pump();
    return window.ReadPixels();
}

Bitmap ReadScreen(Window& topLevel) {
    SDL_Window* native = static_cast<SDL_Window*>(WindowInternals::Native(topLevel));
    SDL_Surface* shown = native != nullptr ? SDL_GetWindowSurface(native) : nullptr;
    // Each step runs only when the one before gave something, so a missing native window, surface
    // or conversion all end in an empty bitmap.
    SDL_Surface* pixels = shown != nullptr ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (pixels == nullptr) {
        return {};
    }
    Bitmap screen(pixels->w, pixels->h);
    for (int y = 0; y < pixels->h; ++y) {
        // Rows are copied one at a time because the surface's pitch may exceed the width times 4,
        // while the bitmap's rows follow each other without a gap.
        std::memcpy(screen.Pixels() + size_t(y) * size_t(pixels->w),
                    static_cast<const uint8_t*>(pixels->pixels) + size_t(y) * size_t(pixels->pitch),
                    size_t(pixels->w) * 4);
    }
    // Only the converted copy is freed; the window surface belongs to SDL.
    SDL_FreeSurface(pixels);
    return screen;
}

} // namespace Platform::TestDriver
