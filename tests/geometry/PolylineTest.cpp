#include "geometry/Polyline.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"
#include "geometry/PointList.h"
#include "GeometryTestUtil.h"
#include "TopDownProjection.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

Polyline Make(std::vector<Vec3> points, bool closed) {
    Polyline line;
    line.points = std::move(points);
    line.closed = closed;
    line.UpdateLength();
    return line;
}

} // namespace

TEST(Polyline, LengthFollowsTheClosedFlag) {
    Polyline fresh;
    EXPECT_TRUE(fresh.closed);
    EXPECT_EQ(fresh.length, 0.0f);

    Polyline square = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    EXPECT_FLOAT_EQ(square.length, 40.0f);
    Matrix twice = Matrix::Scaling(2, 2, 2);
    square.SetTransformed(square.points, twice, false);
    EXPECT_FALSE(square.closed);
    EXPECT_FLOAT_EQ(square.length, 60.0f);

    Polyline curve;
    curve.SetSpline({{0, 0, 0}, {31, 0, 0}}, nullptr, nullptr, false, DrapeMode::None);
    EXPECT_EQ(curve.points.size(), 32u);
    EXPECT_NEAR(curve.length, 31.0f, 1e-3f);
}

TEST(Polyline, ContainsOnlyWhenClosed) {
    Polyline square = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    EXPECT_TRUE(square.Contains(Vec2(5, 5)));
    EXPECT_FALSE(square.Contains(Vec2(15, 5)));
    square.closed = false;
    EXPECT_FALSE(square.Contains(Vec2(5, 5)));
}

TEST(Polyline, NearestPointNamesTheControlSegment) {
    // A sampled outline of 4 control points has 32 samples per control segment: the best segment 70
    // lies in control segment 2, so a new point would go in at 3.
    std::vector<Vec3> samples;
    for (int i = 0; i < 128; ++i) {
        samples.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    }
    const Polyline line = Make(samples, false);
    Vec3 nearest;
    int insert = -1;
    EXPECT_NEAR(line.NearestPoint(Vec3(70.5f, 0, 3), &nearest, &insert), 3.0f, 1e-5f);
    ExpectNear(nearest, Vec3(70.5f, 0, 0));
    EXPECT_EQ(insert, 3);

    EXPECT_EQ(Make({}, false).NearestPoint(Vec3(), nullptr, &insert), FarValue);
    EXPECT_EQ(insert, 0);
    EXPECT_EQ(Make({{1, 0, 0}}, false).NearestPoint(Vec3()), FarValue);
    EXPECT_FLOAT_EQ(Make({{3, 0, 4}}, true).NearestPoint(Vec3()), 5.0f);
}

TEST(Polyline, ScreenPickingAcceptsWithinEightPixels) {
    const TopDownProjection view; // one inch is one pixel
    const Polyline line = Make({{100, 0, 100}, {300, 0, 100}}, false);
    Vec3 nearest;
    EXPECT_NEAR(line.PickNearPoint(Vec3(200, 0, 107.9f), &nearest), 7.9f, 1e-4f);
    ExpectNear(nearest, Vec3(200, 0, 100));
    nearest = Vec3(-1, -1, -1);
    EXPECT_EQ(line.PickNearPoint(Vec3(200, 0, 108), &nearest), FarValue); // exactly 8 pixels: refused
    EXPECT_EQ(nearest, Vec3(-1, -1, -1));

    // A vertical ray straight down beside the line.
    Vec3 onLine;
    int insert = -1;
    EXPECT_NEAR(line.PickNearRay(Vec3(150, 100, 105), Vec3(150, -100, 105), &onLine, &insert), 5.0f, 1e-3f);
    ExpectNear(onLine, Vec3(150, 0, 100), 1e-3f);
    EXPECT_EQ(insert, 1);
    EXPECT_EQ(line.PickNearRay(Vec3(150, 100, 120), Vec3(150, -100, 120), &onLine), FarValue);
}

TEST(Polyline, ScreenRectangles) {
    const TopDownProjection view;
    Rect r{1, 2, 3, 4};
    EXPECT_FALSE(Polyline().ScreenRect(&r));
    EXPECT_TRUE(Make({{10.5f, 0, 20.5f}, {30.5f, 5, 50.5f}}, false).ScreenRect(&r));
    EXPECT_EQ(r, (Rect{10, 20, 31, 51}));
    // Wholly off the client area: refused, rectangle untouched.
    EXPECT_FALSE(Make({{1100, 0, 20}, {1200, 0, 50}}, false).ScreenRect(&r));
    EXPECT_EQ(r, (Rect{10, 20, 31, 51}));
    // A single point gives a one-pixel rectangle.
    const Vec3 point(40.5f, 0, 60.5f);
    ASSERT_TRUE(ProjectToScreenRect(Matrix::Identity(), &point, 1, sizeof(Vec3), r));
    EXPECT_EQ(r, (Rect{40, 60, 41, 61}));
}

TEST(Polyline, ClipToPlanesKeepsTheInside) {
    Polyline square = Make({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    const Plane keepLeft(Vec3(-1, 0, 0), 5); // x <= 5
    square.ClipToPlanes(&keepLeft, 1);
    EXPECT_EQ(square.points.size(), 4u);
    EXPECT_FLOAT_EQ(square.length, 30.0f);
}

TEST(PointList, PointAtDistanceWalksOnce) {
    const std::vector<Vec3> path = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    int segment = 0;
    float start = 0.0f;
    ExpectNear(PointAtDistance(path, 5, segment, start, false), Vec3(5, 0, 0));
    ExpectNear(PointAtDistance(path, 15, segment, start, false), Vec3(10, 0, 5));
    EXPECT_EQ(segment, 1);
    EXPECT_FLOAT_EQ(start, 10.0f);
    ExpectNear(PointAtDistance(path, 25, segment, start, false), Vec3(10, 0, 10)); // beyond: the end

    // Closed: between the open length (20) and the total, on the closing segment.
    segment = 0;
    start = 0.0f;
    const float closing = 20.0f + 0.5f * std::sqrt(200.0f);
    ExpectNear(PointAtDistance(path, closing, segment, start, true), Vec3(5, 0, 5), 1e-4f);
    // A smaller distance than the walk has reached makes a closed list go round once.
    ExpectNear(PointAtDistance(path, 5, segment, start, true), Vec3(5, 0, 0));
}

TEST(PointList, SegmentsAreasAndLengths) {
    float t = 0.0f;
    ExpectNear(ClosestPointOnSegment(Vec3(-5, 1, 0), Vec3(0, 0, 0), Vec3(10, 0, 0), &t), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(t, -0.5f);
    ExpectNear(ClosestPointOnSegment(Vec3(3, 0, 0), Vec3(1, 1, 1), Vec3(1, 1, 1), &t), Vec3(1, 1, 1));
    EXPECT_EQ(t, 0.0f);

    const std::vector<Vec3> l = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {2, 0, 2}, {2, 0, 4}, {0, 0, 4}};
    EXPECT_FLOAT_EQ(PolygonArea(l), 12.0f);
    EXPECT_TRUE(PointInPolygonXZ(l, Vec2(1, 3)));
    EXPECT_FALSE(PointInPolygonXZ(l, Vec2(3, 3)));
    EXPECT_FALSE(PointInPolygonXZ({{0, 0, 0}, {4, 0, 0}}, Vec2(1, 0)));
    EXPECT_FLOAT_EQ(PathLength(l, false), 12.0f);
    EXPECT_FLOAT_EQ(PathLength(l, true), 16.0f);
    EXPECT_EQ(PathLength({}, true), 0.0f);
}

// The row sweep gives the point test's answers on vertices, edges, level edges and rows through corners, for
// outlines that cross themselves and cross a row many times, and for ends that are not numbers; rows taken
// again from the bottom start the sweep anew.
TEST(PolygonRowSweep, GivesThePointTestsAnswersRowByRow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec3> scribble;
    for (int i = 0; i < 200; ++i) {
        scribble.push_back({float((i * 37) % 29) * 0.25f - 2.5f, 0, float((i * 53) % 41) * 0.125f - 0.5f});
    }
    const std::vector<std::vector<Vec3>> outlines = {
        {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {2, 0, 2}, {2, 0, 4}, {0, 0, 4}},
        {{0, 0, 0}, {4, 0, 2}, {0, 0, 4}, {1, 0, 2}, {-2, 0, 2}},
        scribble,
        {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {nan, 0, 2}, {2, 0, 4}, {1, 0, nan}, {0, 0, 3}},
        {{0, 0, 0}, {4, 0, 0}},
    };
    std::vector<float> xs;
    for (float x = -2.5f; x <= 4.5f; x += 0.25f) {
        xs.push_back(x);
    }
    std::vector<uint8_t> inside(xs.size());
    for (const std::vector<Vec3>& outline : outlines) {
        PolygonRowSweep sweep(outline);
        for (int pass = 0; pass < 2; ++pass) {
            for (float z = -0.5f; z <= 4.5f; z += 0.125f) {
                sweep.Row(z, xs.data(), int(xs.size()), inside.data());
                for (size_t i = 0; i < xs.size(); ++i) {
                    ASSERT_EQ(inside[i] != 0, PointInPolygonXZ(outline, Vec2(xs[i], z)))
                        << outline.size() << " points, pass " << pass << " at " << xs[i] << ", " << z;
                }
            }
        }
    }
}
