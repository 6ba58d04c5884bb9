/*
 * Builds boxes by starting from the inverted empty box and extending it point by point. AddPoints,
 * BoundsOfPoints and SceneBounds all go through Extend, so they share its rules: no points leave
 * the box empty, and a NaN coordinate changes nothing on its axis.
 */
#include "geometry/BoundingBox.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"

BoundingBox::BoundingBox() { Reset(); }

void BoundingBox::Reset() {
    min = {FarValue, FarValue, FarValue};
    max = {-FarValue, -FarValue, -FarValue};
}

void BoundingBox::Extend(const Vec3& point) {
    if (point.x < min.x) {
        min.x = point.x;
    }
    if (point.y < min.y) {
        min.y = point.y;
    }
    if (point.z < min.z) {
        min.z = point.z;
    }
    // Not an else of the min tests: the first point put into an empty box must set both corners.
    if (point.x > max.x) {
        max.x = point.x;
    }
    if (point.y > max.y) {
        max.y = point.y;
    }
    if (point.z > max.z) {
        max.z = point.z;
    }
}

void BoundingBox::AddPoints(const std::vector<Vec3>& points) {
    for (const Vec3& point : points) {
        Extend(point);
    }
}

bool BoundingBox::Overlaps(const BoundingBox& other) const {
    // Two boxes are apart exactly when a gap separates them on at least one axis.
    return !(other.min.x > max.x || min.x > other.max.x || other.min.y > max.y || min.y > other.max.y ||
             other.min.z > max.z || min.z > other.max.z);
}

bool BoundingBox::IsValid() const { return max.x >= min.x && max.y >= min.y && max.z >= min.z; }

bool BoxContains(const BoundingBox& box, const Vec3& point) {
    return point.x >= box.min.x && point.x <= box.max.x && point.y >= box.min.y && point.y <= box.max.y &&
           point.z >= box.min.z && point.z <= box.max.z;
}

BoundingBox BoundsOfPoints(const std::vector<Vec3>& points) {
    BoundingBox box;
    box.AddPoints(points);
    return box;
}

void SceneBounds(BoundingBox& box, const Matrix& matrix, Vec3* corners) {
    Vec3 scratch[8];
    Vec3* out = corners ? corners : scratch;
    const Vec3 lo = box.min;
    const Vec3 hi = box.max;
    out[0] = {lo.x, lo.y, lo.z};
    out[1] = {lo.x, lo.y, hi.z};
    out[2] = {hi.x, lo.y, hi.z};
    out[3] = {hi.x, lo.y, lo.z};
    for (int i = 0; i < 4; ++i) {
        // The top face repeats the x and z of the bottom face, so corner i + 4 lies straight above
        // corner i.
        out[i + 4] = {out[i].x, hi.y, out[i].z};
    }
    matrix.TransformPoints(out, 8);
    // The old extents must go first, or the result would also enclose the untransformed box.
    box.Reset();
    for (int i = 0; i < 8; ++i) {
        box.Extend(out[i]);
    }
}
