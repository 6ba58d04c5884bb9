// The one sink of the renderer's debug lines.
#include "render/DebugLines.h"

#include <utility>

namespace {

DebugLineSink& Sink() {
    static DebugLineSink s_sink;
    return s_sink;
}

} // namespace

void SetDebugLineSink(DebugLineSink sink) { Sink() = std::move(sink); }

void AddDebugLine(const Vec3& from, const Vec3& to, uint32_t colour) {
    if (Sink()) {
        Sink()(from, to, colour);
    }
}
