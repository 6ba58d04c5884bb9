// The hardware device first, the software device after it.
#include "render/DeviceChoice.h"

#include "core/App.h"
#include "core/StringTable.h"

#include <cstdlib>
#include <cstring>

namespace {

// A developer's request to draw with OpenGL even where it runs on the processor.
ProcessorRasteriser ProcessorRasteriserRule() {
    const char* wanted = std::getenv("QM_OPENGL_ON_CPU");
    // getenv gives null for an unset variable, so the null test must come before strcmp. Exactly
    // "1" accepts; "true" or "01" still refuses.
    return wanted != nullptr && std::strcmp(wanted, "1") == 0 ? ProcessorRasteriser::Accepted
                                                              : ProcessorRasteriser::Refused;
}

} // namespace

std::unique_ptr<Device> CreateRenderDevice(const DeviceMakers& makers, bool softwareForced, Platform::Window* window,
                                           Platform::Window* fullscreenWindow) {
    if (!softwareForced && makers.hardware) {
        std::unique_ptr<Device> hardware = makers.hardware();
        if (hardware) {
            // A new device starts with Accepted, so the rule is set before Init.
            hardware->SetProcessorRasteriser(ProcessorRasteriserRule());
            if (hardware->Init(window, fullscreenWindow)) {
                return hardware;
            }
        }
    }
    // A hardware device whose Init failed has been destroyed by now, at the end of the block
    // above. That order matters because Init registers the current device and the destructor
    // clears it.
    std::unique_ptr<Device> software = makers.software ? makers.software() : nullptr;
    if (software && software->Init(window, fullscreenWindow)) {
        return software;
    }
    software.reset();
    App::Get().FatalErrorId(StringId::VideoCardError, "");
    return nullptr;
}
