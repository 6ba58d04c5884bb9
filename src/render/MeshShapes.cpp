/*
 * Puts the output of the geometry helpers into render buffers by two routes. Strip and seam
 * indices are written straight into the caller's index buffer through IndexWrite, which holds the
 * lock and gives null when the count does not fit. Lofts and tubes are first built as MeshArrays
 * in memory; MeshOfArrays then creates a mesh of that size and copies them in, and the callers
 * finish it with bounds and chart settings.
 */
#include "render/MeshShapes.h"

#include "core/App.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"

#include <cstring>

namespace {

// MeshOfArrays copies vertices byte for byte. This checks the size alone, so the members of the
// two types must also be kept in the same order.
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
        // Dividing and multiplying by 3 drops an incomplete last triangle, matching the count
        // given to Create: 8 indices make 2 triangles, and 6 are copied.
        std::memcpy(indices.As<void>(), arrays.indices.data(), arrays.indices.size() / 3 * 3 * sizeof(uint16_t));
    }
    return mesh;
}

} // namespace

namespace {

// The first count indices of the buffer, locked for writing; null after a log line when it is too short.
class IndexWrite {
public:
    // The lock is taken before the length is checked and lasts as long as this object, so the
    // pointer from Get must not outlive it.
    IndexWrite(IndexBuffer& buffer, int count, const char* function) : lock(&buffer) {
        if (count < 0 || buffer.GetLength() < uint32_t(count) * sizeof(uint16_t)) {
            App::Get().Log("%s: %d indices do not fit a buffer of %u bytes", function, count, buffer.GetLength());
            valid = false;
        }
    }
    uint16_t* Get() const { return valid ? lock.As<uint16_t>() : nullptr; }

private:
    BufferLock lock;
    bool valid = true;
};

} // namespace

bool BuildTriStrip(IndexBuffer& buffer, int count, int rowLength, const Rect& rect) {
    IndexWrite out(buffer, count, "BuildTriStrip");
    if (out.Get() == nullptr) {
        return false;
    }
    // The pointer overload does the writing, while out keeps the buffer locked until the return.
    BuildTriStrip(out.Get(), count, rowLength, rect);
    return true;
}

bool StitchStrip(IndexBuffer& buffer, PatchEdge edge, int count, int patchSize, int neighbourSize) {
    IndexWrite out(buffer, count, "StitchStrip");
    if (out.Get() == nullptr) {
        return false;
    }
    switch (edge) {
    case PatchEdge::FirstRow:
        StitchStripFirstRow(out.Get(), count, patchSize, neighbourSize);
        break;
    case PatchEdge::LastRow:
        StitchStripLastRow(out.Get(), count, patchSize, neighbourSize);
        break;
    case PatchEdge::FirstColumn:
        StitchStripFirstColumn(out.Get(), count, patchSize, neighbourSize);
        break;
    case PatchEdge::LastColumn:
        StitchStripLastColumn(out.Get(), count, patchSize, neighbourSize);
        break;
    }
    return true;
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
        // ComputeNormals is not called here, unlike in TubeMesh: the loft keeps the normals that
        // came with its arrays.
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
        // The faces are read from the mesh, so this has to follow the copy in MeshOfArrays.
        mesh->ComputeNormals(true);
        mesh->SetSingleChart(false, true);
    }
    return mesh;
}
