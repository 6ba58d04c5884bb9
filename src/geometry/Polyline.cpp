// Polyline maintenance, nearest-point queries and screen picking.
#include "geometry/Polyline.h"

#include "geometry/Clip.h"
#include "geometry/Constants.h"
#include "geometry/Matrix.h"
#include "geometry/PointList.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScreenProjection.h"

#include <cmath>

void Polyline::SetSpline(const std::vector<Vec3>& controlPoints, const float* sharpness, const Matrix* matrix,
                         bool closed_, DrapeMode drape) {
    // The flag is set first because UpdateLength reads it to decide whether the closing segment
    // counts.
    closed = closed_;
    SampleSpline(controlPoints, sharpness, points, closed, matrix, drape, SplineSamplesPerSegment);
    UpdateLength();
}

void Polyline::SetTransformed(const std::vector<Vec3>& source, const Matrix& matrix, bool closed_) {
    closed = closed_;
    points = source;
    matrix.TransformPoints(points.data(), static_cast<int>(points.size()));
    UpdateLength();
}

void Polyline::UpdateLength() { length = PathLength(points, closed); }

// Clipping can move, add or drop points, so the stored length is measured again afterwards.
void Polyline::ClipToPlanes(const Plane* planes, int planeCount) {
    if (closed) {
        ClipClosedPointsToPlanes(points, planes, planeCount);
    } else {
        ClipOpenPointsToPlanes(points, planes, planeCount);
    }
    UpdateLength();
}

// An open polyline contains nothing. The point's y is compared with world z.
bool Polyline::Contains(const Vec2& point) const { return closed && PointInPolygonXZ(points, point); }

// False for an empty list or a failed projection, and the caller's rect is then left as it was.
bool Polyline::ScreenRect(Rect* rect) const {
    if (points.empty()) {
        return false;
    }
    Rect r;
    if (!ProjectToScreenRect(Matrix::Identity(), points.data(), static_cast<int>(points.size()), sizeof(Vec3), r)) {
        return false;
    }
    if (rect != nullptr) {
        *rect = r;
    }
    return true;
}

// Visits the segments in list order with the index of their first point. A closed list ends with
// the segment from point n - 1 back to point 0, so four points give indices 0 to 3, and a single
// point gives one segment of no length.
template <class Visit> void Polyline::ForEachSegment(Visit visit) const {
    const int n = static_cast<int>(points.size());
    for (int i = 0; i + 1 < n; ++i) {
        visit(points[static_cast<size_t>(i)], points[static_cast<size_t>(i + 1)], i);
    }
    if (closed && n > 0) {
        visit(points[static_cast<size_t>(n - 1)], points[0], n - 1);
    }
}

// Turns a sampled segment into a position among the control points: the first
// SplineSamplesPerSegment segments give 1, the next ones 2, and so on, limited to the number of
// points.
int Polyline::InsertIndexOfSegment(int segment) const {
    const int n = static_cast<int>(points.size());
    const int index = segment / SplineSamplesPerSegment + 1;
    return index > n ? n : index;
}

float Polyline::NearestPoint(const Vec3& p, Vec3* nearest, int* insertIndex) const {
    float best = FarValue;
    int bestSegment = -1;
    Vec3 bestPoint;
    ForEachSegment([&](const Vec3& a, const Vec3& b, int segment) {
        const Vec3 c = ClosestPointOnSegment(p, a, b);
        const float distance = c.Distance(p);
        // Strictly less, so at a corner shared by two equally near segments the earlier one
        // decides the insert index.
        if (distance < best) {
            best = distance;
            bestSegment = segment;
            bestPoint = c;
        }
    });
    // With no segment nearer than FarValue the insert index becomes 0 and nearest is not written.
    if (bestSegment < 0) {
        if (insertIndex != nullptr) {
            *insertIndex = 0;
        }
        return FarValue;
    }
    if (nearest != nullptr) {
        *nearest = bestPoint;
    }
    if (insertIndex != nullptr) {
        *insertIndex = InsertIndexOfSegment(bestSegment);
    }
    return best;
}

float Polyline::NearestToRay(const Vec3& rayOrigin, const Vec3& rayEnd, Vec3* onRay, Vec3* onPolyline,
                             int* insertIndex) const {
    // Squared distances are compared and the root is taken once at the end. Starting at FarValue,
    // 9999999, means that only segments closer than about 3162 count.
    float bestSquared = FarValue;
    int bestSegment = -1;
    Vec3 bestOnRay;
    Vec3 bestOnPolyline;
    ForEachSegment([&](const Vec3& a, const Vec3& b, int segment) {
        Vec3 pointOnRay;
        Vec3 pointOnSegment;
        float paramRay = 0.0f;
        float paramSegment = 0.0f;
        if (!ClosestPointsOfSegments(rayOrigin, rayEnd, a, b, pointOnRay, pointOnSegment, paramRay, paramSegment)) {
            // Leaves only this visit; the walk goes on with the next segment.
            return;
        }
        const float squared = pointOnRay.DistanceSquared(pointOnSegment);
        if (squared < bestSquared) {
            bestSquared = squared;
            bestSegment = segment;
            bestOnRay = pointOnRay;
            bestOnPolyline = pointOnSegment;
        }
    });
    // None of the outputs is written here, unlike in NearestPoint, which sets the insert index to
    // 0.
    if (bestSegment < 0) {
        return FarValue;
    }
    if (onRay != nullptr) {
        *onRay = bestOnRay;
    }
    if (onPolyline != nullptr) {
        *onPolyline = bestOnPolyline;
    }
    if (insertIndex != nullptr) {
        *insertIndex = InsertIndexOfSegment(bestSegment);
    }
    return std::sqrt(bestSquared);
}

float Polyline::PickNearPoint(const Vec3& p, Vec3* nearest, int* insertIndex) const {
    Vec3 c;
    const float distance = NearestPoint(p, &c, insertIndex);
    // The nearest point is chosen by world distance and only then tested on screen. The FarValue
    // check comes first because c is not set without a hit, and the negated comparison also
    // rejects a distance that is not a number. The insert index may already be written when the
    // pick fails.
    if (distance >= FarValue || !(ScreenDistanceSquared(p, c) < CurvePickPixelsSquared)) {
        return FarValue;
    }
    if (nearest != nullptr) {
        *nearest = c;
    }
    return distance;
}

float Polyline::PickNearRay(const Vec3& rayOrigin, const Vec3& rayEnd, Vec3* onPolyline, int* insertIndex) const {
    Vec3 onRay;
    Vec3 onCurve;
    const float distance = NearestToRay(rayOrigin, rayEnd, &onRay, &onCurve, insertIndex);
    // The pixel test measures between the closest points on the ray and on the curve, while the
    // returned value stays the world distance between them.
    if (distance >= FarValue || !(ScreenDistanceSquared(onRay, onCurve) < CurvePickPixelsSquared)) {
        return FarValue;
    }
    if (onPolyline != nullptr) {
        *onPolyline = onCurve;
    }
    return distance;
}
