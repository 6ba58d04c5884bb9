// The mesh builder and its weld map.
#include "render/MeshBuilder.h"

#include "core/App.h"
#include "geometry/Constants.h"
#include "geometry/MeshHelpers.h"
#include "geometry/Plane.h"
#include "render/Mesh.h"

namespace {

MeshVertex MakeVertex(const Vec3& p, const Vec3& n, float u, float v) { return {p.x, p.y, p.z, n.x, n.y, n.z, u, v}; }

} // namespace

bool MeshVertexLess::operator()(const MeshVertex& a, const MeshVertex& b) const {
    const float fa[8] = {a.x, a.y, a.z, a.nx, a.ny, a.nz, a.u, a.v};
    const float fb[8] = {b.x, b.y, b.z, b.nx, b.ny, b.nz, b.u, b.v};
    for (int i = 0; i < 8; ++i) {
        if (fa[i] < fb[i]) {
            return true;
        }
        if (fb[i] < fa[i]) {
            return false;
        }
    }
    return false;
}

uint16_t VertexWeldMap::Add(const MeshVertex& vertex) {
    auto [found, added] = indexOf.try_emplace(vertex, uint16_t(vertices.size()));
    if (added) {
        vertices.push_back(vertex);
    }
    return found->second;
}

void VertexWeldMap::Clear() {
    indexOf.clear();
    vertices.clear();
}

MeshBuilder::MeshBuilder(WeldMode mode) : weld(mode) {}

void MeshBuilder::Clear() {
    weldMap.Clear();
    vertices.clear();
    indices.clear();
    fullLogged = false;
}

int32_t MeshBuilder::GetVertexCount() const { return int32_t(GetVertices().size()); }

const std::vector<MeshVertex>& MeshBuilder::GetVertices() const {
    return weld == WeldMode::Weld ? weldMap.GetVertices() : vertices;
}

uint16_t MeshBuilder::AddVertex(const MeshVertex& vertex) { return weldMap.Add(vertex); }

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
        App::Get().Log("AddConcavePoly: Ignoring invalid polygon");
        return;
    }
    if (!HasRoom(triangles.size(), "AddConcavePoly")) {
        return;
    }
    for (const Vec3& p : triangles) {
        Vec3 uv = p.Transform(uvMatrix);
        Append(MakeVertex(p, normal, uv.x, uv.y));
    }
}

void MeshBuilder::AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float s) {
    Vec3 n = (p2 - p0).Cross(p0 - p1);
    if (n.Normalize() < Tolerance || !HasRoom(4, "AddQuad")) {
        return;
    }
    Vec3 d = p1 - p0;
    if (d.Normalize() < Tolerance) {
        d = Vec3(1, 0, 0);
    }
    Vec3 b = d.Cross(n);
    if (b.Normalize() < Tolerance) {
        b = Vec3(0, 1, 0);
    }
    const Vec3 corners[4] = {p0, p1, p2, p3};
    uint16_t index[4];
    for (int k = 0; k < 4; ++k) {
        Vec3 offset = corners[k] - p0;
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
