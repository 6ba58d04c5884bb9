// What the terrain's lightmap pass asks of the lightmap builder. The builder that lights the walkthrough
// implements this beside the pass information every object gets; the terrain lights its own texels
// through it instead of handing the builder a model.
#pragma once

#include "document/LightmapContext.h"
#include "geometry/BoundingBox.h"
#include "geometry/Vector.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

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
    // As LightPoints, for rowCount rows of rowLength points that the build asks for as it lights them:
    // fill(row, points, normals) writes a row's points and unit normals, and its colours go to
    // out(row)[0 .. rowLength). The build may call both on any of its threads, several rows at once, so
    // they only read what stays as it is until the call returns, and out gives each row a place of its
    // own. After a cancel it returns false and leaves the rows it did not finish as they were. Here the
    // rows are lit one by one through LightPoints.
    using RowFill = std::function<void(int32_t row, Vec3* points, Vec3* normals)>;
    using RowOut = std::function<uint32_t*(int32_t row)>;
    virtual bool LightRows(int32_t rowCount, int32_t rowLength, const RowFill& fill, const RowOut& out) {
        std::vector<Vec3> points(size_t(std::max(rowLength, 0)));
        std::vector<Vec3> normals(points.size());
        for (int32_t row = 0; row < rowCount && rowLength > 0; ++row) {
            fill(row, points.data(), normals.data());
            if (!LightPoints(points.data(), normals.data(), rowLength, out(row))) {
                return false;
            }
        }
        return true;
    }
};
