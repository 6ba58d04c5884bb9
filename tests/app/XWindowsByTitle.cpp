/*
 * Looks up top-level windows by title over an X connection opened for each call and closed after
 * it, so nothing is kept between calls and a display that cannot be opened reads as 0 or an empty
 * title.
 */
#include "XWindowsByTitle.h"

#include "support/XTopLevels.h"

namespace XWindowsByTitle {

namespace {

template <class Look> unsigned long WithDisplay(Look look) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    const unsigned long found = look(display);
    XCloseDisplay(display);
    return found;
}

} // namespace

unsigned long Find(const std::string& title) {
    return WithDisplay([&](Display* display) { return XTopLevels::Find(display, title); });
}

unsigned long TransientFor(const std::string& title) {
    return WithDisplay([&](Display* display) -> unsigned long {
        const ::Window window = XTopLevels::Find(display, title);
        // A title that matches no window ends here, so no query is sent for window 0.
        return window != 0 ? XTopLevels::TransientFor(display, window) : 0;
    });
}

std::string TitleOf(unsigned long window) {
    std::string title;
    WithDisplay([&](Display* display) -> unsigned long {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        // The length is counted in units of four bytes, so 1 << 16 allows titles of up to 262144
        // bytes. UTF8_STRING data comes in 8-bit items, which makes count the length in bytes.
        if (XGetWindowProperty(display, ::Window(window), name, 0, 1 << 16, False, utf8, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            title.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return 0;
    });
    return title;
}

} // namespace XWindowsByTitle
