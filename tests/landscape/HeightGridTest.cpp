// Height grids: the surface through the net, the sizes and their limits, the net's heights from the
// panel, from undo blocks and from documents, and the edits that keep or rebuild the cached grid.
#include "GroundFixture.h"

#include "document/Blob.h"
#include "objects/landscape/HeightGrid.h"

#include <cmath>

using fixture::GroundTest;

namespace {

// The tests drive a net of 25 points, five rows of five, so index 12 (2 * 5 + 2) is the centre.
// Heights are set through the property row, and the result is read either from the grid's own
// deltas or, after a Frame, from the terrain.
class HeightGridTest : public GroundTest {
protected:
    void SetUp() override {
        GroundTest::SetUp();
        HeightGrid::BuildDefaultProps();
    }
    HeightGrid* NewGrid(float width, float length, const Vec3& pos = Vec3(1344, 0, 1344)) {
        HeightGrid* grid = Make<HeightGrid>();
        grid->Create(pos, width, length, 0.0f);
        Add(grid);
        return grid;
    }
    // The height of the centre point, through the panel in the point-edit mode.
    void SetCentreHeight(HeightGrid& grid, const char* height) {
        // Point mode narrows the height row to the selected points; outside it the same row sets
        // the whole net. Selection and mode are both put back afterwards, since a leftover of
        // either would change what a later SetProp in the same test does.
        scene->pointMode = true;
        grid.SetPointSelected(12, true);
        grid.SetProp(HeightGrid::RowHeight, height, nullptr);
        grid.SetPointSelected(12, false);
        scene->pointMode = false;
    }
    float GroundAt(float x, float z) const { return terrain->GetHeightAt(Vec3(x, 0, z), nullptr, nullptr); }
};

} // namespace

// On a side of 240 the net's points stand 240 / 4 = 60 apart, so the spot at +60 lies over a
// neighbour whose own height is 0. Ground above zero there comes from the centre point's pull
// alone. The rectangle ends at +120, which puts +130 outside it.
TEST_F(HeightGridTest, TheCentrePointRaisesADomeAndZeroFlattensItAgain) {
    const std::vector<int16_t> without = Heights();
    HeightGrid* grid = NewGrid(240, 240);
    Frame();
    EXPECT_EQ(grid->GetHeightDeltas(), nullptr) << "a new grid is flat";
    SetCentreHeight(*grid, "60");
    Frame();
    const float centre = GroundAt(1344, 1344);
    EXPECT_GT(centre, 45.0f);
    EXPECT_LE(centre, 60.0f);
    // Falling off smoothly toward the rectangle's edges, nothing beyond them.
    EXPECT_GT(GroundAt(1344 + 60, 1344), 0.0f);
    EXPECT_LT(GroundAt(1344 + 60, 1344), centre);
    EXPECT_LT(GroundAt(1344 + 100, 1344), GroundAt(1344 + 60, 1344));
    EXPECT_EQ(GroundAt(1344 + 130, 1344), 0.0f);

    // The net is flat at once, but the terrain takes the change in the next Frame. A flat net
    // hands out no deltas at all, so the ground must match the heights taken before the grid
    // existed.
    SetCentreHeight(*grid, "0");
    EXPECT_TRUE(grid->GetNet().IsFlat());
    Frame();
    EXPECT_EQ(Heights(), without);
    EXPECT_EQ(grid->GetHeightDeltas(), nullptr);
}

TEST_F(HeightGridTest, SamplesPerSegmentFollowTheShorterSide) {
    // The cases fit one sample per 30 units of the shorter side, and no fewer than 2: 600 gives
    // 20, 150 gives 5, and 24 would give less than one but is held at 2. A row of five points has
    // four segments, hence 4 * samples points in its curve.
    for (auto [width, length, samples] : {std::tuple{60.0f, 600.0f, 2}, std::tuple{600.0f, 600.0f, 20},
                                          std::tuple{300.0f, 150.0f, 5}, std::tuple{24.0f, 24.0f, 2}}) {
        HeightGrid* grid = NewGrid(width, length);
        EXPECT_EQ(grid->GetNet().GetSamplesPerSegment(), samples) << width << " x " << length;
        EXPECT_EQ(grid->GetNet().GetRowCurve(0).points.size(), size_t(4 * samples));
    }
}

TEST_F(HeightGridTest, ScalingStopsAtTheLargestSize) {
    HeightGrid* grid = NewGrid(600, 300);
    Vec3 start;
    grid->GetScale(start);
    // The last argument is a change relative to the start: 300 * (1 + 0.5) = 450 is accepted,
    // while 600 * (1 + 2/3) = 1000 is held at 600.
    grid->Scale(grid->GetTransform(), Vec3(1344, 0, 1344), Vec3(1344, 0, 1344), start, Vec3(2.0f / 3.0f, 0, 0.5f));
    EXPECT_EQ(grid->GetRect().width, 600.0f);
    EXPECT_EQ(grid->GetRect().length, 450.0f);
    // Measured from the same start as the first call. One percent of 600 would be 6, yet the width
    // stops at 60.
    grid->Scale(grid->GetTransform(), Vec3(1344, 0, 1344), Vec3(1344, 0, 1344), start, Vec3(-0.99f, 0, -0.99f));
    EXPECT_EQ(grid->GetRect().width, 60.0f);
}

TEST_F(HeightGridTest, NetHeightsUpToTheLimitSaturateInTheDeltas) {
    HeightGrid* grid = NewGrid(300, 300);
    HeightGridNet& net = grid->GetNet();
    // Heights past 2400 either way are refused rather than clamped, and the net stays flat. NAN
    // needs its own case because it compares false with both limits.
    EXPECT_FALSE(net.SetHeight(2400.5f));
    EXPECT_FALSE(net.SetHeight(-2400.5f));
    EXPECT_FALSE(net.SetHeight(NAN));
    EXPECT_TRUE(net.IsFlat());
    for (float height : {2400.0f, -2400.0f}) {
        SCOPED_TRACE(height);
        grid->SetProp(HeightGrid::RowHeight, std::to_string(height).c_str(), nullptr);
        const HeightDeltaGrid* deltas = grid->GetHeightDeltas();
        ASSERT_NE(deltas, nullptr);
        // Deltas are 16-bit sixteenths, so 2400 * 16 = 38400 does not fit and must stop at 32767,
        // and -38400 at -32768.
        const int16_t limit = height > 0 ? 32767 : -32768;
        EXPECT_EQ(deltas->At(deltas->GetWidth() / 2, deltas->GetHeight() / 2), limit) << "saturated, not wrapped";
        // Multiplying by the sign of the height makes a wrapped value show up as negative. The
        // whole grid is scanned because the slopes toward the edges pass through other values than
        // the centre.
        for (int32_t y = 0; y < deltas->GetHeight(); ++y) {
            for (int32_t x = 0; x < deltas->GetWidth(); ++x) {
                ASSERT_GE(deltas->At(x, y) * (height > 0 ? 1 : -1), 0) << x << ", " << y;
            }
        }
        Frame();
        // Vertex 224 is the one at world 1344, 6 units to a cell, which is the grid's centre. The
        // terrain has to keep the saturated delta as it is.
        EXPECT_EQ(terrain->GetHeight(224, 224), limit);
    }
}

TEST_F(HeightGridTest, WithNoPointSelectedInPointModeTheHeightRowIsEmpty) {
    HeightGrid* grid = NewGrid(240, 240);
    grid->SetProp(HeightGrid::RowHeight, "30", nullptr);
    EXPECT_EQ(RowValue(*grid, HeightGrid::RowHeight), "30.000000");
    scene->pointMode = true;
    // With nothing selected the row has no height to show, and a typed value has no point to go
    // to.
    EXPECT_EQ(RowValue(*grid, HeightGrid::RowHeight), NoSelectionText);
    grid->SetProp(HeightGrid::RowHeight, "50", nullptr);
    scene->pointMode = false;
    EXPECT_EQ(RowValue(*grid, HeightGrid::RowHeight), "30.000000") << "typing changed nothing";
}

TEST_F(HeightGridTest, DifferingHeightsTravelInABlock) {
    HeightGrid* grid = NewGrid(240, 240);
    SetCentreHeight(*grid, "45");
    std::string text;
    Blob blob;
    // One raised point among flat ones gives no single number, so the text comes back empty and
    // the heights travel in the block: 25 floats of 4 bytes make 100.
    grid->GetPropText(HeightGrid::RowHeight, text, &blob);
    EXPECT_EQ(text, "");
    ASSERT_EQ(blob.GetSize(), 100u);
    grid->SetProp(HeightGrid::RowHeight, "0", nullptr);
    // Flattening first proves that the 45 read back below comes from the block.
    ASSERT_TRUE(grid->GetNet().IsFlat());
    grid->SetProp(HeightGrid::RowHeight, "", &blob);
    EXPECT_EQ(grid->GetNet().GetPointHeight(12), 45.0f);
    EXPECT_EQ(grid->GetNet().GetPointHeight(11), 0.0f);

    // A block longer than the net restores the 25 heights and no more; a shorter one only its own.
    std::vector<float> many(40, 7.0f);
    Blob oversized;
    oversized.Assign(many.data(), many.size() * sizeof(float));
    grid->SetProp(HeightGrid::RowHeight, "", &oversized);
    EXPECT_EQ(grid->GetNet().GetHeight(true), 7.0f);
    const float two[2] = {1.0f, 2.0f};
    Blob shorter;
    shorter.Assign(two, sizeof two);
    grid->SetProp(HeightGrid::RowHeight, "", &shorter);
    EXPECT_EQ(grid->GetNet().GetPointHeight(1), 2.0f);
    // Two floats cover points 0 and 1; point 2 keeps the 7 from the block before.
    EXPECT_EQ(grid->GetNet().GetPointHeight(2), 7.0f);
}

TEST_F(HeightGridTest, DocumentsAreHeldToTheSizesAndHeightsTheGridTakes) {
    // Both sizes are out of range on purpose: 100000 is held to 600 and 0 to 24. A count of 14
    // covers CP0 to CP13, so the two lines added below are the last ones read.
    std::string keys = "Index=-1\nMagic=0\nPos=1344,0,1344\nWidth=100000\nLength=0\nAngle=0\nNumPoints=14\n";
    for (int i = 0; i < 12; ++i) {
        keys += "CP" + std::to_string(i) + "=0\n";
    }
    HeightGrid* wide = Loaded<HeightGrid>(keys + "CP12=2400\nCP13=2400.5\n");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetRect().width, 600.0f);
    EXPECT_EQ(wide->GetRect().length, 24.0f);
    EXPECT_EQ(wide->GetNet().GetSamplesPerSegment(), 2);
    EXPECT_EQ(wide->GetNet().GetPointHeight(12), 2400.0f);
    EXPECT_EQ(wide->GetNet().GetPointHeight(13), 0.0f) << "beyond the limit: refused";
    // A refused height is logged and leaves its point at 0, but it does not count as damage, so
    // the load still succeeds.
    EXPECT_TRUE(LogHas("HeightGrid::Load"));
    EXPECT_NE(wide->GetHeightDeltas(), nullptr);

    EXPECT_TRUE(lastDamage.empty()) << lastDamage;

    // More points than the net has are read as 25, and lines the count promised must be there; the keys
    // round-trip.
    Loaded<HeightGrid>("NumPoints=90\nCP0=5\n");
    // A count of 90 is cut to 25, and the first promised line that is absent, CP1, ends the read
    // with a damage message.
    EXPECT_EQ(lastDamage, "a height grid lacks its line CP1");
    HeightGrid* many = Loaded<HeightGrid>("NumPoints=2\nCP0=5\nCP1=6\nCP2=7\n");
    EXPECT_TRUE(lastDamage.empty());
    EXPECT_EQ(many->GetNet().GetPointHeight(1), 6.0f);
    // CP2 is in the text, but the count of 2 stops the read before it.
    EXPECT_EQ(many->GetNet().GetPointHeight(2), 0.0f);
    // The save writes the held sizes and all 25 points, though only 14 were read, so reading it
    // again changes nothing.
    const std::string saved = Saved(*wide);
    EXPECT_NE(saved.find("Width=600.000000\nLength=24.000000\nAngle=0.000000\nNumPoints=25\nCP0=0.000000\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(Saved(*Loaded<HeightGrid>(saved)), saved);
}

TEST_F(HeightGridTest, AMoveKeepsTheCachedGridAndATurnRebuildsIt) {
    HeightGrid* grid = NewGrid(240, 240);
    SetCentreHeight(*grid, "40");
    Frame();
    // The pointer itself is compared below: the same address after the move means the grid was
    // kept, and null after the turn means it was dropped to be built anew.
    const HeightDeltaGrid* deltas = grid->GetCachedHeightDeltas();
    ASSERT_NE(deltas, nullptr);
    grid->BeginEdit(EditKind::Drag);
    EXPECT_TRUE(terrain->IsEditing()) << "a raised grid holds the ground";
    Vec3 position;
    grid->GetPosition(position);
    grid->Move(grid->GetTransform(), position, Vec3(36, 0, 0));
    EXPECT_EQ(grid->GetCachedHeightDeltas(), deltas);
    grid->Rotate(grid->GetTransform(), position, position, 0.0f, 0.5f);
    EXPECT_EQ(grid->GetCachedHeightDeltas(), nullptr);
    grid->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
    EXPECT_NEAR(grid->GetYaw(), 0.5f, 1e-6f);
}
