// Keyboard and mouse state: key codes, the synchronous state (as of the last input message taken from the
// queue), the asynchronous state (as of the latest input the system reported), the cursor position and
// the wheel setting.
#pragma once

#include "platform/Rect.h"

#include <cstdint>

namespace Platform {

// Key codes of key messages. Letters and digits are their upper-case ASCII codes ('A', '7').
namespace Key {
constexpr int32_t LeftButton = 0x01;
constexpr int32_t RightButton = 0x02;
constexpr int32_t MiddleButton = 0x04;
constexpr int32_t Backspace = 0x08;
constexpr int32_t Tab = 0x09;
constexpr int32_t Enter = 0x0D;
constexpr int32_t Shift = 0x10;
constexpr int32_t Control = 0x11;
constexpr int32_t Alt = 0x12;
constexpr int32_t Escape = 0x1B;
constexpr int32_t Space = 0x20;
constexpr int32_t PageUp = 0x21;
constexpr int32_t PageDown = 0x22;
constexpr int32_t End = 0x23;
constexpr int32_t Home = 0x24;
constexpr int32_t Left = 0x25;
constexpr int32_t Up = 0x26;
constexpr int32_t Right = 0x27;
constexpr int32_t Down = 0x28;
constexpr int32_t Insert = 0x2D;
constexpr int32_t Delete = 0x2E;
constexpr int32_t KeypadAdd = 0x6B;
constexpr int32_t KeypadSubtract = 0x6D;
constexpr int32_t F1 = 0x70; // F1 to F12 follow in order
constexpr int32_t F12 = 0x7B;
constexpr int32_t Count = 0x100;
} // namespace Key

// A wheel notch.
constexpr int32_t WheelDelta = 120;

// Whether a key or mouse button was down when the input message being handled was made.
bool IsKeyDown(int32_t key);
// Whether it is down now, as far as the system has reported.
bool IsKeyDownAsync(int32_t key);

// The cursor in screen coordinates; setting it moves the system cursor and produces a mouse move.
Point GetCursorPos();
void SetCursorPos(Point screen);

// Lines to scroll per wheel notch (3 unless changed); -1 means a page per notch.
int GetWheelScrollLines();
void SetWheelScrollLines(int lines);

// Whether the logical right mouse button (the one the system reports, already swapped for left-handed
// users) is down now.
bool RightButtonDown();

// Wraps a point that left the rectangle to the opposite edge on the axes asked for, moves the system
// cursor there when it moved and returns the move (new - old), (0, 0) when it stayed.
Point WrapCursorInView(Point point, const Rect& rect, bool wrapHorizontally, bool wrapVertically);

} // namespace Platform
