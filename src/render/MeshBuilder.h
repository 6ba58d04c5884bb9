// Collects vertices and triangles from polygons, quads, boxes and existing meshes and turns them into one
// mesh. In weld mode vertices that are equal in all eight floats become one, so that adjacent faces share
// indices and the chart search of meshes sees them as one surface; in plain mode every vertex is kept.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "render/Forward.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <memory>
#include <vector>

// The distinct vertices in the order they were first added, and each one's index. Vertices are the same
// when their position, normal, u and v are equal float by float without tolerance, so 0 and -0 are one; an
// open-addressed table of indices into the list finds them.
class VertexWeldMap {
public:
    virtual ~VertexWeldMap() = default;

    // The index of the equal vertex already held, or of the vertex appended.
    uint16_t Add(const MeshVertex& vertex);
    void Clear();
    const std::vector<MeshVertex>& GetVertices() const { return vertices; }

private:
    // Doubles the table and puts every vertex back in it.
    void Grow();

    // Each slot empty (-1) or the index of a vertex; never more than half of them full.
    std::vector<int32_t> slots;
    std::vector<MeshVertex> vertices;
};

enum class WeldMode { Plain, Weld };

class MeshBuilder {
public:
    // One builder holds at most this many vertices: indices are 16-bit.
    static constexpr size_t MaxVertices = 65536;

    explicit MeshBuilder(WeldMode mode);
    virtual ~MeshBuilder() = default;

    void Clear();
    int32_t GetVertexCount() const;
    const std::vector<uint16_t>& GetIndices() const { return indices; }
    // The vertices collected, in index order.
    const std::vector<MeshVertex>& GetVertices() const;

    // Weld mode only: the index of the vertex, added when new.
    uint16_t AddVertex(const MeshVertex& vertex);
    // A planar polygon that may be concave, with its unit normal; uvMatrix maps a point to its texture
    // coordinates (x and y of the transformed point). A polygon that cannot be triangulated is skipped, and
    // the first one the builder skips is logged.
    void AddConcavePoly(const std::vector<Vec3>& points, const Vec3& normal, const Matrix& uvMatrix);
    // The two steps of AddConcavePoly, for callers that spread one polygon's triangles over several
    // builders: count corners (three a triangle) of a triangulated polygon with its normal and mapping, and
    // the note of a polygon that could not be triangulated.
    void AddPolygonTriangles(const Vec3* corners, size_t count, const Vec3& normal, const Matrix& uvMatrix);
    void SkipInvalidPolygon();
    // A planar quad as two triangles with planar texture coordinates of the given scale; a degenerate quad
    // adds nothing.
    void AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float uvScale);
    // The four sides of the box placed by the matrix, and the top and the bottom when asked.
    void AddBox(const BoundingBox& box, const Matrix& matrix, float uvScale, bool top, bool bottom);
    // The triangles of an existing mesh, transformed when a matrix is given (normals are not renormalised).
    void AddMesh(const Mesh& mesh, const Matrix* matrix);
    // Triangles given as arrays, as AddMesh adds a mesh's; a triangle naming a vertex the array lacks
    // leaves the whole list out (logged).
    void AddTriangles(std::vector<MeshVertex> source, const std::vector<uint16_t>& sourceIndices, const Matrix* matrix);
    // AddMesh for every mesh of the list; returns the number of meshes.
    int32_t AddMeshes(const std::vector<Mesh*>& meshes, const Matrix* matrix);

    // A new mesh of what was collected (the builder keeps it); an empty mesh when there is no vertex or no
    // index. Charted unless vertexLit, which gives it a white colour stream instead.
    std::unique_ptr<Mesh> CreateMesh(const Material& material, bool vertexLit) const;

private:
    void Append(const MeshVertex& vertex);
    // Whether `needed` more vertices fit the 16-bit index range; logs once when they do not.
    bool HasRoom(size_t needed, const char* function);

    WeldMode weld;
    VertexWeldMap weldMap;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    bool fullLogged = false;
    bool invalidLogged = false;
};

// The meshes of one material that a generated structure fills one after another: a part that would take
// the current builder past MaxVertices starts a further mesh, so that a structure of many parts loses none
// of them. A structure that fits one builder gives the one mesh that builder gives. The material is the
// caller's and must outlive the pieces.
class MeshPieces {
public:
    MeshPieces(WeldMode mode, const Material& material, bool vertexLit);
    ~MeshPieces();
    MeshPieces(const MeshPieces&) = delete;
    MeshPieces& operator=(const MeshPieces&) = delete;

    // The builder that takes the next part of count vertices at most: the current one while they fit, else
    // a fresh one, the current one's mesh kept.
    MeshBuilder& WithRoomFor(size_t count);
    // A planar polygon as AddConcavePoly adds it; one of more triangles than a builder holds goes over as
    // many meshes as it needs.
    void AddConcavePoly(const std::vector<Vec3>& points, const Vec3& normal, const Matrix& uvMatrix);
    // Every mesh, the current builder's last unless it holds nothing (one empty mesh when nothing was
    // added at all).
    std::vector<std::unique_ptr<Mesh>> TakeMeshes();

private:
    MeshBuilder builder;
    const Material& material;
    bool vertexLit;
    std::vector<std::unique_ptr<Mesh>> made;
};
