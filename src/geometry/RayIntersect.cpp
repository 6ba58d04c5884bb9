/*
 * Finds where rays and segments meet shapes by solving for a parameter along them and checking it
 * against the allowed range. The functions share no state and build on one another: the mesh test
 * runs the triangle test on index triples until one hits, and the outline test runs the segment
 * test on each edge, which in turn limits what the line test found. Divisors are compared with
 * Tolerance before they are used, so near-parallel input is a miss.
 */
#include "geometry/RayIntersect.h"

#include "geometry/Constants.h"
#include "platform/system/Diagnostics.h"

#include <cmath>

// Solves origin + t * direction = p0 + u * e1 + v * e2, keeping u and v multiplied by det so that
// a miss on either costs no division. With p0 (0, 0, 0), p1 (1, 0, 0), p2 (0, 1, 0), origin (0.25,
// 0.5, 2) and direction (0, 0, -1), det is 1, u 0.25, v 0.5 and t 2.
bool RayIntersectsTriangle(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& p0, const Vec3& p1,
                           const Vec3& p2, Vec3* hitPoint, Vec2* uv) {
    const Vec3 e1 = p1.Subtract(p0);
    const Vec3 e2 = p2.Subtract(p0);
    const Vec3 p = direction.Cross(e2);
    const float det = e1.Dot(p);
    // Past this test det is positive, which the comparisons of u and v with det below rely on.
    if (det < Tolerance) {
        return false;
    }
    const Vec3 s = origin.Subtract(p0);
    float u = s.Dot(p);
    if (u < 0 || u > det) {
        return false;
    }
    const Vec3 q = s.Cross(e1);
    float v = direction.Dot(q);
    if (v < 0 || u + v > det) {
        return false;
    }
    const float t = e2.Dot(q) / det;
    if (t < 0 || t > maxDistance) {
        return false;
    }
    if (hitPoint) {
        *hitPoint = origin.Add(direction.MulScalar(t));
    }
    if (uv) {
        *uv = Vec2(u / det, v / det);
    }
    return true;
}

bool RayIntersectsPlane(const Vec3& start, const Vec3& end, const Plane& plane, Vec3* point) {
    const Vec3 dir = end.Subtract(start);
    const float f = dir.Dot(plane.normal);
    if (std::fabs(f) < Tolerance) {
        return false;
    }
    // From normal.Dot(p) + d = 0 at p = start + t * dir. For the plane y = 0 and a segment from y
    // = 3 to y = -1, f is -4 and t is 0.75.
    const float t = (-plane.d - plane.normal.Dot(start)) / f;
    if (t < 0 || t > 1) {
        return false;
    }
    if (point) {
        *point = start.Add(dir.MulScalar(t));
    }
    return true;
}

bool RayIntersectsBox(const BoundingBox& box, const Vec3& origin, const Vec3& direction, float maxDistance,
                      Vec3* point) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float dir[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};

    // On each axis the ray can enter only through the plane on the side of the box where its origin lies.
    float candidate[3] = {};
    bool hasCandidate[3] = {};
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        if (o[axis] < lo[axis]) {
            candidate[axis] = lo[axis];
            hasCandidate[axis] = true;
            inside = false;
        } else if (o[axis] > hi[axis]) {
            candidate[axis] = hi[axis];
            hasCandidate[axis] = true;
            inside = false;
        }
    }
    if (inside) {
        if (point) {
            *point = origin;
        }
        return true;
    }

    // The entry plane is the one reached last; on equal distances the lower axis wins.
    int best = 0;
    float bestT = -1;
    for (int axis = 0; axis < 3; ++axis) {
        float t = -1;
        // An axis the ray hardly moves along keeps t at -1; if its origin is outside there, the
        // range check on the hit point decides.
        if (hasCandidate[axis] && std::fabs(dir[axis]) > Tolerance) {
            t = (candidate[axis] - o[axis]) / dir[axis];
        }
        if (axis == 0 || t > bestT) {
            best = axis;
            bestT = t;
        }
    }
    // A negative bestT means the box lies behind the ray or no entry plane can be reached.
    if (bestT < Tolerance || bestT >= maxDistance) {
        return false;
    }

    float hit[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == best) {
            // Taken from the plane itself, so rounding cannot move the hit off the face. For a box
            // from 0 to 1 on each axis, origin (-1, -2, 0.5) and direction (1, 2.5, 0), t is 1 on
            // x and 0.8 on y; x wins and the hit is (0, 0.5, 0.5).
            hit[axis] = candidate[axis];
            continue;
        }
        hit[axis] = o[axis] + dir[axis] * bestT;
        if (hit[axis] < lo[axis] || hit[axis] > hi[axis]) {
            return false;
        }
    }
    if (point) {
        *point = Vec3(hit[0], hit[1], hit[2]);
    }
    return true;
}

bool RayHitsMesh(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<const Vec3> vertices,
                 std::span<const std::uint16_t> indices, Vec3* point) {
    // One or two indices left over at the end form no triangle and are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint16_t a = indices[i];
        const std::uint16_t b = indices[i + 1];
        const std::uint16_t c = indices[i + 2];
        // Checked before the vertices are read, because indexing a span does not check its bounds.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            Platform::Logf("RayHitsMesh: triangle %zu refers to a vertex past the %zu there are", i / 3,
                           vertices.size());
            return false;
        }
        if (RayIntersectsTriangle(origin, direction, maxDistance, vertices[a], vertices[b], vertices[c], point)) {
            return true;
        }
    }
    return false;
}

bool SegmentPlaneIntersection(const Vec3& a, const Vec3& b, const Plane& plane, Vec3& point) {
    const float denominator = plane.normal.Dot(a.Subtract(b));
    if (std::fabs(denominator) <= Tolerance) {
        point = Vec3();
        return false;
    }
    // Left unlimited on purpose of the line test: distances of 3 at a and 1 at b give t = 3 / 2 =
    // 1.5, a point beyond b.
    const float t = plane.Distance(a) / denominator;
    point = a.Add(b.Subtract(a).MulScalar(t));
    return true;
}

namespace {

bool IsDegenerate(const Vec3& d) {
    return std::fabs(d.x) < Tolerance && std::fabs(d.y) < Tolerance && std::fabs(d.z) < Tolerance;
}

float LimitToUnit(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

} // namespace

bool ClosestPointsOfLines(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, Vec3& pointOnA,
                          Vec3& pointOnB, float& paramA, float& paramB) {
    const Vec3 d2 = b1.Subtract(b0);
    if (IsDegenerate(d2)) {
        return false;
    }
    const Vec3 d1 = a1.Subtract(a0);
    if (IsDegenerate(d1)) {
        return false;
    }
    const Vec3 w = a0.Subtract(b0);
    const float s = d1.Dot(d2);
    const float u = d2.Dot(d2);
    // The squared length of the cross product of d1 and d2, zero for parallel lines. It grows with
    // both lengths, so the cut-off below is not a fixed angle.
    const float v = d1.Dot(d1) * u - s * s;
    if (std::fabs(v) < Tolerance) {
        return false;
    }
    const float x = d2.Dot(w);
    // Both parameters follow from the connecting line being perpendicular to d1 and d2. For A from
    // (0, 0, 0) to (2, 0, 0) and B from (1, -1, 1) to (1, 3, 1), s is 0, u 16, v 64 and x 4,
    // giving paramA 0.5 and paramB 0.25.
    paramA = (s * x - d1.Dot(w) * u) / v;
    paramB = (paramA * s + x) / u;
    pointOnA = a0.Add(d1.MulScalar(paramA));
    pointOnB = b0.Add(d2.MulScalar(paramB));
    return true;
}

bool ClosestPointsOfSegments(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, Vec3& pointOnA,
                             Vec3& pointOnB, float& paramA, float& paramB) {
    if (!ClosestPointsOfLines(a0, a1, b0, b1, pointOnA, pointOnB, paramA, paramB)) {
        return false;
    }
    paramA = LimitToUnit(paramA);
    paramB = LimitToUnit(paramB);
    // The points from the line test belong to the unlimited parameters, so they are computed
    // again.
    pointOnA = a0.Add(a1.Subtract(a0).MulScalar(paramA));
    pointOnB = b0.Add(b1.Subtract(b0).MulScalar(paramB));
    return true;
}

// The caller must set distanceSquared beforehand, since it is the limit that a first hit has to
// beat.
bool RayHitsPolylines(const Vec3& origin, const Vec3& end, std::span<const std::vector<Vec3>> lists, Vec3& point,
                      float& distanceSquared) {
    bool replaced = false;
    auto testEdge = [&](const Vec3& from, const Vec3& to) {
        Vec3 onRay;
        Vec3 onEdge;
        float rayParam = 0;
        float edgeParam = 0;
        if (!ClosestPointsOfSegments(origin, end, from, to, onRay, onEdge, rayParam, edgeParam)) {
            return;
        }
        // Compares a squared gap, so the gap itself may reach up to the square root of Tolerance.
        if (onRay.DistanceSquared(onEdge) >= Tolerance) {
            return;
        }
        const float d = origin.DistanceSquared(onRay);
        // Strictly nearer, so of two equally distant meetings the earlier edge keeps its place.
        if (d < distanceSquared) {
            distanceSquared = d;
            point = onRay;
            replaced = true;
        }
    };
    for (const std::vector<Vec3>& list : lists) {
        if (list.empty()) {
            continue;
        }
        for (size_t i = 1; i < list.size(); ++i) {
            testEdge(list[i - 1], list[i]);
        }
        // Every list is a closed loop here, whether its owner draws it closed or not.
        testEdge(list.back(), list.front());
    }
    return replaced;
}
