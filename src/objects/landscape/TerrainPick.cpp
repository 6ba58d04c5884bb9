// Ray picks against the terrain: the ray walks the grid cell by cell in grid units and each cell's two
// triangles are tested against the full-resolution heights. Cells reach the grid's edges, as the drawn
// surface does (the cells of the last column and row read the last vertex again).
#include "objects/landscape/Terrain.h"

#include "document/RayQuery.h"
#include "geometry/Clip.h"
#include "geometry/Constants.h"
#include "geometry/GridRaster.h"
#include "geometry/RayIntersect.h"

#include <algorithm>
#include <cmath>

namespace {

// The cell that holds a grid coordinate; a point on the far edge belongs to the last cell. Limited while
// still a float, so that no coordinate converts to an integer it does not fit.
int32_t CellOf(float g, int32_t count) {
    const float cell = std::floor(g);
    if (!(cell >= 0.0f)) {
        return 0;
    }
    return cell >= float(count - 1) ? count - 1 : static_cast<int32_t>(cell);
}

bool IsFinitePoint(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

void Terrain::RayPick(RayQuery& query) {
    // A ray that ends nowhere (an object placed at no finite position) can hit no cell.
    if (cols < 2 || !IsFinitePoint(query.origin) || !IsFinitePoint(query.end) || !query.Accept(this)) {
        return;
    }
    Vec3 a = ScaleToGridUnits(query.origin);
    Vec3 b = ScaleToGridUnits(query.end);
    bool clipped = false;
    if (!ClipSegmentToPlanes(a, b, gridPlanes, 4, clipped)) {
        return;
    }
    Vec3 delta = b - a;
    Vec3 direction = delta;
    float length = direction.Normalize();

    int32_t col = CellOf(a.x, cols);
    int32_t row = CellOf(a.z, rows);
    const int32_t endCol = CellOf(b.x, cols);
    const int32_t endRow = CellOf(b.z, rows);
    // Two-dimensional digital differential analyser over the cells between the clipped ends. The ray
    // parameter t runs from 0 at a to 1 at b; an axis without movement never steps.
    const int32_t stepX = delta.x > 0 ? 1 : -1;
    const int32_t stepZ = delta.z > 0 ? 1 : -1;
    const bool movesX = std::fabs(delta.x) > Tolerance;
    const bool movesZ = std::fabs(delta.z) > Tolerance;
    float deltaTX = movesX ? 1.0f / std::fabs(delta.x) : FarValue;
    float deltaTZ = movesZ ? 1.0f / std::fabs(delta.z) : FarValue;
    float nextTX = movesX ? (stepX > 0 ? (col + 1 - a.x) : (a.x - col)) * deltaTX : FarValue;
    float nextTZ = movesZ ? (stepZ > 0 ? (row + 1 - a.z) : (a.z - row)) * deltaTZ : FarValue;

    // At most one cell per column and row crossed, plus the first.
    int32_t budget = std::abs(endCol - col) + std::abs(endRow - row) + 1;
    while (budget-- > 0) {
        if (PickCell(query, col, row, a, direction, length)) {
            return;
        }
        if (col == endCol && row == endRow) {
            return;
        }
        if (nextTX < nextTZ) {
            col += stepX;
            nextTX += deltaTX;
        } else {
            row += stepZ;
            nextTZ += deltaTZ;
        }
        if (col < 0 || row < 0 || col >= cols || row >= rows) {
            return;
        }
    }
}

bool Terrain::PickCell(RayQuery& query, int32_t c, int32_t r, const Vec3& origin, const Vec3& direction, float length) {
    if (c < 0 || r < 0 || c >= cols || r >= rows) {
        return false;
    }
    auto corner = [this](int32_t x, int32_t z) {
        return Vec3(float(x), heights[Index(std::min(x, cols - 1), std::min(z, rows - 1))] / 16.0f, float(z));
    };
    const Vec3 A = corner(c, r);
    const Vec3 B = corner(c, r + 1);
    const Vec3 C = corner(c + 1, r + 1);
    const Vec3 D = corner(c + 1, r);
    struct Triangle {
        Vec3 p0, p1, p2;
        int32_t c0, r0, c1, r1, c2, r2;
    };
    const Triangle triangles[2] = {{A, B, C, c, r, c, r + 1, c + 1, r + 1}, {A, C, D, c, r, c + 1, r + 1, c + 1, r}};
    for (const Triangle& t : triangles) {
        Vec3 hit;
        Vec2 uv;
        if (!RayIntersectsTriangle(origin, direction, length, t.p0, t.p1, t.p2, &hit, &uv)) {
            continue;
        }
        Vec3 normal(0, 0, 0);
        if ((query.flags & RayQueryFlags::WantNormal) != 0) {
            // Vertex normals need four neighbours; vertices of the outer ring are level and face up.
            auto vertexNormal = [this](int32_t x, int32_t z) {
                return x >= 1 && z >= 1 && x < cols - 1 && z < rows - 1 ? VertexNormal(x, z) : Vec3(0, 1, 0);
            };
            float w0 = 1.0f - uv.x - uv.y;
            normal = vertexNormal(t.c0, t.r0) * w0 + vertexNormal(t.c1, t.r1) * uv.x + vertexNormal(t.c2, t.r2) * uv.y;
            normal.Normalize();
        }
        Vec3 world = ScaleToWorldUnits(hit);
        query.Offer(this, world, normal, world.Distance(query.origin), -1, 0);
        return true;
    }
    return false;
}
