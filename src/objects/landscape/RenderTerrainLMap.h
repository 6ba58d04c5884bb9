// The terrain's lightmap pass as a scene object of its own: it draws after the ground regions, the slopes
// and the height grids, so that everything painted on the ground is lit by the same pass. One per scene,
// never saved and not lit itself.
#pragma once

#include "document/GroundPriorities.h"
#include "document/Object.h"

class RenderTerrainLMap : public Object {
    ENGINE_CLASS(RenderTerrainLMap, Object)

public:
    static constexpr uint32_t RenderPriority = GroundPriority::TerrainLightmap;

    RenderTerrainLMap(int32_t index, uint32_t magic);

    void Render(RenderContext* context) override;
    uint32_t GetRenderPriority() const override { return RenderPriority; }
    BoundingBox GetBounds() override { return bounds; }
    void SetSelected(bool selected) override { (void)selected; }
    bool IsSelected() const override { return false; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }

    static ClassInfo& GetClassInfo();

private:
    BoundingBox bounds{Vec3(0, 0, 0), Vec3(2688, 0, 2688)};
};
