// The blocks of a mesh's triangles for ray picks, and the four-lane form of the one-sided ray-triangle test.
#include "render/MeshPickBlocks.h"

#include "geometry/Constants.h"
#include "render/BufferLock.h"
#include "render/GpuBuffer.h"
#include "render/VertexFormats.h"

#include <cstring>

namespace {

// Four floats worked on lane by lane: every lane rounds as the same sum of floats would on its own.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));

Lanes Load(const float* values) {
    Lanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

Lanes Splat(float value) { return Lanes{value, value, value, value}; }

// Below this many triangles a pick tests them one by one as fast.
constexpr int32_t LeastTriangles = 8;

} // namespace

MeshPickBlocks::MeshPickBlocks(const MeshVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                               int32_t indexCount) {
    triangleCount = indexCount / 3;
    blocks.assign(size_t((triangleCount + 3) / 4), Block{});
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* corner = indices + size_t(t) * 3;
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
            continue; // stays a triangle of no area
        }
        const Vec3 p0(vertices[corner[0]].x, vertices[corner[0]].y, vertices[corner[0]].z);
        const Vec3 p1(vertices[corner[1]].x, vertices[corner[1]].y, vertices[corner[1]].z);
        const Vec3 p2(vertices[corner[2]].x, vertices[corner[2]].y, vertices[corner[2]].z);
        // The edges as the test takes them, p1 - p0 and p2 - p0.
        const Vec3 e1 = p1.Subtract(p0);
        const Vec3 e2 = p2.Subtract(p0);
        Block& block = blocks[size_t(t / 4)];
        const int32_t lane = t % 4;
        block.p0x[lane] = p0.x;
        block.p0y[lane] = p0.y;
        block.p0z[lane] = p0.z;
        block.e1x[lane] = e1.x;
        block.e1y[lane] = e1.y;
        block.e1z[lane] = e1.z;
        block.e2x[lane] = e2.x;
        block.e2y[lane] = e2.y;
        block.e2z[lane] = e2.z;
    }
}

uint32_t MeshPickBlocks::MayHit(const Block& block, const Vec3& origin, const Vec3& direction, float maxDistance) {
    const Lanes dx = Splat(direction.x), dy = Splat(direction.y), dz = Splat(direction.z);
    const Lanes e1x = Load(block.e1x), e1y = Load(block.e1y), e1z = Load(block.e1z);
    const Lanes e2x = Load(block.e2x), e2y = Load(block.e2y), e2z = Load(block.e2z);
    // The sums of RayIntersectsTriangle, each in its order: p = d x e2, det = e1 . p, s = o - p0, u = s . p,
    // q = s x e1, v = d . q, t = e2 . q / det.
    const Lanes px = dy * e2z - dz * e2y;
    const Lanes py = dz * e2x - dx * e2z;
    const Lanes pz = dx * e2y - dy * e2x;
    const Lanes det = e1x * px + e1y * py + e1z * pz;
    // Each of the test's refusals, in the test's order; a lane that none of them holds (NaN among its sums
    // included) may hit. Once every lane is refused the rest need not be worked out: most blocks face away
    // from the ray or lie beside it.
    const auto allRefused = [](LaneMask mask) { return (mask[0] & mask[1] & mask[2] & mask[3]) != 0; };
    LaneMask refused = det < Splat(Tolerance);
    if (allRefused(refused)) {
        return 0;
    }
    const Lanes sx = Splat(origin.x) - Load(block.p0x);
    const Lanes sy = Splat(origin.y) - Load(block.p0y);
    const Lanes sz = Splat(origin.z) - Load(block.p0z);
    const Lanes u = sx * px + sy * py + sz * pz;
    const Lanes zero = Splat(0.0f);
    refused |= (u < zero) | (u > det);
    if (allRefused(refused)) {
        return 0;
    }
    const Lanes qx = sy * e1z - sz * e1y;
    const Lanes qy = sz * e1x - sx * e1z;
    const Lanes qz = sx * e1y - sy * e1x;
    const Lanes v = dx * qx + dy * qy + dz * qz;
    refused |= (v < zero) | (u + v > det);
    if (allRefused(refused)) {
        return 0;
    }
    const Lanes t = (e2x * qx + e2y * qy + e2z * qz) / det;
    refused |= (t < zero) | (t > Splat(maxDistance));
    uint32_t bits = 0;
    for (int32_t lane = 0; lane < 4; ++lane) {
        if (refused[lane] == 0) {
            bits |= 1u << lane;
        }
    }
    return bits;
}

std::shared_ptr<const MeshPickBlocks> MeshPickCache::Get(VertexBuffer* vertices, int32_t vertexCount,
                                                         IndexBuffer* indices, int32_t indexCount) {
    if (vertices == nullptr || indices == nullptr || indexCount / 3 < LeastTriangles) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (blocks != nullptr && madeFromVertices == vertices && madeFromIndices == indices &&
        vertexRevision == vertices->GetContentRevision() && indexRevision == indices->GetContentRevision() &&
        madeForVertices == vertexCount && madeForIndices == indexCount) {
        return blocks;
    }
    blocks.reset();
    BufferLock vertexLock(vertices, LockReadOnly);
    BufferLock indexLock(indices, LockReadOnly);
    if (!vertexLock.IsLocked() || !indexLock.IsLocked() ||
        vertexLock.GetLength() < uint32_t(vertexCount) * sizeof(MeshVertex) ||
        indexLock.GetLength() < uint32_t(indexCount) * sizeof(uint16_t)) {
        return nullptr;
    }
    blocks = std::make_shared<const MeshPickBlocks>(vertexLock.As<MeshVertex>(), vertexCount, indexLock.As<uint16_t>(),
                                                    indexCount);
    madeFromVertices = vertices;
    madeFromIndices = indices;
    vertexRevision = vertices->GetContentRevision();
    indexRevision = indices->GetContentRevision();
    madeForVertices = vertexCount;
    madeForIndices = indexCount;
    return blocks;
}
