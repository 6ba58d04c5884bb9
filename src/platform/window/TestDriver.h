// The test driver: input injected into any window as the user would give it (through the same event path
// as the display's own events) and the pixels a window shows, for tests and screenshots.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/window/Bitmap.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class MouseButton { Left, Middle, Right };

namespace TestDriver {

// Mouse input at a point in the window's client coordinates. The events only queue; Pump delivers them.
void MouseMove(Window& window, Point client);
void MouseDown(Window& window, Point client, MouseButton button = MouseButton::Left, int clicks = 1);
void MouseUp(Window& window, Point client, MouseButton button = MouseButton::Left);
// Move, press and release, pumping the queue after each step.
void Click(Window& window, Point client, MouseButton button = MouseButton::Left);
// Turns the wheel by notches (positive away from the user) with the cursor at a client point.
void Wheel(Window& window, Point client, int notches);

// Key input goes to the window with the keyboard focus. A repeated down is what holding a key gives.
void KeyDown(int32_t key, bool repeat = false);
void KeyUp(int32_t key);
void TypeText(std::string_view utf8);
// An input method's composition so far, with its cursor counted in code points; an empty text ends it.
// The method then types what was composed with TypeText.
void Compose(std::string_view utf8, int cursor);
// The caret's rectangle an input method was last told of, in its top-level window's coordinates.
Rect TextInputArea();

// The user drags a top-level window's frame to a new client size (as the desktop reports it).
void DragFrameTo(Window& topLevel, Size size);
// A window manager frames a top-level window as desktops do: the frame's corner goes where the window
// was asked to be, so the window moves right by the frame's left and down by its top, and from then
// on the window reports the frame's extents (left, top, right, bottom).
void FrameWindow(Window& topLevel, const Rect& extents);
// A desktop places a top-level window it has just shown, as window managers do: it moves and sizes it to
// the rectangle it gives the window (a maximised one the screen less the desktop's panels), then exposes it.
void PlaceShownWindow(Window& topLevel, const Rect& placed);
// The desktop gives a top-level window the keyboard focus (as a window manager does when the window in
// front of it closes).
void GiveFocus(Window& topLevel);
// The desktop takes the keyboard focus from a top-level window without saying where it goes, as a
// window manager does before it hands the focus to another window or another program.
void TakeFocus(Window& topLevel);

// Another program's drag ends over a top-level window with the files named, as a desktop reports it: the
// names and the window, not the point (the pointer stays where this program last saw it).
void DropFiles(Window& topLevel, const std::vector<std::string>& paths);

// Delivers everything queued, paints included, without waiting; false when a quit request came.
bool Pump();
// What the window's client area shows.
Bitmap ReadPixels(Window& window);
// What the screen shows of a top-level window: its pixels as last put on the screen, without delivering
// anything queued first.
Bitmap ReadScreen(Window& topLevel);

} // namespace TestDriver
} // namespace Platform
