// What a render device asks of the program above it: the higher floors install these, and each may stay
// empty. Both devices take the same hooks.
#pragma once

#include "geometry/Matrix.h"
#include "render/Forward.h"

#include <cstdint>
#include <functional>
#include <string>

// The per-frame time totals of the program's frame statistics, from which the frame rate is shown.
struct FrameTimes {
    double updateMs = 0.0;
    double renderMs = 0.0;
    int32_t frames = 0;
};

// The projection of off-screen renders: the view's field of view (radians) and its near and far distances.
struct ViewProjection {
    float fieldOfView = 0.785398f;
    float nearDistance = 12.0f;
    float farDistance = 60000.0f;
};

struct DeviceHooks {
    // Renders one whole frame of the view (BeginScene ... EndScene), for the capture of the static scene.
    std::function<void()> renderFrame;
    // Draws the model, or every object of the scene when it is null, into an off-screen render.
    std::function<void(RenderContext& context, Model* model)> drawOffscreen;
    std::function<ViewProjection()> viewProjection;
    // False when no frame-rate line is wanted (the "fps" switch is off, the walkthrough is not running or a
    // movie is being recorded); otherwise the totals to show.
    std::function<bool(FrameTimes& times)> frameTimes;
};

// The "%.1f fps" line at the bottom left of the viewport, in white.
struct FrameRateLine {
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t color = 0xFFFFFFFFu;
};
// The line when the hooks ask for one; false when none is to be drawn.
bool GetFrameRateLine(const DeviceHooks& hooks, int32_t viewportHeight, FrameRateLine& line);
// Draws that line when the hooks ask for it.
void DrawFrameRate(const DeviceHooks& hooks, RenderContext& context, int32_t viewportHeight);

// The left-handed perspective projection of an off-screen render, depth 0 at the near and 1 at the far
// distance.
Matrix OffscreenProjection(const ViewProjection& projection, float aspect);
