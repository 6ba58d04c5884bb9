// The version check of the graphics layer the render devices stand on.
#include "render/GraphicsLayerVersion.h"

#include "core/App.h"

namespace {

// Our render devices (the software one always, the hardware one where the driver allows) provide
// the feature level that the program was written for, reported in the form the log has always shown.
constexpr uint32_t GraphicsLayerMajor = 9;
constexpr uint32_t GraphicsLayerMinor = 0;
constexpr char GraphicsLayerLetter = 'c';

} // namespace

bool ReadGraphicsLayerVersion(uint32_t* major, uint32_t* minor, char* letter) {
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

bool IsGraphicsLayerVersionSupported(uint32_t major, uint32_t minor, char letter) {
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (major != 9) {
        return major > 9;
    }
    return minor != 0 || static_cast<signed char>(letter) >= 'C';
}

bool CheckGraphicsLayerVersion() {
    App::Get().Log("Checking DirectX version");
    uint32_t major = 0;
    uint32_t minor = 0;
    char letter = ' ';
    if (!ReadGraphicsLayerVersion(&major, &minor, &letter)) {
        return false;
    }
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    bool supported = IsGraphicsLayerVersionSupported(major, minor, letter);
    App::Get().Log("DirectX version %u.%u%c (%s)", major, minor, letter, supported ? "ok" : "not supported");
    return supported;
}
