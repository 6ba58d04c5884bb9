// The program's two render back ends, handed to the viewport that makes the device: the hardware device
// over OpenGL and the software device.
#pragma once

#include "render/DeviceChoice.h"

const DeviceFactories& GetDeviceBackEnds();

// The hardware device asks the adapter in a process of its own (render/gl/GlProbe.h). The probe starts
// early in start-up, so that its answer is there when the device is made, and ends once the device is
// made, whichever device that is. Only a program whose main has asked RunAsAdapterProbe starts it.
void StartAdapterProbe();
void EndAdapterProbe();
// True when this process was started as the probe: it has written its answer, and exitCode is its end.
// Asked first by the design program's main, which tells start-up that this executable answers as the probe.
bool RunAsAdapterProbe(int argc, char** argv, int& exitCode);
