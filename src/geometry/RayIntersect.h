// The plain ray and segment tests that picking is built from: a ray against a triangle, a plane, a box and an
// indexed triangle list, the closest points of two segments, a segment against a plane, and a segment against a
// set of outlines. Every test answers false on a miss and leaves its out values alone, except
// SegmentPlaneIntersection, which zeroes its point.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Plane.h"

#include <cstdint>
#include <span>
#include <vector>

// One-sided: only a triangle whose vertices run clockwise as the ray sees them is hit, which also rejects rays
// parallel to it. Distances are in units of the direction's length. uv receives the barycentric weights of p1
// and p2.
bool RayIntersectsTriangle(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& p0, const Vec3& p1,
                           const Vec3& p2, Vec3* hitPoint = nullptr, Vec2* uv = nullptr);

// The segment start..end against the plane; a segment parallel to it misses.
bool RayIntersectsPlane(const Vec3& start, const Vec3& end, const Plane& plane, Vec3* point = nullptr);

// The slab test with candidate planes. A ray that starts inside the box hits at its origin; a hit at or beyond
// maxDistance misses.
bool RayIntersectsBox(const BoundingBox& box, const Vec3& origin, const Vec3& direction, float maxDistance,
                      Vec3* point = nullptr);

// RayIntersectsTriangle on each triangle of the index list in order; true at the first triangle hit, which
// need not be the nearest. A list whose indices run past the vertices is refused.
bool RayHitsMesh(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<const Vec3> vertices,
                 std::span<const std::uint16_t> indices, Vec3* point = nullptr);

// Where the line through a and b meets the plane, without limiting it to the segment; false with the point
// (0, 0, 0) when the line runs parallel to the plane.
bool SegmentPlaneIntersection(const Vec3& a, const Vec3& b, const Plane& plane, Vec3& point);

// The closest points of the infinite lines through a0, a1 and b0, b1, with their parameters along each line (0 at
// the first point, 1 at the second, any value beyond). False for a degenerate segment or two parallel ones.
bool ClosestPointsOfLines(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, Vec3& pointOnA,
                          Vec3& pointOnB, float& paramA, float& paramB);
// The closest points of the lines through the two segments, with each parameter then limited to 0..1 on its own
// (close enough for picking, though not the exact closest points of the segments when those lie at their ends).
// False for a degenerate segment or two parallel ones.
bool ClosestPointsOfSegments(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, Vec3& pointOnA,
                             Vec3& pointOnB, float& paramA, float& paramB);

// The segment origin..end against every edge of the lists, each taken as a closed loop. An edge counts when it
// really meets the segment; the meeting point nearest the origin whose squared distance is below the given one
// replaces point and distanceSquared. True when anything was replaced.
bool RayHitsPolylines(const Vec3& origin, const Vec3& end, std::span<const std::vector<Vec3>> lists, Vec3& point,
                      float& distanceSquared);
