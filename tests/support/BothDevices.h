// The scene drawn on each of the program's two devices in turn, as the program hands them down: a popup
// window for them, and hooks that draw the whole scene into their off-screen renders.
#pragma once

#include "render/Device.h"

#include <functional>
#include <memory>

class Scene;

// Makes a device of one kind, initialised over the window; null when it does not initialise.
using DeviceMaker = std::function<std::unique_ptr<Device>()>;

// Calls `each` with "software" and then "hardware" and a maker of that kind of device, on a popup window
// of the size. Stops after a fatal failure, in the helper or in `each`.
void OnBothDevices(Scene& scene, int32_t width, int32_t height,
                   const std::function<void(const char* name, const DeviceMaker& make)>& each);
