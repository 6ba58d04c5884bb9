// Small helpers shared by the view's source files.
#pragma once

#include "geometry/Vector.h"

// The direction of v, or v itself when it is too short to have one.
inline Vec3 UnitOf(const Vec3& v) {
    Vec3 u = v;
    u.Normalize();
    return u;
}
