// The document the view looks at while the Scene is not yet part of the program: an empty lot of the new
// document's size, drawn as a grid on the ground so that the view shows where the garden will lie. It
// takes no input, so every event the View leaves alone ends here unhandled.
#pragma once

#include "app/core/Control.h"
#include "app/document/ViewHost.h"

class DocumentStandIn final : public Control, public ViewDocument {
public:
    // The new document's lot, in inches: 100 by 100 feet.
    static constexpr float LotSize = 1200.0f;
    static constexpr float GridSpacing = 120.0f;

    DocumentStandIn(int32_t index, uint32_t magic) : Control(index, magic) {}

    void Render(RenderContext* context) override;

    // ViewDocument
    void CastRay(RayQuery& query) override { (void)query; }
    bool GetTerrainSize(Vec3& size) const override;
    bool IsGroundChanging() const override { return false; }
    BoundingBox GetSelectionBounds() override;
    bool SurfaceHeightAt(float x, float z, float& height) override;
    bool IsRealtime() const override { return false; }
    void StartRealtime() override {}
};
