// A height grid reshapes a rectangle of ground with a smooth surface controlled by a 5 x 5 net of heights
// above or below the existing ground. The rectangle has a position, a width and a length (24 to 600 units;
// the panel offers 60 and up) and a turn about the vertical axis. In the editor the grid shows its
// rectangle and, when selected, the net's curves on the ground and, while its points are edited, the 25
// point markers; the user picks net points and sets their heights through the property panel. The net's
// points do not move.
#pragma once

#include "document/GroundPriorities.h"
#include "document/HeightDeltaGrid.h"
#include "document/PropertyObject.h"
#include "objects/landscape/GroundRect.h"
#include "objects/landscape/HeightGridNet.h"
#include "objects/landscape/TerrainEditHold.h"

#include <memory>
#include <string>
#include <vector>

class HeightGrid : public PropertyClass<HeightGrid, GroundRectObject> {
    ENGINE_CLASS(HeightGrid, GroundRectObject)

public:
    // What the Add tool makes; documents are held to it.
    static constexpr float MinSize = 24.0f;
    static constexpr float MaxSize = 600.0f;
    // What the panel and the scale tool offer.
    static constexpr float MinPanelSize = 60.0f;
    static constexpr int32_t RowTitle = 2;
    static constexpr int32_t RowOptions = 3;
    static constexpr int32_t RowWidth = 4;
    static constexpr int32_t RowLength = 5;
    static constexpr int32_t RowEditPoints = 6;
    static constexpr int32_t RowHeight = 7;

    HeightGrid(int32_t index, uint32_t magic);
    ~HeightGrid() override;

    static ClassInfo& GetClassInfo();

    // Called by the Add tool with the dragged rectangle.
    void Create(const Vec3& pos, float width, float length, float angle);

    // The operation HeightGrid adds: levels 0 the ground changed, 1 the shape changed, 2 only moved, 3 any.
    void Rebuild(int32_t level) override;
    void BuildHeightDeltas() override;
    void DrawOverlay(RenderContext& context) override;

    HeightGridNet& GetNet() { return net; }

    // ---- Object ----
    void PickOutlinePoint(RayQuery& query) override { net.PickPoint(query, this); }
    void PickOutline(RayQuery& query) override { (void)query; }
    void PickOutlineSegment(RayQuery& query) override { (void)query; }
    bool GetPointScreenRect(int32_t pointIndex, Rect& screen) override;
    void OnAdded() override;
    void OnRemoved() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;
    void SetPointSelected(int32_t pointIndex, bool selected) override { net.SetSelected(pointIndex, selected); }
    bool IsPointSelected(int32_t pointIndex) override { return net.IsSelected(pointIndex); }
    int32_t GetPointCount() override { return HeightGridNet::PointCount; }
    OutlineKind GetOutlineKind() override { return static_cast<OutlineKind>(HeightGridNet::PointCount); }
    Vec3& GetPoint(Vec3& out, int32_t pointIndex) override;
    bool MovePoint(int32_t pointIndex, const Vec3& position, bool notify) override;
    int32_t InsertPointAt(const Vec3& position, int32_t segmentValue) override;
    bool DeletePoint(int32_t pointIndex, bool notify) override;
    bool CanEditPoints() const override { return false; }

    static const PropertyTable<HeightGrid>& GetPropertyTable();
    static PanelTitle GetTitle();

protected:
    void OnLoaded() override;

private:
    std::vector<Vec3> corners;
    HeightGridNet net;
    // Held while an edit of this grid changes the ground.
    TerrainEditHold terrainSuspended;
};
