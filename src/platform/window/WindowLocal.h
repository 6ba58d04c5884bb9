// The window layer's shared internals: the surface a window draws on, visibility and hit-testing in the
// window tree, the input state, the queue's entry points for system events and the native side of
// top-level windows. Private to the platform layer.
#pragma once

#include <optional>

#include "platform/Forward.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Region.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

namespace Platform {

// The desktop side of a top-level window: its native window and the surface it shows.
struct Window::TopLevel {
    void* native = nullptr;
    uint32_t nativeId = 0;
    Bitmap surface;
    bool dirty = true;
    // Frames went straight into these pixels of the native window as well as into the surface (see
    // Canvas::CopyBlocksToScreen): unless the surface is dirty, a present only shows them.
    const void* screenWritten = nullptr;
    // Where frames' blocks went to the native window's pixels owedFrom (rows owedPitch pixels apart) and
    // not to the surface: the surface's pixels there are stale until it takes them from the screen.
    Region owed;
    const uint32_t* owedFrom = nullptr;
    int owedPitch = 0;
    // The frame a test's stand-in window manager put around the window, in place of the desktop's.
    std::optional<Rect> testFrame;
    // The smallest frame the user can drag the window to, and the smallest window size given to the
    // desktop for it with the frame's extents as they were then.
    Size minimumFrame;
    Size minimumClient;
};

// A new or resized surface starts out in the light grey of an unpainted window.
constexpr uint32_t SurfaceFill = 0xFFF0F0F0;

inline bool IsShownFlag(const Window& window) { return (window.GetStyle() & WindowStyle::Visible) != 0; }

struct SurfaceTarget {
    Bitmap* surface = nullptr;
    Window* topLevel = nullptr;
    Rect area;      // the client area or window rectangle in surface pixels
    Region visible; // what of it shows, in surface pixels
};

// False when the window has no surface (not created, or its top-level window is gone).
bool GetSurfaceTarget(Window& window, CanvasArea area, SurfaceTarget& target);
// Something was drawn on a top-level window's surface: present it again.
void MarkSurfaceDirty(Window* topLevel);

// Focus, capture, the window under the mouse and the active top-level window, and the key states.
struct InputState {
    Window* focus = nullptr;
    Window* capture = nullptr;
    Window* hover = nullptr;
    Window* active = nullptr;
    bool asyncDown[Key::Count] = {};
    bool syncDown[Key::Count] = {};
    Point cursor; // screen
    int wheelLines = 3;
};
InputState& GetInputState();

// Access to the private parts of windows for the layer's own files.
struct WindowInternals {
    static std::vector<Window*>& TopLevels(); // in creation order
    static Rect WindowRectInSurface(const Window& window);
    static Rect ClientRectInSurface(const Window& window);
    static Region ShapeInSurface(const Window& window);
    static Region VisibleRegion(const Window& window, CanvasArea area);
    // The deepest shown window of a top-level window's tree under a surface point.
    static Window* HitTest(Window& topLevel, Point surfacePoint);
    // Everything visible inside an area of a surface must be painted again.
    static void InvalidateSurfaceArea(Window& topLevel, const Region& area);
    static bool WaitsToPaint(const Window& window);
    static Window* NextToPaint();
    // The windows of the tree (the window itself first, parents before their children) that wait to be
    // painted, as NextToPaint would find them in turn.
    static std::vector<WindowId> WaitingToPaint(Window& root);
    // A window that takes no activation passes it on to its activation target.
    static void SetActiveTopLevel(Window* topLevel);
    // The newest shown, enabled top-level window owned by the window or by one of its owned windows (a
    // shade aside): the modal dialog in front of it.
    static Window* FindEnabledOwned(Window& owner);
    // The window that takes the activation the desktop gives a top-level window: the window itself; for a
    // disabled one, the modal dialog in front of it; for one that takes no activation (a shade), the
    // window in front of its owner (the modal screen over the shade), else the owner. Null when none may.
    static Window* ActivationTarget(Window& topLevel);
    static void SetFocusTo(Window* window);
    static const Cursor* ClassCursor(const Window& window) { return window.classCursor; }
    // A top-level window's size or position changed on the desktop.
    static void OnNativeMoved(Window& window, Point screen);
    static void OnNativeResized(Window& window, Size size);
    static void OnNativeMinimized(Window& window, bool minimized, bool maximized);
    static Bitmap* Surface(Window& window);
    static void* Native(const Window& window);
    static bool TakeDirty(Window& window); // true once after the surface changed
    // Blocks were written into the native window's pixels `screen` as well as into the surface.
    static void MarkScreenWritten(Window& topLevel, const void* screen);
    // The area (surface pixels) is about to go to the native window's pixels `screen` alone, which the
    // surface takes it from later; false, with nothing owed, where the surface has changes of its own
    // that the screen does not show, or owes pixels of other screen pixels than these.
    static bool OweToScreen(Window& topLevel, const Region& area, const uint32_t* screen, int pitch);
    // The surface takes what it owes from the screen's pixels, before anything draws on it, reads it, shows
    // it whole or resizes it. Where those pixels are gone (the native window made new ones), the windows
    // there paint again.
    static void TakeOwedPixels(Window& topLevel);
    static uint32_t NativeId(const Window& window);
    static void SetTestFrame(Window& window, const Rect& extents);
    // Gives the desktop the smallest window size that keeps the frame at its minimum, once more when
    // the frame's extents are known or change.
    static void ApplyMinimumSize(Window& window);
};

// Native top-level windows (WindowSystem.cpp).
bool CreateNativeWindow(Window& window, const Rect& screenRect, uint32_t style, const std::string& title, void*& native,
                        uint32_t& nativeId);
void DestroyNativeWindow(void* native);
void ShowNativeWindow(void* native, ShowMode mode);
// Tells the desktop the state of a top-level window that is about to show (DesktopStateX11.cpp).
void SetNativeDesktopState(void* native, Window::DesktopState state);
// Tells the desktop that a top-level window takes no keyboard focus, so that a click on it gives it none
// (DesktopStateX11.cpp).
void SetNativeTakesNoFocus(void* native);
// The desktop places the window from now until it first exposes it: its moves and sizes are no drag.
// Showing a hidden window begins this wherever there is a desktop.
void BeginPlacing(uint32_t nativeId);
void MoveNativeWindow(void* native, const Rect& screenRect);
// The extents of the desktop's frame around the window (left, top, right, bottom); all 0 when unknown.
Rect GetNativeFrameExtents(void* native);
void SetNativeTitle(void* native, const std::string& title);
void SetNativeMinimumSize(void* native, Size size);
void PresentNativeWindow(void* native, const Bitmap& surface);
// The native window's own pixels where a present copies a surface of that size into them as they are
// (32-bit red, green and blue in the surface's bytes, the whole window), with their row length in pixels;
// null otherwise.
uint32_t* GetNativePixels(void* native, Size size, int& pitch);
// Shows what was written into the native window's pixels `screen`; false, showing nothing, when the
// window's pixels are no longer those.
bool ShowNativePixels(void* native, const void* screen);
Window* FindTopLevelByNativeId(uint32_t nativeId);
// Moves system events into the queue as messages (WindowSystem.cpp).
void TranslateSystemEvents();
void CheckSizeMoveEnd();
void WaitSystemEvent(uint32_t timeoutMs);
void PresentSurfaces();
void CaptureNativeMouse(bool capture);
// The caret's rectangle last given to the input method, in its top-level window's coordinates.
Rect LastTextInputArea();

// The queue (MessageQueue.cpp).
void QueueInput(Message message);
void RemoveTimersOf(WindowId window);
void AddTimer(WindowId window, uint32_t timerId, uint32_t intervalMs);
void RemoveTimer(WindowId window, uint32_t timerId);

// Key codes of the system's keys (Input.cpp).
int32_t KeyFromNative(int32_t nativeKey);
int32_t NativeFromKey(int32_t key);
uint32_t CurrentMouseKeys();

// Cursors (Cursor.cpp): the cursor the layer shows when a window leaves it to the layer.
void ApplyDefaultCursor(const Window& window);
void ReleaseNativeCursors();

} // namespace Platform
