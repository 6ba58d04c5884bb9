// Comparisons shared by the geometry tests.
#pragma once

#include "geometry/Vector.h"

#include <gtest/gtest.h>

// Compares each axis separately, so the tolerance bounds each component's error and not the
// distance between the points.
inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
