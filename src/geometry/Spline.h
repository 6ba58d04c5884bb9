// The outline spline: cubic Hermite (cardinal) segments through control points, with a sharpness per
// point that shortens the tangent there (0 gives the Catmull-Rom tangent, 1 a sharp corner), sampled
// into point lists for outlines, ribbons, camera paths and walls.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Vector.h"

#include <vector>

// How sampled points take their height: kept as they are, put on the terrain, or put on the terrain
// and every object on it.
enum class DrapeMode : int { None = 0, Terrain = 1, TerrainAndObjects = 2 };

// The height of the ground under a point, as the document answers it. Installed by the scene; while
// none is installed, draped samples keep their height.
class SurfaceProbe {
public:
    virtual ~SurfaceProbe() = default;
    virtual float SurfaceHeightAt(const Vec3& position, DrapeMode mode) = 0;
};
void SetSurfaceProbe(SurfaceProbe* probe);
SurfaceProbe* GetSurfaceProbe();
// The height of the surface under the position for a drape mode other than None; y itself otherwise
// or without a probe.
float DrapedHeight(const Vec3& position, DrapeMode mode);

// Outlines sample this many points per segment; the joints appear twice, as the last sample of one
// segment and the first of the next.
constexpr int SplineSamplesPerSegment = 32;

// The point at t (0..1) of the Hermite segment from p1 to p2 whose tangents come from the neighbours
// p0 and p3, shortened by the sharpness at p1 and at p2.
Vec3 CardinalSplinePoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t, float sharpness1,
                         float sharpness2);

// Samples the spline through the points into out (which is cleared first): n segments when closed,
// n - 1 when open (the end points stand in for their missing neighbours), samplesPerSegment samples
// each from t = 0 to 1 inclusive. The sharpness array (one per point, or null for 0 everywhere) and
// the matrix (or null) apply to every segment; with a drape mode each sample takes the surface height.
void SampleSpline(const std::vector<Vec3>& points, const float* sharpness, std::vector<Vec3>& out, bool closed,
                  const Matrix* matrix, DrapeMode drape, int samplesPerSegment);
