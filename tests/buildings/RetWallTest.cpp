// Retaining walls and edging: the meshes each kind of wall gets, the resolution along and across, level,
// upright and leaning walls on a slope, the flags that stay, the channel ranges edging takes back on load,
// the keys, and outlines too short to build.
#include "HardscapeFixture.h"

#include "core/Persist.h"
#include "document/SceneQueries.h"
#include "objects/buildings/RetWall.h"

#include <algorithm>
#include <cmath>

using hardscape::HardscapeTest;

namespace {

// Each test builds a wall through the object's own Create, or loads one from saved text, and then
// reads the generated meshes, bounds, property rows or saved keys back. Expected numbers are
// worked out by hand from the outline, width and height. Meshes are picked by index, so the order
// in which a wall adds them is part of what is tested, and a cap changes that order. The helper
// covers upright walls; tests that need a leaning wall or edging call Create themselves.
class RetWallTest : public HardscapeTest {
protected:
    // Spreads one width and one height over all the points, since Create takes a value for each
    // point. The literal true is the upright flag, so a leaning wall can't be made through here.
    RetWall* Wall(const std::vector<Vec3>& points, bool closed, bool level, bool useCap, float width = 6,
                  float height = 36) {
        auto* wall = Make<RetWall>();
        wall->Create(points, std::vector<float>(points.size(), 1.0f), closed, std::vector<float>(points.size(), width),
                     std::vector<float>(points.size(), height), true, level, useCap);
        return wall;
    }

    // The order matters to callers. Without a cap, 0 is the top, 1 the right face, 2 the left, 3
    // the start and 4 the far end. With a cap the wall has no top mesh of its own: the faces and
    // ends take 0 to 3, the cap's top is 4 and its first side 5.
    static std::vector<const Mesh*> Meshes(RetWall* wall) { return MeshesOf(wall->GetModel()->GetRoot()); }

    // The vertex count of a loft of columns x rows.
    static int32_t Grid(int32_t columns, int32_t rows) { return columns * rows; }
};

} // namespace

TEST_F(RetWallTest, EachKindOfWallGetsItsMeshes) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        bool closed;
        bool useCap;
        size_t meshes;
    };
    // The counts add up as 4 + 6 = 10 for the capped wall, 1 + 2 = 3 for the closed one, and 1 + 2
    // + 2 = 5 where the closed flag has no effect and both ends are still built.
    const Case cases[] = {
        // Right, left and two ends; the cap's top, sides, underside and ends.
        {"open with cap", {Vec3(600, 0, 600), Vec3(720, 0, 600)}, false, true, 10},
        // Top and both faces; no ends.
        {"closed without cap", {Vec3(600, 0, 600), Vec3(720, 0, 600), Vec3(720, 0, 720)}, true, false, 3},
        // Two points never close.
        {"two points closed", {Vec3(600, 0, 600), Vec3(720, 0, 600)}, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetWall* wall = Wall(c.points, c.closed, false, c.useCap);
        EXPECT_EQ(c.meshes, Meshes(wall).size());
    }
}

TEST_F(RetWallTest, TheCapReachesPastBothFacesAndBothOpenEnds) {
    RetWall* wall = Wall({Vec3(600, 0, 600), Vec3(720, 0, 600)}, false, false, true, 6, 36);
    const BoundingBox box = wall->GetModel()->GetBounds();
    // The cap goes 1 past the wall on all sides: 600 - 1 and 720 + 1 along x. Across, half the
    // width of 6 puts the faces at 597 and 603, so the cap reaches 596 and 604.
    EXPECT_NEAR(box.min.x, 599, 1e-3f);
    EXPECT_NEAR(box.max.x, 721, 1e-3f);
    EXPECT_NEAR(box.min.z, 596, 1e-3f);
    EXPECT_NEAR(box.max.z, 604, 1e-3f);
    EXPECT_NEAR(box.max.y, 38, 1e-3f) << "the cap's thickness on the wall's height";
    EXPECT_NEAR(box.min.y, 0, 1e-3f);
}

TEST_F(RetWallTest, AClosedWallMeetsItselfExactly) {
    RetWall* wall =
        Wall({Vec3(600, 0, 600), Vec3(720, 0, 600), Vec3(720, 0, 720), Vec3(600, 0, 720)}, true, false, false);
    for (const Mesh* mesh : Meshes(wall)) {
        // Every row of a loft around a closed outline: the last row lies on the first.
        const std::vector<Vec3> p = PositionsOf(*mesh);
        // Two columns hold for the top as well as the faces, because a width of 6 gets the least
        // number across. A wider wall here would need a different count for its top.
        const int32_t columns = 2;
        // Two full rows are needed so that the first and last row are different vertices and the
        // unsigned subtraction below can't wrap.
        ASSERT_GE(p.size(), size_t(2 * columns));
        for (int32_t k = 0; k < columns; ++k) {
            // Compared for equality, not nearness: even a rounding difference between the first
            // and last row would leave a crack at the seam.
            EXPECT_EQ(p[size_t(k)].x, p[p.size() - size_t(columns) + size_t(k)].x);
            EXPECT_EQ(p[size_t(k)].z, p[p.size() - size_t(columns) + size_t(k)].z);
        }
    }
}

TEST_F(RetWallTest, DivisionsFollowTheGroundCellsWithinLimits) {
    struct Case {
        float length;
        float width;
        int32_t along;
        int32_t across;
    };
    // 10 long gives the least 32 rows; 1300 long the most 200; 60 wide ten columns, 6 wide the least two.
    for (const Case c : {Case{10, 6, 32, 2}, Case{300, 60, 50, 10}, Case{1300, 30, 200, 5}}) {
        SCOPED_TRACE(testing::Message() << c.length << " long, " << c.width << " wide");
        RetWall* wall = Wall({Vec3(500, 0, 600), Vec3(500 + c.length, 0, 600)}, false, false, false, c.width);
        const std::vector<const Mesh*> meshes = Meshes(wall);
        ASSERT_EQ(5u, meshes.size());
        EXPECT_EQ(Grid(c.across, c.along), meshes[0]->GetVertexCount()) << "the top";
        EXPECT_EQ(Grid(2, c.along), meshes[1]->GetVertexCount()) << "a face";
        EXPECT_EQ(Grid(c.across, 2), meshes[3]->GetVertexCount()) << "an end";
    }
    RetWall* capped = Wall({Vec3(500, 0, 600), Vec3(800, 0, 600)}, false, false, true);
    // The cap's sides take two rows for their thickness of 2.
    EXPECT_EQ(Grid(2, 50), Meshes(capped)[5]->GetVertexCount());
}

TEST_F(RetWallTest, FacesPointAwayFromTheWall) {
    RetWall* wall = Wall({Vec3(600, 0, 600), Vec3(720, 0, 600)}, false, false, false);
    const std::vector<const Mesh*> meshes = Meshes(wall);
    // A capped wall is used here so that the cap's meshes are checked too; the directions below
    // are checked on the plain wall.
    for (const Mesh* mesh : Meshes(Wall({Vec3(600, 0, 700), Vec3(720, 0, 700)}, false, false, true))) {
        EXPECT_EQ(0, CountBackwardTriangles(*mesh));
    }
    struct Facing {
        size_t mesh;
        Vec3 normal;
    };
    // The wall runs along +x: its right face looks to -z, its left to +z, its start back along -x.
    for (const Facing f : {Facing{0, Vec3(0, 1, 0)}, Facing{1, Vec3(0, 0, -1)}, Facing{2, Vec3(0, 0, 1)},
                           Facing{3, Vec3(-1, 0, 0)}, Facing{4, Vec3(1, 0, 0)}}) {
        const std::vector<MeshVertex> vertices = meshes[f.mesh]->GetVertices();
        ASSERT_FALSE(vertices.empty());
        // One vertex from the middle of the mesh stands for the whole of it. With unit normals,
        // 0.9 allows about 26 degrees off the expected direction.
        const MeshVertex& v = vertices[vertices.size() / 2];
        EXPECT_GT(v.nx * f.normal.x + v.ny * f.normal.y + v.nz * f.normal.z, 0.9f) << "mesh " << f.mesh;
    }
}

TEST_F(RetWallTest, LevelUprightAndLeaningWallsOnASlope) {
    // Ground rising 1 in 4 along x from x 480.
    AddRamp(BoundingBox(Vec3(480, 0, 480), Vec3(900, 0, 900)), 0.25f, 0.0f);
    Frame();
    const std::vector<Vec3> line = {Vec3(540, 0, 600), Vec3(780, 0, 600)};

    // The height counts from the highest ground, so the top lies near 75 + 24 = 99 while the
    // bottom lies near 15. The face is therefore about 84 tall, far more than the 24 asked for.
    RetWall* level = Wall(line, false, true, false, 6, 24);
    const std::vector<const Mesh*> lm = Meshes(level);
    const BoundingBox top = BoxOf(*lm[0]);
    // The highest ground under the wall is at its far end (x 780 + half the width's mitre), the lowest at
    // its start.
    EXPECT_NEAR(top.min.y, top.max.y, 1e-3f) << "a flat top";
    EXPECT_NEAR(top.max.y, 0.25f * (780 - 480) + 24, 1.0f);
    const BoundingBox face = BoxOf(*lm[1]);
    EXPECT_NEAR(face.min.y, 0.25f * (540 - 480), 1.0f) << "a flat bottom at the lowest ground";
    // No vertex may lie between the two levels, which shows that neither edge of the face follows
    // the slope.
    for (const Vec3& p : PositionsOf(*lm[1])) {
        EXPECT_TRUE(std::fabs(p.y - face.min.y) < 1e-3f || std::fabs(p.y - top.max.y) < 1e-3f);
    }

    // Here the top follows the ground: at x 660 the ground is 45 high and the top should be 69.
    RetWall* upright = Wall(line, false, false, false, 6, 24);
    for (const Vec3& p : PositionsOf(*Meshes(upright)[0])) {
        EXPECT_NEAR(p.y, 0.25f * (p.x - 480) + 24, 1.0f) << "the top its height above the ground";
    }
    // A face vertex belongs either to the foot or to the top edge, so the band from 1 to 23 above
    // the ground must stay empty. The foot may go below the ground.
    for (const Vec3& p : PositionsOf(*Meshes(upright)[1])) {
        EXPECT_TRUE(p.y < 0.25f * (p.x - 480) + 1.0f || p.y > 0.25f * (p.x - 480) + 23.0f);
    }

    auto* leaning = Make<RetWall>();
    leaning->Create(line, {1, 1}, false, {6, 6}, {24, 24}, false, false, false);
    // Perpendicular to the ground: the top stands back up the hill along the terrain's normal.
    Vec3 normal;
    // Sampled halfway along the line and at z 597, which is where the right face stands: 600 less
    // half the width.
    SurfaceHeightAt(Vec3(660, 0, 597), nullptr, &normal, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
    // Guards the comparison below: on flat ground the normal would be vertical and an upright wall
    // would pass too. A slope of 1 in 4 gives an x of about -0.24, so the top should shift by
    // about -5.8 over a height of 24.
    ASSERT_LT(normal.x, -0.1f);
    const std::vector<Vec3> face0 = PositionsOf(*Meshes(leaning)[1]);
    // The face's vertices come in pairs, the top one first and its foot after it, so their
    // difference is the wall's own up direction.
    for (size_t k = 0; k + 1 < face0.size(); k += 2) {
        const Vec3 up = face0[k] - face0[k + 1];
        // Leaves out the stretch within 20 of either end of the line, which runs from 540 to 780.
        if (face0[k].x > 560 && face0[k].x < 760) {
            EXPECT_NEAR(up.x, normal.x * 24, 0.5f);
            EXPECT_NEAR(up.y, normal.y * 24, 0.5f);
        }
    }
}

TEST_F(RetWallTest, LevelMakesAWallUprightForGood) {
    auto* wall = Make<RetWall>();
    wall->Create({Vec3(600, 0, 600), Vec3(720, 0, 600)}, {1, 1}, false, {6, 6}, {24, 24}, false, false, false);
    EXPECT_FALSE(wall->IsUpright());
    // Turning level on also sets upright, and turning it off again doesn't restore the lean the
    // wall was created with.
    wall->SetProp(RetWall::PropLevel, "1", nullptr);
    EXPECT_TRUE(wall->IsUpright());
    wall->SetProp(RetWall::PropLevel, "0", nullptr);
    EXPECT_FALSE(wall->IsLevel());
    EXPECT_TRUE(wall->IsUpright());
}

TEST_F(RetWallTest, ValuesOutsideTheChannelsAreRefused) {
    RetWall* wall = Wall({Vec3(600, 0, 600), Vec3(720, 0, 600)}, false, false, false);
    std::string text;
    // 70 is above the width's upper limit of 60. The old value of 6 stays; the new one is not
    // clamped to 60.
    wall->SetProp(RetWall::PropWidth, "70", nullptr);
    wall->GetPropText(RetWall::PropWidth, text, nullptr);
    EXPECT_FLOAT_EQ(6.0f, std::stof(text));
    wall->SetProp(RetWall::PropHeight, "48", nullptr);
    wall->GetPropText(RetWall::PropHeight, text, nullptr);
    EXPECT_FLOAT_EQ(48.0f, std::stof(text));
    // The accepted height reaches the model at once, with no separate rebuild call.
    EXPECT_NEAR(wall->GetModel()->GetBounds().max.y, 48, 1e-3f);
}

TEST_F(RetWallTest, KeysRoundTrip) {
    RetWall* wall = Wall({Vec3(600, 0, 600), Vec3(720, 0, 600), Vec3(720, 0, 700)}, false, true, true, 12, 30);
    const std::string block = SaveBlock(*wall);
    for (const char* key : {"Upright=1", "Level=1", "Texture=data\\retwall\\brick19.jpg", "UseCap=1",
                            "CapTexture=data\\retwall\\brick7.jpg", "NumPoints=3"}) {
        EXPECT_NE(std::string::npos, block.find(key)) << key;
    }
    auto* copy = LoadBlock<RetWall>(block);
    EXPECT_TRUE(copy->IsUpright());
    EXPECT_TRUE(copy->IsLevel());
    EXPECT_TRUE(copy->UsesCap());
    EXPECT_EQ(wall->GetCapTextureName(), copy->GetCapTextureName());
    // Comparing the whole text also covers the points, channel values and ranges that the getters
    // above don't look at.
    EXPECT_EQ(block, SaveBlock(*copy));
    EXPECT_EQ(Meshes(wall).size(), Meshes(copy).size());
}

TEST_F(RetWallTest, MissingKeysTakeTheLoadDefaults) {
    // A wall without its flags: not upright, not level, no cap; the textures of the class.
    const std::string block = "Index=-1\nMagic=0\nClosed=0\nNumData=2\nNumPoints=2\n"
                              "P0=600,0,600,1,1000\nD0,0=6\nD0,1=36\nP1=720,0,600,1,1001\nD1,0=6\nD1,1=36\n"
                              "DataInfo0=6,60,0\nDataInfo1=1,360,0\n";
    auto* wall = LoadBlock<RetWall>(block);
    EXPECT_FALSE(wall->IsUpright());
    EXPECT_FALSE(wall->IsLevel());
    EXPECT_FALSE(wall->UsesCap());
    EXPECT_EQ(RetWall::DefaultTexture, wall->GetTextureName());
    EXPECT_EQ(RetWall::DefaultCapTexture, wall->GetCapTextureName());
    EXPECT_EQ(5u, Meshes(wall).size());
}

TEST_F(RetWallTest, AnOutlineOfOnePointBuildsNothing) {
    // The closed flag is set on purpose: a single point has no segment to build, and closing it
    // must not make one from the point to itself.
    const std::string block = "Index=-1\nMagic=0\nUpright=1\nClosed=1\nNumData=2\nNumPoints=1\n"
                              "P0=600,0,600,1,1000\nD0,0=6\nD0,1=36\nDataInfo0=6,60,0\nDataInfo1=1,360,0\n";
    auto* wall = LoadBlock<RetWall>(block);
    EXPECT_TRUE(Meshes(wall).empty());
    // Nothing is expected of the frame beyond getting through it with a wall that has no meshes.
    Frame();
}

TEST_F(RetWallTest, EdgingTakesItsRangesBackOnLoad) {
    auto* edging = Make<Edging>();
    edging->Create({Vec3(600, 0, 600), Vec3(720, 0, 600)}, {1, 1}, false, {2, 2}, {6, 6});
    EXPECT_FALSE(edging->UsesCap());
    EXPECT_TRUE(edging->IsUpright());
    std::string block = SaveBlock(*edging);
    // A document that gives the channels the wall's ranges.
    const size_t info = block.find("DataInfo0=");
    ASSERT_NE(std::string::npos, info);
    // Cuts the text at the first range line and appends new ones, so whatever the object saved
    // from there on is replaced.
    block = block.substr(0, info) + "DataInfo0=6,60,0\nDataInfo1=1,360,0\n";
    auto* copy = LoadBlock<Edging>(block);
    const OutlineDataChannel& width = copy->GetOutline()->Channel(RetWall::WidthChannel);
    const OutlineDataChannel& height = copy->GetOutline()->Channel(RetWall::HeightChannel);
    EXPECT_FLOAT_EQ(1, width.min);
    EXPECT_FLOAT_EQ(24, width.max);
    EXPECT_FLOAT_EQ(1, height.min);
    EXPECT_FLOAT_EQ(36, height.max);
    // 2 lies below the least width of 6 that the document gives, yet it is neither raised nor
    // dropped.
    EXPECT_FLOAT_EQ(2, width.values[0]) << "the values stay";
}

TEST_F(RetWallTest, EdgingRowsAreTheWallsWithoutLevelAndCap) {
    Props rows;
    auto* edging = Make<Edging>();
    edging->Create({Vec3(600, 0, 600), Vec3(720, 0, 600)}, {1, 1}, false, {2, 2}, {6, 6});
    edging->GetProps(rows);
    std::vector<int32_t> ids;
    for (const Prop& row : rows) {
        ids.push_back(row.id);
    }
    // Written as plain numbers, so a changed id fails here as well as a changed order or an extra
    // row.
    EXPECT_EQ((std::vector<int32_t>{12, 3, 4, 6, 8, 9, 11, 10}), ids);
    EXPECT_NE(std::string::npos, rows[rows.Find(4)].params.find("Material"));
    EXPECT_NE(std::string::npos, rows[rows.Find(9)].params.find(",1.000000,24.000000,"));

    const Props& table = Edging::GetDefaultProps();
    EXPECT_EQ(-1, table.Find(RetWall::PropLevel));
    EXPECT_EQ(-1, table.Find(RetWall::PropCapTexture));
    EXPECT_FLOAT_EQ(2, table.GetFloat(RetWall::PropWidth, 0));
    EXPECT_FLOAT_EQ(6, table.GetFloat(RetWall::PropHeight, 0));
    // The wall's table is read after the edging's to show that edging's smaller defaults don't
    // leak into it.
    const Props& walls = RetWall::GetDefaultProps();
    EXPECT_FLOAT_EQ(6, walls.GetFloat(RetWall::PropWidth, 0));
    EXPECT_FLOAT_EQ(36, walls.GetFloat(RetWall::PropHeight, 0));
    EXPECT_EQ(walls.Find(RetWall::PropHeight) + 1, walls.Find(RetWall::PropSharpness)) << "sharpness after height";
}
