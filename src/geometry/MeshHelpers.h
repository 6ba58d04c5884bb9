// Index lists and vertex arrays built from point lists: triangles and strips over vertex grids with the seams
// that join terrain patches of different resolution, grid normals, the loft between two rails, the tube along a
// path, and the ear-clipping triangulator of concave polygons (with holes) and its point clean-up. The arrays are plain
// memory; whoever owns a device buffer copies them in.
#pragma once

#include "geometry/Forward.h"
#include "geometry/Vector.h"

#include <cstdint>
#include <vector>

// A mesh vertex: position, normal and texture coordinates, 32 bytes as the renderer's meshes store them.
struct PlainMeshVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(PlainMeshVertex) == 32);

// The vertices and 16-bit triangle indices of a mesh being built.
struct MeshArrays {
    std::vector<PlainMeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// For every cell of a grid of columns x rows vertices (i = row * columns + column) the triangles
// (i, i + columns, i + 1) and (i + 1, i + columns, i + columns + 1); returns the position after the last index.
// The output needs room for 6 (columns - 1)(rows - 1) indices.
uint16_t* GridTriangleIndices(uint16_t* out, int columns, int rows);

// The index count of one triangle strip over a rectangle of w x h grid vertices: 2((w + 1) h - w) - 4.
int TriStripIndexCount(int columns, int rows);
// One triangle strip over the rectangle (left, top, right, bottom: right - left vertex columns and bottom - top
// vertex rows) of a grid with the given row length, rows joined by degenerate triangles. Any count but
// TriStripIndexCount of the rectangle ends the program.
void BuildTriStrip(uint16_t* out, int count, int rowLength, const Rect& rect);

// The seam strip along one edge of a patch of n x n vertices (index row * n + column) whose neighbour has only m
// vertices on that edge (m - 1 dividing n - 1), so that the edge shows no cracks: n index pairs when m = n, else
// n - 1. A count that cannot hold them, or sizes that do not fit together, end the program.
int StitchStripIndexCount(int n, int m);
void StitchStripFirstRow(uint16_t* out, int count, int n, int m);
void StitchStripLastRow(uint16_t* out, int count, int n, int m);
void StitchStripFirstColumn(uint16_t* out, int count, int n, int m);
void StitchStripLastColumn(uint16_t* out, int count, int n, int m);

// Adds the face normals of every grid cell's two triangles onto the normals the vertices hold (pass them
// zeroed), then normalises. With wrap, rows 0 and rows - 1 are the same places of a closed surface and both get
// their summed normals.
void GridVertexNormals(PlainMeshVertex* vertices, int columns, int rows, bool wrap);

enum class LoftMapping {
    Across,  // v runs across from rail A to rail B
    Vertical // v follows the height, for walls
};

// A columns x rows grid between two rails, rows following both rails by distance, with u along the rails and v
// as the mapping says, both times the texture scale; normals from the grid, wrapped for closed rails. False, with
// nothing built, for empty rails or a grid of fewer than 2 x 2 or more than 65536 vertices.
bool BuildLoftArrays(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns, int rows,
                     float textureScale, bool closed, LoftMapping mapping, MeshArrays& out);

// A tube of rings of the given segment count around the path, one radius per path point: (segments + 1) vertices
// per ring (the last repeats the first with u = 1) and 2 x segments triangles between neighbouring rings; v runs
// from 0 to 1 along the path. Normals are left zero for the mesh to compute from its faces. False, with nothing
// built, for fewer than 2 path points or 3 segments, a radius count that differs from the path's, or more than
// 65536 vertices.
bool BuildTubeArrays(const std::vector<Vec3>& path, int segments, const std::vector<float>& radii, MeshArrays& out);

// True when a and b differ by strictly less than the tolerance in each of x, y and z.
bool Vec3NearlyEqual(const Vec3& a, const Vec3& b, float tolerance);

// Removes, from a closed list of points, points that nearly repeat the one before or lie within the tolerance
// of the line from the one before to the one after. The position each removed point had at its removal is
// appended to removed when given. Returns the number of points left.
int RemoveClosePoints(std::vector<Vec3>& points, std::vector<int>* removed, float tolerance);

// Two components of a point (0 x, 1 y, 2 z) that a polygon is projected onto.
struct ProjectionAxes {
    int u = 0;
    int v = 2;
};

// Positive when the polygon runs clockwise in (u, v).
float ProjectedPolygonArea(const std::vector<Vec3>& polygon, ProjectionAxes axes);
// Edges count as inside.
bool PointInTriangle2D(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, ProjectionAxes axes);
// Whether the corner at positions a, b, c of the first `remaining` entries of the index list turns
// counter-clockwise and holds no other remaining point.
bool IsEar(const std::vector<Vec3>& polygon, int a, int b, int c, int remaining, const std::vector<int>& indices,
           ProjectionAxes axes);

// Appends three points per triangle of the polygon (given in either direction), each triangle running clockwise
// seen from the side the normal points to. Points closer than 0.1 are cleaned up first. False for a degenerate
// or self-intersecting polygon, which may leave some triangles appended.
bool TriangulateConcavePolygon(const std::vector<Vec3>& polygon, const Vec3& normal, std::vector<Vec3>& out);
// The same for the region inside the outer polygon and outside its holes (each in either direction, lying
// inside the outer polygon and apart from one another), as the letters of a font have them. Each hole is
// joined to the outline by a bridge to a vertex it can see, so that one walk of ear clipping covers the
// region. False when the shape is degenerate or a hole could not be joined; the triangles found are
// appended all the same.
bool TriangulatePolygonWithHoles(const std::vector<Vec3>& outer, const std::vector<std::vector<Vec3>>& holes,
                                 const Vec3& normal, std::vector<Vec3>& out);
