// Choosing the render device: the hardware device unless software rendering is forced or the hardware
// device cannot be made, else the software device; when neither can be made the program ends with the
// video-card message. The host of the 3D view calls it with the two back ends' constructors, so that this
// floor names neither back end.
#pragma once

#include "core/Forward.h"
#include "render/Device.h"
#include "render/DeviceHooks.h"

#include <functional>
#include <memory>

struct DeviceMakers {
    std::function<std::unique_ptr<Device>()> hardware;
    std::function<std::unique_ptr<Device>()> software;
};

// The two back ends as the program's top floor hands them to the host of the 3D view: each makes its
// device with the hooks the host gives.
struct DeviceFactories {
    std::function<std::unique_ptr<Device>(const DeviceHooks& hooks)> hardware;
    std::function<std::unique_ptr<Device>(const DeviceHooks& hooks)> software;
};

// softwareForced: the "software" command-line switch, or the HWAccelAllowed setting at 0. A hardware
// device that rasterises on the processor does not qualify, unless the environment variable
// QM_OPENGL_ON_CPU is 1 (for developers comparing the two devices on a machine without a graphics chip).
// Null only when the fatal-error path returns (in tests).
std::unique_ptr<Device> CreateRenderDevice(const DeviceMakers& makers, bool softwareForced, Platform::Window* window,
                                           Platform::Window* fullscreenWindow);
