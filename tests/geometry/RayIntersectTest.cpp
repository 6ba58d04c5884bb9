#include "geometry/RayIntersect.h"

#include "geometry/Constants.h"
#include "GeometryTestUtil.h"

namespace {

// A triangle on the ground whose normal points up: clockwise as seen from above.
const Vec3 T0(0, 0, 0);
const Vec3 T1(0, 0, 4);
const Vec3 T2(4, 0, 0);
const Vec3 Down(0, -1, 0);

} // namespace

TEST(RayIntersect, TriangleIsHitFromItsFrontOnly) {
    Vec3 hit;
    Vec2 uv;
    ASSERT_TRUE(RayIntersectsTriangle(Vec3(1, 5, 2), Down, 10, T0, T1, T2, &hit, &uv));
    ExpectNear(hit, Vec3(1, 0, 2));
    EXPECT_NEAR(uv.x, 0.5f, 1e-6f);  // weight of T1 (z)
    EXPECT_NEAR(uv.y, 0.25f, 1e-6f); // weight of T2 (x)

    // From below the triangle is seen from behind; turning its vertex order makes it hit.
    EXPECT_FALSE(RayIntersectsTriangle(Vec3(1, -5, 2), Vec3(0, 1, 0), 10, T0, T1, T2));
    EXPECT_TRUE(RayIntersectsTriangle(Vec3(1, -5, 2), Vec3(0, 1, 0), 10, T0, T2, T1));
}

TEST(RayIntersect, TriangleMisses) {
    Vec3 hit(7, 7, 7);
    EXPECT_FALSE(RayIntersectsTriangle(Vec3(1, 5, 2), Down, 4.9f, T0, T1, T2, &hit)); // too short
    EXPECT_TRUE(RayIntersectsTriangle(Vec3(1, 5, 2), Down, 5.0f, T0, T1, T2));
    EXPECT_FALSE(RayIntersectsTriangle(Vec3(1, -1, 2), Down, 10, T0, T1, T2, &hit));          // behind the origin
    EXPECT_FALSE(RayIntersectsTriangle(Vec3(3, 5, 3), Down, 10, T0, T1, T2, &hit));           // beside the hypotenuse
    EXPECT_FALSE(RayIntersectsTriangle(Vec3(-1, 0, 1), Vec3(1, 0, 0), 10, T0, T1, T2, &hit)); // in its plane
    EXPECT_EQ(hit, Vec3(7, 7, 7));
}

TEST(RayIntersect, PlaneAgainstTheSegment) {
    const Plane ground(Vec3(0, 1, 0), -2); // y = 2
    Vec3 point;
    ASSERT_TRUE(RayIntersectsPlane(Vec3(1, 6, 1), Vec3(1, -2, 5), ground, &point));
    ExpectNear(point, Vec3(1, 2, 3));
    EXPECT_TRUE(RayIntersectsPlane(Vec3(0, 0, 0), Vec3(0, 4, 0), ground));   // from either side
    EXPECT_FALSE(RayIntersectsPlane(Vec3(0, 6, 0), Vec3(0, 3, 0), ground));  // stops short
    EXPECT_FALSE(RayIntersectsPlane(Vec3(0, 1, 0), Vec3(0, -3, 0), ground)); // moving away
    EXPECT_FALSE(RayIntersectsPlane(Vec3(0, 3, 0), Vec3(5, 3, 0), ground));  // parallel
}

TEST(RayIntersect, SegmentPlaneIntersectionUsesTheWholeLine) {
    const Plane ground(Vec3(0, 1, 0), -2);
    Vec3 point;
    ASSERT_TRUE(SegmentPlaneIntersection(Vec3(0, 6, 0), Vec3(1, 4, 0), ground, point));
    ExpectNear(point, Vec3(2, 2, 0));
    point = Vec3(5, 5, 5);
    EXPECT_FALSE(SegmentPlaneIntersection(Vec3(0, 3, 0), Vec3(5, 3, 0), ground, point));
    EXPECT_EQ(point, Vec3(0, 0, 0));
}

TEST(RayIntersect, BoxFromOutsideInsideAndAtTheLimit) {
    const BoundingBox box(Vec3(0, 0, 0), Vec3(2, 2, 2));
    Vec3 point;
    ASSERT_TRUE(RayIntersectsBox(box, Vec3(-3, 1, 1.5f), Vec3(1, 0, 0), 10, &point));
    EXPECT_EQ(point, Vec3(0, 1, 1.5f));
    // The entry plane is the last one reached: here the top face, after passing the x = 0 plane above the box.
    ASSERT_TRUE(RayIntersectsBox(box, Vec3(-1, 5, 1), Vec3(0.5f, -1, 0), 10, &point));
    ExpectNear(point, Vec3(0.5f, 2, 1));

    ASSERT_TRUE(RayIntersectsBox(box, Vec3(1, 1, 1), Vec3(0, 0, 1), 10, &point));
    EXPECT_EQ(point, Vec3(1, 1, 1));

    point = Vec3(9, 9, 9);
    EXPECT_FALSE(RayIntersectsBox(box, Vec3(-3, 1, 1), Vec3(1, 0, 0), 3, &point)); // exactly at the limit
    EXPECT_TRUE(RayIntersectsBox(box, Vec3(-3, 1, 1), Vec3(1, 0, 0), 3.001f));
    EXPECT_FALSE(RayIntersectsBox(box, Vec3(-3, 1, 1), Vec3(-1, 0, 0), 10, &point)); // pointing away
    EXPECT_FALSE(RayIntersectsBox(box, Vec3(-3, 3, 1), Vec3(1, 0, 0), 10, &point));  // passing over
    EXPECT_FALSE(RayIntersectsBox(box, Vec3(-3, 1, 1), Vec3(0, 0, 1), 10, &point));  // parallel beside
    EXPECT_EQ(point, Vec3(9, 9, 9));
    // Touching an edge of the box counts.
    EXPECT_TRUE(RayIntersectsBox(box, Vec3(-3, 2, 2), Vec3(1, 0, 0), 10));
}

TEST(RayIntersect, MeshAnswersTheFirstTriangleInIndexOrder) {
    // Two ground triangles, the lower one listed first.
    const std::vector<Vec3> vertices = {T0, T1, T2, T0 + Vec3(0, 1, 0), T1 + Vec3(0, 1, 0), T2 + Vec3(0, 1, 0)};
    const std::vector<std::uint16_t> indices = {0, 1, 2, 3, 4, 5};
    Vec3 point;
    ASSERT_TRUE(RayHitsMesh(Vec3(1, 5, 1), Down, 10, vertices, indices, &point));
    ExpectNear(point, Vec3(1, 0, 1));
    EXPECT_FALSE(RayHitsMesh(Vec3(1, 5, 1), Vec3(0, 1, 0), 10, vertices, indices, &point));

    // An index past the vertices is refused instead of read.
    const std::vector<std::uint16_t> broken = {0, 1, 9};
    EXPECT_FALSE(RayHitsMesh(Vec3(1, 5, 1), Down, 10, vertices, broken, &point));
    // A trailing partial triangle is ignored.
    const std::vector<std::uint16_t> partial = {3, 4, 5, 0};
    EXPECT_TRUE(RayHitsMesh(Vec3(1, 5, 1), Down, 10, vertices, partial));
}

TEST(RayIntersect, ClosestPointsOfCrossingAndSkewSegments) {
    Vec3 a;
    Vec3 b;
    float sa = -1;
    float sb = -1;
    ASSERT_TRUE(ClosestPointsOfSegments(Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(1, -1, 2), Vec3(1, 1, 2), a, b, sa, sb));
    ExpectNear(a, Vec3(1, 0, 0));
    ExpectNear(b, Vec3(1, 0, 2));
    EXPECT_NEAR(sa, 0.25f, 1e-6f);
    EXPECT_NEAR(sb, 0.5f, 1e-6f);

    // The lines meet beyond both segments: each parameter is limited on its own.
    ASSERT_TRUE(ClosestPointsOfSegments(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(3, 2, 0), Vec3(3, 1, 0), a, b, sa, sb));
    EXPECT_EQ(sa, 1.0f);
    EXPECT_EQ(sb, 1.0f);
    ExpectNear(a, Vec3(1, 0, 0));
    ExpectNear(b, Vec3(3, 1, 0));
}

TEST(RayIntersect, ClosestPointsRefuseParallelAndDegenerateSegments) {
    Vec3 a(7, 7, 7);
    Vec3 b(7, 7, 7);
    float sa = 7;
    float sb = 7;
    EXPECT_FALSE(ClosestPointsOfSegments(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(3, 1, 0), a, b, sa, sb));
    EXPECT_FALSE(ClosestPointsOfSegments(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 2, 2), Vec3(2, 2, 2), a, b, sa, sb));
    EXPECT_FALSE(ClosestPointsOfSegments(Vec3(5, 0, 0), Vec3(5, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0), a, b, sa, sb));
    EXPECT_EQ(a, Vec3(7, 7, 7));
    EXPECT_EQ(sa, 7.0f);
}

TEST(RayIntersect, PolylinesTestTheClosingEdgeAndKeepTheNearest) {
    // The first list crosses the ray at x = 9 and, through the edge from its last point back to its first, at
    // x = 5; the second at x = 2.5 and, closing, at x = 3.
    const std::vector<std::vector<Vec3>> lists = {
        {{5, 0, -1}, {9, 0, -1}, {9, 0, 1}, {5, 0, 1}},
        {{3, 0, 1}, {3, 0, 5}, {2, 0, 5}, {2, 0, 1}, {3, 0, -1}},
    };
    Vec3 point;
    float distanceSquared = FarValue;
    ASSERT_TRUE(RayHitsPolylines(Vec3(0, 0, 0), Vec3(20, 0, 0), lists, point, distanceSquared));
    ExpectNear(point, Vec3(2.5f, 0, 0));
    EXPECT_NEAR(distanceSquared, 6.25f, 1e-5f);

    // Only the first list: its closing edge gives the nearest crossing.
    distanceSquared = FarValue;
    ASSERT_TRUE(RayHitsPolylines(Vec3(0, 0, 0), Vec3(20, 0, 0), std::span(lists).first(1), point, distanceSquared));
    ExpectNear(point, Vec3(5, 0, 0));

    // Nothing nearer than the distance given, a ray that stops short, and empty lists.
    distanceSquared = 4;
    EXPECT_FALSE(RayHitsPolylines(Vec3(0, 0, 0), Vec3(20, 0, 0), lists, point, distanceSquared));
    distanceSquared = FarValue;
    EXPECT_FALSE(RayHitsPolylines(Vec3(0, 0, 0), Vec3(2, 0, 0), lists, point, distanceSquared));
    const std::vector<std::vector<Vec3>> empty = {{}, {{1, 0, 0}}};
    EXPECT_FALSE(RayHitsPolylines(Vec3(0, 0, 0), Vec3(20, 0, 0), empty, point, distanceSquared));
}
