// Shading masks: the tint arithmetic on known pixels and the clipping of masks at the bitmap's edges.
#include "ui/SkinImage.h"

#include "SkinTestSupport.h"

#include <gtest/gtest.h>

using Platform::Bitmap;

namespace {

// Checks how a SkinImage mask lightens or darkens a bitmap through TintBitmap. The parameterised
// test compares single pixels with known results, and the other two cover which byte of the mask
// counts and what happens when the mask hangs over an edge. Most masks have one shade throughout,
// so every covered pixel changes alike.
SkinImage UniformMask(int w, int h, int shade) { return SkinImage(1, Bitmap(w, h, GreyPixel(shade))); }

struct ShadeCase {
    int shade;
    int channel;
    int expected;
};

class TintTest : public testing::TestWithParam<ShadeCase> {};

} // namespace

// Blue starts at 255 - channel, so a mix-up between the channels shows in most cases. Red and
// green are held against fixed numbers, blue against ShadeChannel.
TEST_P(TintTest, ShadesEveryChannelOfThePixel) {
    const ShadeCase& c = GetParam();
    Bitmap target(1, 1, Platform::MakeRgb(c.channel, c.channel, 255 - c.channel));
    TintBitmap(target, UniformMask(1, 1, c.shade), 0, 0);
    uint32_t p = target.GetPixel(0, 0);
    EXPECT_EQ(c.expected, Platform::RedOf(p));
    EXPECT_EQ(c.expected, Platform::GreenOf(p));
    EXPECT_EQ(ShadeChannel(255 - c.channel, c.shade), Platform::BlueOf(p));
    EXPECT_EQ(0xFFu, p >> 24) << "tinted pixels stay opaque";
}

// Below 128 a channel is scaled by shade / 128: 64 * 200 / 128 = 100. Above it, twice the excess
// is added to a reduced channel: for shade 200 that is 2 * (200 - 128) = 144 on top of 71. White
// under shade 255 must stop at 255.
INSTANTIATE_TEST_SUITE_P(SkinImage, TintTest,
                         testing::Values(ShadeCase{128, 255, 254}, // the neutral shade: white loses a step
                                         ShadeCase{255, 2, 255}, ShadeCase{255, 1, 254}, ShadeCase{255, 0, 254},
                                         ShadeCase{64, 200, 100},                            // half
                                         ShadeCase{0, 173, 0},                               // black
                                         ShadeCase{127, 255, 253}, ShadeCase{200, 100, 215}, // 71 + 144
                                         ShadeCase{255, 255, 255}));

TEST(SkinImage, OnlyTheGreenByteIsTheShade) {
    SkinImage mask(1, Bitmap(1, 1, Platform::MakeRgb(0, 64, 255)));
    EXPECT_EQ(64, mask.GetShade(0, 0));
    Bitmap target(1, 1, GreyPixel(200));
    TintBitmap(target, mask, 0, 0);
    EXPECT_EQ(GreyPixel(100), target.GetPixel(0, 0));
}

TEST(SkinImage, TintIsClippedToTheBitmap) {
    const SkinImage mask = UniformMask(4, 4, 64);
    struct Case {
        int x, y;
        int changedX0, changedY0, changedX1, changedY1; // the pixels that must change, right/bottom open
    };
    // The mask covers four pixels from its corner: placed at -2 it reaches columns 0 and 1, and at
    // -4 it ends right at the edge and touches nothing.
    for (const Case& c : {Case{-2, -2, 0, 0, 2, 2}, Case{2, 1, 2, 1, 3, 3}, Case{-1, 0, 0, 0, 3, 3},
                          Case{5, 5, 0, 0, 0, 0}, Case{-4, 0, 0, 0, 0, 0}}) {
        Bitmap target(3, 3, GreyPixel(200));
        TintBitmap(target, mask, c.x, c.y);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                bool inside = x >= c.changedX0 && x < c.changedX1 && y >= c.changedY0 && y < c.changedY1;
                EXPECT_EQ(GreyPixel(inside ? 100 : 200), target.GetPixel(x, y))
                    << "mask at " << c.x << "," << c.y << ", pixel " << x << "," << y;
            }
        }
    }
}
