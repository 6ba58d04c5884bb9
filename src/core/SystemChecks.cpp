// The graphics-layer version check and the screen-saver blocker.
#include "core/SystemChecks.h"

#include "core/App.h"

namespace {

// Our render devices (the software one always, the hardware one where the driver allows) provide
// the feature level that the program was written for, reported in the form the log has always shown.
constexpr uint32_t GraphicsLayerMajor = 9;
constexpr uint32_t GraphicsLayerMinor = 0;
constexpr char GraphicsLayerLetter = 'c';

} // namespace

bool ReadDirectXVersion(uint32_t* major, uint32_t* minor, char* letter) {
    if (major != nullptr) {
        *major = GraphicsLayerMajor;
    }
    if (minor != nullptr) {
        *minor = GraphicsLayerMinor;
    }
    if (letter != nullptr) {
        *letter = GraphicsLayerLetter;
    }
    return true;
}

bool IsDirectXVersionSupported(uint32_t major, uint32_t minor, char letter) {
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (major != 9) {
        return major > 9;
    }
    return minor != 0 || static_cast<signed char>(letter) >= 'C';
}

bool CheckDirectXVersion() {
    App::Get().Log("Checking DirectX version");
    uint32_t major = 0;
    uint32_t minor = 0;
    char letter = ' ';
    if (!ReadDirectXVersion(&major, &minor, &letter)) {
        return false;
    }
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    bool supported = IsDirectXVersionSupported(major, minor, letter);
    App::Get().Log("DirectX version %u.%u%c (%s)", major, minor, letter, supported ? "ok" : "not supported");
    return supported;
}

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

void ReleaseScreenSaverBlock(ScreenSaverBlocker& blocker) { blocker.Release(); }
