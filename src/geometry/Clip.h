// Clipping of points, segments, open point lists and closed polygons against planes. A point is inside when its
// signed distance to the plane is >= 0; against several planes the kept region is the intersection of their
// inside halves.
#pragma once

#include "geometry/Forward.h"
#include "geometry/Plane.h"

#include <vector>

// -1 below -Tolerance, 1 above Tolerance, else 0.
int Sign(float x);

// One plane against an open list. Where the list leaves and re-enters the inside, the result joins the exit and
// entry crossings into one chain. The output needs room for 2 x count - 1 points; returns the count written.
int ClipPolylineToPlane(const Vec3* in, int count, Vec3* out, const Plane& plane);
// One Sutherland-Hodgman step against a closed polygon. The output needs room for 2 x count points.
int ClipPolygonToPlane(Vec3* out, const Plane& plane, const Vec3* in, int count);

// Several planes in turn, the result in the output array. A list that drops below two points (open) or three
// (closed), or whose clipped form would not fit the output, comes back as 0. The input is left as it was.
int ClipPolylineToPlanes(const Vec3* in, int count, Vec3* out, int outCapacity, const Plane* planes, int planeCount);
int ClipPolygonToPlanes(const Vec3* in, int count, Vec3* out, int outCapacity, const Plane* planes, int planeCount);

// Clips the segment a..b, moving the end that lies outside onto the plane; clipped tells whether an end moved.
// Ends within Tolerance of the plane count as on it: a segment lying in the plane is inside, one that only
// touches it from outside is not. Returns false when nothing of the segment is inside.
bool ClipSegmentToPlane(Vec3& a, Vec3& b, const Plane& plane, bool& clipped);
// The same against each plane in turn; true with no planes, and clipped tells whether any plane moved an end.
bool ClipSegmentToPlanes(Vec3& a, Vec3& b, const Plane* planes, int planeCount, bool& clipped);

// The four planes that keep x in [margin, width - margin] and z in [margin, height - margin] of the rectangle;
// only its size counts, since the grids that use it start at their origin. In order: far z, near z, low x,
// high x.
void RectSidePlanes(const Rect& rect, float margin, Plane planes[4]);

// Clip a point list in place; a list left with fewer than two points (open) or three (closed) is emptied and
// the result is false.
bool ClipOpenPointsToPlanes(std::vector<Vec3>& points, const Plane* planes, int planeCount);
bool ClipClosedPointsToPlanes(std::vector<Vec3>& points, const Plane* planes, int planeCount);
