// The press-and-release logic shared by the layer's own buttons.
#include "platform/window/ButtonPress.h"

#include "platform/window/Window.h"

namespace Platform {

bool ButtonPress::OnDown(Window& window) {
    pressed = true;
    inside = true;
    window.SetCapture();
    return true;
}

bool ButtonPress::OnMove(Window& window, Point client) {
    bool nowInside = window.GetClientRect().Contains(client);
    if (!pressed || nowInside == inside) {
        return false;
    }
    inside = nowInside;
    return true;
}

bool ButtonPress::OnUp(Window& window, Point client, bool& clicked) {
    clicked = false;
    if (!pressed) {
        return false;
    }
    clicked = window.GetClientRect().Contains(client);
    pressed = false;
    // Releasing the capture tells the window through OnCaptureLost, which finds the press already over.
    Window::ReleaseCapture();
    return true;
}

bool ButtonPress::OnCaptureLost() {
    if (!pressed) {
        return false;
    }
    pressed = false;
    return true;
}

} // namespace Platform
