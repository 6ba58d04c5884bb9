// Regions: the height profile and its rebuilds, the edit bracket, the drawing order command, the keys,
// the drawing of the patch and the pick of the ground inside.
#include "GroundFixture.h"

#include "core/App.h"
#include "document/CommandIds.h"
#include "document/RayQuery.h"
#include "geometry/GridRaster.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/RegionOrderCommand.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>

using fixture::GroundTest;
using fixture::Square;

namespace {

class RegionTest : public GroundTest {
protected:
    // The height goes in as text through the property row and before Add, so the region enters the
    // scene already raised. A height of 0 skips the row and leaves what Create set.
    Region* NewRegion(const std::vector<Vec3>& points, float height = 0.0f) {
        Region* region = Make<Region>();
        region->Create(points, {});
        if (height != 0.0f) {
            region->SetProp(Region::RowHeight, std::to_string(height).c_str(), nullptr);
        }
        Add(region);
        return region;
    }
    // A redrawn mask shows as a changed revision, so two readings tell whether the mask was kept
    // or rebuilt in between.
    uint32_t MaskRevision(const Region& region) const {
        return region.GetMask().GetTexture()->GetImage()->GetRevision();
    }
};

// A camera looking down on the default terrain from above its centre.
RenderContext TopContext() {
    Matrix view;
    // The shift puts the terrain's centre at the origin. Its x then runs from -1344 to 1344, which
    // the scale by 1/3000 brings to about -0.45 to 0.45, inside the clip range.
    view.SetTranslation(-1344, -2000, -1344);
    Matrix projection = Matrix::Scaling(1.0f / 3000, 1.0f / 3000, 1.0f / 6000);
    projection.SetTranslation(0, 0, 0.5f);
    return RenderContext(Transform(view), projection);
}

} // namespace

TEST_F(RegionTest, ProfileIsFlatNearTheOutlineAndFullAtTheFarthestPoint) {
    // 120 units square: the centre vertex lies 60 from the outline, the farthest any vertex gets.
    Polyline curve;
    curve.SetSpline(Square(600, 600, 720, 720), std::vector<float>(4, 1.0f).data(), nullptr, true, DrapeMode::None);
    Rect rect;
    ASSERT_TRUE(terrain->BoxToGridRect(BoundsOfPoints(curve.points), &rect));
    HeightDeltaGrid grid(rect.GetWidth(), rect.GetHeight());
    Region::FillHeightProfile(curve, rect, 10.0f, ProfileExponent(25.0f), grid);
    for (int32_t j = 0; j < grid.GetHeight(); ++j) {
        for (int32_t i = 0; i < grid.GetWidth(); ++i) {
            // Grid indices count from the corner of the rect, so left and top must be added before
            // the scale to world units.
            const Vec3 p = ScaleToWorldUnits(Vec3(float(i + rect.left), 0, float(j + rect.top)));
            // The distance to the nearest side, negative for vertices outside the square, which
            // therefore have to be 0 too.
            const float edge = std::min({p.x - 600, 720 - p.x, p.z - 600, 720 - p.z});
            // Vertices lie 6 units apart, so the distances inside are 0, 6, 12, 18 and so on. 0
            // and 6 must be flat, 18 and more raised. Those at 12 sit on the limit between the two
            // and are left unchecked.
            if (edge < 11.5f) {
                EXPECT_EQ(grid.At(i, j), 0) << p.x << ", " << p.z;
            } else if (edge > 12.5f) {
                EXPECT_GT(grid.At(i, j), 0) << p.x << ", " << p.z;
            }
        }
    }
    const Vec3 centre = ScaleToGridUnits(Vec3(660, 0, 660));
    // Heights are held in sixteenths of a unit, so the full 10 units read 160.
    EXPECT_EQ(grid.At(int32_t(centre.x) - rect.left, int32_t(centre.z) - rect.top), 160);
}

TEST_F(RegionTest, SettingTheSameHeightAgainDoesNothing) {
    Region* region = NewRegion(Square(600, 600, 720, 720), 10.0f);
    // The frames work off what the creation left pending; otherwise the checks below could not
    // tell old changes from those of the property.
    Frame();
    Frame();
    const uint32_t revision = MaskRevision(*region);
    ASSERT_FALSE(region->IsDirty());
    // The text differs but gives the same float: near 10 floats lie about 0.000001 apart, so
    // 10.0000001 rounds to 10.
    region->SetProp(Region::RowHeight, "10.0000001", nullptr);
    EXPECT_FALSE(region->IsDirty());
    EXPECT_TRUE(IsRectEmpty(terrain->GetDirtyRect()));
    EXPECT_EQ(MaskRevision(*region), revision);
}

TEST_F(RegionTest, LoweringToZeroGivesBackTheGroundWithoutTheRegion) {
    // Rough ground first, so that the comparison means something.
    AddBump(fixture::GroundBox(560, 560, 700, 640), 16 * 7);
    Frame();
    const std::vector<int16_t> without = Heights();
    Region* region = NewRegion(Square(600, 600, 720, 720), 10.0f);
    Frame();
    // Without this check a region that never raised the ground would pass the test.
    ASSERT_NE(Heights(), without);
    region->SetProp(Region::RowHeight, "0", nullptr);
    Frame();
    EXPECT_EQ(Heights(), without);
    EXPECT_EQ(region->GetHeightDeltas(), nullptr);
}

TEST_F(RegionTest, AMoveKeepsTheGridAndTheMaskAndAReshapeRebuildsBoth) {
    Region* region = NewRegion(Square(600, 600, 720, 720), 20.0f);
    Frame();
    const HeightDeltaGrid* grid = region->GetHeightDeltas();
    ASSERT_NE(grid, nullptr);
    const uint32_t revision = MaskRevision(*region);
    const float left = region->GetBounds().min.x;

    region->BeginEdit(EditKind::Drag);
    EXPECT_TRUE(terrain->IsEditing()) << "a raised region holds the ground while it is dragged";
    // The shift is 10 by 5 whole cells of 6 units, so the old profile still fits the vertices. The
    // test says nothing about a shift by part of a cell.
    region->Move(region->GetTransform(), Vec3(), Vec3(60, 0, 30));
    // The same pointer means that the grid was carried along with the region and not built again.
    EXPECT_EQ(region->GetCachedHeightDeltas(), grid);
    EXPECT_EQ(MaskRevision(*region), revision);
    EXPECT_NEAR(region->GetBounds().min.x, left + 60, 1e-3f);

    // After the move the square spans 660 to 780 by 630 to 750, so (600, 600) lies outside it and
    // the outline changes whichever corner point 0 is.
    region->MovePoint(0, Vec3(600, 0, 600), true);
    // The reshape only drops the grid; no new one exists yet while the edit is open.
    EXPECT_EQ(region->GetCachedHeightDeltas(), nullptr);
    EXPECT_NE(MaskRevision(*region), revision);
    region->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
}

TEST_F(RegionTest, AFlatRegionDraggedLeavesTheGroundAlone) {
    Region* region = NewRegion(Square(600, 600, 720, 720));
    region->BeginEdit(EditKind::Drag);
    EXPECT_FALSE(terrain->IsEditing());
    region->EndEdit();
    // The kind of edit matters as well as the height: a property edit holds the ground even for a
    // flat region.
    region->BeginEdit(EditKind::Property);
    EXPECT_TRUE(terrain->IsEditing());
    region->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
}

TEST_F(RegionTest, OrderCommandRecordsNothingWithNoneOrAllSelected) {
    Region* a = NewRegion(Square(600, 600, 720, 720));
    Region* b = NewRegion(Square(650, 650, 760, 760));
    // With nothing selected there is nothing to move, and with all selected no region is left to
    // pass, so the order cannot change in either case.
    for (int32_t id : {CommandIds::BringToTop, CommandIds::SendToBottom}) {
        EXPECT_TRUE(RegionOrderCommand(id).IsEmpty());
        EXPECT_FALSE(RunRegionOrderCommand(id));
        a->SetSelected(true);
        b->SetSelected(true);
        EXPECT_TRUE(RegionOrderCommand(id).IsEmpty());
        a->SetSelected(false);
        b->SetSelected(false);
    }
    // No undo name means that the runs above left no entry behind.
    EXPECT_EQ(App::Get().GetUndoName(), nullptr);
}

TEST_F(RegionTest, OrderCommandRenumbersFromTheBottomAndUndoes) {
    Region* regions[3];
    for (uint32_t i = 0; i < 3; ++i) {
        regions[i] = NewRegion(Square(600 + 20.0f * i, 600, 720 + 20.0f * i, 720));
        EXPECT_EQ(regions[i]->GetRenderPriority(), 0x3800000u + i);
    }
    regions[1]->SetSelected(true);
    ASSERT_TRUE(RunRegionOrderCommand(CommandIds::SendToBottom));
    // The command drops the old numbers and counts up from 0x3000001: the selected region comes
    // first, then the others in their former order, 0 before 2.
    EXPECT_EQ(regions[1]->GetRenderPriority(), 0x3000001u);
    EXPECT_EQ(regions[0]->GetRenderPriority(), 0x3000002u);
    EXPECT_EQ(regions[2]->GetRenderPriority(), 0x3000003u);
    // The new priorities must also reach the scene's sorted list, where an earlier place means
    // drawn earlier and so further down.
    const std::vector<Object*>& drawn = scene->list.GetRenderList();
    EXPECT_LT(std::find(drawn.begin(), drawn.end(), regions[1]), std::find(drawn.begin(), drawn.end(), regions[0]));
    App::Get().Undo();
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(regions[i]->GetRenderPriority(), 0x3800000u + i);
    }
    App::Get().Redo();
    // Region 1 is still selected after the undo and redo, so it now moves behind regions 0 and 2,
    // which take 0x3000001 and 0x3000002.
    ASSERT_TRUE(RunRegionOrderCommand(CommandIds::BringToTop));
    EXPECT_EQ(regions[1]->GetRenderPriority(), 0x3000003u);
    // Already on top: nothing changes, nothing is recorded.
    EXPECT_FALSE(RunRegionOrderCommand(CommandIds::BringToTop));
}

TEST_F(RegionTest, KeysRoundTripAndTheGrassTextureIsAlwaysTheShell) {
    Region* region = NewRegion({Vec3(600, 0, 600), Vec3(610, 0, 700), Vec3(720, 0, 690)}, 12.5f);
    const std::string saved = Saved(*region);
    EXPECT_NE(saved.find("GroundTexture=data\\region\\grass13.jpg\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TopologyHeight=12.500000\n"), std::string::npos);
    // 58720256 is 0x3800000, the number that the first region of a scene gets.
    EXPECT_NE(saved.find("RenderPriority=58720256\n"), std::string::npos);

    std::string other = saved;
    // The 15 characters replaced are the whole name grass_shell.tga. Saving the loaded region must
    // give the shell's name again, so the name in the document has no effect.
    other.replace(other.find("grass_shell.tga"), 15, "clover.jpg");
    Region* loaded = Loaded<Region>(other);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Saved(*loaded), saved);
    EXPECT_EQ(loaded->GetTopologyHeight(), 12.5f);
    EXPECT_EQ(loaded->GetOutline()->GetPointCount(), 3);
    EXPECT_TRUE(loaded->GetOutline()->IsClosed());

    // An older document without a priority keeps the unplaced one; an empty texture name means none.
    Region* old = Loaded<Region>("Index=-1\nMagic=0\nGroundTexture=\nTopologyHeight=0\n");
    // One below 0x3800000, so an unplaced region sorts under those that were given a number.
    EXPECT_EQ(old->GetRenderPriority(), 0x37FFFFFu);
    EXPECT_EQ(old->GetGroundTexture(), nullptr);
    EXPECT_NE(Saved(*old).find("GroundTexture=\n"), std::string::npos);
    // Checked before the next load, so that damage reported afterwards can only come from the
    // short outline.
    EXPECT_TRUE(lastDamage.empty());

    // An outline that lacks the points its count promised damages the document.
    Loaded<Region>("Index=-1\nMagic=0\nGroundTexture=\nClosed=1\nNumData=0\nNumPoints=3\nP0=0,0,0,0,1000\n");
    EXPECT_FALSE(lastDamage.empty());
}

TEST_F(RegionTest, APickOverRaisedGroundTestsTheRealGround) {
    Region* region = NewRegion(Square(600, 600, 720, 720), 60.0f);
    Frame();
    const float top = terrain->GetHeightAt(Vec3(660, 0, 660), nullptr, nullptr);
    ASSERT_GT(top, 30.0f);
    // A slanting ray that meets the raised ground inside the region but would cross y = 0 far outside.
    const Vec3 from(660 - 1200, top + 100, 660);
    const Vec3 hit(660, top, 660);
    const Vec3 to = from + (hit - from) * 1.6f;
    RayQuery query(from, to, RayQueryFlags::Objects, nullptr, nullptr, nullptr, RayCaller::Selection);
    region->RayPick(query);
    ASSERT_EQ(query.hitObject, region);
    EXPECT_GT(query.hitPoint.x, 600);
    // A hit on the flat plane would lie well past this limit, so the range tells the two ways of
    // picking apart.
    EXPECT_LT(query.hitPoint.x, 700);
    EXPECT_NEAR(query.hitPoint.y, terrain->GetHeightAt(query.hitPoint, nullptr, nullptr), 2.0f);
    // Other picks than the selection's pass through.
    RayQuery view(from, to, RayQueryFlags::Objects);
    region->RayPick(view);
    EXPECT_EQ(view.hitObject, nullptr);
}

TEST_F(RegionTest, WithoutAGroundTextureOnlyTheSelectedOutlineIsDrawn) {
    Region* region = NewRegion(Square(600, 600, 720, 720));
    // The recorded calls are cleared first, so the count covers one drawing only. The flush comes
    // before the count so that draws held back for the transparent pass are included.
    auto draw = [&]() {
        device->calls.clear();
        device->lineStrips.clear();
        RenderContext context = TopContext();
        region->Render(&context);
        context.FlushTransparent();
        return device->CallsStartingWith("SelectShader 8").size();
    };
    EXPECT_EQ(draw(), 1u);
    // Read before the material row is emptied, while the region still has its texture.
    EXPECT_EQ(device->boundTextures[0], region->GetGroundTexture());
    region->SetProp(Region::RowMaterial, "", nullptr);
    region->SetSelected(true);
    EXPECT_EQ(draw(), 0u);
    // The second draw cleared the strips of the first, so these come from the region without a
    // texture.
    EXPECT_FALSE(device->lineStrips.empty()) << "the outline of the selected region";
}
