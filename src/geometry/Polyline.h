// A list of points with a closed flag and its length: the generated curve of every outline, and the
// outlines, edges and labels that objects keep of their own. Every operation that changes the points
// keeps the length up to date. Drawing belongs to the render context's floor.
#pragma once

#include "geometry/Plane.h"
#include "geometry/Rect.h"
#include "geometry/Spline.h"
#include "geometry/Vector.h"

#include <vector>

struct Matrix;

class Polyline {
public:
    // A new polyline is closed and empty.
    Polyline() = default;

    // The spline through the control points, sampled with SplineSamplesPerSegment per segment.
    void SetSpline(const std::vector<Vec3>& controlPoints, const float* sharpness, const Matrix* matrix, bool closed_,
                   DrapeMode drape);
    // The points transformed by the matrix.
    void SetTransformed(const std::vector<Vec3>& source, const Matrix& matrix, bool closed_);
    void UpdateLength();
    // Clips the points in place against the planes (as a polygon when closed).
    void ClipToPlanes(const Plane* planes, int planeCount);
    // Whether the ground position (x, z) lies inside; always false for an open polyline.
    bool Contains(const Vec2& point) const;
    // The screen rectangle of the points; false when there are none or it is empty or off the view,
    // and then the rectangle is left alone.
    bool ScreenRect(Rect* rect) const;

    // The distance from p to the nearest point of the polyline (FarValue for no segment). The insert
    // index names the control point before which a point would go, counting SplineSamplesPerSegment
    // samples per control segment.
    float NearestPoint(const Vec3& p, Vec3* nearest = nullptr, int* insertIndex = nullptr) const;
    // The smallest distance between the ray segment and the polyline's segments, the two closest
    // points and the insert index as above; FarValue when no pair of segments qualifies.
    float NearestToRay(const Vec3& rayOrigin, const Vec3& rayEnd, Vec3* onRay, Vec3* onPolyline,
                       int* insertIndex = nullptr) const;
    // NearestPoint, accepted only when p and the nearest point lie within 8 pixels of each other on
    // the screen; FarValue when refused or empty.
    float PickNearPoint(const Vec3& p, Vec3* nearest = nullptr, int* insertIndex = nullptr) const;
    // NearestToRay, accepted only when its two closest points lie within 8 pixels on the screen; the
    // point on the polyline is written only then.
    float PickNearRay(const Vec3& rayOrigin, const Vec3& rayEnd, Vec3* onPolyline, int* insertIndex = nullptr) const;

    std::vector<Vec3> points;
    bool closed = true;
    float length = 0.0f;

private:
    int InsertIndexOfSegment(int segment) const;
    // Calls visit (start, end, segment index) for every segment, the closing one included when closed.
    template <class Visit> void ForEachSegment(Visit visit) const;
};

// A curve is picked within 8 pixels of the cursor (squared screen distance below 64).
constexpr float CurvePickPixelsSquared = 64.0f;
