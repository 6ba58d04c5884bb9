// A patch of ground painted with a material: a closed control-point outline lying on the terrain, filled
// with a ground texture that is drawn onto the terrain's own triangles through a soft-edged mask, so that
// the patch follows every bump of the ground. A region may also raise or dig the ground inside its outline
// by its topology height, with a dome-shaped profile that is flat near the edge; the terrain then rebuilds
// under it. Overlapping regions draw in the order of their render priorities.
//
// Region is the base of every outline patch on the ground: paths, and through them streams, and ponds.
// Those classes rely on its fields, on the six operations it adds after Object's (in their order) and on
// its rebuild levels: 0 the ground under it changed, 1 its shape changed, 2 it only moved, 3 it changed
// in any way.
#pragma once

#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/GroundPriorities.h"
#include "document/HeightDeltaGrid.h"
#include "document/PropertyObject.h"
#include "objects/landscape/TerrainEditHold.h"
#include "render/RegionMask.h"
#include "render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

class Terrain;

class Region : public PropertyClass<Region> {
    ENGINE_CLASS(Region, PropertyObject)

public:
    static constexpr const char* DefaultTexture = "data\\region\\grass13.jpg";
    static constexpr const char* GrassTexture = "data\\region\\grass_shell.tga";
    static constexpr const char* TextureFolder = "data\\region\\";
    // A region that has never been given a place in the drawing order.
    static constexpr uint32_t UnplacedPriority = GroundPriority::NewRegion - 1;
    static constexpr float HeightRange = 120.0f;
    // Inside the outline the profile stays flat for two grid cells.
    static constexpr float FlatBand = 12.0f;
    // The texture repeats every 36 units, fixed to the world.
    static constexpr float TextureRepeat = 36.0f;
    // Blur passes of the finished mask; a mask rebuilt during a drag is not softened.
    static constexpr int32_t MaskBlurPasses = 4;

    // The ids of the property rows.
    static constexpr int32_t RowTitle = 2;
    static constexpr int32_t RowOptions = 3;
    static constexpr int32_t RowMaterial = 4;
    static constexpr int32_t RowHeight = 5;
    static constexpr int32_t RowEditPoints = 6;
    static constexpr int32_t RowSharpness = 7;

    Region(int32_t index, uint32_t magic);
    ~Region() override;

    static ClassInfo& GetClassInfo();

    // Called by the Add tool: the closed outline of the world points, a place above every region, a
    // full build.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness);
    // renderPriority = one more than the larger of its own and the highest of the scene's regions.
    void AllocatePriority();
    void SetRenderPriority(uint32_t priority) { renderPriority = priority; }
    float GetTopologyHeight() const { return topologyHeight; }
    Texture* GetGroundTexture() const { return groundTexture.Get(); }
    const RegionMask& GetMask() const { return mask; }
    const Matrix& GetWorldToMaskUV() const { return worldToMaskUV; }
    const Matrix& GetWorldToUV() const { return worldToUV; }
    // The profile before smoothing, over the grid rectangle of the grid: 0 outside the curve and within
    // the flat band inside it, rising to the height at the vertex farthest from the curve.
    static void FillHeightProfile(const Polyline& curve, const Rect& rect, float height, float exponent,
                                  HeightDeltaGrid& grid);
    // The cached grid, without building one.
    const HeightDeltaGrid* GetCachedHeightDeltas() const { return heightDeltas.get(); }

    // ---- The operations Region adds, in this order ----
    virtual void Rebuild(int32_t level);
    // The patch's area: the curve of the outline (a path answers its ribbon).
    virtual const Polyline& GetCurve();
    virtual void SetTexture(Texture* texture);
    // Draws the patch and, when selected, the outline; false when nothing of the patch was drawn.
    virtual bool RenderGround(RenderContext* context);
    virtual void BuildHeightDeltas();
    virtual void UpdateBounds();

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override;
    uint32_t GetRenderPriority() const override { return renderPriority; }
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

    // The rows 3 to 7 that regions, paths and the water patches share, and the keys of every region.
    static const PropertyTable<Region>& GetPropertyTable();
    static PanelTitle GetTitle();

protected:
    void OnLoaded() override { Rebuild(3); }
    // Every part again, after a change of the panel.
    void RebuildAll();
    // Drops the cached grid.
    void DropHeightDeltas() { heightDeltas.reset(); }
    bool IsRaised() const;
    // What a region out of the document does not need goes (an undo step holds it there, perhaps for a
    // long time): the mask's texels and the cached grid; a derived class adds what it builds. The next
    // time the region joins a document it builds again.
    virtual void ReleaseBuild();

    ControlPointOutline outline;
    Matrix worldToUV;
    Matrix worldToMaskUV;
    BoundingBox bounds;
    RegionMask mask;
    uint32_t renderPriority = UnplacedPriority;
    ResourceRef<Texture> groundTexture;
    std::unique_ptr<HeightDeltaGrid> heightDeltas;
    float topologyHeight = 0.0f;
    // Not saved and never changed: the exponent of the height profile is (edgeShape + 15) x 0.06 = 2.4.
    float edgeShape = 25.0f;
    // Held while an edit of this region changes the ground.
    TerrainEditHold terrainSuspended;
    // Set while the region is out of the document with its build released.
    bool buildReleased = false;
};

// The exponent of the ground profiles of regions and height maps from their edge shape.
inline float ProfileExponent(float edgeShape) { return (edgeShape + 15.0f) * 0.06f; }
