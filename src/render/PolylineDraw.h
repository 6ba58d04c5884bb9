// Drawing a polyline through the render context: the point list as one line strip and, when closed, the
// closing segment as a second strip. Polylines live in the geometry library, which draws nothing itself.
#pragma once

#include "geometry/Forward.h"
#include "render/Forward.h"

#include <cstdint>

// Nothing is drawn for fewer than 3 points. The colour is 0xAARRGGBB.
void DrawPolyline(RenderContext& context, const Polyline& polyline, uint32_t color);
