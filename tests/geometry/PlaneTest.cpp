#include "geometry/Plane.h"

#include "GeometryTestUtil.h"

TEST(Plane, FromPointsFollowsClockwiseWinding) {
    // Clockwise seen from above (from +Y) in the left-handed world: the normal points up.
    Plane plane = Plane::FromPoints(Vec3(0, 2, 0), Vec3(0, 2, 1), Vec3(1, 2, 0));
    ExpectNear(plane.normal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
    EXPECT_FLOAT_EQ(plane.Distance(Vec3(5, 7, -3)), 5.0f);
    ExpectNear(TriangleNormal(Vec3(0, 2, 0), Vec3(1, 2, 0), Vec3(0, 2, 1)), Vec3(0, -1, 0));
}

TEST(Plane, CollinearPointsGiveTheZeroPlane) {
    Plane plane = Plane::FromPoints(Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2));
    EXPECT_EQ(plane.normal, Vec3(0, 0, 0));
    EXPECT_EQ(plane.d, 0.0f);
}

TEST(Plane, PolygonPlaneAgreesWithTheTriangleNormal) {
    // A concave L-shaped floor at height 3, wound like the triangle above.
    std::vector<Vec3> floor = {{0, 3, 0}, {0, 3, 2}, {1, 3, 2}, {1, 3, 1}, {2, 3, 1}, {2, 3, 0}};
    Plane plane = PlaneFromPolygon(floor.data(), static_cast<int>(floor.size()));
    ExpectNear(plane.normal, Vec3(0, 1, 0));
    EXPECT_NEAR(plane.d, -3.0f, 1e-5f);
    ExpectNear(PolygonNormal(floor), TriangleNormal(floor[0], floor[1], floor[2]));

    Plane none = PlaneFromPolygon(floor.data(), 2);
    EXPECT_EQ(none, Plane());
}

TEST(Plane, ReflectMirrorsAtTheSurface) { ExpectNear(ReflectVector(Vec3(0, 1, 0), Vec3(1, -2, 3)), Vec3(1, 2, 3)); }
