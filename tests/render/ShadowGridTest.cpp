// The shadow grid: the light space it lays over the scene, which triangles it keeps and where it bins them,
// and its answers against its cells' lists and a brute-force test of every triangle, with and without the
// per-thread cache and from several threads at once.
#include "render/ShadowGrid.h"

#include "core/WorkerPool.h"
#include "geometry/Plane.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

Vec3 Unit(Vec3 v) {
    v.Normalize();
    return v;
}

// The corners in the order that faces the sun (plane normal z below zero in grid space).
std::array<Vec3, 3> Facing(const Vec3& a, const Vec3& b, const Vec3& c) {
    if (Plane::FromPoints(a, b, c).normal.z < 0) {
        return {a, b, c};
    }
    return {a, c, b};
}

bool AddFacing(ShadowGrid& grid, const Vec3& a, const Vec3& b, const Vec3& c) {
    const auto t = Facing(a, b, c);
    return grid.AddTriangle(t[0], t[1], t[2]);
}

const BoundingBox Garden(Vec3(0, 0, 0), Vec3(500, 120, 500));

struct SunCase {
    const char* name;
    Vec3 direction;
};

class ShadowGridSun : public ::testing::TestWithParam<SunCase> {};

TEST_P(ShadowGridSun, TheScenesBoxLiesInsideTheGridAndInFrontOfNothing) {
    const ShadowGrid grid(Unit(GetParam().direction), Garden);
    const Matrix& m = grid.GetMatrix();
    float nearest = 1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p((corner & 1) ? Garden.max.x : Garden.min.x, (corner & 2) ? Garden.max.y : Garden.min.y,
                     (corner & 4) ? Garden.max.z : Garden.min.z);
        const Vec3 g = p.Transform(m);
        EXPECT_GE(g.x, 0.5f - 1e-3f);
        EXPECT_LE(g.x, 511.5f + 1e-3f);
        EXPECT_GE(g.y, 0.5f - 1e-3f);
        EXPECT_LE(g.y, 511.5f + 1e-3f);
        EXPECT_GE(g.z, -1e-3f);
        nearest = std::min(nearest, g.z);
    }
    EXPECT_NEAR(nearest, 0.0f, 1e-3f) << "depth is measured from the scene's nearest point";

    // Depth grows along the sunlight, in world units.
    const Vec3 a = Garden.GetCenter().Transform(m);
    const Vec3 b = (Garden.GetCenter() + Unit(GetParam().direction) * 10.0f).Transform(m);
    EXPECT_NEAR(b.z - a.z, 10.0f, 1e-3f);
}

// Noon lies along the up vector and takes LookAt's fallback up.
INSTANTIATE_TEST_SUITE_P(Suns, ShadowGridSun,
                         ::testing::Values(SunCase{"noon", {0, -1, 0}}, SunCase{"afternoon", {0.5f, -0.7f, 0.3f}},
                                           SunCase{"sunset", {0.95f, -0.1f, 0.2f}}),
                         [](const auto& suns) { return std::string(suns.param.name); });

TEST(ShadowGrid, FlatExtentsAreRaisedToOne) {
    // Under the noon sun the grid's x and y are the world's x and z; a box flat on both still maps finitely.
    const ShadowGrid grid(Vec3(0, -1, 0), BoundingBox(Vec3(7, 0, 3), Vec3(7, 50, 3)));
    const Vec3 g = Vec3(7, 25, 3).Transform(grid.GetMatrix());
    EXPECT_FLOAT_EQ(g.x, 0.5f);
    EXPECT_FLOAT_EQ(g.y, 0.5f);
    EXPECT_NEAR(g.z, 25.0f, 1e-4f);
    // One world unit across is the whole grid (extent 1), scaled by 511 / 512.
    const Vec3 h = Vec3(7.5f, 25, 3).Transform(grid.GetMatrix());
    EXPECT_NEAR(std::fabs(h.x - g.x), 255.5f, 1e-2f);
}

TEST(ShadowGrid, KeepsOnlyTrianglesFacingTheSun) {
    ShadowGrid grid(Vec3(0, -1, 0), Garden);
    const Vec3 a(10, 10, 5), b(20, 10, 5), c(10, 20, 5);
    const auto facing = Facing(a, b, c);
    EXPECT_TRUE(grid.AddTriangle(facing[0], facing[1], facing[2]));
    EXPECT_FALSE(grid.AddTriangle(facing[0], facing[2], facing[1])) << "facing away";
    EXPECT_FALSE(grid.AddTriangle(Vec3(10, 10, 5), Vec3(20, 10, 6), Vec3(30, 10, 7))) << "edge-on";
    EXPECT_EQ(grid.GetTriangleCount(), 1);
    grid.SortCells();
    EXPECT_TRUE(grid.IsShadowed(Vec3(12, 12, 9), nullptr));
    // Above the occluder, the triangle lies behind the point.
    EXPECT_FALSE(grid.IsShadowed(Vec3(12, 12, 4.9f), nullptr));
    // Exactly on its plane and inside its edges counts as shadowed.
    EXPECT_TRUE(grid.IsShadowed(Vec3(12, 12, 5), nullptr));
    EXPECT_FALSE(grid.IsShadowed(Vec3(19, 19, 9), nullptr)) << "outside the hypotenuse";
}

TEST(ShadowGrid, PointsOutsideTheGridOrInFrontOfTheSceneAreNeverShadowed) {
    ShadowGrid grid(Vec3(0, -1, 0), Garden);
    // A triangle covering the whole grid, slightly in front of the scene.
    AddFacing(grid, Vec3(-100, -100, -1), Vec3(2000, -100, -1), Vec3(-100, 2000, -1));
    grid.SortCells();
    EXPECT_TRUE(grid.IsShadowed(Vec3(256, 256, 0), nullptr));
    EXPECT_FALSE(grid.IsShadowed(Vec3(256, 256, -0.5f), nullptr)) << "z < 0";
    EXPECT_FALSE(grid.IsShadowed(Vec3(-1.5f, 256, 10), nullptr));
    EXPECT_FALSE(grid.IsShadowed(Vec3(256, 512.5f, 10), nullptr));
    EXPECT_FALSE(grid.IsShadowed(Vec3(1e30f, 256, 10), nullptr));
    EXPECT_FALSE(grid.IsShadowed(Vec3(std::nanf(""), 256, 10), nullptr));
}

TEST(ShadowGrid, BinsOneCellBeyondOnTheLowSideBelowHalfAndOnTheHighSideFromHalf) {
    struct BinCase {
        float low;
        float high;
        int32_t firstCell;
        int32_t lastCell;
    };
    const BinCase cases[] = {
        {10.4f, 20.4f, 9, 20},  // low fraction below 0.5: one cell lower; high below 0.5: none higher
        {10.5f, 20.5f, 10, 21}, // exactly 0.5 on both sides
        {10.6f, 20.6f, 10, 21},
        {0.2f, 511.9f, 0, 511}, // limited to the grid
    };
    for (const BinCase& c : cases) {
        ShadowGrid grid(Vec3(0, -1, 0), Garden);
        ASSERT_TRUE(AddFacing(grid, Vec3(c.low, c.low, 3), Vec3(c.high, c.low, 3), Vec3(c.low, c.high, 3)));
        grid.SortCells();
        for (int32_t cell = c.firstCell - 1; cell <= c.lastCell + 1; ++cell) {
            const bool inside = cell >= c.firstCell && cell <= c.lastCell;
            if (cell < 0 || cell > 511) {
                continue;
            }
            EXPECT_EQ(grid.GetCellTriangles(cell, c.firstCell).size(), inside ? 1u : 0u)
                << "x cell " << cell << " of " << c.low << ".." << c.high;
            EXPECT_EQ(grid.GetCellTriangles(c.firstCell, cell).size(), inside ? 1u : 0u)
                << "y cell " << cell << " of " << c.low << ".." << c.high;
        }
    }
}

TEST(ShadowGrid, CellsAreWalkedNearestFirst) {
    ShadowGrid grid(Vec3(0, -1, 0), Garden);
    for (const float z : {30.0f, 10.0f, 20.0f}) {
        AddFacing(grid, Vec3(100, 100, z), Vec3(110, 100, z), Vec3(100, 110, z));
    }
    grid.SortCells();
    const std::vector<int32_t> order = grid.GetCellTriangles(101, 101);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
}

// What a query answers by the list of its cell's binned triangles, nearest first: true when one of them no
// deeper than the point covers it.
bool ByTheCellsList(const ShadowGrid& grid, const Vec3& p) {
    if (!(p.x > -1 && p.x < 512 && p.y > -1 && p.y < 512) || !(p.z >= 0)) {
        return false;
    }
    for (const int32_t t : grid.GetCellTriangles(int32_t(p.x), int32_t(p.y))) {
        const ShadowTriangle& triangle = grid.GetTriangle(t);
        if (triangle.nearestDepth > p.z) {
            return false;
        }
        if (triangle.Covers(p)) {
            return true;
        }
    }
    return false;
}

TEST(ShadowGrid, AnswersAsTheCellsListsAtTheEdgesOfTrianglesAndCells) {
    // Small, thin and needle-like triangles about cell corners (the grid's first and last cells among
    // them), and points just inside and outside their corners and edges, on either side of the cells'
    // borders: where a triangle's edge tests let a point pass outside its corners, and where the rounding
    // of the tests decides.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    const float scales[] = {3e-4f, 2e-2f, 0.3f, 2.5f};
    const float nudges[] = {0.0f, 1e-7f, 1e-6f, 1e-5f, 2e-4f, 3e-3f};
    const float corners[][2] = {{1, 1}, {0, 3}, {511, 511}, {511, 0}, {200, 300}, {480.5f, 64}, {17, 499}};
    ShadowGrid grid(Vec3(0, -1, 0), Garden);
    std::vector<std::array<Vec3, 3>> added;
    for (int32_t i = 0; i < 600; ++i) {
        const float* c = corners[size_t(i) % std::size(corners)];
        const Vec3 at(c[0] + unit(random) * 2, c[1] + unit(random) * 2, 5 + unit(random));
        const float scale = scales[size_t(random()) % std::size(scales)];
        Vec3 b = at + Vec3(unit(random), unit(random), unit(random) * 0.5f) * scale;
        Vec3 e = at + Vec3(unit(random), unit(random), unit(random) * 0.5f) * scale;
        if (i % 3 == 0) {
            // A needle: its third corner far out along the first edge, a little aside.
            e = at + (b - at) * (20 + 30 * unit(random)) + Vec3(unit(random), unit(random), 0) * (scale * 1e-3f);
        } else if (i % 3 == 1) {
            // A corner on a cell corner.
            b = Vec3(std::round(b.x), std::round(b.y), b.z);
        }
        const auto t = Facing(at, b, e);
        if (grid.AddTriangle(t[0], t[1], t[2])) {
            added.push_back(t);
        }
    }
    grid.SortCells();
    ASSERT_GT(added.size(), 400u);
    std::vector<Vec3> points;
    for (const auto& t : added) {
        for (int32_t k = 0; k < 3; ++k) {
            const Vec3& p = t[size_t(k)];
            const Vec3& q = t[size_t(k + 1) % 3];
            for (const float nudge : nudges) {
                for (int32_t n = 0; n < 4; ++n) {
                    const Vec3 off(unit(random) * nudge, unit(random) * nudge, 0);
                    // Beyond the corner along the edge, beside it, and across the nearest cell border.
                    points.push_back(p + (p - q) * (nudge * 0.5f) + off);
                    points.push_back(p + (q - p) * std::fabs(unit(random)) + off);
                    points.push_back(Vec3(std::round(p.x) + off.x, p.y + off.y, 50));
                    points.push_back(Vec3(p.x + off.x, std::round(p.y) + off.y, 50));
                }
            }
        }
    }
    ShadowCache cache;
    int32_t shadowed = 0;
    for (Vec3 p : points) {
        p.z = 50; // behind every triangle
        const bool expected = ByTheCellsList(grid, p);
        shadowed += expected ? 1 : 0;
        ASSERT_EQ(grid.IsShadowed(p, nullptr), expected) << p.x << " " << p.y;
        ASSERT_EQ(grid.IsShadowed(p, &cache), expected) << p.x << " " << p.y << ", with the cache";
    }
    EXPECT_GT(shadowed, int32_t(points.size() / 10));
    EXPECT_LT(shadowed, int32_t(points.size() * 9 / 10));
}

// Random casters over a garden and random points under them, in world space.
class ShadowGridRandom : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(29);
        std::uniform_real_distribution<float> across(0, 500);
        std::uniform_real_distribution<float> height(40, 110);
        std::uniform_real_distribution<float> size(-40, 40);
        for (int i = 0; i < 700; ++i) {
            const Vec3 a(across(random), height(random), across(random));
            const Vec3 b = a + Vec3(size(random), size(random) * 0.5f, size(random));
            const Vec3 c = a + Vec3(size(random), size(random) * 0.5f, size(random));
            const Vec3 ga = a.Transform(grid.GetMatrix());
            const Vec3 gb = b.Transform(grid.GetMatrix());
            const Vec3 gc = c.Transform(grid.GetMatrix());
            // Half of them wound away from the sun, which the grid leaves out.
            if (grid.AddTriangle(ga, gb, gc)) {
                kept.push_back(ShadowTriangle::FromCorners(ga, gb, gc));
            }
        }
        grid.SortCells();
        // Points in runs of neighbours, as a chart's texels come, so the cache is hit and missed.
        std::uniform_real_distribution<float> step(-1.5f, 1.5f);
        for (int run = 0; run < 400; ++run) {
            Vec3 p(across(random), std::uniform_real_distribution<float>(0, 60)(random), across(random));
            for (int i = 0; i < 12; ++i) {
                points.push_back(p.Transform(grid.GetMatrix()));
                p += Vec3(step(random), 0, step(random));
            }
        }
    }

    bool BruteForce(const Vec3& p) const {
        if (!(p.x > -1 && p.x < 512 && p.y > -1 && p.y < 512) || p.z < 0) {
            return false;
        }
        for (const ShadowTriangle& t : kept) {
            if (t.Covers(p)) {
                return true;
            }
        }
        return false;
    }

    ShadowGrid grid{Unit(Vec3(0.4f, -0.8f, 0.3f)), BoundingBox(Vec3(-30, 0, -30), Vec3(530, 140, 530))};
    std::vector<ShadowTriangle> kept;
    std::vector<Vec3> points;
};

TEST_F(ShadowGridRandom, AgreesWithEveryTriangleTestedWithAndWithoutTheCache) {
    ASSERT_GT(kept.size(), 100u);
    ShadowCache cache;
    int32_t shadowed = 0;
    for (const Vec3& p : points) {
        const bool expected = BruteForce(p);
        shadowed += expected ? 1 : 0;
        ASSERT_EQ(grid.IsShadowed(p, nullptr), expected) << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(grid.IsShadowed(p, &cache), expected) << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(grid.IsShadowed(p, &cache), expected) << "asked again, from the cache";
    }
    // Both answers are well represented.
    EXPECT_GT(shadowed, int32_t(points.size() / 10));
    EXPECT_LT(shadowed, int32_t(points.size() * 9 / 10));
}

TEST_F(ShadowGridRandom, ThreadsWithTheirOwnCachesGiveTheSameAnswers) {
    std::vector<uint8_t> expected(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        expected[i] = BruteForce(points[i]) ? 1 : 0;
    }
    for (const int32_t threads : {1, 8}) {
        WorkerPool pool(threads);
        std::vector<ShadowCache> caches(static_cast<size_t>(threads));
        std::vector<uint8_t> answers(points.size(), 2);
        // Each lane asks a strided share of the points, three times over, through its own cache.
        pool.Run(threads, [&](int32_t lane) {
            for (int round = 0; round < 3; ++round) {
                for (size_t i = size_t(lane); i < points.size(); i += size_t(threads)) {
                    answers[i] = grid.IsShadowed(points[i], &caches[size_t(lane)]) ? 1 : 0;
                }
            }
        });
        EXPECT_EQ(answers, expected) << threads << " threads";
    }
}

} // namespace
