// Free functions on lists of points shared by the shapes built from them: the length of a path, the point at a
// distance along it, and the nearest point of a segment.
#pragma once

#include "geometry/Vector.h"

#include <vector>

// The sum of the segment lengths, with the closing segment when the list is closed and not empty.
float PathLength(const std::vector<Vec3>& points, bool closed);

// The point at a distance along the list. The walk starts at the segment the caller reached last time (segment,
// with startDistance the distance at its start) and leaves the reached segment there, so that growing distances
// walk the list only once. Beyond its end an open list answers its last point; a closed list goes round once
// more from the start (the distance is not reduced by the length) and then answers its last point.
void PointAtDistance(const std::vector<Vec3>& points, float distance, Vec3& out, int& segment, float& startDistance,
                     bool closed);

// Walks two open rails side by side in `rows` steps (at least 2): step r calls visit(r, fraction, a, b) with the
// points at the same fraction (r / (rows - 1), accumulated) of each rail's given length.
template <typename Visit>
void WalkRails(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, float lengthA, float lengthB, int rows,
               Visit visit) {
    int segmentA = 0;
    int segmentB = 0;
    float startA = 0.0f;
    float startB = 0.0f;
    const float step = 1.0f / float(rows - 1);
    float fraction = 0.0f;
    for (int r = 0; r < rows; ++r, fraction += step) {
        Vec3 a;
        Vec3 b;
        PointAtDistance(railA, fraction * lengthA, a, segmentA, startA, false);
        PointAtDistance(railB, fraction * lengthB, b, segmentB, startB, false);
        visit(r, fraction, a, b);
    }
}

// The point of the segment a..b nearest to p. The parameter along the segment is written before it is limited
// to [0, 1]; a segment too short to have a direction answers a with parameter 0.
Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, float* parameter = nullptr);
