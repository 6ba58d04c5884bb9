#include "geometry/NearestPointRows.h"

#include "geometry/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

float BruteNearest(const std::vector<Vec3>& points, float x, float z) {
    float best = 9999999.0f;
    for (const Vec3& p : points) {
        const float d = (x - p.x) * (x - p.x) + (z - p.z) * (z - p.z);
        if (d < best) {
            best = d;
        }
    }
    return std::sqrt(best);
}

} // namespace

TEST(NearestPointRows, AgreesWithAFullSearchOverEveryShapeOfPointSet) {
    const std::uint32_t saved = RandomSeed;
    RandomSeed = 777;
    std::vector<std::vector<Vec3>> sets;
    // A ring, whose points all lie nearly as far from its middle.
    sets.emplace_back();
    for (int i = 0; i < 400; ++i) {
        const float a = 6.2831853f * float(i) / 400.0f;
        sets.back().push_back({1344 + 250 * std::cos(a), 0, 1344 + 200 * std::sin(a)});
    }
    // A dense ring with a wave on it, as a finely drawn round outline samples: a deep tree of small boxes.
    sets.emplace_back();
    for (int i = 0; i < 5000; ++i) {
        const float a = 6.2831853f * float(i) / 5000.0f;
        const float r = 300 + 3 * std::sin(12 * a);
        sets.back().push_back({1344 + r * std::cos(a), 0, 1344 + r * std::sin(a)});
    }
    // Scattered points, a column of points at one x, repeated points, and one lone point.
    sets.emplace_back();
    for (int i = 0; i < 300; ++i) {
        sets.back().push_back({RandomFloat(900, 1800), 0, RandomFloat(900, 1800)});
    }
    for (int i = 0; i < 20; ++i) {
        sets.back().push_back({1300, 0, 1000 + 40.0f * float(i)});
        sets.back().push_back({1500.25f, 0, 1400});
    }
    sets.push_back({{1350, 0, 1350}});
    for (const std::vector<Vec3>& points : sets) {
        NearestPointRows rows(points);
        std::vector<float> xs;
        for (float x = 1000; x < 1700; x += 7.5f) {
            xs.push_back(x);
        }
        std::vector<float> distances(xs.size());
        for (float z = 1000; z < 1700; z += 6.25f) {
            rows.Row(z, xs.data(), int(xs.size()), distances.data());
            for (size_t i = 0; i < xs.size(); ++i) {
                // The very distance of the nearest point, to its last bit: regions raise their ground
                // by it.
                ASSERT_EQ(distances[i], BruteNearest(points, xs[i], z))
                    << points.size() << " points at " << xs[i] << ", " << z;
            }
        }
    }
    RandomSeed = saved;
}

TEST(NearestPointRows, FarAwayMissingAndBrokenPointsGiveTheFarDistance) {
    const float far = std::sqrt(9999999.0f);
    std::vector<float> xs = {0, 10};
    std::vector<float> distances(2);
    NearestPointRows({}).Row(0, xs.data(), 2, distances.data());
    EXPECT_FLOAT_EQ(distances[0], far);
    NearestPointRows({{5000, 0, 0}}).Row(0, xs.data(), 2, distances.data());
    EXPECT_FLOAT_EQ(distances[1], far);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NearestPointRows({{nan, 0, 0}, {4, 0, std::numeric_limits<float>::infinity()}, {10, 0, 3}})
        .Row(0, xs.data(), 2, distances.data());
    EXPECT_NEAR(distances[0], std::sqrt(109.0f), 1e-4f);
    EXPECT_NEAR(distances[1], 3.0f, 1e-5f);
}
