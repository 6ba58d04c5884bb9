// A slope grades the ground: along a line of control points (the crest line) the ground keeps its
// height, and on one side of the line it rises by a rise over a horizontal run and then stays raised, as
// a plateau, up to 5376 units away (within the terrain). Rise and run are given per control point, in data
// channels 0 (0 to 1200) and 1 (0 to 2688). The slope has no surface of its own: it gives the terrain a
// grid of height deltas, and in the editor it shows the outline of its sloped face, its whole area of
// influence while it is edited, and an arrow per control point pointing up the slope.
#pragma once

#include "document/ControlPointOutline.h"
#include "document/GroundPriorities.h"
#include "document/HeightDeltaGrid.h"
#include "document/PropertyObject.h"
#include "objects/landscape/TerrainEditHold.h"

#include <memory>
#include <string>
#include <vector>

class Slope : public PropertyClass<Slope> {
    ENGINE_CLASS(Slope, PropertyObject)

public:
    static constexpr float Reach = 5376.0f;
    static constexpr float MaxRise = 1200.0f;
    static constexpr float MaxRun = 2688.0f;
    static constexpr int32_t RiseChannel = 0;
    static constexpr int32_t RunChannel = 1;
    static constexpr int32_t RowTitle = 2;
    static constexpr int32_t RowOptions = 3;
    static constexpr int32_t RowEditPoints = 4;
    static constexpr int32_t RowRise = 5;
    static constexpr int32_t RowRun = 6;
    static constexpr int32_t RowAngle = 7;
    static constexpr int32_t RowGrade = 8;

    struct Arrow {
        Vec3 from;
        Vec3 to;
    };

    Slope(int32_t index, uint32_t magic);
    ~Slope() override;

    static ClassInfo& GetClassInfo();

    // Called by the Add tool with a drag from a to b: the slope rises toward b with the drag's length as
    // its run, and its crest crosses the whole terrain through a.
    void Create(const Vec3& a, const Vec3& b, float rise);

    // The operation Slope adds: levels 0 the ground changed, 1 the shape changed, 2 only moved, 3 any.
    virtual void Rebuild(int32_t level);
    void BuildGeometry();
    void BuildHeightDeltas();
    void DrawOverlay(RenderContext& context);

    // The texts of the angle and grade rows for a rise and a run; both empty when either is mixed or
    // missing, or the run is too short to divide by.
    static void SlopeTexts(float rise, float run, std::string& angle, std::string& grade);

    const Polyline& GetInfluenceOutline() const { return influenceOutline; }
    const Polyline& GetFaceOutline() const { return faceOutline; }
    const Polyline& GetRunLine() const { return runLine; }
    const std::vector<Arrow>& GetArrows() const { return arrows; }
    const HeightDeltaGrid* GetCachedHeightDeltas() const { return heightDeltas.get(); }

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override { return faceOutline.ScreenRect(&rect); }
    uint32_t GetRenderPriority() const override { return GroundPriority::ShapedGround; }
    BoundingBox GetBounds() override { return bounds; }
    void OnAdded() override;
    void OnRemoved() override;
    HeightDeltaGrid* GetHeightDeltas() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;
    Matrix GetTransform() override { return outline.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override;

    static const PropertyTable<Slope>& GetPropertyTable();
    static PanelTitle GetTitle();

protected:
    void OnLoaded() override;

private:
    // Both channels with their limits; a document without them gets them, at 0.
    void EnsureChannels();
    // Every part again, after a change of the panel.
    void RebuildAll();

    ControlPointOutline outline;
    BoundingBox bounds;
    std::unique_ptr<HeightDeltaGrid> heightDeltas;
    float reach = Reach;
    Polyline influenceOutline;
    Polyline faceOutline;
    Polyline runLine;
    Polyline crestLine;
    Polyline farLine;
    std::vector<Arrow> arrows;
    // The edit brackets of the terrain this slope holds open.
    TerrainEditHold terrainHolds;
};
