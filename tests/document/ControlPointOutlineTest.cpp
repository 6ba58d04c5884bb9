#include "document/ControlPointOutline.h"

#include "document/Blob.h"
#include "document/RayQuery.h"
#include "DocumentFixture.h"
#include "geometry/Constants.h"
#include "geometry/GeometryTestUtil.h"
#include "geometry/TopDownProjection.h"

using namespace fixture;

namespace {

// An outline in world space with its curve built, as owners keep it.
ControlPointOutline MakeOutline(const std::vector<Vec3>& points, bool closed, bool sharp = false) {
    // Sharpness 0 gives a smooth curve and 1 straight edges. Set stores the points and the spline
    // call builds the curve from the same data, so both must get the same points, sharpness and
    // closed flag.
    ControlPointOutline outline;
    const std::vector<float> sharpness(points.size(), sharp ? 1.0f : 0.0f);
    outline.Set(Matrix::Identity(), points, sharpness.data(), closed, nullptr);
    outline.GetCurve().SetSpline(points, sharpness.data(), nullptr, closed, DrapeMode::None);
    return outline;
}

// Five points along a straight line, 100 apart.
const std::vector<Vec3> Line5 = {{100, 0, 100}, {200, 0, 100}, {300, 0, 100}, {400, 0, 100}, {500, 0, 100}};
// Closed, segment i runs from point i to the next, and segment 3 runs from point 3 back to point
// 0.
const std::vector<Vec3> Square4 = {{100, 0, 100}, {300, 0, 100}, {300, 0, 300}, {100, 0, 300}};

} // namespace

TEST(ControlPointOutline, SetGivesFreshOrKeptIds) {
    ControlPointOutline outline;
    // The result is the number of points. Without an id list, ids count up from 1000.
    EXPECT_EQ(outline.Set(Matrix::Identity(), Line5, nullptr, false, nullptr), 5);
    EXPECT_EQ(outline.GetPointId(0), 1000);
    EXPECT_EQ(outline.GetPointId(4), 1004);
    EXPECT_EQ(outline.GetNextId(), 1005);
    const std::vector<int32_t> ids = {7, 3, 12, 5, 1};
    outline.Set(Matrix::Identity(), Line5, nullptr, false, &ids);
    // The next id is one above the highest kept id, 12, wherever that stands in the list, so later
    // points cannot repeat an id.
    EXPECT_EQ(outline.GetNextId(), 13);
    EXPECT_EQ(outline.FindPointById(12), 2);
    EXPECT_EQ(outline.FindPointById(99), -1);
    EXPECT_FALSE(outline.IsPointSelected(0));
    EXPECT_FALSE(outline.IsPointSelected(5)); // outside: refused
}

TEST(ControlPointOutline, InsertOnTheCurveBetweenTwoPoints) {
    // Under this projection one world unit is one pixel, with x to the right and z down, so the
    // distances below can be read straight from the coordinates.
    const TopDownProjection view;
    ControlPointOutline outline = MakeOutline(Line5, false);
    outline.ResetChannels(1);
    const float heights[] = {0, 0, 10, 20, 0};
    // Channel 0 takes values from 0 to 100. The last argument false makes it a channel of values
    // per point; true would make it one per segment.
    outline.SetChannelInfo(0, 0, 100, heights, false);
    // Between points 2 and 3, a quarter of the way, 5 pixels off the curve.
    const int32_t index = outline.InsertPointAt(Vec3(325, 0, 105));
    ASSERT_EQ(index, 3);
    EXPECT_EQ(outline.GetPointCount(), 6);
    // The new point gets the next free id, and the old points 3 and 4 move up to 4 and 5 with
    // theirs.
    EXPECT_EQ(outline.GetPointId(3), 1005);
    EXPECT_TRUE(outline.IsPointSelected(3));
    EXPECT_EQ(outline.GetPointSharpness(3), 0.0f);
    // The point lands on the curve, not where the click was: z goes from 105 to 100.
    ExpectNear(outline.GetPoint(3), Vec3(325, 0, 100), 1e-3f);
    // The value is blended from the neighbours: 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_NEAR(outline.Channel(0).values[3], 12.5f, 1e-3f);
    // Far from the curve nothing is inserted.
    EXPECT_EQ(outline.InsertPointAt(Vec3(325, 0, 140)), -1);
    EXPECT_EQ(outline.GetPointCount(), 6);
}

TEST(ControlPointOutline, DeleteKeepsTheLeastNumberOfPoints) {
    ControlPointOutline closed = MakeOutline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
    // A closed outline needs at least three points, an open one two. The open one can therefore
    // lose one of its three, and the next delete is refused.
    EXPECT_FALSE(closed.DeletePoint(0));
    ControlPointOutline open = MakeOutline({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, false);
    EXPECT_FALSE(open.DeletePoint(-1));
    EXPECT_TRUE(open.DeletePoint(1));
    EXPECT_FALSE(open.DeletePoint(0));
    EXPECT_EQ(open.GetPointCount(), 2);
    // Ids 1000 and 1002 are left, so index 1 now holds 1002.
    EXPECT_EQ(open.GetPointId(1), 1002);
}

TEST(ControlPointOutline, SnapshotPutsAPointBackAsItWas) {
    ControlPointOutline outline = MakeOutline(Square4, true);
    outline.ResetChannels(2);
    outline.Channel(1).values[2] = 4.5f;
    outline.SetPointSharpness(2, 0.75f);
    // The record is a copy owned by the caller, so it stays valid after the point is deleted.
    const std::unique_ptr<OutlinePointRecord> record = outline.SnapshotPoint(2);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(outline.DeletePoint(2));
    // The record goes back in at the index it was taken from. It brings its own id, 1002, where a
    // plain insertion would give 1004.
    outline.InsertPointRecord(2, *record);
    EXPECT_EQ(outline.GetPointId(2), 1002);
    EXPECT_EQ(outline.GetPointSharpness(2), 0.75f);
    EXPECT_EQ(outline.Channel(1).values[2], 4.5f);
    // The point comes back selected although nothing selected it before.
    EXPECT_TRUE(outline.IsPointSelected(2));
    ExpectNear(outline.GetPoint(2), Square4[2]);
    EXPECT_EQ(outline.SnapshotPoint(9), nullptr);
}

TEST(ControlPointOutline, SharpnessOverTheEditedPoints) {
    StandInScene scene;
    ControlPointOutline outline = MakeOutline({{0, 0, 0}, {10, 0, 0}}, false);
    // The setter takes percent and stores a fraction, so 25 is kept as 0.25. The result says
    // whether anything changed, and values outside 0 to 100 are refused.
    EXPECT_TRUE(outline.SetSharpnessPercent(25));
    EXPECT_FLOAT_EQ(outline.GetSharpness(), 25.0f);
    EXPECT_FALSE(outline.SetSharpnessPercent(25)); // no change
    EXPECT_FALSE(outline.SetSharpnessPercent(101));
    EXPECT_FALSE(outline.SetSharpnessPercent(-1));
    outline.SetPointSharpness(1, 0.5f);

    std::string text = "old";
    Blob blob;
    // The points now hold 0.25 and 0.5, so there is no common value: the number is the mixed
    // marker and the text is empty. The blob holds one four-byte float for each point, 8 bytes in
    // all.
    EXPECT_EQ(outline.GetSharpness(), OutlineMixedValue);
    outline.GetSharpnessText(text, blob);
    EXPECT_EQ(text, "");
    ASSERT_EQ(blob.GetSize(), 8u);
    // The blob gives back every point's sharpness on undo.
    outline.SetSharpnessPercent(100);
    // With a blob the values come from the blob and not from the text. The 100 percent set just
    // before makes sure that they are really restored.
    EXPECT_TRUE(outline.SetSharpnessText("", &blob));
    EXPECT_EQ(outline.GetPointSharpness(0), 0.25f);
    EXPECT_EQ(outline.GetPointSharpness(1), 0.5f);

    // In point-edit mode only the selected points are edited; with none selected there is no value.
    scene.pointMode = true;
    EXPECT_EQ(outline.GetSharpness(), OutlineNoValue);
    outline.GetSharpnessText(text, blob);
    // No value is written out as the marker number, while a mixed value gives an empty text.
    EXPECT_EQ(text, "-9999999.000000");
    outline.SetPointSelected(1, true);
    // Point 1 alone is selected, so 80 percent becomes 0.8 there and point 0 keeps 0.25.
    EXPECT_TRUE(outline.SetSharpnessText("80", nullptr));
    EXPECT_EQ(outline.GetPointSharpness(0), 0.25f);
    EXPECT_FLOAT_EQ(outline.GetPointSharpness(1), 0.8f);
}

TEST(ControlPointOutline, ChannelValuesFollowThePointEditRule) {
    StandInScene scene;
    ControlPointOutline outline = MakeOutline(Square4, false);
    outline.ResetChannels(2);
    outline.SetChannelInfo(0, 0, 50, nullptr, false);
    outline.SetChannelInfo(1, 0, 50, nullptr, true);
    EXPECT_FALSE(outline.SetChannelValue(0, 51)); // above max: refused, not clamped
    EXPECT_EQ(outline.GetChannelValue(0), 0.0f);
    EXPECT_TRUE(outline.SetChannelValue(0, 5));
    // Outside point-edit mode the value goes to all points, selected or not.
    EXPECT_EQ(outline.Channel(0).values, (std::vector<float>{5, 5, 5, 5}));

    scene.pointMode = true;
    EXPECT_EQ(outline.GetChannelValue(0), OutlineNoValue);
    outline.SetPointSelected(2, true);
    outline.SetPointSelected(3, true);
    // Per point: the selected points. Per segment: only the segment 2-3; the last point of an open
    // outline starts none.
    EXPECT_TRUE(outline.SetChannelValue(0, 9));
    EXPECT_EQ(outline.Channel(0).values, (std::vector<float>{5, 5, 9, 9}));
    EXPECT_TRUE(outline.SetChannelValueText(1, "7", nullptr));
    EXPECT_EQ(outline.Channel(1).values, (std::vector<float>{0, 0, 7, 0}));
    EXPECT_FLOAT_EQ(outline.GetChannelValue(1), 7.0f);

    // Closed, the last point starts the closing segment.
    outline.SetClosed(true);
    outline.SetPointSelected(0, true);
    // Points 0, 2 and 3 are selected. A segment counts when both its ends are selected, so 2-3 and
    // 3-0 take the value, while 0-1 does not because point 1 is not selected.
    EXPECT_TRUE(outline.SetChannelValue(1, 8));
    EXPECT_EQ(outline.Channel(1).values, (std::vector<float>{0, 0, 8, 8}));
    EXPECT_EQ(outline.CountSelectedSegments(), 2);

    // The check-box view of channel 0 over the selected points 0, 2 and 3: values 5, 9 and 9.
    Region owner(-1, 0);
    // This is a copy, so the changes made through the owner leave the outline above as it was.
    owner.outline = outline;
    owner.outline.SetPointSelected(0, false);
    // With point 0 deselected both remaining values are 9, and the box is checked.
    EXPECT_EQ(GetOutlineChannelCheck(&owner), 1);
    owner.outline.SetPointSelected(0, true);
    owner.outline.Channel(0).values[0] = 0;
    // Zero at point 0 beside 9 and 9 mixes off and on, which gives the blank state. With no point
    // selected there is no state to show.
    EXPECT_EQ(GetOutlineChannelCheck(&owner), PropIntBlank);
    owner.outline.ClearPointSelection();
    EXPECT_EQ(GetOutlineChannelCheck(&owner), PropIntNone);

    scene.pointMode = false;
    std::string text;
    Blob blob;
    // Out of point-edit mode all four points count again. Their values 0, 0, 8 and 8 differ, so
    // the text is empty and the blob holds four floats, 16 bytes.
    outline.GetChannelText(1, text, blob);
    EXPECT_EQ(text, "");
    EXPECT_EQ(blob.GetSize(), 16u);
}

TEST(ControlPointOutline, DropToTerrainLimitsTheHeight) {
    struct HighGround final : SurfaceProbe {
        float SurfaceHeightAt(const Vec3&, DrapeMode) override { return 2000.0f; }
    } ground;
    // The probe is a local object held by pointer, so it has to be taken out again before the test
    // ends.
    SetSurfaceProbe(&ground);
    ControlPointOutline outline = MakeOutline(Square4, true);
    outline.DropToTerrain(DrapeMode::Terrain, 0, -1);
    SetSurfaceProbe(nullptr);
    // The ground is at 2000 everywhere, but the point stops at 1080.
    EXPECT_EQ(outline.GetPoint(0).y, 1080.0f);
    // The drop also rebuilds the curve, with 32 points for each of the four segments.
    EXPECT_EQ(outline.GetCurve().points.size(), 128u);

    outline.ResetChannels(1);
    outline.Channel(0).values = {1, 2, 3, 4};
    // The height here is the base of 10 plus the point's value in channel 0, so point 3 gets 10 +
    // 4 = 14. The first call passed -1 to use no channel.
    outline.DropToTerrain(DrapeMode::None, 10, 0);
    EXPECT_EQ(outline.GetPoint(3).y, 14.0f);
    // Curve point 32 starts the second segment, which is control point 1, at height 10 + 2 = 12.
    ExpectNear(outline.GetCurve().points[32], Vec3(300, 12, 100), 1e-4f);
}

TEST(ControlPointOutline, PickPointsAndSegments) {
    const TopDownProjection view;
    ControlPointOutline outline = MakeOutline(Square4, true, true); // straight edges
    // A ray straight down 10 pixels from point 2.
    RayQuery near(Vec3(306, 100, 308), Vec3(306, -100, 308), RayQueryFlags::Objects);
    outline.PickPoint(near, nullptr);
    ASSERT_TRUE(near.HasHit());
    // The ray passes 6 across and 8 down from the point, 10 pixels away, and still hits. The far
    // ray below misses by 20.
    EXPECT_EQ(near.partIndex, 2);
    // The distance is measured along the ray, from its start at height 100 to the point at height
    // 0. It is not the 10 pixels by which the ray misses.
    EXPECT_NEAR(near.bestDistance, 100.0f, 1e-3f);
    RayQuery far(Vec3(320, 100, 300), Vec3(320, -100, 300), RayQueryFlags::Objects);
    outline.PickPoint(far, nullptr);
    EXPECT_FALSE(far.HasHit());

    // On the edge from point 3 to point 0: the segment is 3, then the point that ends it, 0.
    std::vector<int32_t> parts;
    // The callback notes the part at each report, since the query itself would keep just one. The
    // ray leans in x and is one unit from the edge where it crosses height 0.
    RayQuery segment(Vec3(100, 50, 200), Vec3(102, -50, 200), RayQueryFlags::Objects, nullptr,
                     [&](RayQuery& q) { parts.push_back(q.partIndex); });
    outline.PickSegment(segment, nullptr);
    EXPECT_EQ(parts, (std::vector<int32_t>{3, 0}));

    Rect r;
    ASSERT_TRUE(outline.GetPointScreenRect(1, r));
    // Right and bottom are exclusive, so a single point covers one pixel. The bounds below end at
    // 301 for the same reason.
    EXPECT_EQ(r, (Rect{300, 100, 301, 101}));
    EXPECT_TRUE(outline.GetCurveBounds(r));
    EXPECT_EQ(r, (Rect{100, 100, 301, 301}));
}
