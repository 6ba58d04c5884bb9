// What the house, its shell and its wall objects share inside the folder: the outward normal of a wall and
// the degree conversions. Private to the folder.
#pragma once

#include "geometry/Vector.h"

namespace Buildings {

constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.295776f;

// The horizontal unit normal of the wall from a to b that points out of a footprint running clockwise seen
// from above: the wall's direction crossed with up. Zero for a wall of no horizontal length.
inline Vec3 OutwardNormal(const Vec3& a, const Vec3& b) {
    Vec3 along(b.x - a.x, 0.0f, b.z - a.z);
    along.Normalize();
    Vec3 normal = along.Cross(Vec3(0.0f, 1.0f, 0.0f));
    normal.Normalize();
    return normal;
}

} // namespace Buildings
