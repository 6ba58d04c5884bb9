/*
 * Squared distances stay separate from the square root, so comparisons can skip it.
 */
#include "geometry/Vector.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"

#include <cmath>

static_assert(Vec3::ShortestNormalized == Tolerance);

float Vec2::DistanceSquared(const Vec2& o) const {
    float dx = x - o.x;
    float dy = y - o.y;
    return dx * dx + dy * dy;
}

// A zero divisor raises no error: components become infinite or NaN.
Vec3 Vec3::DivScalar(float s) const { return MulScalar(1.0f / s); }

float Vec3::Distance(const Vec3& p) const { return std::sqrt(DistanceSquared(p)); }

float Vec3::DistanceSquared(const Vec3& p) const { return Subtract(p).LengthSquared(); }
