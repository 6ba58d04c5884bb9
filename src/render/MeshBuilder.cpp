// The mesh builder and its weld map.
#include "render/MeshBuilder.h"

#include "core/App.h"
#include "geometry/Constants.h"
#include "geometry/MeshHelpers.h"
#include "geometry/Plane.h"
#include "render/Mesh.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

MeshVertex MakeVertex(const Vec3& p, const Vec3& n, float u, float v) { return {p.x, p.y, p.z, n.x, n.y, n.z, u, v}; }

// The floats of a vertex as the weld map compares them.
std::array<float, 8> Floats(const MeshVertex& v) { return {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}; }

// Compares with float ==, so a vertex holding a NaN equals nothing, itself included, and each Add
// of it appends another entry.
bool SameVertex(const MeshVertex& a, const MeshVertex& b) { return Floats(a) == Floats(b); }

// A hash that equal vertices share: -0 is taken as 0 before its bits are mixed in.
uint64_t HashOf(const MeshVertex& vertex) {
    uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (const float f : Floats(vertex)) {
        const uint32_t bits = f == 0.0f ? 0u : std::bit_cast<uint32_t>(f);
        hash = (hash ^ bits) * 0xFF51AFD7ED558CCDull;
        // The table takes its index from the low bits, so the high half of the product is folded
        // down into them.
        hash ^= hash >> 32;
    }
    return hash;
}

} // namespace

// The index is cut to 16 bits unchecked, so a new vertex may come only while fewer than 65,536 are
// held.
uint16_t VertexWeldMap::Add(const MeshVertex& vertex) {
    // A search for a new vertex ends only at an empty slot, so the table grows before it could
    // pass half full. 64 slots take 32 vertices; the next Add finds 2 * 33 > 64 and doubles them
    // first.
    if (2 * (vertices.size() + 1) > slots.size()) {
        Grow();
    }
    // The size is 64 doubled some number of times, so size - 1 works as a bit mask and the probe
    // wraps to slot 0.
    const size_t mask = slots.size() - 1;
    for (size_t at = HashOf(vertex) & mask;; at = (at + 1) & mask) {
        const int32_t held = slots[at];
        if (held < 0) {
            slots[at] = int32_t(vertices.size());
            vertices.push_back(vertex);
            return uint16_t(vertices.size() - 1);
        }
        if (SameVertex(vertices[size_t(held)], vertex)) {
            return uint16_t(held);
        }
    }
}

void VertexWeldMap::Grow() {
    slots.assign(std::max<size_t>(64, 2 * slots.size()), -1);
    const size_t mask = slots.size() - 1;
    // A slot depends on the mask, so every vertex is placed anew; the held ones are distinct
    // already and need no comparing.
    for (size_t i = 0; i < vertices.size(); ++i) {
        size_t at = HashOf(vertices[i]) & mask;
        while (slots[at] >= 0) {
            at = (at + 1) & mask;
        }
        slots[at] = int32_t(i);
    }
}

void VertexWeldMap::Clear() {
    slots.clear();
    vertices.clear();
}

MeshBuilder::MeshBuilder(WeldMode mode) : weld(mode) {}

void MeshBuilder::Clear() {
    weldMap.Clear();
    vertices.clear();
    indices.clear();
    fullLogged = false;
    invalidLogged = false;
}

int32_t MeshBuilder::GetVertexCount() const { return int32_t(GetVertices().size()); }

const std::vector<MeshVertex>& MeshBuilder::GetVertices() const {
    return weld == WeldMode::Weld ? weldMap.GetVertices() : vertices;
}

uint16_t MeshBuilder::AddVertex(const MeshVertex& vertex) { return weldMap.Add(vertex); }

// Callers pass the most vertices a part can add and ask before appending, so the part goes in
// whole or not at all. With 65,533 held a quad's four are refused, even if all of them would weld.
bool MeshBuilder::HasRoom(size_t needed, const char* function) {
    if (GetVertices().size() + needed <= MaxVertices) {
        return true;
    }
    if (!fullLogged) {
        App::Get().Log("%s: the mesh would pass %zu vertices; the rest of it is left out", function, MaxVertices);
        fullLogged = true;
    }
    return false;
}

void MeshBuilder::Append(const MeshVertex& vertex) {
    if (weld == WeldMode::Weld) {
        indices.push_back(AddVertex(vertex));
    } else {
        vertices.push_back(vertex);
        indices.push_back(uint16_t(vertices.size() - 1));
    }
}

void MeshBuilder::AddConcavePoly(const std::vector<Vec3>& points, const Vec3& normal, const Matrix& uvMatrix) {
    std::vector<Vec3> triangles;
    if (!TriangulateConcavePolygon(points, normal, triangles)) {
        SkipInvalidPolygon();
        return;
    }
    AddPolygonTriangles(triangles.data(), triangles.size(), normal, uvMatrix);
}

void MeshBuilder::SkipInvalidPolygon() {
    // Once for the builder: an outline of many points may give it as many slivers that it refuses.
    if (!invalidLogged) {
        App::Get().Log("AddConcavePoly: Ignoring invalid polygon");
        invalidLogged = true;
    }
}

void MeshBuilder::AddPolygonTriangles(const Vec3* corners, size_t count, const Vec3& normal, const Matrix& uvMatrix) {
    if (!HasRoom(count, "AddConcavePoly")) {
        return;
    }
    // A square cut into two triangles brings six corners: six vertices in plain mode, four in weld
    // mode when the shared corners are equal.
    for (size_t i = 0; i < count; ++i) {
        const Vec3& p = corners[i];
        Vec3 uv = p.Transform(uvMatrix);
        Append(MakeVertex(p, normal, uv.x, uv.y));
    }
}

void MeshBuilder::AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float s) {
    // This equals (p1 - p0) x (p2 - p0): corners (0,0,0), (1,0,0), (1,1,0) give +z. p3 has no say
    // in it and must lie in the same plane.
    Vec3 n = (p2 - p0).Cross(p0 - p1);
    if (n.Normalize() < Tolerance || !HasRoom(4, "AddQuad")) {
        return;
    }
    Vec3 d = p1 - p0;
    if (d.Normalize() < Tolerance) {
        d = Vec3(1, 0, 0);
    }
    Vec3 b = d.Cross(n);
    // An edge along d is perpendicular to n, so b comes out short only when the replacement axis
    // above runs along n.
    if (b.Normalize() < Tolerance) {
        b = Vec3(0, 1, 0);
    }
    const Vec3 corners[4] = {p0, p1, p2, p3};
    uint16_t index[4];
    for (int k = 0; k < 4; ++k) {
        Vec3 offset = corners[k] - p0;
        // The mapping starts at p0. For a 2 x 2 quad (0,0,0), (2,0,0), (2,2,0), (0,2,0) with s =
        // 0.5, d is +x and b is -y, which gives (0,0), (-1,0), (-1,-1) and (0,-1).
        MeshVertex vertex = MakeVertex(corners[k], n, -s * offset.Dot(d), s * offset.Dot(b));
        if (weld == WeldMode::Weld) {
            index[k] = AddVertex(vertex);
        } else {
            vertices.push_back(vertex);
            index[k] = uint16_t(vertices.size() - 1);
        }
    }
    for (int k : {0, 1, 2, 0, 2, 3}) {
        indices.push_back(index[k]);
    }
}

void MeshBuilder::AddBox(const BoundingBox& box, const Matrix& m, float s, bool top, bool bottom) {
    const Vec3& a = box.min;
    const Vec3& z = box.max;
    const Vec3 c[8] = {Vec3(a.x, a.y, a.z).Transform(m), Vec3(a.x, a.y, z.z).Transform(m),
                       Vec3(z.x, a.y, z.z).Transform(m), Vec3(z.x, a.y, a.z).Transform(m),
                       Vec3(a.x, z.y, a.z).Transform(m), Vec3(a.x, z.y, z.z).Transform(m),
                       Vec3(z.x, z.y, z.z).Transform(m), Vec3(z.x, z.y, a.z).Transform(m)};
    // Corners 0 to 3 go round the bottom and k + 4 lies above k. Each face is listed so that its
    // normal points outward, which a mirroring matrix would reverse. Room is asked for face by
    // face, up to 24 vertices in all, so a box near the limit may get just some of its faces.
    AddQuad(c[4], c[7], c[3], c[0], s);
    AddQuad(c[6], c[5], c[1], c[2], s);
    AddQuad(c[5], c[4], c[0], c[1], s);
    AddQuad(c[7], c[6], c[2], c[3], s);
    if (top) {
        AddQuad(c[5], c[6], c[7], c[4], s);
    }
    if (bottom) {
        AddQuad(c[0], c[3], c[2], c[1], s);
    }
}

void MeshBuilder::AddMesh(const Mesh& mesh, const Matrix* matrix) {
    AddTriangles(mesh.GetVertices(), mesh.GetIndices(), matrix);
}

void MeshBuilder::AddTriangles(std::vector<MeshVertex> source, const std::vector<uint16_t>& sourceIndices,
                               const Matrix* matrix) {
    const size_t triangleCorners = sourceIndices.size() / 3 * 3;
    // Every index is checked before anything is appended, so a bad one leaves the builder
    // unchanged. One or two indices past the last whole triangle are dropped.
    for (size_t i = 0; i < triangleCorners; ++i) {
        if (sourceIndices[i] >= source.size()) {
            App::Get().Log("AddTriangles: index %u of %zu vertices ignores the triangles", sourceIndices[i],
                           source.size());
            return;
        }
    }
    if (matrix != nullptr) {
        for (MeshVertex& v : source) {
            Vec3 p = Vec3(v.x, v.y, v.z).Transform(*matrix);
            Vec3 n = Vec3(v.nx, v.ny, v.nz).TransformDirection(*matrix);
            v = MakeVertex(p, n, v.u, v.v);
        }
    }
    if (weld == WeldMode::Plain) {
        // Plain mode takes the whole vertex array, used or not, and shifts the indices: with 100
        // vertices held, index 2 becomes 102.
        if (!HasRoom(source.size(), "AddMesh")) {
            return;
        }
        const size_t base = vertices.size();
        vertices.insert(vertices.end(), source.begin(), source.end());
        for (size_t i = 0; i < triangleCorners; ++i) {
            indices.push_back(uint16_t(base + sourceIndices[i]));
        }
        return;
    }
    // Room is asked for as if no corner welded, so more than 21,845 triangles are refused even by
    // an empty builder.
    if (!HasRoom(triangleCorners, "AddMesh")) {
        return;
    }
    for (size_t i = 0; i < triangleCorners; ++i) {
        Append(source[sourceIndices[i]]);
    }
}

int32_t MeshBuilder::AddMeshes(const std::vector<Mesh*>& meshes, const Matrix* matrix) {
    for (const Mesh* mesh : meshes) {
        AddMesh(*mesh, matrix);
    }
    return int32_t(meshes.size());
}

std::unique_ptr<Mesh> MeshBuilder::CreateMesh(const Material& material, bool vertexLit) const {
    const std::vector<MeshVertex>& active = GetVertices();
    if (active.empty() || indices.empty()) {
        auto empty = std::make_unique<Mesh>();
        empty->material = material;
        return empty;
    }
    return std::make_unique<Mesh>(active.data(), indices.data(), 0, int32_t(active.size()), int32_t(indices.size()),
                                  material, vertexLit);
}

MeshPieces::MeshPieces(WeldMode mode, const Material& pieceMaterial, bool lit)
    : builder(mode), material(pieceMaterial), vertexLit(lit) {}

// Defined where Mesh is a complete type, which destroying the list of unique pointers requires.
MeshPieces::~MeshPieces() = default;

MeshBuilder& MeshPieces::WithRoomFor(size_t count) {
    const size_t held = size_t(builder.GetVertexCount());
    // With 65,000 held, a part of 600 closes the current mesh. The same builder then starts again
    // from index 0, so indices got from it earlier must not be used for the new part. An empty
    // builder is not closed, whatever the count.
    if (held > 0 && held + count > MeshBuilder::MaxVertices) {
        made.push_back(builder.CreateMesh(material, vertexLit));
        builder.Clear();
    }
    return builder;
}

void MeshPieces::AddConcavePoly(const std::vector<Vec3>& points, const Vec3& normal, const Matrix& uvMatrix) {
    std::vector<Vec3> triangles;
    if (!TriangulateConcavePolygon(points, normal, triangles)) {
        builder.SkipInvalidPolygon();
        return;
    }
    // All of it in the current builder when it has the room, else in a fresh one; a polygon of more
    // triangles than a builder holds in as many fresh ones as it fills.
    constexpr size_t MostCorners = MeshBuilder::MaxVertices / 3 * 3;
    // The step is 65,535 corners, a multiple of three, so no triangle is split between meshes. In
    // plain mode 90,000 corners go as 65,535 and then 24,465 in a fresh builder.
    for (size_t at = 0; at < triangles.size();) {
        const size_t count = std::min(triangles.size() - at, MostCorners);
        MeshBuilder& into = WithRoomFor(count);
        into.AddPolygonTriangles(triangles.data() + at, count, normal, uvMatrix);
        at += count;
    }
}

std::vector<std::unique_ptr<Mesh>> MeshPieces::TakeMeshes() {
    // The builder can be empty with meshes already made, when the part that closed the last one
    // added nothing; no empty mesh is appended then.
    if (made.empty() || builder.GetVertexCount() > 0) {
        made.push_back(builder.CreateMesh(material, vertexLit));
    }
    builder.Clear();
    std::vector<std::unique_ptr<Mesh>> meshes = std::move(made);
    // A moved-from vector has no guaranteed contents, so it is cleared for the pieces to be filled
    // again.
    made.clear();
    return meshes;
}
