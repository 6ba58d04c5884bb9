// Free functions on point lists that objects, tools, animals and camera paths share: lengths, the
// point at a distance along a list, the point-in-polygon test and area in the ground plane, and the
// nearest point of a segment.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>
#include <vector>

// The sum of the segment lengths, with the closing segment when closed; 0 for no points.
float PathLength(const std::vector<Vec3>& points, bool closed);
float PathLengthOfArray(const Vec3* points, int count, bool closed);

// The point at distance s along the list. The walk continues from the segment the caller reached last
// time: segmentIndex and startDistance (the distance at the start of that segment) are read and left
// updated, so growing distances walk the list once. Past the end an open list answers its last point;
// a closed list goes round once more from its first point, then answers its last point.
Vec3 PointAtDistance(const std::vector<Vec3>& points, float s, int& segmentIndex, float& startDistance, bool closed);

// The crossing-number test in the ground plane (x, z); false for fewer than 3 points.
bool PointInPolygonXZ(const std::vector<Vec3>& points, const Vec2& point);

// The same test for the points of many rows, the rows taken in turn with z rising: each row finds the edges
// that cross it among those that reach its height, and each point counts them by a search among their
// crossings, so a row costs the time of its crossings and its points rather than all the edges for every
// point. Gives exactly the answers of PointInPolygonXZ.
class PolygonRowSweep {
public:
    explicit PolygonRowSweep(const std::vector<Vec3>& points);
    // For each of count positions (xs[i], z), xs rising, whether it lies inside: inside[i] is 1 or 0. A z
    // below the one before starts the sweep again from the lowest edge.
    void Row(float z, const float* xs, int count, uint8_t* inside);

private:
    // An edge between the heights low and high, from one point to the next in outline order, its ends as
    // (x, z).
    struct Edge {
        float low;
        float high;
        Vec2 from;
        Vec2 to;
    };
    // Every edge that is not level, in order of its lower end, and the first of them not yet taken.
    std::vector<Edge> edges;
    size_t next = 0;
    float lastZ = 0.0f;
    // The edges taken whose upper end the rows have not passed, and one row's crossings.
    std::vector<Edge> active;
    std::vector<float> limits;
};

// The absolute area in the ground plane of the closed polygon.
float PolygonArea(const std::vector<Vec3>& points);

// The point of segment a..b nearest to p. The parameter along the segment is written before it is
// limited to 0..1; for a segment shorter than the tolerance the result is a with parameter 0.
Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, float* parameter = nullptr);

// Erases one element keeping the order; an index outside the list does nothing.
void RemoveVec3At(std::vector<Vec3>& points, int index);
// Appends the point and returns its index.
int PushBackIndex(std::vector<Vec3>& points, const Vec3& point);
