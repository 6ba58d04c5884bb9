// The axis-aligned box. The empty box has its corners at +FarValue and -FarValue, so that extending it by any
// point makes that point the box.
#pragma once

#include "geometry/Vector.h"

#include <vector>

struct Matrix;

struct BoundingBox {
    Vec3 min;
    Vec3 max;

    // The empty box.
    BoundingBox();
    BoundingBox(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    void Reset();
    void Extend(const Vec3& point);
    void AddPoints(const std::vector<Vec3>& points);
    // Boxes that only touch overlap.
    bool Overlaps(const BoundingBox& other) const;
    Vec3 GetCenter() const { return min.Add(max).MulScalar(0.5f); }
    Vec3 GetSize() const { return max.Subtract(min); }
    // max >= min on every axis; false for the empty box.
    bool IsValid() const;

    bool operator==(const BoundingBox&) const = default;
};

// Whether the point lies in the box on all three axes, its faces included; never in the empty box.
bool BoxContains(const BoundingBox& box, const Vec3& point);
BoundingBox BoundsOfPoints(const std::vector<Vec3>& points);

// Turns the box into the axis-aligned bounds of itself transformed by the matrix. The eight transformed corners
// are written to corners when given: the bottom face (min.y) as (min.x, min.z), (min.x, max.z), (max.x, max.z),
// (max.x, min.z), then the top face (max.y) in the same order.
void SceneBounds(BoundingBox& box, const Matrix& matrix, Vec3* corners = nullptr);
