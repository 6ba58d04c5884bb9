// What the lightmap build asks of meshes and models, and what they call back into. The builder that lights
// the walkthrough implements this beside the pass information every scene object gets (the document's
// LightmapContext) and the terrain's own calls; objects hand it to their models, the models to their
// meshes. The calls shared with the terrain have the terrain's signatures, so that one implementation
// serves both.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class GpuBuffer;
struct MeshVertex;

// The four passes over the scene, always in this order.
namespace LightmapPass {
constexpr int32_t CountCasters = 0;
constexpr int32_t CountReceivers = 1;
constexpr int32_t AddCasters = 2;
constexpr int32_t Light = 3;
} // namespace LightmapPass

class MeshLightmapBuilder {
public:
    virtual ~MeshLightmapBuilder() = default;

    virtual int32_t GetPass() const = 0;
    virtual bool IsCancelled() const = 0;

    // Counting passes: adds to the work the progress display expects.
    virtual void AddExpectedCounts(int32_t triangles, int32_t vertices, int32_t casters) = 0;

    // The caster pass: world space to the shadow grid's space, and the triangles to add to the grid,
    // their positions already in grid space.
    virtual const Matrix& GetShadowMatrix() const = 0;
    virtual void AddShadowCasters(const Vec3* gridPositions, const uint16_t* indices, int32_t triangleCount) = 0;

    // The lighting pass of a mesh with charts: packs and lights its lightmap texels and gives it its lightmap
    // coordinates and sheet.
    virtual void LightmapMesh(Mesh& mesh, const Matrix& world) = 0;
    // Gathers the lights that can reach the box, for the LightVertices calls that follow.
    virtual void CollectLightsInBox(const BoundingBox& box) = 0;
    // The lit colour (0xAARRGGBB) of one point with its unit world normal, from at most maxSamples light
    // samples; 0 once the user has cancelled. The third argument is not used by the lighting; callers pass 1.
    virtual uint32_t LightVertices(const Vec3& point, const Vec3& normal, int32_t ignored, uint32_t maxSamples) = 0;
    // The lit colours of count points with their unit world normals, with every light sample the quality
    // allows, into out[0 .. count); counts count lit vertices. The build spreads the points over its
    // workers. After a cancel it returns false and leaves the entries it did not finish as they were.
    virtual bool LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) = 0;
    // The lit colours of a mesh's vertices, as LightPoints gives them for their world points (WorldVertices)
    // with the lights that can reach those points' box; the colours may come later: the build may work them
    // out beside its other work, and hands all of them to done on the calling thread before it returns. After
    // a cancel, done is not called. The vertices are read before this returns. Here they are lit at once.
    // Source, when not null, is the buffer they were read from: vertices read from one buffer under one
    // content revision are the same, so the build may keep one copy of them for every mesh that shares it.
    virtual void LightVerticesLater(const MeshVertex* vertices, int32_t count, const Matrix& world,
                                    std::function<void(const uint32_t* colours)> done, const GpuBuffer* source);
};

// The vertices in the world: their positions moved by world and their normals turned by it and made unit
// length, in place of what positions and normals held; returns the box of the positions.
BoundingBox WorldVertices(const MeshVertex* vertices, size_t count, const Matrix& world, std::vector<Vec3>& positions,
                          std::vector<Vec3>& normals);
