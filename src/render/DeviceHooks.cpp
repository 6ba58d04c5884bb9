// The frame-rate line both devices draw.
#include "render/DeviceHooks.h"

#include "render/RenderContext.h"

#include <algorithm>
#include <cstdio>

void DrawFrameRate(const DeviceHooks& hooks, RenderContext& context, int32_t viewportHeight) {
    FrameTimes times;
    if (!hooks.frameTimes || !hooks.frameTimes(times) || times.frames <= 0) {
        return;
    }
    const double frameMs = std::max(1.0, times.updateMs / times.frames + times.renderMs / times.frames);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f fps", 1000.0 / frameMs);
    context.DrawText(10, viewportHeight - 20, text, 0xFFFFFFFFu);
}
