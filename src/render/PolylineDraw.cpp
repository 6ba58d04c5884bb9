/*
 * Hands a polyline's points to the context as a line strip, which ends at the last point, so a
 * closed outline needs a second, two-point strip.
 */
#include "render/PolylineDraw.h"

#include "geometry/Polyline.h"
#include "render/RenderContext.h"

void DrawPolyline(RenderContext& context, const Polyline& polyline, uint32_t color) {
    const std::vector<Vec3>& points = polyline.points;
    if (points.size() < 3) {
        return;
    }
    context.DrawLineStrip(points.data(), int32_t(points.size()), color);
    if (polyline.closed) {
        const Vec3 closing[2] = {points.back(), points.front()};
        context.DrawLineStrip(closing, 2, color);
    }
}
