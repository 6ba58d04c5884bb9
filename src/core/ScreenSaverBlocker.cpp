// The screen-saver blocker.
#include "core/ScreenSaverBlocker.h"

#include "core/App.h"

// Counts nested holds and calls the inhibitor only when the count leaves zero or returns to it:
// Acquire, Acquire, Release, Release makes two calls. Destruction with holds left switches the
// inhibition off once.
ScreenSaverBlocker::~ScreenSaverBlocker() {
    if (count > 0) {
        count = 0;
        if (inhibitor != nullptr) {
            inhibitor->SetInhibited(false);
        }
    }
}

void ScreenSaverBlocker::Acquire() {
    if (count++ == 0 && inhibitor != nullptr) {
        inhibitor->SetInhibited(true);
    }
}

void ScreenSaverBlocker::Release() {
    if (count == 0) {
        App::Get().Log("ScreenSaverBlocker::Release: no hold to give back");
        return;
    }
    if (--count == 0 && inhibitor != nullptr) {
        inhibitor->SetInhibited(false);
    }
}
