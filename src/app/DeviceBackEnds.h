// The program's two render back ends, handed to the viewport that makes the device: the hardware device
// over OpenGL and the software device.
#pragma once

#include "render/DeviceChoice.h"

const DeviceFactories& GetDeviceBackEnds();
