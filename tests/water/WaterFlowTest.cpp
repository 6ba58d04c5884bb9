// The meshes of moving water: a waterfall sheet's profile over ground of the test's own (falling,
// landing, fading and blocked), and a fountain's spray in the editor (its grid and its cascade over the
// stone).
#include "WaterFixture.h"

#include "objects/water/Fountain.h"
#include "objects/water/WaterFlow.h"
#include "objects/water/WaterLocal.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"

#include <cmath>
#include <cstdint>

namespace water {
namespace {

class WaterFlowTest : public WaterTest {
protected:
    WaterFlowBuild Build(bool realtime) {
        WaterFlowBuild build;
        build.realtime = realtime;
        build.spraySize = 0.5f;
        build.spraySpacing = 4.5f;
        build.flow = 0.3f;
        build.rippleStrength = 0.5f;
        build.sprayEffect = "waterfall_spray_sm";
        return build;
    }
};

TEST_F(WaterFlowTest, ASheetFallsOntoFlatGroundAndLandsOnceAwayFromItsTop) {
    DefineParticles("waterfall_spray_sm");
    ASSERT_TRUE(StartWalkthrough());
    // A column from a lip 100 above the ground out and down along x.
    const Vec3 a(0, 100, 0);
    const Vec3 b(80, 100, 0);
    const SheetGroundProbe flat = [](const Vec3&) { return SheetGround{true, 0.0f, nullptr}; };
    WaterFlowBuild build = Build(true);
    std::vector<SheetVertex> column;
    SheetProfile(build, a, b, 64, flat, column);
    ASSERT_EQ(column.size(), 64u);
    // The fall grows by 19.2 a row: heights drop by 0.05 x the speed, faster each row.
    EXPECT_FLOAT_EQ(column[1].position.y, 100.0f - 19.2f * 0.05f);
    EXPECT_FLOAT_EQ(column[2].position.y, column[1].position.y - 2 * 19.2f * 0.05f);
    // Fading in over the first two rows and out over the last eight.
    EXPECT_EQ(column[0].alpha, 0);
    EXPECT_EQ(column[1].alpha, 127);
    EXPECT_EQ(column[63].alpha, 0);
    EXPECT_EQ(column[59].alpha, uint8_t((1.0f - 4 * 0.125f) * 255.0f));
    // Once on the ground it stays there, without lift in the walkthrough.
    int32_t landedAt = -1;
    for (int32_t j = 0; j < 64; ++j) {
        if (column[size_t(j)].position.y == 0.0f) {
            landedAt = j;
            break;
        }
    }
    ASSERT_GT(landedAt, 2);
    for (int32_t j = landedAt; j < 64; ++j) {
        EXPECT_EQ(column[size_t(j)].position.y, 0.0f);
    }
    EXPECT_EQ(build.sprayPoints.size(), 1u) << "one landing spray near where it lands";
    EXPECT_NEAR(build.sprayPoints[0].x, column[size_t(landedAt)].position.x, 2.5f);
    EXPECT_NEAR(build.sprayPoints[0].y, 0.0f, 0.6f);

    // In the editor nothing is started and the sheet stands 2 above the ground.
    WaterFlowBuild editor = Build(false);
    SheetProfile(editor, a, b, 64, flat, column);
    EXPECT_TRUE(editor.sprayPoints.empty());
    EXPECT_FLOAT_EQ(column[63].position.y, 2.0f);
}

TEST_F(WaterFlowTest, ARiseOfTheGroundBlocksTheSheetAndItStaysFaintBeyond) {
    // Ground level with the lip, a wall of 10 between x = 30 and 40, then level again.
    const Vec3 a(0, 0, 0);
    const Vec3 b(80, 0, 0);
    const SheetGroundProbe wall = [](const Vec3& p) {
        return SheetGround{true, p.x > 30.0f && p.x < 40.0f ? 10.0f : 0.0f, nullptr};
    };
    WaterFlowBuild build = Build(false);
    std::vector<SheetVertex> column;
    SheetProfile(build, a, b, 81, wall, column);
    EXPECT_EQ(column[20].alpha, 255);
    EXPECT_EQ(column[35].alpha, 0) << "blocked on the rise";
    EXPECT_EQ(column[50].alpha, 30) << "faint once the ground falls back";
}

TEST_F(WaterFlowTest, ASheetOnWaterLiesOnItAndLandsOnceAWater) {
    DefineParticles("waterfall_spray_sm");
    ASSERT_TRUE(StartWalkthrough());
    Object* pool = terrain; // any object stands for the water here: the sheet only compares them
    const SheetGroundProbe water = [&](const Vec3& p) {
        return SheetGround{true, -20.0f, p.x > 10.0f ? pool : nullptr};
    };
    WaterFlowBuild build = Build(true);
    std::vector<SheetVertex> column;
    SheetProfile(build, Vec3(0, 0, 0), Vec3(60, 0, 0), 61, water, column);
    for (int32_t j = 30; j < 61; ++j) {
        EXPECT_EQ(column[size_t(j)].alpha, 1);
    }
    EXPECT_EQ(build.sprayPoints.size(), 1u);
}

TEST_F(WaterFlowTest, MarkersAtTheSameDistanceAlongBothEdges) {
    const std::vector<Vec3> top = {{0, 100, 0}, {40, 100, 0}};
    const std::vector<Vec3> bottom = {{0, 0, 30}, {40, 0, 60}};
    // The far ends lie 100 below and 60 out: the largest distance is there.
    EXPECT_NEAR(MaxEdgeDistance(top, 40, bottom, std::sqrt(40 * 40 + 30 * 30.0f), 10),
                std::sqrt(100 * 100 + 60 * 60.0f), 1e-3f);
    // A width no garden has (a document's huge or infinite number) asks for as many samples as an int
    // holds: the answer comes at once, the same.
    EXPECT_NEAR(MaxEdgeDistance(top, 40, bottom, std::sqrt(40 * 40 + 30 * 30.0f), INT32_MAX),
                std::sqrt(100 * 100 + 60 * 60.0f), 1e-3f);
}

TEST_F(WaterFlowTest, ABellSprayHasTheGridOfItsNozzleAndStartsNothingInTheEditor) {
    DefineParticles("fountain_spray_sm");
    ModelNode part("WaterMesh", nullptr);
    // A nozzle 20 wide and 24 high (a tall model's bounds capped by the fountain).
    const BoundingBox bounds(Vec3(-10, 0, -10), Vec3(10, 24, 10));
    BuildFountainSpray(SprayKind::Bell, nullptr, part, Water::WaterMaterial(ShaderRow::Fountain), Vec3(0, 24, 0),
                       bounds, 0.5f, 0.5f, 0.2f, false);
    ASSERT_EQ(part.GetMeshes().size(), 1u);
    const Mesh& mesh = *part.GetMeshes().front();
    // Radius 16: round(16 x 6.28 / 2) = 50 columns; 24 / 2 = 12 rows, raised to 32.
    EXPECT_EQ(mesh.GetVertexCount(), 50 * 32);
    EXPECT_EQ(mesh.sortMode, MeshSortMode::Always);
    EXPECT_EQ(part.GetFlags() & (ModelNodeFlags::CastsShadows | ModelNodeFlags::ReceivesLight), 0u);
    EXPECT_EQ(scene->GetEffectCount(), 0);
    EXPECT_TRUE(LogHas("Fountain build time:"));
    // Every vertex shows outside the walkthrough, and the spray ends on the floor of its bounds.
    BufferLock colors(mesh.GetColorBuffer(), LockReadOnly);
    BufferLock vertices(mesh.GetVertexBuffer(), LockReadOnly);
    EXPECT_EQ(colors.As<const uint32_t>()[25 + 50 * 10] >> 24, 255u);
    EXPECT_NEAR(vertices.As<const MeshVertex>()[25 + 50 * 31].y, 0.0f, 1e-3f);
}

TEST_F(WaterFlowTest, ACascadeClingsToTheStoneBelowOutsideTheWalkthroughAbove) {
    // A flat basin at 10 under the nozzle.
    ModelNode part("WaterMesh", nullptr);
    const BoundingBox bounds(Vec3(-10, 0, -10), Vec3(10, 30, 10));
    BuildFountainSpray(SprayKind::Cascade, nullptr, part, Water::WaterMaterial(ShaderRow::Fountain), Vec3(0, 30, 0),
                       bounds, 0.5f, 0.5f, 0.2f, false);
    const Mesh& mesh = *part.GetMeshes().front();
    BufferLock vertices(mesh.GetVertexBuffer(), LockReadOnly);
    // Over bare terrain at 0 the path runs 0.5 above it.
    const int32_t columns = mesh.GetVertexCount() / 32;
    EXPECT_NEAR(vertices.As<const MeshVertex>()[columns * 31].y, 0.5f, 0.05f);
}

} // namespace
} // namespace water
