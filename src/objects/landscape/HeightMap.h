// A height map raises or lowers a rectangle of ground by the brightness of an image stretched over it:
// every grid vertex inside takes the grey of the image there, shaped by a curve that lifts the middle
// greys, times the topology height. White gives the full height, black none. The rectangle has a
// position, a width and a length (24 to 2688 units; the panel offers 60 and up) and a turn about the
// vertical axis; in the editor the map shows only its rectangle, draped on the ground.
#pragma once

#include "core/Resource.h"
#include "document/GroundPriorities.h"
#include "document/HeightDeltaGrid.h"
#include "document/PropertyObject.h"
#include "geometry/Polyline.h"
#include "objects/landscape/GroundRect.h"
#include "objects/landscape/TerrainEditHold.h"
#include "render/Texture.h"

#include <memory>
#include <string>
#include <vector>

class HeightMap : public PropertyClass<HeightMap, GroundRectObject> {
    ENGINE_CLASS(HeightMap, GroundRectObject)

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

    // The operation HeightMap adds: levels 0 the ground changed, 1 the shape changed, 2 only moved, 3 any.
    void Rebuild(int32_t level) override;
    void BuildHeightDeltas() override;
    void DrawOverlay(RenderContext& context) override;
    // The shaped height of a grey from 0 to 1: 1 - (1 - grey) ^ 2.4.
    static float ShapeGrey(float grey);

    Texture* GetImage() const { return image.Get(); }
    float GetTopologyHeight() const { return topologyHeight; }
    const Matrix& GetWorldToImage() const { return worldToImage; }

    // ---- Object ----
    void OnAdded() override;
    void OnRemoved() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;

    static const PropertyTable<HeightMap>& GetPropertyTable();
    static PanelTitle GetTitle();

protected:
    void OnLoaded() override;

private:
    bool IsRaised() const;

    ResourceRef<Texture> image;
    float topologyHeight = 0.0f;
    // Not saved and never changed: the exponent of the shaping curve is (edgeShape + 15) x 0.06 = 2.4.
    float edgeShape = 25.0f;
    Matrix worldToImage;
    // The edit brackets of the terrain this map holds open.
    TerrainEditHold terrainHolds;
};
