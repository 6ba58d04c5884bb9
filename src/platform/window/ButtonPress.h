// The press of a push-button-like window: it holds the mouse from the left button's press to its release,
// looks pressed while the cursor stays over it, and counts a click only when released over it.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"

namespace Platform {

class ButtonPress {
public:
    // Each returns whether the window must be repainted.
    bool OnDown(Window& window);
    bool OnMove(Window& window, Point client);
    // True into clicked when the release counts as a click.
    bool OnUp(Window& window, Point client, bool& clicked);
    // The capture went elsewhere: the press ends without a click.
    bool OnCaptureLost();

    bool IsHeld() const { return pressed; }
    bool LooksPressed() const { return pressed && inside; }

private:
    bool pressed = false;
    bool inside = false;
};

} // namespace Platform
