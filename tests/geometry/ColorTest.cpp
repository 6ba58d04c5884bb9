/*
 * Checks packing a float colour into 32 ARGB bits, unpacking it again, scaling and luminance.
 * Packing runs over a table of cases, and unpacking is tied to it by a round trip.
 */
#include "geometry/Color.h"

#include <gtest/gtest.h>

struct ArgbCase {
    Color color;
    std::uint32_t argb;
};

class ColorToArgb : public testing::TestWithParam<ArgbCase> {};

TEST_P(ColorToArgb, TruncatesAndLimitsEachChannel) { EXPECT_EQ(GetParam().color.ToArgb(), GetParam().argb); }

INSTANTIATE_TEST_SUITE_P(Color, ColorToArgb,
                         testing::Values(ArgbCase{{1, 1, 1, 1}, 0xFFFFFFFFu},
                                         ArgbCase{{0.5f, 0.5f, 0.5f, 0.5f}, 0x7F7F7F7Fu},
                                         ArgbCase{{0.999f, 0, 0, 1}, 0xFFFE0000u}, ArgbCase{{2, 0, 0, 1}, 0xFFFF0000u},
                                         ArgbCase{{0, 0, 1, 0}, 0x000000FFu},
                                         // A negative channel packs to 0 and leaves its neighbours alone.
                                         ArgbCase{{0, -0.5f, 1, 1}, 0xFF0000FFu}));

TEST(Color, FromArgbSplitsTheBytes) {
    Color c = Color::FromArgb(0x80FF0000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    // Every byte survives the way there and back.
    for (std::uint32_t v : {0x00000000u, 0x12345678u, 0xFFFFFFFFu, 0x01FE7F80u}) {
        // Since packing truncates, byte / 255 * 255 must not land just below the byte, or the
        // value would come back one lower.
        EXPECT_EQ(Color::FromArgb(v).ToArgb(), v) << std::hex << v;
    }
}

TEST(Color, ScaleIncludesAlphaAndLuminanceWeightsChannels) {
    Color c(0.2f, 0.4f, 0.6f, 1.0f);
    c.Scale(0.5f);
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_FLOAT_EQ(Luminance(Color(1, 0, 0, 0)), 0.3f);
    EXPECT_FLOAT_EQ(Luminance(Color(1, 1, 1, 0)), 1.0f);
}
