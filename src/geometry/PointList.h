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

// The point of the segment a..b nearest to p. The parameter along the segment is written before it is limited
// to [0, 1]; a segment too short to have a direction answers a with parameter 0.
Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, float* parameter = nullptr);
