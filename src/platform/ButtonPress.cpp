// The press-and-release logic shared by the layer's own buttons.
#include "platform/ButtonPress.h"

#include "platform/Window.h"

namespace Platform {

bool ButtonPress::OnDown(Window& window) {
    m_pressed = true;
    m_inside = true;
    window.SetCapture();
    return true;
}

bool ButtonPress::OnMove(Window& window, Point client) {
    bool inside = window.GetClientRect().Contains(client);
    if (!m_pressed || inside == m_inside) {
        return false;
    }
    m_inside = inside;
    return true;
}

bool ButtonPress::OnUp(Window& window, Point client, bool& clicked) {
    clicked = false;
    if (!m_pressed) {
        return false;
    }
    clicked = window.GetClientRect().Contains(client);
    m_pressed = false;
    // Releasing the capture tells the window through OnCaptureLost, which finds the press already over.
    Window::ReleaseCapture();
    return true;
}

bool ButtonPress::OnCaptureLost() {
    if (!m_pressed) {
        return false;
    }
    m_pressed = false;
    return true;
}

} // namespace Platform
