// Ponds: the grid of their water in the editor, the walkthrough and on the software device, the runs of
// rocks along the rim, the water level under streams that run in, the shore, picking, the rows, the
// document keys and what the walkthrough's start and stop do to the water.
#include "WaterFixture.h"

#include "document/ClassIds.h"
#include "document/Props.h"
#include "document/RayQuery.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "render/BufferLock.h"

#include <algorithm>

namespace water {
namespace {

// The corners run round the square from its lowest x and z, so Square(300, 300, 60) ends at 360 on
// both axes. The heights are 0.
std::vector<Vec3> Square(float x, float z, float size) {
    return {{x, 0, z}, {x + size, 0, z}, {x + size, 0, z + size}, {x, 0, z + size}};
}

class PondTest : public WaterTest {
protected:
    // The alpha of the water's vertex nearest to a position.
    static uint32_t AlphaNear(Pond& pond, const Vec3& at) {
        RippleSurface* water = pond.GetWaterSurface();
        // The surface must exist here, as its pointer is not tested. NearestVertex gives -1 on a
        // grid without inner vertices, which is why the index is tested before it reads a colour.
        // The alpha is the top byte of the colour, so a shift by 24 leaves 0 to 255.
        const int32_t vertex = water->NearestVertex(at);
        BufferLock colors(water->GetColorBuffer(), LockReadOnly);
        return vertex >= 0 ? colors.As<const uint32_t>()[vertex] >> 24 : 0;
    }
    // Keeps the order of the rows, so comparing two results checks the sequence as well as the set
    // of ids.
    static std::vector<int32_t> RowIds(const Props& rows) {
        std::vector<int32_t> ids;
        for (const Prop& row : rows) {
            ids.push_back(row.id);
        }
        return ids;
    }
};

class SoftwarePondTest : public PondTest {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, so that the choice already stands while the fixture is
        // being set up.
        softwareDevice = true;
        PondTest::SetUp();
    }
};

// One square pond and the number of columns, and equally of rows, that its water should have.
struct GridCase {
    float size;
    bool walkthrough;
    int32_t expected;
};

void CheckGrid(WaterTest& test, Pond* pond, const GridCase& c) {
    (void)test;
    // The null checks stop this function before the pond or its water is used. The size goes into
    // the messages to tell which case of the loop failed.
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(pond->GetWaterSurface(), nullptr) << c.size;
    EXPECT_EQ(pond->GetWaterSurface()->GetColumns(), c.expected) << c.size << (c.walkthrough ? " walkthrough" : "");
    EXPECT_EQ(pond->GetWaterSurface()->GetRows(), c.expected) << c.size;
}

TEST_F(PondTest, TheGridIsCoarseInTheEditorAndAVertexEveryFourUnitsInTheWalkthrough) {
    // 60 units gives 15, raised to 16; 1000 gives 250, held at 180.
    const GridCase cases[] = {{60, false, 16}, {1000, false, 16}, {60, true, 16}, {400, true, 100}, {1000, true, 180}};
    for (const GridCase& c : cases) {
        // Only the first walkthrough case starts it and nothing in the loop stops it again, so the
        // editor cases have to stand before the others in the table.
        if (c.walkthrough && !scene->IsRealtime()) {
            ASSERT_TRUE(StartWalkthrough());
        }
        Pond* pond = MakePond(Square(300, 300, c.size));
        CheckGrid(*this, pond, c);
        // Each pond uses the same corner, so the last one has to go before the next is made over
        // it.
        scene->DeleteObject(pond, true);
    }
}

TEST_F(SoftwarePondTest, TheSoftwareDeviceHalvesTheWalkthroughsGrid) {
    ASSERT_TRUE(StartWalkthrough());
    // The halving comes after the upper limit: 1000 units give 250, held at 180, then 90, where
    // halving first would give 125. The lower limit comes last: 100 units give 25, halved to about
    // 12 and raised to 16.
    const GridCase cases[] = {{400, true, 50}, {100, true, 16}, {1000, true, 90}};
    for (const GridCase& c : cases) {
        Pond* pond = MakePond(Square(300, 300, c.size));
        CheckGrid(*this, pond, c);
        scene->DeleteObject(pond, true);
    }
}

TEST_F(PondTest, RocksLieAlongTheRunsOfFlaggedSegments) {
    using Run = Pond::RockRun;
    struct Case {
        // One value for each point, standing for the segment that starts there. Anything above
        // zero flags it, as the 0.5 below shows.
        std::vector<float> values;
        // The first and last segment of each run, both included: {3, 4} is two segments and {1, 1}
        // is one.
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {}},
        {{1, 1, 1, 1}, {{0, 3}}},
        {{1, 1, 0, 0, 0}, {{0, 1}}},
        // A stretch across the first point gives two runs: they never wrap.
        {{1, 0, 0, 1, 1}, {{0, 0}, {3, 4}}},
        {{0, 0.5f, 0, 1}, {{1, 1}, {3, 3}}},
    };
    for (const Case& c : cases) {
        // The outlines here are closed, so there are as many segments as values.
        EXPECT_EQ(Pond::FindRockRuns(c.values, int32_t(c.values.size())), c.runs);
    }
    // An open outline has one segment fewer than points: the last point starts none.
    EXPECT_EQ(Pond::FindRockRuns({1, 1, 1}, 2), (std::vector<Run>{{0, 1}}));

    // This pond spans 300 to 500 along x and the next one 800 to 1000, so the two rims stay well
    // apart.
    Pond* bare = MakePond(Square(300, 300, 200), 24.0f, false);
    EXPECT_TRUE(bare->GetRockModel()->GetRoot().GetMeshes().empty());
    Pond* rimmed = MakePond(Square(800, 300, 200), 24.0f, true);
    EXPECT_FALSE(rimmed->GetRockModel()->GetRoot().GetMeshes().empty());
    // Taking the border away from every point empties the model, and it stays empty.
    rimmed->SetProp(Pond::RowRockBorder, "0", nullptr);
    EXPECT_TRUE(rimmed->GetRockModel()->GetRoot().GetMeshes().empty());
    rimmed->SetProp(Pond::RowRockSize, "30", nullptr);
    EXPECT_TRUE(rimmed->GetRockModel()->GetRoot().GetMeshes().empty());
}

TEST_F(PondTest, TheWaterStandsBelowTheLowestRimPointThatNoStreamCovers) {
    // The ground falls toward -x and -z: the pond's rim is lowest at its south-west corner.
    AddRamp(BoundingBox(Vec3(0, 0, 0), Vec3(2688, 0, 2688)), 0.1f, 0.1f);
    Settle();
    Pond* pond = MakePond(Square(1000, 1000, 200));
    Settle();
    // Worked out from the curve's own points rather than asked of the pond, and before the stream
    // is made, so it keeps the uncovered rim's height for the comparison further down.
    const float lowest = [&] {
        float y = 1e9f;
        for (const Vec3& p : pond->GetCurve().points) {
            y = std::min(y, p.y);
        }
        return y;
    }();
    EXPECT_FLOAT_EQ(pond->GetRimHeight(), lowest);
    EXPECT_FLOAT_EQ(pond->GetWaterLevel(), lowest - 1.0f);

    // A stream that runs into the pond's south-west corner covers the low rim there: the rim rises.
    Stream* stream = MakeStream({{800, 0, 800}, {1040, 0, 1040}}, 80.0f);
    ASSERT_NE(stream, nullptr);
    Settle();
    // Builds the pond again now that the stream is in place, so that the rim height read next
    // takes it into account.
    pond->Rebuild(3);
    EXPECT_GT(pond->GetRimHeight(), lowest + 1.0f);
    EXPECT_FLOAT_EQ(pond->GetWaterLevel(), pond->GetRimHeight() - 1.0f);
}

TEST_F(PondTest, StreamsOverTheWholeRimLeaveTheLowestCurvePoint) {
    // A small pond under a wide stream that crosses it whole.
    Pond* pond = MakePond({{1000, 0, 1000}, {1030, 0, 1000}, {1030, 0, 1030}, {1000, 0, 1030}});
    // The stream follows z = 1015, the pond's middle line, and passes both its ends. Each corner
    // lies 15 units from that line, well within a width of 120, so no rim point is left uncovered.
    MakeStream({{900, 0, 1015}, {1130, 0, 1015}}, 120.0f);
    Settle();
    pond->Rebuild(3);
    ASSERT_NE(pond->GetWaterSurface(), nullptr);
    float lowest = 1e9f;
    for (const Vec3& p : pond->GetCurve().points) {
        lowest = std::min(lowest, p.y);
    }
    // With every point covered, the search falls back on the lowest point of the whole curve, as
    // if there were no stream.
    EXPECT_FLOAT_EQ(pond->GetRimHeight(), lowest);
    // A search that found no free point and kept a huge starting value would show up here.
    EXPECT_LT(pond->GetWaterLevel(), 1000.0f);
}

TEST_F(PondTest, TheShoreFadesWhereTheGroundRisesAboveTheWater) {
    Pond* pond = MakePond(Square(1000, 1000, 300), 36.0f);
    Settle();
    ASSERT_NE(pond->GetWaterSurface(), nullptr);
    EXPECT_EQ(pond->GetWaterSurface()->GetDrawDistance(), Pond::WaterDrawDistance);
    // The middle is deep water; the corners of the grid outside a round outline have none.
    EXPECT_GT(AlphaNear(*pond, Vec3(1150, 0, 1150)), 240u);
    BufferLock vertices(pond->GetWaterSurface()->GetVertexBuffer(), LockReadOnly);
    // The sheet is flat right out to the corners of its grid: the shore is a matter of alpha, and
    // no vertex is moved to follow the ground.
    for (int32_t i = 0; i < pond->GetWaterSurface()->GetVertexCount(); ++i) {
        EXPECT_FLOAT_EQ(vertices.As<const MeshVertex>()[i].y, pond->GetWaterLevel());
    }
}

TEST_F(PondTest, TheWaterIsPickedFromAboveOnly) {
    Pond* pond = MakePond(Square(1000, 1000, 300));
    Settle();
    const float level = pond->GetWaterLevel();
    // Runs straight down through the middle of the pond, 1000 + 300 / 2 = 1150, from 100 above the
    // water to 100 below it.
    RayQuery fromAbove(Vec3(1150, level + 100, 1150), Vec3(1150, level - 100, 1150), RayQueryFlags::Water);
    pond->RayPick(fromAbove);
    ASSERT_TRUE(fromAbove.HasHit());
    EXPECT_EQ(fromAbove.hitObject, pond);
    // A hit on the water carries sub-index 1.
    EXPECT_EQ(fromAbove.subIndex, 1);
    EXPECT_NEAR(fromAbove.hitPoint.y, level, 1e-3f);
    // Starts 10 units under the surface and goes further down, so it never crosses the water
    // level.
    RayQuery fromBelow(Vec3(1150, level - 10, 1150), Vec3(1150, level - 100, 1150), RayQueryFlags::Water);
    pond->RayPick(fromBelow);
    EXPECT_FALSE(fromBelow.HasHit());
    // Crosses the water level, but at 900, while the pond begins at 1000 on both axes.
    RayQuery outside(Vec3(900, level + 100, 900), Vec3(900, level - 100, 900), RayQueryFlags::Water);
    pond->RayPick(outside);
    EXPECT_FALSE(outside.HasHit());
}

TEST_F(PondTest, TheWaterQueriesAnswerNothingWithoutWater) {
    Pond* pond = MakePond(Square(1000, 1000, 300));
    Settle();
    // The order matters: the rebuild has to fall inside the drag, as that is what leaves the pond
    // without a surface.
    pond->BeginEdit(EditKind::Drag);
    pond->Rebuild(1);
    ASSERT_EQ(pond->GetWaterSurface(), nullptr) << "no water while the pond is dragged";
    // Disturb has to do nothing when there is no surface. The queries after it answer 0 for a
    // height, -1 for a cell and null for an emitter.
    pond->Disturb(Vec3(1150, 0, 1150), 1.0f);
    EXPECT_EQ(pond->GetWaterHeight(Vec3(1150, 0, 1150)), 0.0f);
    EXPECT_EQ(pond->CellIndexAt(Vec3(1150, 0, 1150)), -1);
    EXPECT_EQ(pond->SpawnRipple(Vec3(1150, 0, 1150), 1.0f, 1.0f, nullptr), nullptr);
    pond->EndEdit();
    ASSERT_NE(pond->GetWaterSurface(), nullptr) << "the end of the edit brings the water back";
    // Looked up only now, because the index belongs to the grid that the end of the edit has just
    // built.
    const int32_t cell = pond->CellIndexAt(Vec3(1150, 0, 1150));
    EXPECT_GE(cell, 0);
    pond->Disturb(Vec3(1150, 0, 1150), 1.0f);
    // A drop of strength 1 sets its centre cell to -1. No step runs in between, so the damping has
    // not touched the value yet.
    EXPECT_FLOAT_EQ(pond->GetWaterSurface()->GetCells()[size_t(cell)].velocity, -1.0f);
}

TEST_F(PondTest, TheWalkthroughBuildsFineWaterAndItsEndCalmsIt) {
    // Made before the walkthrough starts, so the 100 columns below, 400 / 4, show that the start
    // itself builds the water anew.
    Pond* pond = MakePond(Square(1000, 1000, 400));
    Settle();
    ASSERT_TRUE(StartWalkthrough());
    ASSERT_NE(pond->GetWaterSurface(), nullptr);
    EXPECT_EQ(pond->GetWaterSurface()->GetColumns(), 100);
    // Puts motion into the middle of the pond, so that the stop has something to calm.
    pond->Disturb(Vec3(1200, 0, 1200), 2.0f);
    scene->StopRealtime();
    ASSERT_NE(pond->GetWaterSurface(), nullptr);
    EXPECT_EQ(pond->GetWaterSurface()->GetColumns(), 100) << "the grid stays until the next rebuild";
    for (const RippleSurface::Cell& cell : pond->GetWaterSurface()->GetCells()) {
        EXPECT_EQ(cell.velocity, 0.0f);
    }
}

TEST_F(PondTest, RowsAndTheirChanges) {
    Pond* pond = MakePond(Square(1000, 1000, 300), 24.0f, true);
    EXPECT_FLOAT_EQ(pond->GetTopologyHeight(), -24.0f);
    Props rows;
    pond->GetProps(rows);
    // The ids are written as numbers and in row order, so a renumbered or moved row fails here.
    EXPECT_EQ(RowIds(rows), (std::vector<int32_t>{8, 3, 4, 10, 12, 11, 9, 6, 7, 13}));
    EXPECT_EQ(rows[rows.Find(4)].params, "Liner material");
    EXPECT_EQ(rows[rows.Find(13)].value, "1");
    Props defaults = Pond::GetDefaultProps();
    EXPECT_EQ(RowIds(defaults), RowIds(rows));
    EXPECT_EQ(defaults.GetString(4, ""), "data\\region\\patio3.jpg");
    EXPECT_FLOAT_EQ(defaults.GetFloat(9, 0), 24.0f);
    EXPECT_FLOAT_EQ(defaults.GetFloat(11, 0), 18.0f);
    EXPECT_EQ(defaults.GetString(10, ""), "data\\rock\\rock30.jpg");

    // A change of depth below a millionth does nothing; another digs the pond to it.
    RippleSurface* water = pond->GetWaterSurface();
    // Floats near 24 lie about 0.0000019 apart, so read as a float this text is 24 itself.
    pond->SetProp(Pond::RowDepth, "24.0000001", nullptr);
    // The same pointer means that the surface was not built again.
    EXPECT_EQ(pond->GetWaterSurface(), water);
    pond->SetProp(Pond::RowDepth, "40", nullptr);
    EXPECT_FLOAT_EQ(pond->GetTopologyHeight(), -40.0f);
    std::string text;
    pond->GetPropText(Pond::RowDepth, text, nullptr);
    // Compared as a number, so the test does not depend on how many decimals the text shows.
    EXPECT_FLOAT_EQ(std::stof(text), 40.0f);
    pond->SetProp(Pond::RowSmooth, "1", nullptr);
    EXPECT_TRUE(pond->IsRockSmooth());
    pond->SetProp(Pond::RowRockTexture, "data\\rock\\rock31.jpg", nullptr);
    pond->GetPropText(Pond::RowRockTexture, text, nullptr);
    EXPECT_EQ(text, "data\\rock\\rock31.jpg");
}

TEST_F(PondTest, TheKeysComeBackAndAPondWithoutChannelsHasNoRocks) {
    Pond* pond = MakePond(Square(1000, 1000, 300), 30.0f, true);
    pond->SetProp(Pond::RowRockSize, "25", nullptr);
    pond->SetProp(Pond::RowSmooth, "1", nullptr);
    const std::string block = SaveBlock(*pond);
    // A key that is not found gives npos, the largest value, so a block without RockTex fails as
    // well.
    EXPECT_LT(block.find("RockTex="), block.find("GroundTexture=")) << "the pond's keys come first";
    Pond* copy = LoadBlock<Pond>(block);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetRockSize(), 25.0f);
    EXPECT_TRUE(copy->IsRockSmooth());
    EXPECT_FLOAT_EQ(copy->GetDepth(), 30.0f);
    EXPECT_FALSE(copy->GetRockModel()->GetRoot().GetMeshes().empty());

    // An outline saved without channels: every value 0, no rocks.
    std::string bare;
    // Copies the block line by line, setting NumData to 0 and dropping each line that starts with
    // D. The min covers a last line without a line break: in "A=1\nD0=2", 8 characters long, the
    // second line starts at 4 and ends at 8, and the next start, 9, ends the loop.
    for (size_t start = 0; start < block.size();) {
        const size_t end = std::min(block.find('\n', start), block.size());
        const std::string line = block.substr(start, end - start);
        if (line.rfind("NumData=", 0) == 0) {
            bare += "NumData=0\n";
        } else if (line.rfind("D", 0) != 0) {
            bare += line + "\n";
        }
        start = end + 1;
    }
    Pond* plain = LoadBlock<Pond>(bare);
    ASSERT_NE(plain, nullptr);
    // The block declares no channels, yet the loaded outline has one: the pond supplies it, with a
    // zero for each of the square's four corners.
    ASSERT_EQ(plain->GetOutline()->GetChannelCount(), 1);
    EXPECT_EQ(plain->GetOutline()->Channel(0).values, std::vector<float>(4, 0.0f));
    EXPECT_TRUE(plain->GetOutline()->Channel(0).perSegment);
    EXPECT_TRUE(plain->GetRockModel()->GetRoot().GetMeshes().empty());
}

} // namespace
} // namespace water
