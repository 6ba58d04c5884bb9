// The adapter's OpenGL asked in a process of its own. The driver, and the compiler it may bring, are loaded
// there and go with that process, so that an OpenGL the program does not take leaves nothing of itself in
// the program. The design program's own executable answers when it is started with AdapterProbeArgument
// alone: it makes a headless context, writes what the context can do and ends.
#pragma once

#include "render/gl/GlContext.h"

#include <string>

constexpr const char* AdapterProbeArgument = "--probe-opengl";

// In the probe's process: what a headless context can do, as text (or why there is none).
std::string ProbeAdapter();

// The probe's answer read back: the limits of its context, or the reason it has none; None for text that
// is no answer (the probe did not run to its end).
enum class ProbeAnswer { Limits, Unavailable, None };
ProbeAnswer ReadAdapterProbe(const std::string& text, GlLimits& limits, std::string& reason);
