// The state a top-level window tells an X window manager before it shows: the window manager's own hints
// (_NET_WM_STATE) that a dialog is modal or that a window covers the whole screen. A window that is not
// mapped sets them itself in its property, which the window manager reads when the window maps; it
// forgets them when the window is unmapped, so they are set again at each showing.
#include "platform/WindowLocal.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <vector>

namespace Platform {

void SetNativeDesktopState(void* native, Window::DesktopState state) {
    if (native == nullptr || state == Window::DesktopState::Normal) {
        return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(native), &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    ::Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom wanted = XInternAtom(
        display, state == Window::DesktopState::Modal ? "_NET_WM_STATE_MODAL" : "_NET_WM_STATE_FULLSCREEN", False);
    // The states SDL wrote stay.
    std::vector<Atom> states;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            states.assign(atoms, atoms + count);
        }
        XFree(data);
    }
    for (const Atom present : states) {
        if (present == wanted) {
            return;
        }
    }
    states.push_back(wanted);
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
    XFlush(display);
}

} // namespace Platform
