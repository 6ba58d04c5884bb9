// Debug lines that the renderer's own code asks for (the normal at a picked point), shown by the document
// that installs the sink. Without a sink they go nowhere.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>
#include <functional>

using DebugLineSink = std::function<void(const Vec3& from, const Vec3& to, uint32_t colour)>;

// Installs the sink; an empty one removes it.
void SetDebugLineSink(DebugLineSink sink);
void AddDebugLine(const Vec3& from, const Vec3& to, uint32_t colour);
