// The state a top-level window tells an X window manager before it shows: the window manager's own hints
// (_NET_WM_STATE) that a dialog is modal or that a window covers the whole screen. A window that is not
// mapped sets them itself in its property, which the window manager reads when the window maps; it
// forgets them when the window is unmapped, so they are set again at each showing. And that a window takes
// no keyboard focus at all (a shade), which it says once, when it is made.
#include "platform/window/WindowLocal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <vector>

namespace Platform {

namespace {

// The X display and window of a native window; false on other displays (the offscreen one of tests).
bool X11WindowOf(void* native, ::Display*& display, ::Window& window) {
    if (native == nullptr) {
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(native), &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    window = info.info.x11.window;
    return true;
}

} // namespace

void SetNativeDesktopState(void* native, Window::DesktopState state) {
    ::Display* display = nullptr;
    ::Window window = 0;
    if (state == Window::DesktopState::Normal || !X11WindowOf(native, display, window)) {
        return;
    }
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

// The window manager gives the focus to a window whose hints ask for input or that takes part in the
// focus protocol (WM_TAKE_FOCUS), as SDL makes every window: a window with neither is one that the window
// manager never focuses (the "no input" model of the X conventions), so a click on it gives it none.
void SetNativeTakesNoFocus(void* native) {
    ::Display* display = nullptr;
    ::Window window = 0;
    if (!X11WindowOf(native, display, window)) {
        return;
    }
    XWMHints none{};
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints& changed = hints != nullptr ? *hints : none;
    changed.flags |= InputHint;
    changed.input = False;
    XSetWMHints(display, window, &changed);
    if (hints != nullptr) {
        XFree(hints);
    }
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0 && protocols != nullptr) {
        const Atom takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        std::vector<Atom> kept;
        for (int i = 0; i < count; ++i) {
            if (protocols[i] != takeFocus) {
                kept.push_back(protocols[i]);
            }
        }
        XSetWMProtocols(display, window, kept.data(), int(kept.size()));
        XFree(protocols);
    }
    XFlush(display);
}

} // namespace Platform
