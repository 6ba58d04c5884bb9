// The sun's shadows of the lightmap build: does any shadow-casting triangle lie between a point and the sun?
// Every caster triangle is taken into a light space whose x and y are the cells of a 512 x 512 grid laid over
// the whole scene and whose z is the depth along the sunlight, binned into the cells its bounds touch, and
// each cell's list is sorted by depth. A query tests only the triangles of its own cell (those that can cover
// a point of it), nearest first, and stops as soon as the remaining ones all lie behind the point.
//
// The grid is filled on one thread and sorted before the first query (the narrowing and the sort spread over
// the pool's threads), and only read after that, so any number of threads may query it at once. What speeds up
// neighbouring queries (the triangles that shadowed the last queries of a cell) is kept by each querying thread in a
// ShadowCache of its own: it never changes an answer, since a cached triangle that covers the point lies before the end
// of the walk that would have found one too.
#pragma once

#include "core/Forward.h"
#include "geometry/BoundingBox.h"
#include "geometry/Constants.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One edge line (nx, ny, d) in the grid's x-y plane: nx x + ny y + d is below zero on the inside.
struct ShadowEdge {
    float nx = 0.0f;
    float ny = 0.0f;
    float d = 0.0f;

    float At(const Vec3& p) const { return nx * p.x + ny * p.y + d; }
};

// A caster triangle in grid space: its three edge lines, its plane as a, b, 1 / c and d (so that a query
// needs no division), and the smallest depth of its corners.
struct ShadowTriangle {
    ShadowEdge edge0;
    ShadowEdge edge1;
    ShadowEdge edge2;
    float planeA = 0.0f;
    float planeB = 0.0f;
    float planeInvC = 0.0f;
    float planeD = 0.0f;
    float nearestDepth = 0.0f;

    // The triangle of the grid-space corners a, b, c; callers make only triangles that face the sun.
    static ShadowTriangle FromCorners(const Vec3& a, const Vec3& b, const Vec3& c);
    // True when the point lies on or behind the triangle's plane (seen from the sun) and inside its three
    // edges. A point exactly on the plane counts, so callers move their points a little towards the sun.
    bool Covers(const Vec3& point) const {
        // The triangle lies behind the point when its plane does. Every test is made and the answers
        // combined without branches: which of them fails is hard to foretell, a wrong guess costs more than
        // the tests. The answers are combined as bits, which a compiler does not turn back into branches.
        const float zPlane = -(planeA * point.x + planeB * point.y + planeD) * planeInvC;
        const unsigned behind = !(zPlane > point.z);
        const unsigned inside = unsigned(edge0.At(point) < Tolerance) & unsigned(edge1.At(point) < Tolerance) &
                                unsigned(edge2.At(point) < Tolerance);
        return (behind & inside) != 0;
    }
};
static_assert(sizeof(ShadowTriangle) == 14 * sizeof(float));

// The last few triangles that shadowed a query, by cell, for one querying thread: the light samples of the
// points along the edge between two casters' shadows take turns between them. A small table in which nearby
// cells never share a slot stands in for one entry per cell.
class ShadowCache {
public:
    ShadowCache();

private:
    friend class ShadowGrid;
    static constexpr int32_t SlotBits = 6; // 64 x 64 cells map to distinct slots
    static constexpr int32_t Ways = 4;
    struct Slot {
        int32_t cell = -1;
        int32_t count = 0;
        // The latest first; all are triangles of the cell.
        uint32_t triangles[Ways] = {};
    };
    std::vector<Slot> slots;
};

class ShadowGrid {
public:
    static constexpr int32_t Size = 512;

    // The grid along the sun direction (the way the light travels) over the scene's box.
    ShadowGrid(const Vec3& sunDirection, const BoundingBox& sceneBounds);

    // World space to grid space: x and y in cells, z the distance along the sunlight from the scene's
    // nearest point. Every point of the scene's box maps to 0.5 <= x, y <= 511.5 and z >= 0.
    const Matrix& GetMatrix() const { return matrix; }

    // Adds the triangle of the grid-space corners; false, with nothing added, for a triangle that faces
    // away from the sun or is seen edge-on.
    bool AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    // Room for that many triangles, so that adding them does not move the ones added before.
    void Reserve(size_t count);
    // Sorts every cell's triangles by depth; called after the last triangle and before the first query.
    // With a pool, that many threads sort rows of cells at once; the order is the same.
    void SortCells(WorkerPool* pool = nullptr, int32_t threads = 1);
    // True when the grid-space point lies in the shadow of a triangle of its cell. A point outside the
    // grid or in front of the whole scene (z < 0) is never shadowed. The cache may be null.
    bool IsShadowed(const Vec3& point, ShadowCache* cache) const;

    int32_t GetTriangleCount() const { return int32_t(triangles.size()); }
    const ShadowTriangle& GetTriangle(int32_t index) const { return triangles[size_t(index)]; }
    // The triangles binned into the cell, nearest first (after SortCells). A query walks them in this order,
    // leaving out those that cover no point of the cell.
    std::vector<int32_t> GetCellTriangles(int32_t x, int32_t y) const;

private:
    // The cells a triangle is binned into, inclusive on both ends.
    struct CellRange {
        int16_t x0;
        int16_t y0;
        int16_t x1;
        int16_t y1;
    };

    // The cells of the binned ones in which the triangle can cover a query point, the float rounding of
    // its tests included; x0 > x1 when there is none.
    static CellRange ReachOf(const ShadowTriangle& triangle, CellRange binned);
    // The walk's order: by depth, equal depths in the order of adding, so every build walks its cells alike.
    bool NearerFirst(uint32_t l, uint32_t r) const {
        const float dl = triangles[l].nearestDepth;
        const float dr = triangles[r].nearestDepth;
        return dl < dr || (dl == dr && l < r);
    }

    Matrix matrix;
    std::vector<ShadowTriangle> triangles;
    std::vector<CellRange> ranges;
    // After SortCells: the triangles a query of cell (x, y) walks are cellTriangles[cellStart[i] ..
    // cellStart[i + 1]) with i = y x 512 + x, nearest first. One flat array keeps a cell's list together in
    // memory.
    std::vector<uint32_t> cellStart;
    std::vector<uint32_t> cellTriangles;
};
