/*
 * Checks that lattice noise repeats over its period, that fractal sums tile over the unit square
 * without a visible seam, and that values stay close to the range -1 to 1 while depending on the
 * seed. Each test builds its own generators from fixed seeds, so results are repeatable and no
 * state passes between tests.
 */
#include "common/Noise.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Content;

TEST(Noise, PeriodicLatticesRepeat) {
    Noise noise(7);
    Period period{5, 3};
    for (float x : {0.1f, 1.7f, 4.25f}) {
        for (float y : {0.3f, 2.9f}) {
            EXPECT_NEAR(noise.Value(x, y, period), noise.Value(x + 5.0f, y + 3.0f, period), 1e-5f);
            // The shifts are whole multiples of the period 5 by 3, here one back in x and two on
            // in y. Since 0.1 - 5 = -4.9, this also covers wrapping below zero.
            EXPECT_NEAR(noise.Gradient(x, y, period), noise.Gradient(x - 5.0f, y + 6.0f, period), 1e-5f);
            CellSample a = noise.Cells(x, y, period);
            CellSample b = noise.Cells(x + 10.0f, y - 3.0f, period);
            EXPECT_NEAR(a.nearest, b.nearest, 1e-4f);
            EXPECT_EQ(a.cell, b.cell);
        }
    }
}

// A tile made of the fractal sums must meet itself: the texels just inside opposite edges differ no
// more than any two neighbouring texels inside the tile do.
TEST(Noise, FractalSumsTileOverTheUnitSquare) {
    Noise noise(42);
    constexpr int kSize = 64;
    auto at = [&](int x, int y, bool gradient) {
        // Sampling at texel centres puts texel 63 at 0.992 and texel 0 at 0.008, so the pair
        // across the seam is one texel apart, just like neighbours inside.
        float u = (float(x) + 0.5f) / kSize;
        float v = (float(y) + 0.5f) / kSize;
        return gradient ? noise.FractalGradient(u, v, 4, Octaves{5, 0.5f}, true)
                        : noise.FractalValue(u, v, 4, Octaves{5, 0.5f}, true);
    };
    for (bool gradient : {false, true}) {
        float seam = 0.0f;
        float inside = 0.0f;
        for (int i = 0; i < kSize; ++i) {
            seam = std::max(seam, std::fabs(at(kSize - 1, i, gradient) - at(0, i, gradient)));
            seam = std::max(seam, std::fabs(at(i, kSize - 1, gradient) - at(i, 0, gradient)));
            for (int j = 1; j < kSize; ++j) {
                inside = std::max(inside, std::fabs(at(j - 1, i, gradient) - at(j, i, gradient)));
                inside = std::max(inside, std::fabs(at(i, j - 1, gradient) - at(i, j, gradient)));
            }
        }
        EXPECT_LE(seam, inside) << (gradient ? "gradient" : "value");
        // Constant noise would pass the seam check with 0 <= 0, so some real variation is
        // required.
        EXPECT_GT(inside, 0.01f);
        // Exactly: one full tile further on is the same value.
        EXPECT_FLOAT_EQ(noise.FractalGradient(0.3f, 0.6f, 4, Octaves{5, 0.5f}, true),
                        noise.FractalGradient(1.3f, -0.4f, 4, Octaves{5, 0.5f}, true));
    }
}

TEST(Noise, StaysInRangeAndDependsOnTheSeed) {
    Noise a(1);
    Noise b(2);
    int differ = 0;
    for (int i = 0; i < 500; ++i) {
        float x = float(i) * 0.173f;
        float y = float(i) * 0.311f;
        float z = float(i) * 0.097f;
        for (float n : {a.Value(x, y), a.Gradient(x, y), a.Gradient(x, y, z), a.FractalValue(x, y, 2, {}, false),
                        a.FractalGradient(x, y, z, 1.5f, {})}) {
            // The limits leave 0.05 of slack beyond -1 and 1.
            EXPECT_GE(n, -1.05f);
            EXPECT_LE(n, 1.05f);
        }
        differ += a.Value(x, y) != b.Value(x, y);
    }
    // Two seeds may agree at a few points, so 450 of 500 is enough.
    EXPECT_GT(differ, 450);
    EXPECT_NE(HashUnit(1, 2, 3), HashUnit(1, 3, 2));
}
