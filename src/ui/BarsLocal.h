// What the main window's bars share: off-screen painting over the skin background and the command
// message a click posts to the parent.
#pragma once

#include "platform/window/Bitmap.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"
#include "ui/UISkin.h"

#include <cstdint>

namespace BarsLocal {

// Fills a rectangle of a canvas with the skin background as it lies at the canvas's screen position;
// without a skin the rectangle is left alone.
inline void FillBackground(Platform::Canvas& canvas, const Platform::Rect& rect, Platform::Point screenOrigin) {
    if (const UISkin* skin = UISkin::Get()) {
        skin->FillBackground(canvas, rect, screenOrigin);
    }
}

// Paints the whole client area of a window in one copy: the skin background first, then draw(canvas)
// on the off-screen bitmap.
template <class Draw> void PaintComposed(Platform::Window& window, Platform::Canvas& target, Draw&& draw) {
    const Platform::Rect client = window.GetClientRect();
    if (client.IsEmpty()) {
        return;
    }
    Platform::Bitmap image(client.Width(), client.Height(), 0xFF000000);
    Platform::Canvas canvas(image);
    FillBackground(canvas, image.GetBounds(), window.ClientToScreen(Platform::Point{}));
    draw(canvas);
    target.Copy({0, 0}, image, image.GetBounds());
}

// A click on a bar: the command id goes to the parent as a posted command message from the bar.
inline void PostCommand(Platform::Window& bar, int32_t commandId) {
    if (Platform::Window* parent = bar.GetParent()) {
        parent->Post(Platform::MessageKind::Command, commandId, 0, bar.GetId());
    }
}

// The fatal error of a bar whose window could not be made.
constexpr const char* CreateFailedText = "Error creating status bar";

} // namespace BarsLocal
