// The stand-in document's lot and its ground grid.
#include "app/DocumentStandIn.h"

#include "render/Device.h"
#include "render/RenderContext.h"

#include <vector>

namespace {

constexpr uint32_t GridColour = 0xFF6F8F5Au;
constexpr uint32_t EdgeColour = 0xFFD0D8C0u;

} // namespace

void DocumentStandIn::Render(RenderContext* context) {
    // The App's render pass also reaches the document outside the device's scene; only the scene draws.
    Device* device = Device::GetCurrent();
    if (context == nullptr || device == nullptr || !device->IsInScene()) {
        return;
    }
    context->SetWorld(Matrix());
    std::vector<ColorVertex> lines;
    // The cast drops a partial cell, and the loop includes both ends: 10 cells would give 11 lines
    // each way, so 44 vertices.
    const int cells = static_cast<int>(LotSize / GridSpacing);
    for (int i = 0; i <= cells; ++i) {
        const float at = static_cast<float>(i) * GridSpacing;
        const uint32_t colour = (i == 0 || i == cells) ? EdgeColour : GridColour;
        // Each pair of vertices is one line: the first pair runs along z at a fixed x, the second
        // along x at a fixed z.
        lines.push_back({at, 0.0f, 0.0f, colour});
        lines.push_back({at, 0.0f, LotSize, colour});
        lines.push_back({0.0f, 0.0f, at, colour});
        lines.push_back({LotSize, 0.0f, at, colour});
    }
    context->DrawLineList(lines.data(), static_cast<int32_t>(lines.size()));
}

bool DocumentStandIn::GetTerrainSize(Vec3& size) const {
    size = Vec3(LotSize, 0.0f, LotSize);
    return true;
}

// Ignores any selection and returns the whole lot as a box of zero height, corner to corner.
BoundingBox DocumentStandIn::GetSelectionBounds() {
    BoundingBox box;
    box.Extend(Vec3(0.0f, 0.0f, 0.0f));
    box.Extend(Vec3(LotSize, 0.0f, LotSize));
    return box;
}

bool DocumentStandIn::SurfaceHeightAt(float x, float z, float& height) {
    // Points exactly on the border count as inside; beyond it the result is false and height keeps
    // its old value.
    if (x < 0.0f || z < 0.0f || x > LotSize || z > LotSize) {
        return false;
    }
    height = 0.0f;
    return true;
}
