// Rock borders on a synthetic source of three rocks: spacing and size by the rock size, closed borders,
// short lines, the split of the generated meshes, the cases in which no rock is placed, the keys (with the
// "Path" of older documents) and a model library that stays bounded while a border rebuilds.
#include "PlacedFixture.h"

#include "objects/landscape/RockBorder.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"

#include <cmath>

using placed::NodeSpec;
using placed::PlacedTest;

namespace {

// The source's rocks lie along +X from 0 to 12: centres at 1, 5 and 10.
const std::vector<NodeSpec> ThreeRocks = {
    {"rock_b", BoundingBox(Vec3(4, 0, -1), Vec3(6, 2, 1)), Matrix()},
    {"Rock_a", BoundingBox(Vec3(0, 0, -1), Vec3(2, 1, 1)), Matrix()},
    {"rock_c", BoundingBox(Vec3(8, 0, -1), Vec3(12, 3, 1)), Matrix()},
};
// Six faces with four corners of their own. RocksOf cuts the vertices into runs of this length, so
// it must match the boxes that WriteModelFile produces.
constexpr int32_t BoxVertices = 24;

// The box is aligned to the axes, so a rock turned by a quarter has its x and z sizes swapped. The
// tests read the direction of a rock from that.
struct PlacedRock {
    Vec3 centre;
    Vec3 size;
};

// The rocks of the generated model, in the order they were laid: every box is one run of vertices.
std::vector<PlacedRock> RocksOf(Model* model) {
    std::vector<PlacedRock> rocks;
    // Meshes are read in order and the results joined, so an index counts rocks along the border
    // even where the border was split into several meshes.
    for (const auto& mesh : model->GetRoot().GetMeshes()) {
        const std::vector<MeshVertex> vertices = mesh->GetVertices();
        // The condition also covers an empty mesh and leaves out a remainder shorter than one box.
        for (size_t first = 0; first + BoxVertices <= vertices.size(); first += BoxVertices) {
            BoundingBox box;
            for (size_t k = first; k < first + BoxVertices; ++k) {
                box.Extend(Vec3(vertices[k].x, vertices[k].y, vertices[k].z));
            }
            rocks.push_back({box.GetCenter(), box.GetSize()});
        }
    }
    return rocks;
}

class RockBorderTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        // The file must exist before a border is created, since the tests read the rocks right
        // after Create. The source lists its rocks out of order along x, so the borders have to
        // sort them.
        WriteModelFile("rock/rockborder/rock border1.qvm", ThreeRocks);
    }

    RockBorder* Border(const std::vector<Vec3>& points, float size, bool closed = false) {
        auto* border = Make<RockBorder>();
        border->Create(points, std::vector<float>(points.size(), 1.0f), size, false, closed,
                       RockBorder::DefaultTexture);
        return border;
    }
};

} // namespace

TEST_F(RockBorderTest, RockSizeScalesTheSpacingAndTheRocks) {
    struct Case {
        float size;
        float scale;
    };
    // The source is 12 units long, so a size of 12 lays it at scale 1 and a size of 24 at scale 2.
    for (const Case c : {Case{12, 1}, Case{24, 2}}) {
        RockBorder* border = Border({Vec3(100, 0, 100), Vec3(160, 0, 100)}, c.size);
        const std::vector<PlacedRock> rocks = RocksOf(border->GetModel());
        // The model's own distances from the first rock: 1, 5, 10, then 13 for the next round.
        std::vector<float> expected;
        // From centre 1 to 5, from 5 to 10, and from 10 to 13, which is the first centre again one
        // length of 12 further on.
        const float steps[3] = {4, 5, 3};
        // On the 60 units of line, scale 1 gives 1, 5, 10, 13 and so on up to 58, 15 rocks; scale
        // 2 gives 2, 10, 20, 26, 34, 44, 50 and 58, 8 rocks. The counter k is a float only because
        // it shares the declaration with d.
        for (float d = 1 * c.scale, k = 0; d <= 60; d += steps[int(k) % 3] * c.scale, ++k) {
            expected.push_back(d);
        }
        // Must stop the test on a mismatch, as the loop below indexes expected by the number of
        // rocks.
        ASSERT_EQ(rocks.size(), expected.size()) << c.size;
        const float widths[3] = {2, 2, 4};
        for (size_t i = 0; i < rocks.size(); ++i) {
            EXPECT_NEAR(rocks[i].centre.x, 100 + expected[i], 1e-3f) << c.size << " rock " << i;
            EXPECT_NEAR(rocks[i].centre.z, 100, 1e-3f);
            EXPECT_NEAR(rocks[i].size.x, widths[i % 3] * c.scale, 1e-3f) << "rocks in the order of their x";
        }
    }
}

TEST_F(RockBorderTest, ClosedBordersWrapAndRocksTurnAlongTheLine) {
    RockBorder* border = Border({Vec3(100, 0, 100), Vec3(148, 0, 100), Vec3(148, 0, 148), Vec3(100, 0, 148)}, 12, true);
    const std::vector<PlacedRock> rocks = RocksOf(border->GetModel());
    ASSERT_FALSE(rocks.empty());
    // The perimeter is 192: the walk goes down the closing side from (100, 148) back to (100, 100).
    const PlacedRock& last = rocks.back();
    EXPECT_NEAR(last.centre.x, 100, 1e-2f);
    EXPECT_LT(last.centre.z, 148);
    bool alongZ = false;
    for (const PlacedRock& rock : rocks) {
        // The margin of 10 units keeps out rocks near the corners, which may belong to another
        // side or direction.
        if (std::fabs(rock.centre.x - 148) < 1e-2f && rock.centre.z > 110 && rock.centre.z < 140) {
            // On the side that runs along +z the rocks' long side runs along z too.
            alongZ = alongZ || rock.size.z > rock.size.x + 1;
        }
    }
    EXPECT_TRUE(alongZ);
}

TEST_F(RockBorderTest, AShortLineStillGetsItsFirstRock) {
    RockBorder* border = Border({Vec3(100, 0, 100), Vec3(100.5f, 0, 100)}, 12);
    const std::vector<PlacedRock> rocks = RocksOf(border->GetModel());
    ASSERT_EQ(rocks.size(), 1u);
    // The first rock belongs 1 unit along, but the line is only 0.5 long, so it is held at the
    // end, x = 100.5.
    EXPECT_NEAR(rocks[0].centre.x, 100.5f, 1e-3f) << "past the end the line's last point";
}

TEST_F(RockBorderTest, GeneratedMeshesCloseOnceTheyPass1024Vertices) {
    // 1500 units hold 125 rounds of three rocks, 375 rocks or 9000 vertices, enough to fill
    // several meshes.
    RockBorder* border = Border({Vec3(100, 0, 100), Vec3(1600, 0, 100)}, 12);
    const auto& meshes = border->GetModel()->GetRoot().GetMeshes();
    ASSERT_GT(meshes.size(), 2u);
    for (size_t i = 0; i + 1 < meshes.size(); ++i) {
        // The size is tested after a whole rock is added, so a rock is not cut in two: 42 rocks
        // make 1008 vertices, and the 43rd takes the mesh to 1032 and closes it.
        EXPECT_GT(meshes[i]->GetVertexCount(), 1024);
        EXPECT_LE(meshes[i]->GetVertexCount(), 1024 + BoxVertices);
    }
    EXPECT_LE(meshes.back()->GetVertexCount(), 1024 + BoxVertices);
    // A walk that ends just as a mesh closes must not leave an empty one behind.
    EXPECT_GT(meshes.back()->GetVertexCount(), 0);
    EXPECT_EQ(meshes[0]->material.baseTexture->GetName(), RockBorder::DefaultTexture);
    EXPECT_NE(meshes[0]->GetColorBuffer(), nullptr) << "vertex-lit";
}

TEST_F(RockBorderTest, TheWalkAlwaysEnds) {
    ResourceRef<Model> target = CreateModel("RockBorderWalk");
    Texture* texture = nullptr;
    const std::vector<Vec3> line = {Vec3(0, 0, 0), Vec3(100, 0, 0)};
    // All calls share one target, so a count of 0 after a filled one also shows that the old rocks
    // were cleared.
    auto rocksFor = [&](const std::vector<Vec3>& points, float size) {
        PlaceBorderRocks(target.Get(), texture, points, size, false, true);
        return RocksOf(target.Get()).size();
    };
    EXPECT_EQ(rocksFor(line, 0.0f), 0u) << "a document without \"Size\" loads 0";
    EXPECT_EQ(rocksFor(line, -12.0f), 0u);
    // NaN compares false with everything, so a check for size <= 0 alone would let it through.
    EXPECT_EQ(rocksFor(line, std::nanf("")), 0u);
    EXPECT_EQ(rocksFor({Vec3(0, 0, 0)}, 12.0f), 0u);
    EXPECT_EQ(rocksFor({}, 12.0f), 0u);
    EXPECT_EQ(rocksFor({Vec3(0, 0, 0), Vec3(std::nanf(""), 0, 0)}, 12.0f), 0u);
    EXPECT_GT(rocksFor(line, 12.0f), 0u);
    // A point miles away (a damaged document) builds a bounded border at once.
    EXPECT_EQ(rocksFor({Vec3(0, 0, 0), Vec3(0, 0, 12000315.0f)}, 14.0f), 8192u);

    // A source without extent along X places nothing.
    WriteModelFile("rock/rockborder/rock border2.qvm", {{"rock", BoundingBox(Vec3(3, 0, -1), Vec3(3, 1, 1)), {}}});
    // Scaling to the rock size divides by the source's length, which is 0 here as the box starts
    // and ends at x = 3.
    PlaceBorderRocks(target.Get(), texture, line, 12.0f, true, true);
    EXPECT_EQ(RocksOf(target.Get()).size(), 0u);
    // A first rock left of the source's origin starts at the line's start. (Aging lets go of the other
    // model of that file.)
    for (int pass = 0; pass < 2; ++pass) {
        App::Get().SetCurrentTime(App::Get().GetCurrentTime() + 5000);
        App::Get().AgeResources();
    }
    // The box is 6 long, so the scale is 2, and its centre at -1 would put the first rock at -2,
    // before the line. It is held at 0.
    WriteModelFile("rock/rockborder/rock border2.qvm", {{"rock", BoundingBox(Vec3(-4, 0, -1), Vec3(2, 1, 1)), {}}});
    PlaceBorderRocks(target.Get(), texture, line, 12.0f, true, true);
    const std::vector<PlacedRock> rocks = RocksOf(target.Get());
    ASSERT_FALSE(rocks.empty());
    EXPECT_NEAR(rocks[0].centre.x, 0.0f, 1e-3f);
}

TEST_F(RockBorderTest, KeysRoundTripAndOlderDocumentsNameAPath) {
    RockBorder* border = Border({Vec3(100, 0, 100), Vec3(160, 0, 100), Vec3(160, 0, 200)}, 24);
    border->SetProp(RockBorder::PropTexture, "data\\rock\\rock31.jpg", nullptr);
    const std::string block = SaveBlock(*border);
    EXPECT_EQ(block.find("Path="), std::string::npos);
    auto* copy = LoadBlock<RockBorder>(block);
    EXPECT_EQ(copy->GetRockSize(), 24.0f);
    EXPECT_EQ(copy->GetTextureName(), "data\\rock\\rock31.jpg");
    EXPECT_EQ(copy->GetPointCount(), 3);
    EXPECT_EQ(RocksOf(copy->GetModel()).size(), RocksOf(border->GetModel()).size());
    EXPECT_EQ(SaveBlock(*copy), block);

    // The old key goes in just before RockTex, so the keys after it are lost if the reader stops
    // at Path. Saving must then give the block without it.
    const size_t afterHandle = block.find("RockTex=");
    auto* old = LoadBlock<RockBorder>(block.substr(0, afterHandle) + "Path=data\\rock\\rockborder\\old.qvm\n" +
                                      block.substr(afterHandle));
    EXPECT_EQ(old->GetTextureName(), "data\\rock\\rock31.jpg");
    EXPECT_EQ(old->GetRockSize(), 24.0f);
    EXPECT_EQ(SaveBlock(*old), block);
}

TEST_F(RockBorderTest, PropertiesRebuildTheRocks) {
    RockBorder* border = Border({Vec3(100, 0, 100), Vec3(160, 0, 100)}, 12);
    const size_t before = RocksOf(border->GetModel()).size();
    border->SetProp(RockBorder::PropRockSize, "24", nullptr);
    // Twice the size means twice the spacing: 8 rocks in place of 15 on the same line.
    EXPECT_LT(RocksOf(border->GetModel()).size(), before);
    border->SetProp(RockBorder::PropClosed, "1", nullptr);
    EXPECT_EQ(border->GetOutlineKind(), OutlineKind::Closed);
    std::string text;
    border->GetPropText(RockBorder::PropClosed, text, nullptr);
    EXPECT_EQ(text, "1");

    RockBorder::BuildDefaultProps();
    std::vector<int32_t> ids;
    for (const Prop& row : RockBorder::GetDefaultProps()) {
        ids.push_back(row.id);
    }
    // The ids are compared in the order of the rows, so moving a row fails the test as surely as
    // losing one.
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 7, 6, 5, 8, 9}));
    EXPECT_EQ(RockBorder::GetDefaultProps()[0].value, "Add Rock Border");
    EXPECT_EQ(RockBorder::GetDefaultProps().GetString(5, ""), "18.000000");
    Props rows;
    border->GetProps(rows);
    EXPECT_EQ(rows[0].value, "Edit Rock Border");
    // The border's own value, set above, and not the default of 18 that new borders start with.
    EXPECT_EQ(rows.GetString(5, ""), "24.000000");
    EXPECT_EQ(rows.GetString(9, ""), "100.000000");
}

TEST_F(RockBorderTest, TheModelLibraryStaysBoundedWhileABorderRebuilds) {
    RockBorder* border = Border({Vec3(100, 0, 100), Vec3(200, 0, 100)}, 12);
    ResourceLibrary& library = *App::Get().GetLibrary(App::ResourceKind::Model);
    App& app = App::Get();
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        border->Rebuild();
        // The clock must move on for the library to let go of unused models. 20 rebuilds pass
        // between two agings, so the limit of 40 below leaves room for two such rounds.
        if (i % 20 == 19) {
            app.SetCurrentTime(app.GetCurrentTime() + 1000);
            app.AgeResources();
        }
        // The peak is taken after each rebuild, as the count at the end alone would hide growth in
        // between.
        most = std::max(most, library.GetSlotCount());
    }
    EXPECT_LE(most, 40u);
    // Aging must not take away the model that the border still uses.
    EXPECT_FALSE(RocksOf(border->GetModel()).empty());
}
