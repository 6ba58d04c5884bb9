#include "LandscapeFixture.h"

#include "document/RayQuery.h"
#include "geometry/GridRaster.h"
#include "geometry/RayIntersect.h"

#include <cmath>
#include <optional>

using fixture::TerrainTest;

namespace {

// Rolling ground over the whole grid, outer ring included (the pick reaches it like the drawing does).
void MakeRollingGround(Terrain& terrain) {
    for (int32_t row = 0; row < terrain.GetRows(); ++row) {
        for (int32_t col = 0; col < terrain.GetColumns(); ++col) {
            terrain.BaseHeight(col, row) =
                int16_t(16 * (40 * std::sin(col * 0.21f) * std::cos(row * 0.17f) + 15 * std::sin(row * 0.9f)));
        }
    }
    terrain.InvalidateRect(nullptr);
    terrain.RebuildDirty();
}

RayQuery Pick(Terrain& terrain, const Vec3& from, const Vec3& to, uint32_t extra = 0) {
    RayQuery query(from, to, RayQueryFlags::Terrain | extra);
    terrain.RayPick(query);
    return query;
}

// The nearest hit over every triangle of the drawn surface, in world units.
std::optional<Vec3> BruteForcePick(const Terrain& terrain, const Vec3& from, const Vec3& to) {
    const Vec3 a = ScaleToGridUnits(from);
    const Vec3 b = ScaleToGridUnits(to);
    Vec3 direction = b - a;
    const float length = direction.Normalize();
    const int32_t n = terrain.GetColumns();
    auto corner = [&](int32_t x, int32_t z) {
        return Vec3(float(x), terrain.GetHeight(std::min(x, n - 1), std::min(z, n - 1)) / 16.0f, float(z));
    };
    std::optional<Vec3> best;
    float bestDistance = 0;
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            const Vec3 A = corner(c, r), B = corner(c, r + 1), C = corner(c + 1, r + 1), D = corner(c + 1, r);
            for (auto [p1, p2] : {std::pair{B, C}, std::pair{C, D}}) {
                Vec3 hit;
                if (RayIntersectsTriangle(a, direction, length, A, p1, p2, &hit)) {
                    Vec3 world = ScaleToWorldUnits(hit);
                    float distance = world.Distance(from);
                    if (!best || distance < bestDistance) {
                        best = world;
                        bestDistance = distance;
                    }
                }
            }
        }
    }
    return best;
}

} // namespace

TEST_F(TerrainTest, RayPicksFindTheNearestTriangleAcrossTheGrid) {
    terrain->Resize(600); // 96 x 96 vertices, 3 x 3 tiles
    MakeRollingGround(*terrain);
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // Rays from above, some starting off the grid, some grazing across it.
        Vec3 from(next(-200, 780), next(20, 400), next(-200, 780));
        Vec3 to(next(-200, 780), next(-300, 30), next(-200, 780));
        RayQuery query = Pick(*terrain, from, to);
        std::optional<Vec3> expected = BruteForcePick(*terrain, from, to);
        ASSERT_EQ(query.HasHit(), expected.has_value()) << "ray " << i;
        if (expected) {
            ++hits;
            EXPECT_NEAR(query.hitPoint.x, expected->x, 1e-2) << "ray " << i;
            EXPECT_NEAR(query.hitPoint.y, expected->y, 1e-2) << "ray " << i;
            EXPECT_NEAR(query.hitPoint.z, expected->z, 1e-2) << "ray " << i;
            EXPECT_EQ(query.hitObject, terrain);
        }
    }
    EXPECT_GT(hits, 150);
}

TEST_F(TerrainTest, VerticalPicksAreExactAtSeamsVerticesAndGridEdges) {
    MakeRollingGround(*terrain);
    const float edge = 6.0f * terrain->GetColumns();
    // Tile seams (every 192 units), a shared vertex, the first and last cells and the far edge itself.
    const Vec2 points[] = {{192, 300}, {300, 384},      {192, 384},         {6 * 17, 6 * 23}, {1, 300},
                           {300, 1},   {edge - 2, 300}, {300, edge - 0.5f}, {edge, 300},      {0, 0}};
    for (Vec2 p : points) {
        RayQuery query = Pick(*terrain, Vec3(p.x, 1200, p.y), Vec3(p.x, -1200, p.y));
        std::optional<Vec3> expected = BruteForcePick(*terrain, Vec3(p.x, 1200, p.y), Vec3(p.x, -1200, p.y));
        ASSERT_TRUE(expected.has_value()) << p.x << ", " << p.y;
        ASSERT_TRUE(query.HasHit()) << p.x << ", " << p.y;
        EXPECT_NEAR(query.hitPoint.y, expected->y, 1e-3) << p.x << ", " << p.y;
        EXPECT_NEAR(query.bestDistance, 1200 - expected->y, 1e-2);
    }
    // On a grid vertex the height is the vertex's own.
    RayQuery onVertex = Pick(*terrain, Vec3(192, 1200, 384), Vec3(192, -1200, 384));
    EXPECT_NEAR(onVertex.hitPoint.y, terrain->GetHeight(32, 64) / 16.0f, 1e-3);
}

TEST_F(TerrainTest, RaysThatMissOrAreNotForTheTerrainFindNothing) {
    fixture::Bump& bump = AddBump(fixture::GroundBox(1200, 1200, 1300, 1300), 16 * 30);
    terrain->RebuildDirty();
    // Passing over the grid from outside without touching it; off the grid altogether; from below.
    EXPECT_FALSE(Pick(*terrain, Vec3(-100, 50, -100), Vec3(3000, 50, 3000)).HasHit());
    EXPECT_FALSE(Pick(*terrain, Vec3(-100, 50, -100), Vec3(-100, -50, -100)).HasHit());
    EXPECT_FALSE(Pick(*terrain, Vec3(600, -50, 600), Vec3(600, -40, 600)).HasHit());
    RayQuery notAsked(Vec3(1250, 100, 1250), Vec3(1250, -100, 1250), RayQueryFlags::Objects);
    terrain->RayPick(notAsked);
    EXPECT_FALSE(notAsked.HasHit());
    // From outside, low over the ground, into the side of the raised block.
    RayQuery side = Pick(*terrain, Vec3(-100, 20, 1250), Vec3(3000, 20, 1250));
    ASSERT_TRUE(side.HasHit());
    Rect r;
    terrain->BoxToGridRect(bump.bounds, &r);
    EXPECT_GT(side.hitPoint.x, 6.0f * (r.left - 1));
    EXPECT_LT(side.hitPoint.x, 6.0f * r.left);
}

TEST_F(TerrainTest, PickNormalsOnlyWhenAsked) {
    AddBump(fixture::GroundBox(1200, 1200, 1300, 1300), 16 * 30);
    terrain->RebuildDirty();
    RayQuery plain = Pick(*terrain, Vec3(600, 100, 600), Vec3(600, -100, 600));
    ASSERT_TRUE(plain.HasHit());
    EXPECT_EQ(plain.hitNormal, Vec3(0, 0, 0));
    RayQuery flat = Pick(*terrain, Vec3(600, 100, 600), Vec3(600, -100, 600), RayQueryFlags::WantNormal);
    EXPECT_EQ(flat.hitNormal, Vec3(0, 1, 0));
    // On the block's rising edge the normal leans towards -x and stays a unit vector.
    Rect r;
    terrain->BoxToGridRect(fixture::GroundBox(1200, 1200, 1300, 1300), &r);
    float x = 6.0f * r.left - 3.0f;
    RayQuery slope = Pick(*terrain, Vec3(x, 100, 1250), Vec3(x, -100, 1250), RayQueryFlags::WantNormal);
    ASSERT_TRUE(slope.HasHit());
    EXPECT_LT(slope.hitNormal.x, -0.1f);
    EXPECT_NEAR(slope.hitNormal.Length(), 1.0f, 1e-5);
}
