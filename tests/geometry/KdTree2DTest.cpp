/*
 * Checks nearest-point queries in the ground plane against a plain search over the same points,
 * and also on an empty tree and a tree of one point.
 */
#include "geometry/KdTree2D.h"

#include "geometry/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(KdTree2D, EmptyTreeAnswersTheFarDistanceAndLeavesThePoint) {
    KdTree2D tree;
    Vec2 out(7, 8);
    EXPECT_NEAR(tree.Nearest({1, 2}, &out), 3162.2776f, 1e-3f);
    EXPECT_EQ(out, Vec2(7, 8));
}

TEST(KdTree2D, NearestAgreesWithAFullSearch) {
    // RandomSeed is shared state: a fixed seed makes the points repeatable, and the old value is
    // put back for other users.
    const std::uint32_t saved = RandomSeed;
    RandomSeed = 12345;
    std::vector<Vec3> points;
    for (int i = 0; i < 300; ++i) {
        points.push_back({RandomFloat(-500, 500), RandomFloat(-50, 50), RandomFloat(-500, 500)});
    }
    // An outline walked in order makes a deep, lopsided tree.
    for (int i = 0; i < 200; ++i) {
        points.push_back({float(i), 0, float(i) * 0.5f});
    }
    KdTree2D tree;
    tree.Build(points);
    for (int q = 0; q < 200; ++q) {
        const Vec2 query(RandomFloat(-600, 600), RandomFloat(-600, 600));
        float best = 1e30f;
        for (const Vec3& p : points) {
            best = std::min(best, query.DistanceSquared({p.x, p.z}));
        }
        Vec2 found;
        const float distance = tree.Nearest(query, &found);
        EXPECT_NEAR(distance, std::sqrt(best), 1e-3f);
        // The found point is judged by its distance, because two points may tie.
        EXPECT_NEAR(query.DistanceSquared(found), best, 1e-2f);
    }
    RandomSeed = saved;

    // Building again must drop the old points: (10, 5) from the outline would answer 4.47 here,
    // not 5.
    tree.Build({{5, 0, 5}});
    EXPECT_NEAR(tree.Nearest({8, 9}), 5.0f, 1e-5f);
}
