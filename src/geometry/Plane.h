// Planes and the normals of triangles and polygons. A point's signed distance to a plane is normal.p + d; the
// side where it is >= 0 is the one that clipping keeps. Seen from the side its normal points to, a triangle's
// vertices run clockwise in the left-handed world.
#pragma once

#include "geometry/Vector.h"

#include <vector>

struct Plane {
    Vec3 normal;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vec3& normal_, float d_) : normal(normal_), d(d_) {}

    // The plane through three points with the normal of TriangleNormal; three collinear points give the zero
    // normal and d = 0.
    static Plane FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2);

    float Distance(const Vec3& p) const { return normal.Dot(p) + d; }

    bool operator==(const Plane&) const = default;
};

// (p2 - p0) x (p0 - p1), normalised unless it is too short to be.
Vec3 TriangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2);

// The plane of a polygon of three or more points by Newell's method, so that nearly planar and concave
// polygons still get a sound normal; all zeros for fewer than three points.
Plane PlaneFromPolygon(const Vec3* points, int count);
Vec3 PolygonNormal(const std::vector<Vec3>& points);

// v mirrored at a surface with the given unit normal.
Vec3 ReflectVector(const Vec3& normal, const Vec3& v);
