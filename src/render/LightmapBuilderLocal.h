// The lightmap build's working parts: the current sheet's texels and occupancy, the chart records and the
// scan conversion of a triangle in texel space. Only the builder and its tests use them.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"
#include "render/LightmapBuilder.h"
#include "render/Mesh.h"
#include "render/VertexFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// One chart vertex as the lighting sees it: world position, unit world normal, and where it lies on the
// sheet, in texels.
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    float x = 0.0f;
    float y = 0.0f;
};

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

private:
    struct SolidColorTexel {
        uint32_t colour;
        int32_t x;
        int32_t y;
    };

    std::vector<uint32_t> texels;
    std::vector<uint8_t> occupancy;
    std::vector<SolidColorTexel> solids;
};

// One edge or span walk of the scan conversion: position, normal and texel x at the current row or column,
// and their steps.
struct LightmapScanStep {
    Vec3 position;
    Vec3 normal;
    float x = 0.0f;
    Vec3 positionStep;
    Vec3 normalStep;
    float xStep = 0.0f;

    void Advance() {
        position += positionStep;
        normal += normalStep;
        x += xStep;
    }
};

// The walk down the edge from a to b, started at the centre of the given row.
inline LightmapScanStep SetupEdge(const LitVertex& a, const LitVertex& b, int32_t row) {
    float dy = b.y - a.y;
    if (dy < 1e-6f) {
        dy = 1.0f;
    }
    LightmapScanStep s;
    s.positionStep = (b.position - a.position) * (1.0f / dy);
    s.normalStep = (b.normal - a.normal) * (1.0f / dy);
    s.xStep = (b.x - a.x) / dy;
    const float offset = float(row) + 0.5f - a.y;
    s.position = a.position + s.positionStep * offset;
    s.normal = a.normal + s.normalStep * offset;
    s.x = a.x + s.xStep * offset;
    return s;
}

// The walk along a row from one edge to the other, started at the centre of the texel first.
inline LightmapScanStep SetupSpan(const LightmapScanStep& from, const LightmapScanStep& to, int32_t first) {
    float dx = to.x - from.x;
    if (dx < 1e-6f) {
        dx = 1.0f;
    }
    LightmapScanStep s;
    s.positionStep = (to.position - from.position) * (1.0f / dx);
    s.normalStep = (to.normal - from.normal) * (1.0f / dx);
    const float offset = float(first) + 0.5f - from.x;
    s.position = from.position + s.positionStep * offset;
    s.normal = from.normal + s.normalStep * offset;
    return s;
}

// The texels of one row between the two edge walks. The bounds are the texel centres inside the span;
// when the span reaches none they are exchanged (so the two texels on either side are lit, and a
// triangle wound the other way is walked from its other edge), and then limited to the clip rectangle
// again, so that no texel lands outside it.
template <typename Plot>
void LightSpan(const LightmapScanStep& a, const LightmapScanStep& b, int32_t row, const Rect& clip, Plot& plot) {
    int32_t first = std::max(int32_t(std::ceil(a.x - 0.5f)), clip.left);
    int32_t last = std::min(int32_t(std::floor(b.x - 0.5f)), clip.right - 1);
    const LightmapScanStep* from = &a;
    const LightmapScanStep* to = &b;
    if (first > last) {
        std::swap(first, last);
        std::swap(from, to);
        first = std::max(first, clip.left);
        last = std::min(last, clip.right - 1);
    }
    LightmapScanStep s = SetupSpan(*from, *to, first);
    for (int32_t x = first; x <= last; ++x) {
        Vec3 normal = s.normal;
        normal.Normalize();
        plot(x, row, s.position, normal);
        s.position += s.positionStep;
        s.normal += s.normalStep;
    }
}

// Scan conversion of the triangle a, b, c in texel space (rows are y, a texel's centre at +0.5), calling
// plot(x, y, position, normal) for every texel whose centre it covers inside the clip rectangle (right and
// bottom exclusive). A triangle that reaches no texel centre lights one texel, at a's texel.
template <typename Plot>
void LightTriangle(const LitVertex& a, const LitVertex& b, const LitVertex& c, const Rect& clip, Plot&& plot) {
    // Corners come from a mesh's texture coordinates; any that are not numbers, or lie far off the
    // sheet, light nothing rather than walk rows without end.
    constexpr float Far = 1.0e6f;
    for (const LitVertex* corner : {&a, &b, &c}) {
        if (!(std::fabs(corner->x) < Far && std::fabs(corner->y) < Far)) {
            return;
        }
    }
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        return;
    }
    const LitVertex* v[3] = {&a, &b, &c};
    int32_t top = 0;
    for (int32_t i = 1; i < 3; ++i) {
        if (v[i]->y < v[top]->y) {
            top = i;
        }
    }
    const int32_t previous = (top + 2) % 3;
    const int32_t next = (top + 1) % 3;
    auto endRow = [](const LitVertex& to) { return int32_t(std::floor(to.y + 0.5f)); };
    // Rows above the clip rectangle draw nothing: the walk starts at its top row, where the edges are set
    // up directly. Chart corners lie inside the rectangle, so this only matters for stray corners.
    const int32_t row = std::max(int32_t(std::ceil(v[top]->y - 0.5f)), clip.top);
    // The left chain steps to the previous corner, the right chain to the next; the edge between those two
    // is the third edge, taken up by whichever chain ends first.
    LightmapScanStep left = SetupEdge(*v[top], *v[previous], row);
    int32_t leftEnd = endRow(*v[previous]);
    bool leftOnLast = false;
    LightmapScanStep right = SetupEdge(*v[top], *v[next], row);
    int32_t rightEnd = endRow(*v[next]);
    bool rightOnLast = false;
    int32_t setups = 2;
    bool drawn = false;
    for (int32_t y = row; y < clip.bottom; ++y) {
        if (y >= leftEnd && !leftOnLast && setups < 3) {
            left = SetupEdge(*v[previous], *v[next], y);
            leftEnd = endRow(*v[next]);
            leftOnLast = true;
            ++setups;
        }
        if (y >= rightEnd && !rightOnLast && setups < 3) {
            right = SetupEdge(*v[next], *v[previous], y);
            rightEnd = endRow(*v[previous]);
            rightOnLast = true;
            ++setups;
        }
        if (y >= leftEnd || y >= rightEnd) {
            break;
        }
        LightSpan(left, right, y, clip, plot);
        drawn = true;
        left.Advance();
        right.Advance();
    }
    if (!drawn) {
        const int32_t x = std::clamp(int32_t(a.x), clip.left, clip.right - 1);
        const int32_t y = std::clamp(int32_t(a.y), clip.top, clip.bottom - 1);
        Vec3 normal = a.normal;
        plot(x, y, a.position, normal);
    }
}
