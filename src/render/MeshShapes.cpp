#include "render/MeshShapes.h"

#include "app/core/App.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"

#include <cstring>

namespace {

static_assert(sizeof(PlainMeshVertex) == sizeof(MeshVertex));

std::unique_ptr<Mesh> MeshOfArrays(const MeshArrays& arrays, const Material& material) {
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->Create(int32_t(arrays.vertices.size()), int32_t(arrays.indices.size() / 3), material)) {
        return nullptr;
    }
    BufferLock vertices(mesh->GetVertexBuffer());
    BufferLock indices(mesh->GetIndexBuffer());
    if (vertices.IsLocked()) {
        std::memcpy(vertices.As<void>(), arrays.vertices.data(), arrays.vertices.size() * sizeof(MeshVertex));
    }
    if (indices.IsLocked()) {
        std::memcpy(indices.As<void>(), arrays.indices.data(), arrays.indices.size() / 3 * 3 * sizeof(uint16_t));
    }
    return mesh;
}

} // namespace

std::unique_ptr<Mesh> CreateGridMesh(int columns, int rows, const Material& material) {
    if (columns < 2 || rows < 2 || int64_t(columns) * rows > Mesh::MaxVertices) {
        App::Get().Log("CreateGridMesh: a grid of %d x %d vertices cannot be made", columns, rows);
        return nullptr;
    }
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->Create(columns * rows, 2 * (columns - 1) * (rows - 1), material)) {
        return nullptr;
    }
    BufferLock indices(mesh->GetIndexBuffer());
    if (indices.IsLocked()) {
        GridTriangleIndices(indices.As<uint16_t>(), columns, rows);
    }
    return mesh;
}

std::unique_ptr<Mesh> LoftMesh(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns, int rows,
                               float textureScale, const Material& material, bool closed, LoftMapping mapping) {
    MeshArrays arrays;
    if (!BuildLoftArrays(railA, railB, columns, rows, textureScale, closed, mapping, arrays)) {
        App::Get().Log("LoftMesh: rails of %zu and %zu points cannot make a %d x %d grid", railA.size(), railB.size(),
                       columns, rows);
        return nullptr;
    }
    std::unique_ptr<Mesh> mesh = MeshOfArrays(arrays, material);
    if (mesh) {
        mesh->ComputeBounds();
        mesh->SetSingleChart(closed, false);
    }
    return mesh;
}

std::unique_ptr<Mesh> TubeMesh(const std::vector<Vec3>& path, int segments, const std::vector<float>& radii,
                               const Material& material) {
    MeshArrays arrays;
    if (!BuildTubeArrays(path, segments, radii, arrays)) {
        App::Get().Log("TubeMesh: a path of %zu points with %zu radii cannot make a tube", path.size(), radii.size());
        return nullptr;
    }
    std::unique_ptr<Mesh> mesh = MeshOfArrays(arrays, material);
    if (mesh) {
        mesh->ComputeBounds();
        mesh->ComputeNormals(true);
        mesh->SetSingleChart(false, true);
    }
    return mesh;
}
