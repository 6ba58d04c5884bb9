// The blocker that keeps the screen saver and display power saving away while the walkthrough runs or
// a finished movie is closed.
#pragma once

#include <cstdint>

// Switches the desktop's own screen-saver inhibition on and off. The window layer supplies it; the
// user's screen-saver settings themselves are never changed.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;
    virtual void SetInhibited(bool inhibited) = 0;
};

class ScreenSaverBlocker {
public:
    // The inhibitor may be null (nothing to block) and must outlive the blocker.
    explicit ScreenSaverBlocker(ScreenSaverInhibitor* desktop = nullptr) : inhibitor(desktop) {}
    // Gives back whatever is still held.
    ~ScreenSaverBlocker();

    ScreenSaverBlocker(const ScreenSaverBlocker&) = delete;
    ScreenSaverBlocker& operator=(const ScreenSaverBlocker&) = delete;

    // The first hold blocks the screen saver and the last release lets it run again; holds nest.
    void Acquire();
    // A release without a hold is logged and changes nothing, so that the next hold still blocks.
    void Release();

    int32_t GetCount() const { return count; }

private:
    ScreenSaverInhibitor* inhibitor;
    int32_t count = 0;
};
