#include "geometry/PointList.h"

#include "GeometryTestUtil.h"

TEST(PointList, PointAtDistanceWalksOnFromTheLastSegment) {
    const std::vector<Vec3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    EXPECT_FLOAT_EQ(PathLength(square, false), 30.0f);
    EXPECT_FLOAT_EQ(PathLength(square, true), 40.0f);

    int segment = 0;
    float start = 0.0f;
    Vec3 p;
    PointAtDistance(square, 5, p, segment, start, false);
    ExpectNear(p, {5, 0, 0});
    PointAtDistance(square, 25, p, segment, start, false);
    ExpectNear(p, {5, 0, 10});
    EXPECT_EQ(segment, 2);
    EXPECT_FLOAT_EQ(start, 20.0f);
    // Beyond the end an open list answers its last point.
    PointAtDistance(square, 31, p, segment, start, false);
    ExpectNear(p, {0, 0, 10});

    // Between the open length and the full length a closed list is on its closing segment.
    segment = 0;
    start = 0.0f;
    PointAtDistance(square, 35, p, segment, start, true);
    ExpectNear(p, {0, 0, 5});
    // A distance behind the reached segment makes a closed list go round once from the start.
    PointAtDistance(square, 12, p, segment, start, true);
    ExpectNear(p, {10, 0, 2});
}

TEST(PointList, ClosestPointOnSegmentReportsTheUnclampedParameter) {
    float t = 0.0f;
    ExpectNear(ClosestPointOnSegment({-5, 3, 0}, {0, 0, 0}, {10, 0, 0}, &t), {0, 0, 0});
    EXPECT_FLOAT_EQ(t, -0.5f);
    ExpectNear(ClosestPointOnSegment({4, 3, 0}, {0, 0, 0}, {10, 0, 0}, &t), {4, 0, 0});
    EXPECT_FLOAT_EQ(t, 0.4f);
    ExpectNear(ClosestPointOnSegment({4, 3, 0}, {1, 1, 1}, {1, 1, 1}, &t), {1, 1, 1});
    EXPECT_FLOAT_EQ(t, 0.0f);
}
