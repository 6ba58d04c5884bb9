// A mesh's triangles laid out for ray picks: four triangles to a block, each corner and edge a column of
// four floats, so that one pass of vector arithmetic tells of four triangles whether a ray may hit them.
// A pick tests every triangle in index order; the blocks only let it skip, four at a time, the triangles
// that the one-sided ray-triangle test turns down. Each lane works out the very sums of that test in its
// order, so a lane turns a triangle down exactly when the test would, and the test itself decides every
// triangle a block lets through.
//
// Copies of a mesh share its blocks, as they share its buffers. The blocks are made on a mesh's first pick
// and made again once the contents of its vertices or indices have changed.
#pragma once

#include "geometry/Vector.h"
#include "render/GpuBuffer.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class MeshPickBlocks {
public:
    // Four triangles: corner 0 and the edges from it to corners 1 and 2, component by component.
    struct Block {
        float p0x[4], p0y[4], p0z[4];
        float e1x[4], e1y[4], e1z[4];
        float e2x[4], e2y[4], e2z[4];
    };

    // The triangles of the indices (three to a triangle) over the vertices; the last block is filled up
    // with triangles of no area, which every ray misses.
    MeshPickBlocks(const MeshVertex* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount);

    int32_t GetTriangleCount() const { return triangleCount; }
    const std::vector<Block>& GetBlocks() const { return blocks; }

    // Bit i of the result is set when the one-sided ray-triangle test (RayIntersectsTriangle) may take
    // triangle 4 x block + i for the ray with that farthest distance: clear bits are triangles it turns
    // down.
    static uint32_t MayHit(const Block& block, const Vec3& origin, const Vec3& direction, float maxDistance);

private:
    int32_t triangleCount = 0;
    std::vector<Block> blocks;
};

// The blocks of one mesh's buffers, shared by the mesh and its copies, made when first asked for.
class MeshPickCache {
public:
    // The blocks of the buffers' present contents; null when a buffer cannot be read or the mesh has
    // too few triangles for blocks to pay.
    std::shared_ptr<const MeshPickBlocks> Get(VertexBuffer* vertices, int32_t vertexCount, IndexBuffer* indices,
                                              int32_t indexCount);

private:
    std::mutex mutex;
    std::shared_ptr<const MeshPickBlocks> blocks;
    const VertexBuffer* madeFromVertices = nullptr;
    const IndexBuffer* madeFromIndices = nullptr;
    uint32_t vertexRevision = 0;
    uint32_t indexRevision = 0;
    int32_t madeForVertices = 0;
    int32_t madeForIndices = 0;
};
