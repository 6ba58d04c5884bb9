/*
 * Drives a landscape terrain through its public calls and compares the resulting grid, shading,
 * saved text and scene registration with values worked out by hand. Most of the terrain tests
 * follow one path: bumps add height deltas over a box, the box becomes a grid rectangle, that area
 * is marked dirty, and RebuildDirty or Update turns it into heights that the getters then report.
 * Heights are stored in sixteenths of a world unit and vertices stand 6 units apart. GoogleTest
 * builds a new fixture for each test, but settings live in the App singleton, so the test that
 * creates them also deletes them.
 */
#include "LandscapeFixture.h"

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "objects/landscape/RenderTerrainLMap.h"

#include <cmath>

using fixture::GroundBox;
using fixture::TerrainTest;

namespace {

// Every height of the grid equals the expected one for its vertex.
template <class Expected>::testing::AssertionResult HeightsAre(const Terrain& terrain, Expected expected) {
    // Stops at the first vertex that differs, so a failure names one place instead of flooding the
    // log with up to 448 x 448 lines.
    for (int32_t row = 0; row < terrain.GetRows(); ++row) {
        for (int32_t col = 0; col < terrain.GetColumns(); ++col) {
            int16_t want = expected(col, row);
            if (terrain.GetHeight(col, row) != want) {
                return ::testing::AssertionFailure() << "height at (" << col << ", " << row << ") is "
                                                     << terrain.GetHeight(col, row) << ", expected " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Right and bottom are exclusive, as in the rectangles from BoxToGridRect: {99, 99, 111, 112}
// holds columns 99 to 110 and rows 99 to 111.
bool Inside(const Rect& r, int32_t col, int32_t row) {
    return col >= r.left && col < r.right && row >= r.top && row < r.bottom;
}

} // namespace

// A requested world size in units, with the vertices and tiles expected along each axis; the grid
// is square, so one number serves both.
struct SizeCase {
    int32_t size;
    int32_t vertices;
    int32_t tiles;
};

class TerrainSize : public TerrainTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TerrainSize, GridFollowsTheWorldSize) {
    const SizeCase& c = GetParam();
    terrain->Resize(c.size);
    EXPECT_EQ(terrain->GetColumns(), c.vertices);
    EXPECT_EQ(terrain->GetRows(), c.vertices);
    EXPECT_EQ(terrain->GetTilesX(), c.tiles);
    EXPECT_EQ(terrain->GetTilesY(), c.tiles);
    // The extent follows the grid and not the requested size: size 100 gives 32 vertices and so
    // 192 units. Its height is a fixed 2400, while the bounds of a flat grid have no height at
    // all.
    EXPECT_EQ(terrain->GetExtent(), Vec3(6.0f * c.vertices, 2400, 6.0f * c.vertices));
    EXPECT_EQ(terrain->GetBounds(), BoundingBox(Vec3(0, 0, 0), Vec3(6.0f * c.vertices, 0, 6.0f * c.vertices)));
    EXPECT_TRUE(IsRectEmpty(terrain->GetDirtyRect()));
    // A new grid is flat and fully lit until its first shading.
    EXPECT_EQ(terrain->GetHeight(c.vertices / 2, c.vertices / 2), 0);
    EXPECT_EQ(terrain->GetShading(c.vertices / 2, c.vertices / 2), 255);
}

// A tile spans 32 vertices, or 192 units. 2688 / 6 = 448 vertices make 14 tiles and 5376 / 6 = 896
// make 28, while 100 / 6 is under 17 vertices and is raised to one whole tile of 32.
INSTANTIATE_TEST_SUITE_P(Sizes, TerrainSize,
                         ::testing::Values(SizeCase{2688, 448, 14}, SizeCase{100, 32, 1}, SizeCase{5376, 896, 28}));

TEST_F(TerrainTest, BoxToGridRectNeedsTwoCellsAndSparesTheBorder) {
    Rect r;
    // Grid x 100 .. 110 grows by one cell each way.
    ASSERT_TRUE(terrain->BoxToGridRect(GroundBox(600, 600, 660, 666), &r));
    // The right and bottom edges are exclusive: z 666 is row 111, and one cell of growth gives
    // 112.
    EXPECT_EQ(r, (Rect{99, 99, 111, 112}));
    // Exactly two cells wide (x0 - 1 .. x0 + 0 + 1) is enough; a box that clamps to one cell is not.
    EXPECT_TRUE(terrain->BoxToGridRect(GroundBox(600, 600, 603, 660), &r));
    EXPECT_EQ(r.GetWidth(), 2);
    EXPECT_FALSE(terrain->BoxToGridRect(GroundBox(-100, 600, -50, 660), &r));
    // A refused box also clears the output, so the rectangle left by the call before cannot be
    // taken for a result.
    EXPECT_EQ(r, Rect{});
    // A box over everything leaves out the outer ring and the vertex inside it.
    ASSERT_TRUE(terrain->BoxToGridRect(GroundBox(-1000, -1000, 9000, 9000), &r));
    EXPECT_EQ(r, (Rect{1, 1, 446, 446}));
    // A default box has no extent to convert and is refused too.
    EXPECT_FALSE(terrain->BoxToGridRect(BoundingBox(), &r));
}

TEST_F(TerrainTest, InvalidateRectUnitesAndClamps) {
    // The new terrain starts with dirty ground; rebuilding empties the rectangle, so that what
    // follows holds only this test's areas.
    terrain->RebuildDirty();
    Rect a{10, 10, 20, 20};
    terrain->InvalidateRect(&a);
    // Left equals right, so it covers no column; uniting it by its corners alone would have
    // stretched the result to column 30 and row 40.
    Rect empty{30, 30, 30, 40};
    terrain->InvalidateRect(&empty);
    EXPECT_EQ(terrain->GetDirtyRect(), a);
    Rect b{400, 5, 500, 15};
    terrain->InvalidateRect(&b);
    // The union reaches column 500 and is cut back to the 448 columns of the grid.
    EXPECT_EQ(terrain->GetDirtyRect(), (Rect{10, 5, 448, 20}));
    terrain->InvalidateRect(nullptr);
    EXPECT_EQ(terrain->GetDirtyRect(), terrain->GetGridRect());
}

TEST_F(TerrainTest, DeltasAreAppliedOverTheDirtyRectangleOnly) {
    fixture::Bump& near = AddBump(GroundBox(600, 600, 660, 660), 160);
    fixture::Bump& far = AddBump(GroundBox(1800, 1800, 1860, 1860), 80);
    terrain->RebuildDirty();
    Rect nearRect, farRect;
    terrain->BoxToGridRect(near.bounds, &nearRect);
    terrain->BoxToGridRect(far.bounds, &farRect);
    EXPECT_TRUE(HeightsAre(*terrain, [&](int32_t c, int32_t r) {
        return int16_t(Inside(nearRect, c, r) ? 160 : Inside(farRect, c, r) ? 80 : 0);
    }));
    // 160 sixteenths are 10 units.
    EXPECT_EQ(terrain->GetBounds().max.y, 10.0f);

    // Both change, but only the near one says so: the far one keeps what was built.
    near.SetValue(-32);
    // No invalidation goes with this change. If the far bump were rebuilt anyway, the top of the
    // bounds would be 400 / 16 = 25 instead of the 5 checked below.
    far.SetValue(400);
    terrain->InvalidateBox(near.bounds);
    terrain->RebuildDirty();
    EXPECT_EQ(terrain->GetLastRebuiltRect(), nearRect);
    EXPECT_TRUE(IsRectEmpty(terrain->GetDirtyRect()));
    EXPECT_TRUE(HeightsAre(*terrain, [&](int32_t c, int32_t r) {
        return int16_t(Inside(nearRect, c, r) ? -32 : Inside(farRect, c, r) ? 80 : 0);
    }));
    EXPECT_EQ(terrain->GetBounds().min.y, -2.0f);
    // The bounds shrink as well as grow: the old top of 10 is gone, and the far bump's 80 / 16 = 5
    // is now the highest point.
    EXPECT_EQ(terrain->GetBounds().max.y, 5.0f);
}

TEST_F(TerrainTest, GrowingTakesInContributorsReachedThroughOthers) {
    // A overlaps the dirty rectangle; B only A; C only B. Each adds where they overlap.
    AddBump(GroundBox(600, 600, 700, 700), 16);
    terrain->RebuildDirty();
    fixture::Bump& b = AddBump(GroundBox(690, 600, 800, 700), 32);
    fixture::Bump& c = AddBump(GroundBox(790, 600, 900, 700), 48);
    terrain->RebuildDirty();
    // Only A is invalidated now, yet B and C come back whole.
    b.SetValue(64);
    c.SetValue(96);
    // Lies inside A's columns 99 to 116 and well short of B, which starts at column 114, and of C,
    // which starts at 130.
    Rect small{101, 101, 104, 104};
    terrain->InvalidateRect(&small);
    terrain->RebuildDirty();
    Rect ra, rb, rc;
    terrain->BoxToGridRect(GroundBox(600, 600, 700, 700), &ra);
    terrain->BoxToGridRect(b.bounds, &rb);
    terrain->BoxToGridRect(c.bounds, &rc);
    // A starts at column 99 and C ends before 151, so the rebuilt area is {99, 99, 151, 117}. Were
    // it not grown over whole contributors, B and C would show old values in part of their area.
    EXPECT_EQ(terrain->GetLastRebuiltRect(), (Rect{ra.left, ra.top, rc.right, rc.bottom}));
    EXPECT_TRUE(HeightsAre(*terrain, [&](int32_t col, int32_t row) {
        // Overlaps add up: columns 114 to 116 belong to A and B and hold 16 + 64 = 80, and columns
        // 130 to 133 hold 64 + 96 = 160.
        return int16_t((Inside(ra, col, row) ? 16 : 0) + (Inside(rb, col, row) ? 64 : 0) +
                       (Inside(rc, col, row) ? 96 : 0));
    }));
}

TEST_F(TerrainTest, RemovedContributorsLeaveTheBaseHeights) {
    fixture::Bump& a = AddBump(GroundBox(600, 600, 700, 700), 300);
    fixture::Bump& b = AddBump(GroundBox(650, 650, 750, 750), -120);
    terrain->RebuildDirty();
    // Vertex 115 lies under both bumps, 300 - 120 = 180; without this check the test would pass
    // even if nothing had been applied.
    ASSERT_NE(terrain->GetHeight(115, 115), 0);
    RemoveBump(a);
    RemoveBump(b);
    terrain->RebuildDirty();
    EXPECT_TRUE(HeightsAre(*terrain, [](int32_t, int32_t) { return int16_t(0); }));
}

TEST_F(TerrainTest, SumsSaturateAndMismatchedGridsAreSkipped) {
    AddBump(GroundBox(600, 600, 700, 700), 30000);
    AddBump(GroundBox(600, 600, 700, 700), 30000);
    fixture::Bump& stale = AddBump(GroundBox(1200, 1200, 1300, 1300), 50);
    // Its bounds grew but its grid did not: reading it would run past its end.
    stale.bounds = GroundBox(1200, 1200, 1500, 1500);
    terrain->InvalidateBox(stale.bounds);
    terrain->RebuildDirty();
    // 60000 does not fit in 16 bits; a wrapped sum would be -5536, a pit in place of a hill.
    EXPECT_EQ(terrain->GetHeight(110, 110), 32767);
    // This vertex was inside the stale bump's first bounds too, so the whole contributor is left
    // out, not just the part past its grid.
    EXPECT_EQ(terrain->GetHeight(210, 210), 0);
    EXPECT_TRUE(LogHas("Terrain::AddHeightDeltas"));
}

TEST_F(TerrainTest, UpdateRebuildsInTheNextFrameOutsideTheWalkthrough) {
    terrain->RebuildDirty();
    // Two states are in play: ClearDirty resets the changed flag that IsDirty reports, while
    // GetDirtyRect tells which vertices still wait for a rebuild.
    terrain->ClearDirty();
    AddBump(GroundBox(600, 600, 700, 700), 64);

    scene->realtime = true;
    terrain->Update();
    EXPECT_EQ(terrain->GetHeight(105, 105), 0) << "the walkthrough rebuilds nothing";
    // The area stays pending, so the first update after the walkthrough can still build it.
    EXPECT_FALSE(IsRectEmpty(terrain->GetDirtyRect()));

    scene->realtime = false;
    terrain->Update();
    EXPECT_EQ(terrain->GetHeight(105, 105), 64);
    EXPECT_TRUE(terrain->IsDirty());

    // During a drag the rebuilds go on without raising the changed flag; the end rebuilds all once.
    terrain->ClearDirty();
    terrain->BeginEdit(EditKind::Drag);
    terrain->InvalidateBox(GroundBox(600, 600, 700, 700));
    terrain->Update();
    EXPECT_FALSE(terrain->IsDirty());
    terrain->EndEdit();
    EXPECT_EQ(terrain->GetDirtyRect(), terrain->GetGridRect());
    terrain->Update();
    EXPECT_TRUE(terrain->IsDirty());
}

TEST_F(TerrainTest, HeightAtTakesTheNearestUsableVertex) {
    AddBump(GroundBox(600, 600, 700, 700), 40);
    terrain->RebuildDirty();
    // Starts at a value that is neither answer, which shows that the call writes 0 for a point
    // inside.
    uint8_t outside = 7;
    Vec3 normal;
    EXPECT_EQ(terrain->GetHeightAt(Vec3(630, 0, 630), &normal, &outside), 2.5f);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    // Grid x 0.5 rounds away from zero to column 1, which is usable.
    EXPECT_EQ(terrain->GetHeightAt(Vec3(3, 0, 630), nullptr, &outside), 0.0f);
    EXPECT_EQ(outside, 0);
    // The first point rounds to the border vertex (0, 0), the second to column 448, one past the
    // last, and the third is far too large for an integer column. Each gives height 0, an upright
    // normal and the outside flag.
    for (Vec3 p : {Vec3(-1, 0, -1), Vec3(6 * 448 - 1, 0, 0), Vec3(1e30f, 0, 5)}) {
        outside = 0;
        normal = Vec3();
        EXPECT_EQ(terrain->GetHeightAt(p, &normal, &outside), 0.0f);
        EXPECT_EQ(outside, 1);
        EXPECT_EQ(normal, Vec3(0, 1, 0));
    }
    // At the bump's edge the normal leans away from it, by one cell of steepness.
    Rect r;
    terrain->BoxToGridRect(GroundBox(600, 600, 700, 700), &r);
    terrain->GetHeightAt(Vec3(6.0f * r.left, 0, 630), &normal, nullptr);
    // The step is 40 sixteenths over a cell of 6 units, which is 96 sixteenths. The rise is
    // towards +x, so the normal tips towards -x.
    Vec3 expected(-40, 96, 0);
    expected.Normalize();
    EXPECT_NEAR(normal.x, expected.x, 1e-6);
    EXPECT_NEAR(normal.y, expected.y, 1e-6);
}

TEST_F(TerrainTest, ShadingFollowsTheSlopeUnderAnOverheadSun) {
    AddBump(GroundBox(600, 600, 700, 700), 40);
    terrain->RebuildDirty();
    Rect r;
    terrain->BoxToGridRect(GroundBox(600, 600, 700, 700), &r);
    // Without settings the sun alone lights the ground.
    EXPECT_EQ(terrain->GetShading(r.left + 3, r.top + 3), 255);
    // The cosine of the slope is 96 / 104, as 96² + 40² = 104²; times 255 that is 235.4, cut to
    // 235.
    EXPECT_EQ(terrain->GetShading(r.left, r.top + 3), uint8_t(96.0f / std::sqrt(96.0f * 96 + 40 * 40) * 255));
    EXPECT_EQ(terrain->GetShading(r.left - 1, r.top + 3), terrain->GetShading(r.left, r.top + 3));
    EXPECT_EQ(terrain->GetShading(0, 0), 255);
}

TEST_F(TerrainTest, TilesAreClassedByTheirRoughness) {
    // Column 200 / 6 = 33, grown by one, is 32, the first of tile 1, so the bump does not start in
    // the tile before it.
    AddBump(GroundBox(200, 200, 230, 230), 16 * 12); // a 12-unit block in tile (1, 1)
    AddBump(GroundBox(200 + 192 * 2, 200, 230 + 192 * 2, 230), 16 * 5);
    terrain->RebuildDirty();
    EXPECT_EQ(terrain->GetTile(1, 1).detailClass, 2);
    EXPECT_EQ(terrain->GetTile(3, 1).detailClass, 1);
    EXPECT_EQ(terrain->GetTile(5, 5).detailClass, 0);
}

TEST_F(TerrainTest, TerrainIsNeverSelected) {
    terrain->SetSelected(true);
    EXPECT_FALSE(terrain->IsSelected());
}

TEST_F(TerrainTest, SavesItsTextureAndLoadsAsTheScenesTerrain) {
    MemoryStream stream;
    stream.SetSize(4096);
    Persist writer(&stream);
    terrain->Save(&writer);
    // The stream was sized ahead of the save; cutting it at the write position drops the unused
    // tail, which would otherwise be searched and loaded too.
    stream.Truncate(stream.Tell());
    EXPECT_NE(std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size())
                  .find("Texture=data\\terrain\\terrain5.jpg"),
              std::string::npos);

    // Assigning the new scene directly would construct it while the old one still existed.
    scene.reset();
    scene = std::make_unique<fixture::Scene>();
    auto* loaded = static_cast<Terrain*>(App::Get().CreateControl(ClassIds::Terrain));
    scene->AddObject(loaded, true);
    stream.Seek(0);
    Persist documentReader(&stream);
    loaded->Load(&documentReader);
    EXPECT_EQ(Terrain::GetSceneTerrain(), loaded);
    EXPECT_EQ(loaded->GetColumns(), 448);
    EXPECT_EQ(loaded->GetDirtyRect(), loaded->GetGridRect());
    EXPECT_TRUE(scene->list.HasObjectOfKind(ClassIds::RenderTerrainLMap));
    ASSERT_NE(loaded->GetGroundTexture(), nullptr);
    EXPECT_EQ(loaded->GetGroundTexture()->GetName(), "data\\terrain\\terrain5.jpg");
    ASSERT_NE(loaded->GetDetailTexture(), nullptr);
    EXPECT_EQ(loaded->GetDetailTexture()->GetName(), "data\\terrain\\detail\\terrain5~d.jpg");
    // Puts the fixture's pointer on the terrain of the scene that is now alive.
    terrain = loaded;
}

TEST_F(TerrainTest, ClipSegmentKeepsThePartOverTheTerrain) {
    bool clipped = false;
    Vec3 a(-100, 5, 50), b(100, 5, 50);
    ASSERT_TRUE(terrain->ClipSegment(a, b, clipped));
    EXPECT_TRUE(clipped);
    // The segment enters at x = 0, halfway along; the end already over the ground is left as it
    // was.
    EXPECT_NEAR(a.x, 0.0f, 1e-4);
    EXPECT_EQ(b, Vec3(100, 5, 50));
    // Its z range spans the whole grid, but x stays below 0, so no part is left and the call
    // returns false.
    Vec3 c(-100, 0, -5), d(-50, 0, 3000);
    EXPECT_FALSE(terrain->ClipSegment(c, d, clipped));
}

TEST_F(TerrainTest, NewTerrainRegistersWithItsLightmapPass) {
    EXPECT_EQ(Terrain::GetSceneTerrain(), terrain);
    EXPECT_EQ(terrain->GetColumns(), 448);
    EXPECT_EQ(terrain->GetListOrder(), 1u);
    EXPECT_EQ(terrain->GetRenderPriority(), 0x2000000u);
    // The mask is wider than the expected value, so this also requires bit 0x10 to be clear.
    EXPECT_EQ(terrain->GetFlags() & 0x7Cu, 0x6Cu) << "lit both ways, saved, one per scene";
    const std::vector<Object*>& objects = scene->list.GetObjects();
    auto pass = std::find_if(objects.begin(), objects.end(),
                             [](Object* o) { return o->IsKindOf(ClassIds::RenderTerrainLMap); });
    ASSERT_NE(pass, objects.end());
    EXPECT_EQ((*pass)->GetRenderPriority(), 0x5000000u);
    EXPECT_EQ((*pass)->GetFlags() & 0x6Cu, 0x40u) << "never saved nor lit, one per scene";
    (*pass)->SetSelected(true);
    EXPECT_FALSE((*pass)->IsSelected());
}

TEST_F(TerrainTest, WalkthroughShadingTakesTheSunOfTheTimeOfDay) {
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    const TimeOfDay& time = App::Get().GetSettings()->GetTimeOfDay();
    auto luminance = [](const Vec3& c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; };
    // Diffuse light scales with the slope factor, ambient is added and the sum is capped at 1
    // before the cut to a byte. A sun below the horizon gives a negative factor, which counts as 0
    // and leaves the ambient light alone.
    auto shade = [&](float lit) {
        return uint8_t(std::min(std::max(lit, 0.0f) * luminance(time.diffuse) + luminance(time.ambient), 1.0f) * 255);
    };
    terrain->RefreshModel();
    EXPECT_EQ(terrain->GetShading(200, 200), shade(1.0f)) << "the editor's sun stands overhead";
    scene->realtime = true;
    terrain->RefreshModel();
    // The ground is flat with its normal straight up, so the factor is just the upward part of the
    // direction to the sun: a sunDirection.y of -0.5 gives 0.5.
    EXPECT_EQ(terrain->GetShading(200, 200), shade(-time.sunDirection.y));
    EXPECT_EQ(terrain->GetShading(0, 0), shade(-time.sunDirection.y));
    // The App outlives this test, and the overhead sun test relies on there being no settings.
    App::Get().DeleteSettings();
}
