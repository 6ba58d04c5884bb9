// The top-level windows of an X display as a window manager sees them, for the tests that run a child of
// the test program on an Xvfb of their own: a window by its title, and the properties that say what it is.
#pragma once

#include <string>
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

} // namespace XTopLevels
