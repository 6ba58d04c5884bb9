// A height map raises or lowers a rectangle of ground by the brightness of an image stretched over it:
// every grid vertex inside takes the grey of the image there, shaped by a curve that lifts the middle
// greys, times the topology height. White gives the full height, black none. The rectangle has a
// position, a width and a length (24 to 2688 units; the panel offers 60 and up) and a turn about the
// vertical axis; in the editor the map shows only its rectangle, draped on the ground.
#pragma once

#include "core/Resource.h"
#include "document/GroundPriorities.h"
#include "document/HeightDeltaGrid.h"
#include "document/Object.h"
#include "geometry/Polyline.h"
#include "objects/landscape/GroundRect.h"
#include "render/Texture.h"

#include <memory>
#include <string>
#include <vector>

class HeightMap : public Object {
    ENGINE_CLASS(HeightMap, Object)

public:
    static constexpr const char* DefaultImage = "data\\heightmap\\sample1.tga";
    static constexpr const char* ImageFolder = "data\\heightmap\\";
    static constexpr float MinSize = 24.0f;
    static constexpr float MaxSize = 2688.0f;
    static constexpr float MinPanelSize = 60.0f;
    static constexpr float HeightRange = 600.0f;
    static constexpr int32_t RowTitle = 2;
    static constexpr int32_t RowOptions = 3;
    static constexpr int32_t RowImage = 4;
    static constexpr int32_t RowWidth = 5;
    static constexpr int32_t RowLength = 6;
    static constexpr int32_t RowHeight = 7;

    HeightMap(int32_t index, uint32_t magic);
    ~HeightMap() override;

    static ClassInfo& GetClassInfo();

    // Called by the Add tool and by loading: the five values, the image by name, a rebuild.
    void LoadImage(const std::string& file, const Vec3& pos, float width, float length, float height, float angle);
    void SetImage(const std::string& file);
    // The transform from the angle and the position, then a rebuild: level 2 when it only moved.
    void UpdateTransform(bool movedOnly);

    // The operation HeightMap adds: levels 0 the ground changed, 1 the shape changed, 2 only moved, 3 any.
    virtual void Rebuild(int32_t level);
    void BuildHeightDeltas();
    void DrawOverlay(RenderContext& context);
    // The shaped height of a grey from 0 to 1: 1 - (1 - grey) ^ 2.4.
    static float ShapeGrey(float grey);

    Texture* GetImage() const { return image.Get(); }
    const GroundRect& GetRect() const { return rect; }
    float GetTopologyHeight() const { return topologyHeight; }
    const Matrix& GetWorldToImage() const { return worldToImage; }
    const HeightDeltaGrid* GetCachedHeightDeltas() const { return heightDeltas.get(); }

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& screen) override { return outline.ScreenRect(&screen); }
    uint32_t GetRenderPriority() const override { return GroundPriority::ShapedGround; }
    BoundingBox GetBounds() override { return bounds; }
    void OnAdded() override;
    void OnRemoved() override;
    HeightDeltaGrid* GetHeightDeltas() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;
    Vec3& GetPosition(Vec3& out) override;
    Vec3& GetScale(Vec3& out) override;
    float GetYaw() const override { return rect.angle; }
    void Move(const Matrix& start, const Vec3& origin, const Vec3& delta) override;
    void Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPosition, float startAngle,
                float delta) override;
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPosition, const Vec3& startSize,
               const Vec3& factors) override;
    Matrix GetTransform() override { return transform; }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }
    void SetProp(int32_t id, const char* text, const Blob* blob) override;
    void GetPropText(int32_t id, std::string& text, Blob* blob) override;
    void GetProps(Props& list) override;

    static void BuildDefaultProps();
    static Props& GetDefaultProps();
    static void StaticInit() { BuildDefaultProps(); }

private:
    bool IsRaised() const;

    ResourceRef<Texture> image;
    BoundingBox bounds;
    Matrix transform;
    GroundRect rect;
    float topologyHeight = 0.0f;
    // Not saved and never changed: the exponent of the shaping curve is (edgeShape + 15) x 0.06 = 2.4.
    float edgeShape = 25.0f;
    std::unique_ptr<HeightDeltaGrid> heightDeltas;
    Polyline outline;
    Matrix worldToImage;
    // The edit brackets of the terrain this map holds open.
    int32_t terrainHolds = 0;
};
