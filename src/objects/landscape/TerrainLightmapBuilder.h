// What the terrain's lightmap pass asks of the lightmap builder. The builder that lights the walkthrough
// implements this beside the pass information every object gets; the terrain lights its own texels
// through it instead of handing the builder a model.
#pragma once

#include "document/LightmapContext.h"
#include "geometry/BoundingBox.h"
#include "geometry/Vector.h"

#include <cstdint>

class TerrainLightmapBuilder : public LightmapContext {
public:
    // Passes 0 and 1 only count what the later passes will do.
    virtual bool IsCountingPass() const = 0;
    // Adds to the work the progress display expects: meshes, texels and shadow casters.
    virtual void AddExpectedCounts(int32_t meshes, int32_t texels, int32_t casters) = 0;
    // Gathers the lights that can reach the box, for the LightVertices calls that follow.
    virtual void CollectLightsInBox(const BoundingBox& box) = 0;
    // The lit colour (0xAARRGGBB) of one point with its unit normal, from at most maxSamples light samples
    // (the third argument is not used); 0 once the user has cancelled the build.
    virtual uint32_t LightVertices(const Vec3& point, const Vec3& normal, int32_t ignored, uint32_t maxSamples) = 0;
    // The lit colours of count points with their unit normals into out[0 .. count), every light sample the
    // quality allows; counts count lit vertices. After a cancel it returns false and leaves the entries it
    // did not finish as they were.
    virtual bool LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) = 0;
};
