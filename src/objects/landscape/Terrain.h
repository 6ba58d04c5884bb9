// The ground of a design: one scene object per document holding a square grid of 16-bit heights (in
// sixteenths of a unit, one vertex every 6 units), a shading byte per vertex and the ground texture.
// Nothing of its shape is saved: every vertex starts at its base height of 0 and each object that shapes
// the ground adds its HeightDeltaGrid. Objects mark the part of the grid under them dirty; once a frame,
// outside the walkthrough, the terrain rebuilds that rectangle grown over every contributor that overlaps
// it. The terrain draws itself in tiles of 32 x 32 cells at three levels of detail, lights its own
// lightmap for the walkthrough and answers ray picks cell by cell.
#pragma once

#include "core/Resource.h"
#include "document/GroundPriorities.h"
#include "document/Object.h"
#include "geometry/Plane.h"
#include "geometry/Rect.h"
#include "objects/landscape/TerrainTiles.h"
#include "render/Forward.h"
#include "render/GpuBuffer.h"
#include "render/Texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TerrainLightmapBuilder;

// Per-tile drawing state.
struct TerrainTile {
    uint8_t detailClass = 0;
    uint8_t wantedLevel = NoTileLevel;
    uint8_t bufferIndex = NoTileLevel;
    uint8_t bufferLevel = NoTileLevel;
    uint8_t drawn = 0;
};

template <class T> class PropertyTable;

class Terrain : public Object {
    ENGINE_CLASS(Terrain, Object)

public:
    static constexpr float CellSize = 6.0f;
    static constexpr int32_t DefaultSize = 2688;
    static constexpr const char* DefaultTexture = "data\\terrain\\terrain5.jpg";
    static constexpr const char* CompassTexture = "data\\ui\\compass2.tga";
    // Where the compass stands in the plan view, and its largest half size in pixels.
    static constexpr Vec3 CompassAnchor{2768, 0, 1344};
    static constexpr int32_t CompassMaxHalfSize = 120;
    static constexpr uint32_t RenderPriority = GroundPriority::Terrain;
    // Shader rows of the terrain, its lightmap pass and the region patches.
    static constexpr int32_t ShaderTerrain = 5;
    static constexpr int32_t ShaderTerrainLightmap = 6;
    static constexpr int32_t ShaderLightmapPass = 7;
    static constexpr int32_t ShaderRegion = 8;

    Terrain(int32_t index, uint32_t magic);
    ~Terrain() override;

    // The terrain of the scene: the one that last registered itself (InitDefault or Load), null when none.
    static Terrain* GetSceneTerrain();
    static ClassInfo& GetClassInfo();

    // ---- Set-up ----
    // Registers as the scene's terrain, takes the default size and adds the lightmap pass object.
    void InitDefault();
    // Rebuilds every array for the world size; invalidates nothing.
    void Resize(int32_t size);
    void SetTexture(Texture* texture);

    // ---- Dirty rectangles and the rebuild ----
    // The grid rectangle of a world box: false (and an empty rectangle) when it is narrower than two
    // cells either way. The outermost ring of vertices is never covered.
    bool BoxToGridRect(const BoundingBox& box, Rect* out) const;
    void InvalidateBox(const BoundingBox& box);
    // Null means the whole grid.
    void InvalidateRect(const Rect* rect);
    void RebuildDirty();
    void AddHeightDeltas(Object* contributor);
    // Null means the whole grid.
    void ComputeShading(const Rect* rect);
    void ClassifyTiles(const Rect& rect);
    void ClassifyTile(int32_t tx, int32_t ty);

    // ---- Queries ----
    // The height of the nearest grid vertex; 0 with an upward normal and the outside flag set off the
    // usable grid.
    float GetHeightAt(const Vec3& point, Vec3* normal, uint8_t* outside) const;
    // Clips the segment to the terrain's world rectangle; false when nothing remains.
    bool ClipSegment(Vec3& a, Vec3& b, bool& clipped) const;
    // The unit vertex normal at a vertex with neighbours on all four sides.
    Vec3 VertexNormal(int32_t column, int32_t row) const;
    // True while every tile is drawn at its coarsest level: in a walkthrough on the software device.
    static bool DrawsEveryTileCoarse();
    // The height of the coarsest tiles' triangles over the point, as those tiles draw the ground; false
    // off the usable grid. Where the ground curves, their planes stand units off the full grid.
    bool GetCoarseHeightAt(float x, float z, float& height) const;

    // ---- Drawing and the lightmap ----
    void RenderLightmapPass(RenderContext* context);
    void RenderRegionPatch(RenderContext* context, const BoundingBox& box, Texture* mask, Texture* ground,
                           const Matrix& worldToUV, const Matrix& worldToMaskUV);
    void CreateLightmap(TerrainLightmapBuilder& builder);
    void ClearLightmap() { lightmap.Release(); }
    void ReleaseTileBuffer(TerrainTile& tile);

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    bool IsTerrain() const override { return true; }
    // A terrain read while no scene is installed (a document read apart before it replaces the open
    // one) becomes the scene's terrain, with its lightmap pass, only when it joins the scene.
    void Load(Persist* reader) override;
    void OnAdded() override;
    void Save(Persist* writer) override;
    // Its one key, the ground texture; the terrain shows no rows.
    static const PropertyTable<Terrain>& GetPropertyTable();
    void RayPick(RayQuery& query) override;
    uint32_t GetListOrder() const override { return 1; }
    uint32_t GetRenderPriority() const override { return RenderPriority; }
    BoundingBox GetBounds() override { return bounds; }
    void RefreshModel() override { ComputeShading(nullptr); }
    void MarkForRebuild() override { ComputeShading(nullptr); }
    void Light(LightmapContext* context) override;
    void ClearLighting() override { ClearLightmap(); }
    void SetSelected(bool selected) override;
    void EndEdit() override;
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }

    // ---- State ----
    int32_t GetColumns() const { return cols; }
    int32_t GetRows() const { return rows; }
    const Vec3& GetExtent() const { return extent; }
    const Rect& GetGridRect() const { return gridRect; }
    const Rect& GetDirtyRect() const { return dirtyRect; }
    const Rect& GetLastRebuiltRect() const { return lastRebuiltRect; }
    int16_t GetHeight(int32_t column, int32_t row) const { return heights[Index(column, row)]; }
    int16_t& BaseHeight(int32_t column, int32_t row) { return baseHeights[Index(column, row)]; }
    uint8_t GetShading(int32_t column, int32_t row) const { return shading[Index(column, row)]; }
    int32_t GetTilesX() const { return tilesX; }
    int32_t GetTilesY() const { return tilesY; }
    const TerrainTile& GetTile(int32_t tx, int32_t ty) const { return tiles[TileIndex(tx, ty)]; }
    TerrainTile& GetTile(int32_t tx, int32_t ty) { return tiles[TileIndex(tx, ty)]; }
    Texture* GetGroundTexture() const { return groundTexture.Get(); }
    Texture* GetDetailTexture() const { return detailTexture.Get(); }
    Texture* GetLightmap() const { return lightmap.Get(); }
    // The tile rectangle (tile columns and rows, right and bottom open) of every tile that shares a vertex
    // with the grid rectangle.
    Rect TilesTouching(const Rect& rect) const;
    // Fills the vertices of the tile at the level into out (TileLevelSide² of them).
    void FillTileVertices(ColorVertex* out, int32_t tx, int32_t ty, int32_t level) const;
    const ColorVertex* GetSkirtVertices(int32_t piece) const { return skirt[static_cast<size_t>(piece)].data(); }

private:
    struct BufferPool {
        std::vector<std::unique_ptr<VertexBuffer>> buffers;
        std::vector<int32_t> owners; // tile index, -1 for none
        std::vector<uint8_t> freeList;
        std::vector<uint8_t> useList; // least recently drawn first
    };

    size_t Index(int32_t column, int32_t row) const { return static_cast<size_t>(row) * cols + column; }
    size_t TileIndex(int32_t tx, int32_t ty) const { return static_cast<size_t>(ty) * tilesX + tx; }
    void Register();
    void AddLightmapPassObject();
    // Read apart from a scene: the lightmap pass object is added when the terrain joins one.
    bool lightmapPassPending = false;
    void BuildSkirt();
    void SetSkirtColor(uint32_t color);
    void ReleaseAllTileBuffers();
    void ReleaseTilesTouching(const Rect& rect);

    // Drawing (TerrainRender.cpp).
    bool CreateDeviceBuffers(Device& device);
    void UpdateTileLevel(RenderContext* context, int32_t tx, int32_t ty);
    void DrawTiles(Device& device, const Rect& tileRect, bool reset);
    // The passes over the tiles: those whose buffers hold their level first, then the rest.
    void SweepTiles(Device& device, const Rect& tileRect);
    void DrawTile(Device& device, int32_t tx, int32_t ty, bool cachedOnly);
    void DrawCompass(RenderContext& context, const Device& device);
    void AcquireTileBuffer(TerrainTile& tile, int32_t tileIndex, int32_t level);
    // The vertices of the tiles of the rectangle that a sweep will fill, filled beforehand on the worker
    // pool, in the order the sweep meets them; a tile that comes to its fill takes them over in place of
    // filling its buffer (TakePreparedFill). They are valid until the end of the sweep.
    void PrepareTileFills(const Rect& tileRect);
    bool TakePreparedFill(int32_t tileIndex, int32_t level, VertexBuffer& buffer);
    void DrawSkirt(RenderContext* context, Device& device);
    void DrawGridLines(RenderContext* context, const BoundingBox& box, float spacing, uint32_t color);

    // Picking (TerrainPick.cpp).
    bool PickCell(RayQuery& query, int32_t column, int32_t row, const Vec3& origin, const Vec3& direction,
                  float length);

    std::vector<int16_t> heights;
    std::vector<int16_t> baseHeights;
    std::vector<uint8_t> shading;
    std::vector<TerrainTile> tiles;
    struct PreparedFill {
        int32_t tile;
        int32_t level;
    };
    std::vector<PreparedFill> preparedFills;
    // The vertex bytes of each prepared fill, kept from sweep to sweep as room for the next ones.
    std::vector<std::vector<uint8_t>> preparedBytes;
    size_t nextPreparedFill = 0;
    ResourceRef<Texture> groundTexture;
    ResourceRef<Texture> detailTexture;
    ResourceRef<Texture> farDetailTexture;
    ResourceRef<Texture> compassTexture;
    ResourceRef<Texture> lightmap;
    int32_t tilesX = 0;
    int32_t tilesY = 0;
    BoundingBox bounds;
    Matrix worldToUV;
    Matrix worldToDetailUV;
    Matrix worldToLightmapUV;
    int32_t cols = 0;
    int32_t rows = 0;
    Vec3 extent;
    Rect gridRect;
    Rect dirtyRect;
    Rect lastRebuiltRect;
    // The grid rectangle with a margin of 1.5 cells in grid units (the pick), and the world rectangle.
    Plane gridPlanes[4];
    Plane worldPlanes[4];

    // Device objects, made on the first draw and kept for the terrain's life (processor memory, so a
    // device reset leaves them alone).
    std::array<BufferPool, TileLevelCount> pools;
    std::vector<std::unique_ptr<IndexBuffer>> indexBuffers;
    std::array<std::unique_ptr<VertexBuffer>, 4> skirtBuffers;
    std::array<std::unique_ptr<IndexBuffer>, 4> skirtIndices;
    bool skirtChanged = true;
    std::array<std::array<ColorVertex, 16>, 4> skirt{};
};

// Whether a rectangle has no area.
inline bool IsRectEmpty(const Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }
