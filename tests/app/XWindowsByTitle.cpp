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
        return window != 0 ? XTopLevels::TransientFor(display, window) : 0;
    });
}

} // namespace XWindowsByTitle
