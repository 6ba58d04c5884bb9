// The frame-rate line both devices draw.
#include "render/DeviceHooks.h"

#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool GetFrameRateLine(const DeviceHooks& hooks, int32_t viewportHeight, FrameRateLine& line) {
    FrameTimes times;
    // The test for a positive frame count also guards the divisions below.
    if (!hooks.frameTimes || !hooks.frameTimes(times) || times.frames <= 0) {
        return false;
    }
    // The floor of 1 ms caps the display at 1000 fps. With 300 ms of updates and 500 ms of
    // rendering over 50 frames, the mean is 6 + 10 = 16 ms, shown as "62.5 fps".
    const double frameMs = std::max(1.0, times.updateMs / times.frames + times.renderMs / times.frames);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f fps", 1000.0 / frameMs);
    line.text = text;
    line.x = 10;
    line.y = viewportHeight - 20;
    line.color = 0xFFFFFFFFu;
    return true;
}

void DrawFrameRate(const DeviceHooks& hooks, RenderContext& context, int32_t viewportHeight) {
    FrameRateLine line;
    if (GetFrameRateLine(hooks, viewportHeight, line)) {
        context.DrawText(line.x, line.y, line.text.c_str(), line.color);
    }
}

Matrix OffscreenProjection(const ViewProjection& projection, float aspect) {
    const float yScale = 1.0f / std::tan(projection.fieldOfView * 0.5f);
    const float xScale = yScale / aspect;
    // With near 12 and far 60000 this is 60000 / 59988. A point at distance 12 then gets depth 0,
    // and one at 60000 gets 60000 / 60000 = 1 after the divide by its distance.
    const float depth = projection.farDistance / (projection.farDistance - projection.nearDistance);
    return Matrix(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -projection.nearDistance * depth, 0);
}
