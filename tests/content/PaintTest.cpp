/*
 * Checks the painting operations on small pictures whose results can be worked out by hand:
 * antialiased shapes, blending, wrapping at the edges, blur, level shift and conversion to 8-bit
 * texels. Colours are floats with separate alpha, and they may leave the range 0 to 1 until
 * ToImage clamps them.
 */
#include "common/Paint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Content;

TEST(Paint, DiscCoversInsideAndSoftensItsEdge) {
    Picture picture(16, 16, Rgba{0, 0, 0, 0});
    DrawDisc(picture, 8.5f, 8.5f, 4.25f, Rgba{1, 0, 0, 1});
    EXPECT_FLOAT_EQ(picture.At(8, 8).a, 1.0f);
    EXPECT_FLOAT_EQ(picture.At(8, 8).r, 1.0f);
    EXPECT_FLOAT_EQ(picture.At(0, 0).a, 0.0f);
    // Texel centres 3, 4 and 5 from the middle: inside, three quarters covered on every side, outside.
    EXPECT_NEAR(picture.At(11, 8).a, 1.0f, 1e-5f);
    // Texel 12 has its centre at 12.5, 4 from the middle and 0.25 inside the radius, which gives
    // 0.5 + 0.25 = 0.75 coverage.
    EXPECT_NEAR(picture.At(12, 8).a, 0.75f, 1e-5f);
    EXPECT_NEAR(picture.At(4, 8).a, 0.75f, 1e-5f);
    EXPECT_NEAR(picture.At(8, 12).a, 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(picture.At(13, 8).a, 0.0f);
    // A ring of width 1 at radius 5.5 half covers the texel whose centre lies on its outer edge.
    DrawRing(picture, 8.5f, 8.5f, 5.5f, 1.0f, Rgba{0, 1, 0, 1});
    EXPECT_NEAR(picture.At(14, 8).a, 0.5f, 1e-5f);
    // Over a clear texel the ring keeps its full green and only alpha carries the half coverage.
    EXPECT_FLOAT_EQ(picture.At(14, 8).g, 1.0f);
    EXPECT_FLOAT_EQ(picture.At(8, 8).g, 0.0f);
}

TEST(Paint, TransparentResultKeepsTheSourceColour) {
    // Both alphas are zero, so dividing by the resulting alpha is not possible and the source
    // colour has to come through instead.
    Rgba out = Over(Rgba{0.2f, 0.4f, 0.6f, 0.0f}, Rgba{0, 0, 0, 0});
    EXPECT_FLOAT_EQ(out.a, 0.0f);
    EXPECT_FLOAT_EQ(out.g, 0.4f);
    Rgba half = Over(Rgba{1, 1, 1, 0.5f}, Rgba{0, 0, 0, 1});
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_FLOAT_EQ(half.a, 1.0f);
}

TEST(Paint, WrappedShapesCrossTheEdge) {
    Picture picture(8, 8, Rgba{0, 0, 0, 1});
    // A disc centred on the corner shows in all four corners of a wrapped picture.
    FillShape(
        picture, [](float x, float y) { return std::hypot(x, y) - 2.0f; }, Rgba{1, 1, 1, 1}, PixelBox{-3, -3, 3, 3},
        Edges::Wrap);
    // Texel (7, 7) is painted as (-1, -1), whose centre lies 0.71 from the corner and so well
    // inside the radius of 2.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{0, 7}, std::pair{7, 7}}) {
        EXPECT_GT(picture.At(x, y).r, 0.9f) << x << "," << y;
    }
    EXPECT_FLOAT_EQ(picture.At(4, 4).r, 0.0f);
}

TEST(Paint, WrappedBlurKeepsTheMeanAndSpreadsAcrossTheSeam) {
    Picture picture(8, 4, Rgba{0, 0, 0, 1});
    picture.At(0, 1) = Rgba{8, 8, 8, 1};
    BoxBlur(picture, 1, Edges::Wrap);
    float sum = 0.0f;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            sum += picture.At(x, y).r;
        }
    }
    EXPECT_NEAR(sum, 8.0f, 1e-4f);
    // Radius 1 averages 3 x 3 texels, so the single 8 becomes 8/9 in nine of them. Column 7 gets
    // its share only by wrapping.
    EXPECT_NEAR(picture.At(7, 0).r, 8.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(picture.At(1, 2).r, 8.0f / 9.0f, 1e-5f);

    Picture clamped(4, 1, Rgba{0.5f, 0.5f, 0.5f, 1});
    // The blur reaches past both ends and the single row; a flat picture stays flat only if
    // outside texels repeat the edge.
    BoxBlur(clamped, 2, Edges::Clamp);
    EXPECT_NEAR(clamped.At(0, 0).r, 0.5f, 1e-6f);
}

TEST(Paint, MeanLevelShiftsEveryChannel) {
    Picture picture(2, 1);
    picture.At(0, 0) = Rgba{0.1f, 0.2f, 0.3f, 1};
    picture.At(1, 0) = Rgba{0.3f, 0.4f, 0.5f, 1};
    // The mean over all channels is 0.3, so everything moves up by 0.2 and the differences between
    // channels remain.
    SetMeanLevel(picture, 0.5f);
    EXPECT_NEAR(picture.At(0, 0).r, 0.3f, 1e-6f);
    EXPECT_NEAR(picture.At(1, 0).b, 0.7f, 1e-6f);
}

TEST(Picture, QuantisesWithRoundingAndOptionalAlpha) {
    Picture picture(2, 1);
    picture.At(0, 0) = Rgba{1.5f, 0.5f, -1.0f, 0.25f};
    picture.At(1, 0) = Rgba{0.002f, 0.998f, 0.5f, 1.0f};
    Platform::Image withAlpha = picture.ToImage(true);
    // 1.5 clamps to FF, 0.5 * 255 = 127.5 rounds up to 80, -1 clamps to 00 and an alpha of 0.25
    // gives 63.75, which rounds to 40.
    EXPECT_EQ(withAlpha.At(0, 0), 0x40FF8000u);
    EXPECT_EQ(withAlpha.At(1, 0), 0xFF01FE80u);
    EXPECT_EQ(picture.ToImage(false).At(0, 0), 0xFFFF8000u);
}
