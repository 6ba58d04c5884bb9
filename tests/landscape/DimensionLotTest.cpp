// Dimensions and lot boundaries: the line over sloping ground, arrowheads and the shortened line, the
// selected colours, the picks of the line and of the extension lines, hiding, the area and its units, and
// the drape after the ground changed.
#include "PlacedFixture.h"

#include "core/Settings.h"
#include "core/Units.h"
#include "document/RayQuery.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/LotBoundary.h"

#include <cmath>

using placed::PlacedTest;

namespace {

// Opaque ARGB; in decimal this is 4294967104, the text in which the property table is checked
// further down.
constexpr uint32_t Yellow = 0xFFFFFF40;

Vec3 PointOf(Object& object, int32_t index) {
    Vec3 point;
    object.GetPoint(point, index);
    return point;
}

class DimensionLotTest : public PlacedTest {
protected:
    // With the elevation of 48 over flat ground at 0 the line runs at y 48, which the picking test
    // relies on.
    Dimension* Measure(const std::vector<Vec3>& points) {
        auto* dimension = Make<Dimension>();
        dimension->Create(points, Yellow, 48);
        return dimension;
    }

    // Renders the scene into a context from above and draws the far-to-near list; returns the line strips
    // drawn about the test's objects (near x 1000 to 1120, z 1000 to 1120, or all with everywhere).
    std::vector<std::vector<ColorVertex>> RenderStrips(bool everywhere = false) {
        // Several tests render more than once, and strips recorded by an earlier render would be
        // counted again.
        device->lineStrips.clear();
        auto context = MakeContext(Vec3(1000, 800, 700), Vec3(1000, 0, 1000));
        scene->Render(context.get());
        context->FlushTransparent();
        std::vector<std::vector<ColorVertex>> near;
        for (const auto& strip : device->lineStrips) {
            // Only the first vertex decides, so a strip that starts in the square counts even if
            // it leaves it. The margin of 20 keeps corners at exactly 1000 or 1120 within the
            // strict comparisons.
            const bool inside =
                !strip.empty() && strip[0].x > 980 && strip[0].x < 1140 && strip[0].z > 980 && strip[0].z < 1140;
            if (everywhere || inside) {
                near.push_back(strip);
            }
        }
        return near;
    }

    // The pick ray under a pixel of the view.
    bool PickAt(const Vec2& pixel, Object* wanted) {
        Vec3 nearPoint;
        Vec3 farPoint;
        view->GetPickRay(pixel, nearPoint, farPoint);
        RayQuery query(nearPoint, farPoint, RayQueryFlags::Objects, nullptr, nullptr, nullptr, RayCaller::Selection);
        scene->RayPick(query);
        // Also false when another object took the hit, not only when the ray met nothing.
        return query.hitObject == wanted;
    }
};

} // namespace

// The ramp rises 0.25 per unit of z from 600, so the ends stand at (720 - 600) * 0.25 = 30 and
// (960 - 600) * 0.25 = 90. The line stays level at the higher ground plus the elevation, 90 + 48 =
// 138, and the extension lines end 6 above it, at 144.
TEST_F(DimensionLotTest, ADimensionFloatsAboveTheHigherEndOfASlope) {
    AddRamp(BoundingBox(Vec3(600, 0, 600), Vec3(1200, 0, 1200)), 0.0f, 0.25f);
    Frame();
    Dimension* dimension = Measure({Vec3(900, 0, 720), Vec3(900, 0, 960)});
    const auto& ground = dimension->GetGroundPoints();
    const auto& raised = dimension->GetRaisedPoints();
    ASSERT_EQ(ground.size(), 2u);
    // The ground points keep the terrain height under them; the extension lines differ in length.
    EXPECT_NEAR(ground[0].y, 30.0f, 0.1f);
    EXPECT_NEAR(ground[1].y, 90.0f, 0.1f);
    EXPECT_NEAR(raised[0].y, 90.0f + 48 + 6, 0.1f);
    EXPECT_NEAR(raised[1].y, 90.0f + 48 + 6, 0.1f);
    EXPECT_NEAR(PointOf(*dimension, 0).y, 138.0f, 0.1f);
    EXPECT_NEAR(dimension->GetBounds().min.y, 30.0f, 0.1f);
    EXPECT_NEAR(dimension->GetBounds().max.y, 144.0f, 0.1f);

    // A change of elevation moves the line and the raised ends; the colour changes nothing else.
    dimension->SetProp(Dimension::PropElevation, "24", nullptr);
    EXPECT_NEAR(dimension->GetRaisedPoints()[0].y, 90.0f + 24 + 6, 0.1f);
    // Drops any mark left by the creation and the elevation change, so that IsDirty speaks for the
    // colour alone.
    dimension->ClearDirty();
    dimension->SetProp(Dimension::PropLineColor, "4278190335", nullptr);
    EXPECT_EQ(dimension->GetLineColor(), 0xFF0000FFu);
    EXPECT_FALSE(dimension->IsDirty()) << "no rebuild for a colour";
}

struct SegmentCase {
    float length;
    bool arrowheads;
};

class DimensionSegmentTest : public DimensionLotTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(DimensionSegmentTest, LongSegmentsGetArrowheadsAndAShorterLine) {
    const SegmentCase& c = GetParam();
    Measure({Vec3(1000, 0, 1000), Vec3(1000 + c.length, 0, 1000)});
    size_t arrows = 0;
    bool lineFound = false;
    for (const auto& strip : RenderStrips()) {
        // Strips are told apart by shape: four points are an arrowhead, two points at one height
        // the line, and two points at different heights an extension line, which is passed over.
        if (strip.size() == 4) {
            ++arrows;
        } else if (strip.size() == 2 && std::fabs(strip[0].y - strip[1].y) < 1e-3f) {
            lineFound = true;
            // Each arrowhead takes 6 from its end of the line: a length of 120 leaves a line from
            // 1006 to 1114.
            const float inset = c.arrowheads ? 6.0f : 0.0f;
            EXPECT_NEAR(std::min(strip[0].x, strip[1].x), 1000 + inset, 1e-3f);
            EXPECT_NEAR(std::max(strip[0].x, strip[1].x), 1000 + c.length - inset, 1e-3f);
        }
    }
    EXPECT_TRUE(lineFound);
    EXPECT_EQ(arrows, c.arrowheads ? 2u : 0u);
}

// Two arrowheads take 2 * 6 = 12, so at 12.0 nothing would be left between them and the line is
// drawn whole without them; 12.1 is just past the limit and leaves a line of 0.1.
INSTANTIATE_TEST_SUITE_P(Lengths, DimensionSegmentTest,
                         ::testing::Values(SegmentCase{12.0f, false}, SegmentCase{12.1f, true},
                                           SegmentCase{120.0f, true}));

TEST_F(DimensionLotTest, ASelectedDimensionIsWhiteExceptItsArrowheads) {
    Dimension* dimension = Measure({Vec3(1000, 0, 1000), Vec3(1100, 0, 1000)});
    for (bool selected : {false, true}) {
        dimension->SetSelected(selected);
        size_t strips = 0;
        for (const auto& strip : RenderStrips()) {
            // The || binds before the ?:, so arrowheads are expected in yellow in both passes and
            // white applies only to the other strips of a selected dimension.
            const uint32_t wanted = strip.size() == 4 || !selected ? Yellow : 0xFFFFFFFFu;
            EXPECT_EQ(strip[0].color, wanted) << "selected " << selected << ", " << strip.size() << " points";
            ++strips;
        }
        // Two arrowheads, the line and two extension lines.
        EXPECT_EQ(strips, 5u);
    }
}

TEST_F(DimensionLotTest, DimensionsHideWithAutomaticDimensionsOffAndInTheWalkthrough) {
    Measure({Vec3(1000, 0, 1000), Vec3(1100, 0, 1000)});
    EXPECT_FALSE(RenderStrips().empty());
    App::Get().GetSettings()->SetAutoDim(false);
    EXPECT_TRUE(RenderStrips().empty());
    // Switched back on, and checked to draw again, so that the last empty result can only come
    // from the walkthrough.
    App::Get().GetSettings()->SetAutoDim(true);
    EXPECT_FALSE(RenderStrips().empty());
    ASSERT_TRUE(StartWalkthrough(2));
    EXPECT_TRUE(RenderStrips().empty());
}

TEST_F(DimensionLotTest, ClicksNearTheLineOrAnExtensionLinePickTheDimension) {
    view->SetViewMode(View::PerspectiveMode);
    view->SetCamera(View::PerspectiveMode, Vec3(1050, 100, 700), Vec3(1050, 40, 1000));
    Dimension* dimension = Measure({Vec3(1000, 0, 1000), Vec3(1100, 0, 1000)});
    const Vec2 lineMiddle = view->WorldToScreen(Vec3(1050, 48, 1000));
    // The offsets are in screen pixels: 5 off the line and 6 off the extension line still hit,
    // while 40 and 12 miss.
    EXPECT_TRUE(PickAt(lineMiddle + Vec2(0, 5), dimension));
    // Halfway up the left extension line, and beside it.
    const Vec2 extension = view->WorldToScreen(Vec3(1000, 20, 1000));
    EXPECT_TRUE(PickAt(extension + Vec2(6, 0), dimension));
    EXPECT_FALSE(PickAt(extension + Vec2(-12, 0), dimension));
    EXPECT_FALSE(PickAt(lineMiddle + Vec2(0, -40), dimension));
}

TEST_F(DimensionLotTest, DimensionKeysAndRows) {
    Dimension* dimension = Measure({Vec3(1000, 0, 1000), Vec3(1100, 0, 1000), Vec3(1100, 0, 1100)});
    const std::string block = SaveBlock(*dimension);
    auto* copy = LoadBlock<Dimension>(block);
    EXPECT_EQ(copy->GetLineColor(), Yellow);
    EXPECT_EQ(copy->GetElevation(), 48.0f);
    EXPECT_EQ(copy->GetPointCount(), 3);
    // Comparing the two saved texts also covers keys whose values are not checked one by one
    // above.
    EXPECT_EQ(SaveBlock(*copy), block);
    // Without a colour key the loaded colour is 0, not the yellow of the default table.
    auto* bare = LoadBlock<Dimension>("NumPoints=0\n");
    EXPECT_EQ(bare->GetLineColor(), 0u);

    Dimension::BuildDefaultProps();
    const Props& table = Dimension::GetDefaultProps();
    EXPECT_EQ(table[0].value, "Add Dimension");
    EXPECT_EQ(table.GetString(Dimension::PropLineColor, ""), "4294967104");
    EXPECT_EQ(table.GetFloat(Dimension::PropElevation, 0), 48.0f);
    Props rows;
    dimension->GetProps(rows);
    EXPECT_EQ(rows[0].value, "Edit Dimension");
    EXPECT_EQ(rows[rows.GetCount() - 1].type, PropType::PropToggle);
}

TEST_F(DimensionLotTest, ALotOf120By120InchesHas100SquareFeet) {
    auto* lot = Make<LotBoundary>();
    lot->Create({Vec3(1000, 0, 1000), Vec3(1120, 0, 1000), Vec3(1120, 0, 1120), Vec3(1000, 0, 1120)}, 0xFF0000FF);
    // 120 * 120 = 14400 square inches, divided by 144, gives 100 square feet; at 43560 square feet
    // to the acre that is 0.0022956841 acres.
    EXPECT_NEAR(lot->GetArea(), 100.0f, 1e-3f);
    Props rows;
    lot->GetProps(rows);
    EXPECT_EQ(rows.GetString(LotBoundary::PropArea, ""), FormatMeasurement(UnitKind::Area, 100.0f, 0));
    EXPECT_EQ(rows.GetString(LotBoundary::PropAcres, ""), FormatMeasurement(UnitKind::Number, 0.0022956841f, 3));
    EXPECT_NE(rows.GetString(LotBoundary::PropArea, "").find(" sq ft"), std::string::npos);
    App::Get().GetSettings()->SetMetric(true);
    // A fresh list, because rows holds the texts made with the imperial units and is read again at
    // the end.
    Props metric;
    lot->GetProps(metric);
    EXPECT_NE(metric.GetString(LotBoundary::PropArea, "").find(" sq m"), std::string::npos);
    // The setting belongs to the App and not to the lot, so it is put back once the metric text
    // has been read.
    App::Get().GetSettings()->SetMetric(false);
    EXPECT_EQ(rows[0].value, "Edit Lot Boundary");
}

TEST_F(DimensionLotTest, ALotIsClosedWithThreePointsAndDrapesAgainInTheNextFrame) {
    auto* lot = Make<LotBoundary>();
    lot->Create({Vec3(1000, 0, 1000), Vec3(1100, 0, 1000), Vec3(1050, 0, 1100)}, 0xFF0000FF);
    EXPECT_EQ(lot->GetOutlineKind(), OutlineKind::Closed);
    // Half of the base 100 times the height 100 is 5000 square inches, about 34.72 square feet.
    EXPECT_NEAR(lot->GetArea(), 0.5f * 100 * 100 / 144.0f, 1e-2f);
    EXPECT_NEAR(PointOf(*lot, 0).y, 0.0f, 1e-3f);
    AddRamp(BoundingBox(Vec3(600, 0, 600), Vec3(1200, 0, 1200)), 0.0f, 0.25f);
    // The lot was draped at height 0 before the ramp existed. After this frame point 0 lies at
    // (1000 - 600) * 0.25 = 100 and point 2 at (1100 - 600) * 0.25 = 125.
    Frame();
    EXPECT_NEAR(PointOf(*lot, 0).y, 100.0f, 0.1f);
    EXPECT_NEAR(PointOf(*lot, 2).y, 125.0f, 0.1f);

    // The colour changes the drawing only; the key and the row carry it.
    lot->ClearDirty();
    lot->SetProp(LotBoundary::PropColor, "4278255360", nullptr);
    EXPECT_EQ(lot->GetColor(), 0xFF00FF00u);
    EXPECT_FALSE(lot->IsDirty());
    auto* copy = LoadBlock<LotBoundary>(SaveBlock(*lot));
    EXPECT_EQ(copy->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(copy->GetPointCount(), 3);
    auto* bare = LoadBlock<LotBoundary>("NumPoints=0\n");
    EXPECT_EQ(bare->GetColor(), 0u);

    // Only the selection tools pick it; a selected lot is drawn white.
    lot->SetSelected(true);
    bool white = false;
    for (const auto& strip : RenderStrips()) {
        white = white || (!strip.empty() && strip[0].color == 0xFFFFFFFFu);
    }
    EXPECT_TRUE(white);
}
