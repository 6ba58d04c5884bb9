// Grid units, the rail surface, triangle rasterising into 16-bit height grids and their smoothing.
#include "geometry/GridRaster.h"

#include "geometry/Clip.h"
#include "geometry/Constants.h"
#include "geometry/Kernel3x3Local.h"
#include "geometry/MeshHelpers.h"
#include "geometry/PointList.h"
#include "geometry/RailWalkLocal.h"
#include "geometry/Rect.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// World units per grid cell. The next value is its reciprocal, and the two must change together or
// the two scalings stop being inverses.
float s_cellSize = 6.0f;
float s_gridPerWorld = 1.0f / 6.0f;

bool IsUsable(const Grid16& grid) { return grid.cells && grid.width > 0 && grid.height > 0; }

// One side of a polygon's outline as the scan walks down the rows: the edge it is on and the x and y it has at
// the centre of the current row.
struct EdgeWalker {
    const Vec3* points = nullptr;
    int count = 0;
    int step = 1;  // +1 forwards through the list, -1 backwards
    int index = 0; // the start of the current edge
    int lastRow = 0;
    float x = 0.0f;
    float y = 0.0f;
    // The change of x and y from one row to the next along the current edge.
    float dx = 0.0f;
    float dy = 0.0f;

    // Moves onto the edge from the current point to the next one, positioned at row.
    void TakeEdge(int row) {
        const Vec3& a = points[index];
        // Adding count keeps the index from going negative when stepping back from 0. The index
        // now names the end of this edge, which is where the next one starts.
        index = (index + step + count) % count;
        const Vec3& b = points[index];
        float dz = b.z - a.z;
        // A flat or rising edge has no usable slope; 1 keeps the division finite.
        if (dz < Tolerance) {
            dz = 1.0f;
        }
        dx = (b.x - a.x) / dz;
        dy = (b.y - a.y) / dz;
        // Moves from the start of the edge to the centre of the row, also when the row lies well
        // past that start.
        const float offset = float(row) + 0.5f - a.z;
        x = a.x + offset * dx;
        y = a.y + offset * dy;
        // The last row whose centre is not beyond the end of the edge: for b.z = 5.3 it is row 4,
        // with its centre at 4.5.
        lastRow = int(std::floor(b.z + 0.5f)) - 1;
    }
    // Takes edges until the current one covers the row; false once every edge of the polygon has been used.
    bool Reach(int row, int& edgesTaken) {
        // Edges that end before this row's centre are used up without drawing anything. Both
        // walkers share edgesTaken, so together they take each edge at most once and the loop
        // ends.
        while (row > lastRow) {
            if (edgesTaken >= count) {
                return false;
            }
            TakeEdge(row);
            ++edgesTaken;
        }
        return true;
    }
    void NextRow() {
        x += dx;
        y += dy;
    }
};

} // namespace

int16_t HeightToCell(float height) {
    // Cells hold sixteenths of a height unit, truncated toward zero: 2.5 becomes 40. Values beyond
    // 16 bits are held at the limits.
    const float scaled = height * 16.0f;
    // Only NaN differs from itself; clamp would let it through to an undefined conversion.
    if (!(scaled == scaled)) {
        return 0;
    }
    return int16_t(
        std::clamp(scaled, float(std::numeric_limits<int16_t>::min()), float(std::numeric_limits<int16_t>::max())));
}

void SetGridCellSize(float cellSize) {
    // Written as a negation so that NaN is refused too. The previous size stays in force.
    if (!(cellSize > Tolerance)) {
        Platform::Logf("SetGridCellSize: a cell size of %g is not usable", double(cellSize));
        return;
    }
    s_cellSize = cellSize;
    s_gridPerWorld = 1.0f / cellSize;
}

// Only x and z are scaled; y is a height and keeps its unit. At the initial size of 6, x = 12
// becomes 2.
Vec3 ScaleToGridUnits(const Vec3& v) { return {v.x * s_gridPerWorld, v.y, v.z * s_gridPerWorld}; }

Vec3 ScaleToWorldUnits(const Vec3& v) { return {v.x * s_cellSize, v.y, v.z * s_cellSize}; }

void SmoothGrid16(const Grid16& grid, int passes) {
    if (!IsUsable(grid)) {
        return;
    }
    const int w = grid.width;
    const int h = grid.height;
    // Each pass reads the grid and writes the copy, so no cell is computed from neighbours already
    // smoothed in the same pass. The copy starts with the grid's contents because the loops never
    // write its border.
    std::vector<int16_t> copy(grid.cells, grid.cells + size_t(w) * size_t(h));
    const auto value = [&](int x, int y) { return int(grid.At(x, y)); };
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                copy[size_t(y) * size_t(w) + size_t(x)] = int16_t(Kernel121Sum(value, x, y) / 16);
            }
        }
        std::copy(copy.begin(), copy.end(), grid.cells);
    }
    // The border is zeroed after the passes, so its old values still take part in the smoothing.
    // This happens even with no passes.
    for (int x = 0; x < w; ++x) {
        grid.At(x, 0) = 0;
        grid.At(x, h - 1) = 0;
    }
    for (int y = 0; y < h; ++y) {
        grid.At(0, y) = 0;
        grid.At(w - 1, y) = 0;
    }
}

// Fills one row from q on the left to s on the right, with x as the column and y as the height.
void FillGridSpan(const Grid16& grid, Vec3 s, Vec3 q, int row) {
    if (!IsUsable(grid) || row < 0 || row >= grid.height) {
        return;
    }
    const int last = grid.width - 1;
    // Limits the column before the conversion, since a float outside the range of int must not be
    // converted; NaN gives 0.
    const auto limit = [last](float column) {
        return !(column > 0.0f) ? 0 : column >= float(last) ? last : int(column);
    };
    // Takes the cells whose centres lie within the span: from 2.3 to 5.7 these are columns 2 to 5,
    // with centres 2.5 to 5.5.
    int start = limit(std::ceil(q.x - 0.5f));
    int end = limit(std::floor(s.x - 0.5f));
    if (end < start) {
        // Rounding outwards: a span given right to left, or too narrow to hold a cell centre, still covers the
        // cells its ends lie in.
        std::swap(s, q);
        start = limit(std::floor(q.x - 0.5f));
        end = limit(std::ceil(s.x - 0.5f));
    }
    float width = s.x - q.x;
    if (width < Tolerance) {
        width = 1.0f;
    }
    const float slope = (s.y - q.y) / width;
    int16_t* cells = &grid.At(0, row);
    for (int c = start; c <= end; ++c) {
        // The height is taken at the cell's centre, hence the 0.5.
        cells[c] = HeightToCell(q.y + (float(c) + 0.5f - q.x) * slope);
    }
}

// Starts at the point of least z and follows the outline down both sides, filling the span between
// them on each row. This needs a polygon that each row crosses in a single span, such as a convex
// one.
void ScanPolygonToGrid(const Grid16& grid, const Vec3* points, int count) {
    if (!IsUsable(grid) || !points || count < 3) {
        return;
    }
    int top = 0;
    for (int i = 1; i < count; ++i) {
        if (points[i].z < points[top].z) {
            top = i;
        }
    }
    // The first row whose centre is not before the top point: z = 2.3 gives row 2, with its centre
    // at 2.5.
    const float firstRow = std::ceil(points[top].z - 0.5f);
    if (!(firstRow < float(grid.height))) {
        return; // below the grid, or not a number
    }
    int row = int(std::max(firstRow, 0.0f));
    // The braces fill points, count, step and index in declaration order, so reordering those
    // fields would break both walkers.
    EdgeWalker backward{points, count, -1, top};
    EdgeWalker forward{points, count, 1, top};
    backward.TakeEdge(row);
    forward.TakeEdge(row);
    // Each walker has already taken its first edge.
    int edgesTaken = 2;
    while (row < grid.height) {
        if (!backward.Reach(row, edgesTaken) || !forward.Reach(row, edgesTaken)) {
            break;
        }
        if (row >= 0) {
            FillGridSpan(grid, {forward.x, forward.y, 0.0f}, {backward.x, backward.y, 0.0f}, row);
        }
        backward.NextRow();
        forward.NextRow();
        ++row;
    }
}

// Triangles are drawn in index order, and a later one overwrites the cells it shares with an
// earlier one. Left-over indices that make no full triangle are ignored.
void RasterizePolygonToGrid(const Grid16& grid, const std::vector<Vec3>& vertices,
                            const std::vector<uint16_t>& indices) {
    if (!IsUsable(grid)) {
        return;
    }
    Plane planes[4];
    // The vertices must already be in grid units, as these planes are. The margin of 1 clips the
    // triangles one cell inside each side.
    RectSidePlanes(Rect{0, 0, grid.width, grid.height}, 1.0f, planes);
    // Clipping a triangle adds at most one corner per plane, so four planes leave at most 7
    // points.
    constexpr int MaxClippedPoints = 32;
    Vec3 clipped[MaxClippedPoints];
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) {
            Platform::Logf("RasterizePolygonToGrid: triangle %zu names a vertex beyond the %zu given", i / 3,
                           vertices.size());
            // Stops at the first bad triangle; those before it stay drawn.
            return;
        }
        const Vec3 triangle[3] = {vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]};
        const int count = ClipPolygonToPlanes(triangle, 3, clipped, MaxClippedPoints, planes, 4);
        if (count >= 3) {
            ScanPolygonToGrid(grid, clipped, count);
        }
    }
}

// Spans a regular mesh between two rails, with rows along them and columns across. The vertices
// come out in grid units relative to origin, so origin must be in grid units too. An early return
// leaves both lists empty.
void BuildGridSurface(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, std::vector<Vec3>& vertices,
                      std::vector<uint16_t>& indices, const Vec3& origin, float railLengthA, float railLengthB,
                      float lengthAlong) {
    vertices.clear();
    indices.clear();
    if (railA.empty() || railB.empty()) {
        Platform::Logf("BuildGridSurface: a rail has no points");
        return;
    }
    // One vertex for every 16 cells, which is 96 world units at the initial cell size.
    const float spacing = 16.0f * s_cellSize;
    float widest = 0.0f;
    for (size_t i = 0; i < std::min(railA.size(), railB.size()); ++i) {
        widest = std::max(widest, railA[i].Distance(railB[i]));
    }
    if (widest < Tolerance) {
        widest = 1.0f;
    }
    // A widest gap of 480 at a spacing of 96 gives 5 columns. At least 2 are needed for one strip
    // of triangles and for the division by columns - 1 below.
    const int columns = std::max(int(std::min(widest / spacing, 65536.0f)), 2);
    const int rows = std::max(int(std::clamp(lengthAlong / spacing, 0.0f, 65536.0f)), 2);
    if (columns * rows > 65536) {
        Platform::Logf("BuildGridSurface: %d x %d points do not fit 16-bit indices", columns, rows);
        return;
    }
    vertices.resize(size_t(columns) * size_t(rows));
    // Two triangles for each quad: 5 columns and 3 rows make 8 quads and 48 indices.
    indices.resize(size_t(6) * size_t(rows - 1) * size_t(columns - 1));
    GridTriangleIndices(indices.data(), columns, rows);

    const float columnStep = 1.0f / float(columns - 1);
    WalkRails(railA, railB, railLengthA, railLengthB, rows, [&](int r, float, const Vec3& a, const Vec3& b) {
        Vec3 direction = b - a;
        const float width = direction.Normalize();
        Vec3* out = &vertices[size_t(r) * size_t(columns)];
        float t = 0.0f;
        for (int k = 0; k + 1 < columns; ++k, t += columnStep) {
            out[k] = ScaleToGridUnits(a + direction * (t * width)) - origin;
        }
        // The last column is taken straight from b, so rounding built up in t cannot pull the edge
        // off the rail.
        out[columns - 1] = ScaleToGridUnits(b) - origin;
    });
}
