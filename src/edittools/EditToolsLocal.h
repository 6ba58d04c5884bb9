// Drawing that the Add tools share: what they draw over the 3D image while the user builds an
// object (white lines, point handles and edge lengths) goes on the far-to-near list, so that it lies
// over the scene like an outline being edited.
#pragma once

#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace EditToolDrawing {

constexpr uint32_t LineColor = 0xFFFFFFFF;
// Point handles are screen sprites of this half size in pixels.
constexpr float HandleHalfSize = 8.0f;

// Runs the drawing within the frame's flush of the far-to-near list (at once when it is running).
void Defer(RenderContext* context, std::function<void(RenderContext&)> draw);
// A white line strip through the points; closed adds the segment back to the first.
void DrawLine(RenderContext& context, const std::vector<Vec3>& points, bool closed);
// A point handle at every point; the first gets the first-point marker when markFirst is set.
void DrawHandles(RenderContext& context, const std::vector<Vec3>& points, bool markFirst);
// The length of every edge, when the document shows dimensions.
void DrawLengths(RenderContext& context, const std::vector<Vec3>& points, bool closed);

} // namespace EditToolDrawing
