/*
 * Checks the clipping of open lines, closed polygons and single segments against one plane or a
 * list of planes, where the side with positive distance is kept. Most cases use the plane x = 0,
 * so expected points can be worked out by eye; the rest use the four side planes of a rectangle.
 * The forms for several planes run the input through one plane after another, and they report an
 * empty result as 0 points or as false. A small dead zone around the plane decides which points
 * count as lying on it.
 */
#include "geometry/Clip.h"

#include "geometry/BoundingBox.h"
#include "geometry/Rect.h"
#include "GeometryTestUtil.h"

namespace {

// Keeps x >= 0.
const Plane KeepPositiveX(Vec3(1, 0, 0), 0);

void ExpectPoints(const Vec3* actual, int count, const std::vector<Vec3>& expected) {
    // Fatal, so the loop cannot read past the expected list. It leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(actual[i], expected[i]);
    }
}

} // namespace

TEST(Clip, SignHasADeadZone) {
    EXPECT_EQ(Sign(-2e-6f), -1);
    EXPECT_EQ(Sign(-5e-7f), 0);
    EXPECT_EQ(Sign(0), 0);
    // The limit itself still counts as zero; only values beyond it get a sign.
    EXPECT_EQ(Sign(1e-6f), 0);
    EXPECT_EQ(Sign(2e-6f), 1);
}

TEST(Clip, PolylineInsideIsUnchanged) {
    std::vector<Vec3> in = {{1, 0, 0}, {2, 0, 1}, {0, 0, 2}};
    Vec3 out[5];
    // The call fills the array before ExpectPoints reads it, since all arguments are evaluated
    // first and the array is passed as a pointer.
    ExpectPoints(out, ClipPolylineToPlane(in.data(), 3, out, KeepPositiveX), in);
}

TEST(Clip, PolylineThatLeavesAndReentersGainsBothCrossingsInOrder) {
    std::vector<Vec3> in = {{2, 0, 0}, {-2, 0, 1}, {2, 0, 2}};
    Vec3 out[5];
    int count = ClipPolylineToPlane(in.data(), 3, out, KeepPositiveX);
    // Each crossing lies halfway along its segment, as x goes from 2 to -2 and back: z is 0.5 on
    // the way out and 1.5 on the way in. Three points become four.
    ExpectPoints(out, count, {{2, 0, 0}, {0, 0, 0.5f}, {0, 0, 1.5f}, {2, 0, 2}});
}

TEST(Clip, PolylineAgainstSeveralPlanesEndsInTheOutputAndLeavesTheInput) {
    Plane planes[4];
    RectSidePlanes(Rect{0, 0, 10, 10}, 0, planes);
    const std::vector<Vec3> in = {{-5, 0, 5}, {15, 0, 5}};
    // Compared with the input after each run, to show that the clipping does not write to its
    // source.
    std::vector<Vec3> copy = in;
    Vec3 out[8];
    // Three and four planes: the result ends once in the scratch and once in the output array.
    for (int planeCount : {3, 4}) {
        SCOPED_TRACE(planeCount);
        int count = ClipPolylineToPlanes(copy.data(), 2, out, 8, planes, planeCount);
        // The first three planes do not include the side at x = 10, so with three of them the line
        // still ends at 15.
        ExpectPoints(out, count, {{0, 0, 5}, planeCount == 4 ? Vec3(10, 0, 5) : Vec3(15, 0, 5)});
        EXPECT_EQ(copy, in);
    }
    // Entirely outside, or too short to be a line.
    const Vec3 outside[2] = {{-5, 0, 1}, {-1, 0, 2}};
    EXPECT_EQ(ClipPolylineToPlanes(outside, 2, out, 8, planes, 4), 0);
    // A single point is no line, so the result is 0 even though there is no plane to cut it.
    EXPECT_EQ(ClipPolylineToPlanes(in.data(), 1, out, 8, planes, 0), 0);
    ExpectPoints(out, ClipPolylineToPlanes(in.data(), 2, out, 8, planes, 0), in);
}

TEST(Clip, PolygonStepsKeepVerticesOnThePlane) {
    Vec3 out[8];
    // One vertex on the plane, two inside: unchanged.
    std::vector<Vec3> touching = {{0, 0, 0}, {2, 0, 1}, {2, 0, -1}};
    ExpectPoints(out, ClipPolygonToPlane(out, KeepPositiveX, touching.data(), 3), touching);

    // One vertex on the plane, two outside: the vertex comes out twice, itself and the zero-length crossing.
    std::vector<Vec3> outside = {{0, 0, 0}, {-2, 0, 1}, {-2, 0, -1}};
    ExpectPoints(out, ClipPolygonToPlane(out, KeepPositiveX, outside.data(), 3), {{0, 0, 0}, {0, 0, 0}});
    // The single step may return those two points, but the form for several planes drops a polygon
    // that has shrunk to fewer than three.
    EXPECT_EQ(ClipPolygonToPlanes(outside.data(), 3, out, 8, &KeepPositiveX, 1), 0);
    std::vector<Vec3> list = outside;
    EXPECT_FALSE(ClipClosedPointsToPlanes(list, &KeepPositiveX, 1));
    EXPECT_TRUE(list.empty());
}

TEST(Clip, PolygonCutByARectangle) {
    Plane planes[4];
    RectSidePlanes(Rect{0, 0, 10, 10}, 0, planes);
    // A square overlapping the rectangle's corner at (10, 10).
    std::vector<Vec3> square = {{5, 0, 5}, {5, 0, 15}, {15, 0, 15}, {15, 0, 5}};
    Vec3 out[16];
    int count = ClipPolygonToPlanes(square.data(), 4, out, 16, planes, 4);
    ASSERT_EQ(count, 4);
    // Comparing bounds leaves open at which corner the result starts. The square covers 5 to 15
    // and the rectangle 0 to 10, so 5 to 10 remains on both axes.
    BoundingBox box;
    for (int i = 0; i < count; ++i) {
        box.Extend(out[i]);
    }
    ExpectNear(box.min, Vec3(5, 0, 5));
    ExpectNear(box.max, Vec3(10, 0, 10));

    // The same through the in-place form.
    ASSERT_TRUE(ClipClosedPointsToPlanes(square, planes, 4));
    ExpectPoints(square.data(), static_cast<int>(square.size()), std::vector<Vec3>(out, out + count));

    // An output too small for the result is refused rather than overrun.
    std::vector<Vec3> big = {{5, 0, 5}, {5, 0, 15}, {15, 0, 15}, {15, 0, 5}};
    // The result needs four points and there is room for three.
    EXPECT_EQ(ClipPolygonToPlanes(big.data(), 4, out, 3, planes, 4), 0);
}

TEST(Clip, OpenListInPlace) {
    std::vector<Vec3> list = {{-1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    // The first segment is cut at x = 0 and its outer end replaced; the list stays open, so
    // nothing joins the last point to the first.
    ASSERT_TRUE(ClipOpenPointsToPlanes(list, &KeepPositiveX, 1));
    ExpectPoints(list.data(), static_cast<int>(list.size()), {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    std::vector<Vec3> gone = {{-1, 0, 0}, {-3, 0, 0}};
    EXPECT_FALSE(ClipOpenPointsToPlanes(gone, &KeepPositiveX, 1));
    EXPECT_TRUE(gone.empty());
}

struct SegmentCase {
    // Used as the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    Vec3 a, b;
    bool kept;
    bool clipped;
    // Compared only when the segment is kept; rows that are dropped leave them empty.
    Vec3 clippedA, clippedB;
};

class ClipSegment : public testing::TestWithParam<SegmentCase> {};

TEST_P(ClipSegment, AgainstOnePlane) {
    const SegmentCase& c = GetParam();
    Vec3 a = c.a;
    Vec3 b = c.b;
    // Starts as true, so a segment that was not cut passes only if the function clears the flag.
    bool clipped = true;
    EXPECT_EQ(ClipSegmentToPlane(a, b, KeepPositiveX, clipped), c.kept);
    EXPECT_EQ(clipped, c.clipped);
    if (c.kept) {
        ExpectNear(a, c.clippedA);
        ExpectNear(b, c.clippedB);
    }
}

// In the crossing rows x runs from -1 to 3, so the plane is met after a quarter of the way, at z =
// 4 / 4 = 1. An end within the dead zone counts as on the plane and is not moved. A segment that
// only touches the plane from outside is dropped, while one lying in the plane is kept.
INSTANTIATE_TEST_SUITE_P(
    Clip, ClipSegment,
    testing::Values(SegmentCase{"inside", {1, 0, 0}, {2, 0, 0}, true, false, {1, 0, 0}, {2, 0, 0}},
                    SegmentCase{"crossing", {-1, 0, 0}, {3, 0, 4}, true, true, {0, 0, 1}, {3, 0, 4}},
                    SegmentCase{"crossingBack", {3, 0, 4}, {-1, 0, 0}, true, true, {3, 0, 4}, {0, 0, 1}},
                    SegmentCase{"deadZone", {-5e-7f, 0, 0}, {2, 0, 0}, true, false, {-5e-7f, 0, 0}, {2, 0, 0}},
                    SegmentCase{"inThePlane", {0, 0, 0}, {0, 0, 5}, true, false, {0, 0, 0}, {0, 0, 5}},
                    SegmentCase{"touchingFromOutside", {0, 0, 0}, {-2, 0, 0}, false, false, {}, {}},
                    SegmentCase{"outside", {-1, 0, 0}, {-2, 0, 0}, false, false, {}, {}}),
    [](const testing::TestParamInfo<SegmentCase>& param) { return std::string(param.param.name); });

TEST(Clip, SegmentAgainstSeveralPlanes) {
    Plane planes[4];
    RectSidePlanes(Rect{0, 0, 10, 10}, 0, planes);
    Vec3 a(-5, 0, 5);
    Vec3 b(5, 0, 5);
    bool clipped = false;
    EXPECT_TRUE(ClipSegmentToPlanes(a, b, planes, 4, clipped));
    EXPECT_TRUE(clipped);
    ExpectNear(a, Vec3(0, 0, 5));
    ExpectNear(b, Vec3(5, 0, 5));
    // The flag reports any plane that moved an end, not only the last one.
    EXPECT_TRUE(ClipSegmentToPlanes(a, b, planes, 0, clipped));
    EXPECT_FALSE(clipped);
    Vec3 c(-5, 0, 5);
    Vec3 d(5, 0, 5);
    EXPECT_TRUE(ClipSegmentToPlanes(c, d, planes + 2, 2, clipped)); // moved by the first plane only
    EXPECT_TRUE(clipped);
    Vec3 e(-5, 0, 20);
    Vec3 f(5, 0, 20);
    // At z = 20 the segment lies wholly beyond the side at 10, so no part is left.
    EXPECT_FALSE(ClipSegmentToPlanes(e, f, planes, 4, clipped));
}

TEST(Clip, RectSidePlanesKeepTheRectangleSizeInsideTheMargin) {
    Plane planes[4];
    // The planes are relative to the rectangle's own corner: its place at (10, 10) drops out and
    // only the size of 100 by 50 counts. A margin of 1 leaves x from 1 to 99 and z from 1 to 49.
    RectSidePlanes(Rect{10, 10, 110, 60}, 1, planes);
    auto inside = [&](float x, float z) {
        for (const Plane& plane : planes) {
            // A point exactly on a plane has distance 0 and counts as inside, which the two corner
            // checks below rely on.
            if (plane.Distance(Vec3(x, 0, z)) < 0) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(inside(1, 1));
    EXPECT_TRUE(inside(99, 49));
    EXPECT_FALSE(inside(0.9f, 20));
    EXPECT_FALSE(inside(99.1f, 20));
    EXPECT_FALSE(inside(50, 0.9f));
    EXPECT_FALSE(inside(50, 49.1f));
}
