// The shared steps of everything that shapes the terrain: world positions in grid units, a triangulated surface
// between two rails, triangles written into a grid of signed 16-bit heights in sixteenths of a length unit, and
// the smoothing of such a grid.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>
#include <vector>

// A row-major grid of 16-bit values borrowed from its owner; cell (column c, row r) is cells[r * width + c].
struct Grid16 {
    int16_t* cells = nullptr;
    int width = 0;
    int height = 0;

    int16_t& At(int column, int row) const { return cells[row * width + column]; }
};

// The terrain's cell size in world units (6 inches until the terrain sets its own); one grid unit is one cell.
void SetGridCellSize(float cellSize);

// (x / cell size, y, z / cell size) and back; y is kept.
Vec3 ScaleToGridUnits(const Vec3& v);
Vec3 ScaleToWorldUnits(const Vec3& v);

// A height as a cell value: height x 16 towards zero, held to the 16-bit range; not-a-number gives 0.
int16_t HeightToCell(float height);

// Passes of the 3 x 3 kernel over the inner cells, each pass reading the result of the one before and dividing
// towards zero; the border rows and columns are 0 afterwards.
void SmoothGrid16(const Grid16& grid, int passes);

// Writes every triangle (three indices each) of the vertices (grid units: x column, z row, y height) into the
// grid as height x 16, after clipping it to the grid without its outermost ring of cells.
void RasterizePolygonToGrid(const Grid16& grid, const std::vector<Vec3>& vertices,
                            const std::vector<uint16_t>& indices);

// Scan-converts one convex polygon (grid units) row by row at the row centres.
void ScanPolygonToGrid(const Grid16& grid, const Vec3* points, int count);

// Fills the cells of one row between q and s, interpolating y. From q on the left the span takes the cells whose
// centres lie between the two; given the other way round, or narrower than one cell centre, it takes every cell
// the two touch.
void FillGridSpan(const Grid16& grid, Vec3 s, Vec3 q, int row);

// A grid of points between two rails (world space), in grid units relative to the origin, and its triangles.
// Points are spaced about 16 cells apart across and along: the rows follow both rails by distance (railLengthA,
// railLengthB), the number of rows by lengthAlong.
void BuildGridSurface(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, std::vector<Vec3>& vertices,
                      std::vector<uint16_t>& indices, const Vec3& origin, float railLengthA, float railLengthB,
                      float lengthAlong);
