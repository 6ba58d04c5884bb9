// A walkway painted on the ground: an open control-point outline is its centre line, each control point
// carries a width (data channel 0, 12 to 360), and the strip around the centre line, the ribbon, is the
// patch that is textured onto the terrain, masked, picked and, when a document asks, raised or lowered.
// Everything else is the region's. Path is in turn the base of the stream.
#pragma once

#include "objects/landscape/Region.h"

class Path : public PropertyClass<Path, Region> {
    ENGINE_CLASS(Path, Region)

public:
    static constexpr const char* DefaultTexture = "data\\region\\patio3.jpg";
    static constexpr float MinWidth = 12.0f;
    static constexpr float MaxWidth = 360.0f;
    static constexpr float DefaultWidth = 36.0f;
    static constexpr int32_t RowTitle = 8;
    static constexpr int32_t RowWidth = 9;

    Path(int32_t index, uint32_t magic);
    ~Path() override;

    static ClassInfo& GetClassInfo();

    // Called by the Add tool: the open centre line through the world points with a width per point.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, const std::vector<float>& widths);
    const Polyline& GetRibbon() const { return ribbon; }

    // ---- Region ----
    // Every level builds the ribbon first, so that a change of the ground re-drapes it too.
    void Rebuild(int32_t level) override;
    const Polyline& GetCurve() override { return ribbon; }
    bool RenderGround(RenderContext* context) override;

    // ---- Object ----
    void OnOutlineChanged() override;

    // The region's rows without the height, in the path's material, and the width.
    static const PropertyTable<Region>& GetPropertyTable();
    static PanelTitle GetTitle();

protected:
    Polyline ribbon;
};
