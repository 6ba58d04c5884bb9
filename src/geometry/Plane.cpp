/*
 * Builds triangle and polygon planes with d set to minus the normal's dot product with a point of
 * the shape, so that the distance there is 0.
 */
#include "geometry/Plane.h"

#include "geometry/Constants.h"

#include <cmath>

Vec3 TriangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 normal = p2.Subtract(p0).Cross(p0.Subtract(p1));
    normal.Normalize();
    return normal;
}

Plane Plane::FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 normal = TriangleNormal(p0, p1, p2);
    return Plane(normal, -normal.Dot(p0));
}

Plane PlaneFromPolygon(const Vec3* points, int count) {
    if (count < 3) {
        return Plane();
    }
    // Each edge adds its share, so the starting corner does not matter and n is as long as twice
    // the polygon's area: 2 for a unit square.
    Vec3 n;
    for (int i = 0; i < count; ++i) {
        const Vec3& pi = points[i];
        const Vec3& pj = points[(i + 1) % count];
        n.x += (pi.y - pj.y) * (pi.z + pj.z);
        n.y += (pi.z - pj.z) * (pi.x + pj.x);
        n.z += (pi.x - pj.x) * (pi.y + pj.y);
    }
    // d comes from the unscaled n, so both are divided by the same length. At or below the
    // tolerance both stay unscaled.
    Plane plane(n, -n.Dot(points[0]));
    float length = n.Length();
    if (length > Tolerance) {
        plane.normal = n.DivScalar(length);
        plane.d /= length;
    }
    return plane;
}

Vec3 PolygonNormal(const std::vector<Vec3>& points) {
    return PlaneFromPolygon(points.data(), static_cast<int>(points.size())).normal;
}

Vec3 ReflectVector(const Vec3& normal, const Vec3& v) { return v.Subtract(normal.MulScalar(2.0f * v.Dot(normal))); }
