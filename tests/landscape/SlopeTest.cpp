// Slopes: the drag that makes one, the face and the plateau with their limits, the angle and grade
// texts, the ground under them while they are dragged and after they are gone.
#include "GroundFixture.h"

#include "objects/landscape/Slope.h"
#include "platform/window/Cursor.h"

#include <cmath>

using fixture::GroundTest;

namespace {

class SlopeTest : public GroundTest {
protected:
    void SetUp() override {
        GroundTest::SetUp();
        Slope::BuildDefaultProps();
    }
    Slope* NewSlope(const Vec3& a, const Vec3& b, float rise) {
        Slope* slope = Make<Slope>();
        slope->Create(a, b, rise);
        Add(slope);
        return slope;
    }
    // A slope with its own crest and a rise and run per point.
    Slope* SlopeAlong(const std::vector<Vec3>& crest, const std::vector<float>& rises, const std::vector<float>& runs) {
        Slope* slope = NewSlope(crest.front(), crest.back(), 0.0f);
        ControlPointOutline& outline = *slope->GetOutline();
        outline.Set(Matrix::Identity(), crest, nullptr, false, nullptr);
        outline.ResetChannels(2);
        outline.SetChannelInfo(Slope::RiseChannel, 0, Slope::MaxRise, rises.data(), false);
        outline.SetChannelInfo(Slope::RunChannel, 0, Slope::MaxRun, runs.data(), false);
        slope->OnOutlineChanged();
        return slope;
    }
};

} // namespace

TEST_F(SlopeTest, ADragOfTheRiseShowsFortyFiveDegreesAndAHundredPercent) {
    Slope* slope = NewSlope(Vec3(1344, 0, 1344), Vec3(1344, 0, 1464), 120.0f);
    EXPECT_EQ(RowValue(*slope, Slope::RowAngle), "45\u00B0");
    EXPECT_EQ(RowValue(*slope, Slope::RowGrade), "100%");
    // The crest crosses the whole terrain through the start; the slope rises toward the end of the drag.
    const ControlPointOutline& outline = *slope->GetOutline();
    ASSERT_EQ(outline.GetPointCount(), 3);
    EXPECT_NEAR(outline.GetPoint(0).x, 1, 0.5f);
    EXPECT_NEAR(outline.GetPoint(2).x, 2687, 0.5f);
    for (const Slope::Arrow& arrow : slope->GetArrows()) {
        EXPECT_NEAR(arrow.to.z - arrow.from.z, 120, 0.01f);
        EXPECT_EQ(arrow.to.y, 120);
    }
    Frame();
    EXPECT_EQ(terrain->GetHeight(224, 200), 0);
    EXPECT_EQ(terrain->GetHeight(224, 260), 16 * 120) << "the plateau beyond the face";
    // The ramp is sampled at the cells' centres, half a cell up the face from the vertices.
    EXPECT_NEAR(terrain->GetHeight(224, 234) / 16.0f, 63.0f, 1.0f) << "half way up the face";
}

TEST_F(SlopeTest, RunsThatDifferGiveTheFaceAVaryingWidthAndThePlateauReachesTheEdge) {
    Slope* slope = SlopeAlong({Vec3(600, 0, 600), Vec3(1200, 0, 600)}, {60, 60}, {60, 240});
    const std::vector<Slope::Arrow>& arrows = slope->GetArrows();
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_NEAR(arrows[0].to.z - arrows[0].from.z, 60, 0.01f);
    EXPECT_NEAR(arrows[1].to.z - arrows[1].from.z, 240, 0.01f);
    // The plateau would reach 5376 beyond the crest; the terrain's edge cuts it.
    const BoundingBox bounds = slope->GetBounds();
    EXPECT_NEAR(bounds.max.z, terrain->GetExtent().z - 1, 0.5f);
    EXPECT_NEAR(bounds.min.z, 600, 0.5f);
}

struct MitreCase {
    float run;
    float expected;
};

class SlopeMitre : public SlopeTest, public ::testing::WithParamInterface<MitreCase> {};

// A sharp bend in the crest: the top of the face at the bend lies along the bisector, at most four runs
// and never more than the reach away.
TEST_P(SlopeMitre, TheTopOfASharpBendIsLimited) {
    const MitreCase& c = GetParam();
    Slope* slope =
        SlopeAlong({Vec3(600, 0, 600), Vec3(1400, 0, 700), Vec3(600, 0, 800)}, {60, 60, 60}, {c.run, c.run, c.run});
    const Slope::Arrow& bend = slope->GetArrows()[1];
    EXPECT_NEAR((bend.to - bend.from).Length(), std::sqrt(c.expected * c.expected + 60 * 60), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Runs, SlopeMitre, ::testing::Values(MitreCase{100, 400}, MitreCase{2000, 5376}));

struct TextCase {
    float rise;
    float run;
    const char* angle;
    const char* grade;
};

class SlopeTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(SlopeTexts, AngleAndGrade) {
    const TextCase& c = GetParam();
    std::string angle;
    std::string grade;
    Slope::SlopeTexts(c.rise, c.run, angle, grade);
    EXPECT_EQ(angle, c.angle);
    EXPECT_EQ(grade, c.grade);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopeTexts,
                         ::testing::Values(TextCase{120, 120, "45\u00B0", "100%"}, TextCase{60, 240, "14\u00B0", "25%"},
                                           TextCase{OutlineMixedValue, 120, "", ""},
                                           TextCase{120, OutlineMixedValue, "", ""},
                                           TextCase{OutlineNoValue, OutlineNoValue, "", ""}, TextCase{120, 0, "", ""},
                                           TextCase{120, 1e-7f, "", ""}));

TEST_F(SlopeTest, PointsThatDifferShowNoAngle) {
    Slope* slope = SlopeAlong({Vec3(600, 0, 600), Vec3(1200, 0, 600)}, {60, 90}, {120, 120});
    EXPECT_EQ(RowValue(*slope, Slope::RowRise), "");
    EXPECT_EQ(RowValue(*slope, Slope::RowAngle), "");
    EXPECT_EQ(RowValue(*slope, Slope::RowGrade), "");
    // Typed values beyond the channel's limits change nothing.
    slope->SetProp(Slope::RowRise, "1300", nullptr);
    EXPECT_EQ(RowValue(*slope, Slope::RowRise), "");
    slope->SetProp(Slope::RowRise, "90", nullptr);
    EXPECT_EQ(RowValue(*slope, Slope::RowRise), "90.000000");
    EXPECT_EQ(RowValue(*slope, Slope::RowGrade), "75%");
}

TEST_F(SlopeTest, RemovalRestoresTheGroundOverTheWholeInfluenceArea) {
    AddBump(fixture::GroundBox(500, 500, 900, 2000), 16 * 9);
    Frame();
    const std::vector<int16_t> without = Heights();
    Slope* slope = NewSlope(Vec3(700, 0, 700), Vec3(760, 0, 760), 48.0f);
    Frame();
    ASSERT_NE(Heights(), without);
    Remove(slope);
    Frame();
    EXPECT_EQ(Heights(), without);
}

TEST_F(SlopeTest, TheGroundWaitsDuringADragAndEndEditRebuildsIt) {
    Slope* slope = NewSlope(Vec3(1344, 0, 600), Vec3(1344, 0, 720), 60.0f);
    Frame();
    const std::vector<int16_t> before = Heights();
    const BoundingBox bounds = slope->GetBounds();
    slope->BeginEdit(EditKind::Drag);
    slope->Move(slope->GetTransform(), Vec3(), Vec3(0, 0, 300));
    Frame();
    EXPECT_EQ(Heights(), before);
    EXPECT_EQ(slope->GetBounds(), bounds);
    EXPECT_NEAR(slope->GetArrows()[1].from.z, 900, 0.01f) << "the outlines follow the drag";
    slope->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
    Frame();
    EXPECT_EQ(terrain->GetHeight(224, 140), 0) << "where the face began before the drag";
    EXPECT_EQ(terrain->GetHeight(224, 180), 16 * 60);
}

// A probe that notes the cursor shown while the slope drapes its crest.
class CursorProbe : public fixture::TerrainProbe {
public:
    float SurfaceHeightAt(const Vec3& position, DrapeMode mode) override {
        seen = Platform::GetCursor();
        return TerrainProbe::SurfaceHeightAt(position, mode);
    }
    const Platform::Cursor* seen = nullptr;
};

TEST_F(SlopeTest, AFullRebuildShowsTheWaitCursor) {
    CursorProbe cursorProbe;
    SetSurfaceProbe(&cursorProbe);
    const Platform::Cursor* wait = Platform::Cursor::GetSystem(Platform::SystemCursor::Wait);
    const Platform::Cursor* shown = Platform::GetCursor();
    Slope* slope = NewSlope(Vec3(1344, 0, 600), Vec3(1344, 0, 720), 60.0f);
    EXPECT_EQ(cursorProbe.seen, wait);
    EXPECT_EQ(Platform::GetCursor(), shown);
    cursorProbe.seen = nullptr;
    slope->Move(slope->GetTransform(), Vec3(), Vec3(12, 0, 0));
    EXPECT_NE(cursorProbe.seen, wait) << "a move is no full rebuild";
    SetSurfaceProbe(&probe);
}
