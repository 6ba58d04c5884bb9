// The top-level windows of an X display as a window manager sees them, for the tests that run a child of
// the test program on an Xvfb of their own: a window by its title, and the properties that say what it is;
// under a window manager (XWindowManager.h), which window it made active and how the windows stand.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace XTopLevels {

// The top-level window with that title, 0 when there is none.
inline Window Find(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            if (title == name) {
                found = children[i];
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

// The values of a property of 32-bit items (atoms, cardinals), empty when the window has none.
inline std::vector<unsigned long> Items(Display* display, Window window, const char* property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1 << 16, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
        XFree(data);
    }
    return items;
}

// The names of the atoms a property of atoms lists.
inline std::vector<std::string> AtomNames(Display* display, Window window, const char* property) {
    std::vector<std::string> names;
    for (unsigned long atom : Items(display, window, property, XA_ATOM)) {
        char* name = XGetAtomName(display, Atom(atom));
        names.emplace_back(name != nullptr ? name : "");
        XFree(name);
    }
    return names;
}

// The window types it names, by their atoms' names ("_NET_WM_WINDOW_TYPE_DIALOG").
inline std::vector<std::string> Types(Display* display, Window window) {
    return AtomNames(display, window, "_NET_WM_WINDOW_TYPE");
}

// The states it asks the window manager for, by their atoms' names ("_NET_WM_STATE_MODAL").
inline std::vector<std::string> States(Display* display, Window window) {
    return AtomNames(display, window, "_NET_WM_STATE");
}

// The window it is transient for, 0 for none.
inline Window TransientFor(Display* display, Window window) {
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) ? owner : 0;
}

// What a window manager keeps of the windows it manages (XWindowManager.h): the active one, 0 for none.
inline Window Active(Display* display) {
    const std::vector<unsigned long> active =
        Items(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : Window(active.front());
}

// The windows it manages in the order they stand, the one at the bottom first and the one on top last.
inline std::vector<Window> Stacking(Display* display) {
    std::vector<Window> windows;
    for (unsigned long window : Items(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        windows.push_back(Window(window));
    }
    return windows;
}

// The managed window with that title, 0 when there is none. (A window manager puts the windows it manages
// into frames of its own, so they are no longer the root window's children that Find looks at.)
inline Window FindManaged(Display* display, const std::string& title) {
    for (Window window : Stacking(display)) {
        char* name = nullptr;
        const bool same = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
        if (name != nullptr) {
            XFree(name);
        }
        if (same) {
            return window;
        }
    }
    return 0;
}

// Returns once the window manager has handled every event that reached it before the call: it answers a
// request for the frame of a window of the caller's own, which comes after them. What it did about a click
// or a focus change is then done, and what it asked of the server carried out. False when it never answers.
inline bool Settle(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < end) {
        answered = !Items(display, probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty();
        if (!answered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return answered;
}

} // namespace XTopLevels
