// Where lightmap texels go: the chart records of a mesh, their sizes on a sheet, and the sheet they are
// packed onto first fit, with its texels and occupancy.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"
#include "render/LightmapBuilder.h"
#include "render/Mesh.h"
#include "render/VertexFormats.h"

#include <array>
#include <cstdint>
#include <vector>

// One chart of the mesh being lightmapped.
struct LightmapChart {
    int32_t chartIndex = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    int32_t firstTriangle = 0;
    int32_t triangleCount = 0;
    bool wrapU = false;
    bool wrapV = false;
    Vec2 uvMin{9999999.0f, 9999999.0f};
    Vec2 uvMax{-9999999.0f, -9999999.0f};
    float texelsPerUv = 0.0f;
    // Size in texels with a one-texel gutter on every side.
    int32_t width = 0;
    int32_t height = 0;
    // Where on the sheet (right and bottom exclusive).
    Rect rect;
    // False for a chart that fitted nowhere: it keeps the rectangle (0, 0, 1, 1) as where its lightmap
    // coordinates point, but it is neither lit nor freed, so it writes into no other chart.
    bool placed = false;
};

// The chart record of chart index of the mesh's charts, its ranges limited to the mesh, its uv bounds and
// its size on the sheet from the longest world edge of its triangles.
LightmapChart SetupChart(const std::vector<MeshChart>& charts, int32_t index, const std::vector<MeshVertex>& vertices,
                         const std::vector<uint16_t>& indices, const Matrix& world, float texelSize);
// The same with the vertices' world positions given.
LightmapChart SetupChart(const std::vector<MeshChart>& charts, int32_t index, const std::vector<MeshVertex>& vertices,
                         const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices, float texelSize);

// The one colour of the rectangle's set texels in rows of stride texels; 0 when two differ; unset when none is
// set.
uint32_t UniformRectColor(const uint32_t* texels, int32_t stride, const Rect& rect);

// The first free w x h block of an occupancy map of 512 x 512 bytes (0 free), searching top-left corners row
// by row from the top (y = 0 to 511 - h) and within a row from the left (x = 0 to 511 - w): the plain scan,
// which the atlas's faster search must always agree with. False when none fits.
bool FirstFitByScan(const uint8_t* occupancy, int32_t w, int32_t h, int32_t& x, int32_t& y);

// The current sheet's texels (rows of 512) and its occupancy (one byte per texel, 0 free, else the id of
// the allocation), and the single-colour blocks placed on it.
class LightmapAtlas {
public:
    static constexpr int32_t Size = LightmapBuilder::SheetSize;

    LightmapAtlas();

    // Every texel unset, nothing occupied, no blocks: a new sheet.
    void Clear();
    // The first free w x h block, searching top-left corners row by row from the top (y = 0 to 511 - h)
    // and within a row from the left (x = 0 to 511 - w); false when none fits.
    bool AllocateRect(int32_t w, int32_t h, Rect& out);
    // The corner AllocateRect would take, without taking it.
    bool FindFirstFit(int32_t w, int32_t h, int32_t& x, int32_t& y) const;
    // AllocateRect; on failure with shrink, halves both sides (not below 3) and tries again. Once both
    // sides are 3 or less and nothing fits, out is (0, 0, 1, 1), nothing is allocated and the result is
    // false; without shrink the first failure gives false.
    bool AllocateRectShrinking(int32_t w, int32_t h, bool shrink, Rect& out);
    // Frees the rectangle's occupancy and sets its texels back to unset.
    void FreeRect(const Rect& rect);
    void FillRect(const Rect& rect, uint32_t colour);
    // The one colour of the rectangle's set texels; 0 when two differ; unset when none is set.
    uint32_t UniformRectColor(const Rect& rect) const;

    // The single-colour blocks of this sheet: a colour's centre texel, the last one placed winning.
    bool FindSolid(uint32_t colour, int32_t& x, int32_t& y) const;
    void AddSolid(uint32_t colour, int32_t x, int32_t y) { solids.push_back({colour, x, y}); }

    uint32_t* GetTexels() { return texels.data(); }
    const uint32_t* GetTexels() const { return texels.data(); }
    uint32_t& Texel(int32_t x, int32_t y) { return texels[size_t(y) * Size + size_t(x)]; }
    uint8_t GetOccupancy(int32_t x, int32_t y) const { return occupancy[size_t(y) * Size + size_t(x)]; }
    const uint8_t* GetOccupancyMap() const { return occupancy.data(); }

private:
    struct SolidColorTexel {
        uint32_t colour;
        int32_t x;
        int32_t y;
    };
    // A row's blocked columns as bits, 64 to a word: the occupied ones, and column 511, which no block
    // reaches, so that every free run the search finds ends within the blocks' reach.
    static constexpr int32_t RowWords = Size / 64;
    using RowMask = std::array<uint64_t, RowWords>;

    void MarkRows(const Rect& rect, bool occupied);

    // Where the search for a block size may start. Blocks only ever take texels, so above the top the
    // last search of a size found (all of the sheet, when it found none) no block of that size fits until
    // a rectangle is freed; the rectangles freed since bring the start up to where they could make room.
    struct SearchStart {
        int32_t top = 0;
        uint32_t frees = 0;
        uint32_t sheet = 0;
    };
    SearchStart& StartOf(int32_t w, int32_t h) const { return starts[size_t(h - 1) * Size + size_t(w - 1)]; }

    std::vector<uint32_t> texels;
    std::vector<uint8_t> occupancy;
    std::vector<RowMask> blocked;
    // The longest run of free columns of each row that a block could take, and the first column of one
    // such run: taking columns elsewhere leaves it, and freeing columns can only make the run they join
    // the longest, so most changes need no new measure of the row.
    std::vector<int16_t> longestFree;
    std::vector<int16_t> longestAt;
    // The search's rows or-ed from each row down to where its window splits.
    mutable std::vector<RowMask> suffix;
    mutable std::vector<SearchStart> starts;
    // The tops of the rectangles freed on this sheet, in order, and the sheet's number: a search start of
    // an earlier sheet means nothing.
    std::vector<int32_t> freedTops;
    uint32_t sheet = 1;
    std::vector<SolidColorTexel> solids;
};
