#include "geometry/ImageFilter.h"

#include "geometry/Random.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Key = BleedKeyColor;

struct Pixels {
    int width;
    int height;
    std::vector<uint32_t> p;

    Pixels(int w, int h, uint32_t fill) : width(w), height(h), p(size_t(w) * size_t(h), fill) {}
    uint32_t& At(int x, int y) { return p[size_t(y) * size_t(width) + size_t(x)]; }
    Rect All() const { return {0, 0, width, height}; }
};

int AlphaAt(Pixels& image, int x, int y) { return int(image.At(x, y) >> 24); }

} // namespace

TEST(ImageFilter, BleedingFillsKeyPixelsNextToColourAndKeepsLoneOnes) {
    Pixels image(5, 5, Key);
    image.At(2, 2) = Red;
    BleedColorKeyRect(image.p.data(), 5, 5, image.All(), false, false);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool near = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(image.At(x, y), near ? Red : Key) << x << "," << y;
        }
    }

    // Only all 32 bits make the key: an opaque grey is a colour, and is averaged with its neighbours.
    Pixels grey(3, 3, Key);
    grey.At(1, 1) = 0xFF7F7F7Fu;
    grey.At(2, 1) = 0xFF000000u | 0x0000FF;
    BleedColorKeyRect(grey.p.data(), 3, 3, grey.All(), false, false);
    EXPECT_EQ(grey.At(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(grey.At(1, 0), 0xFF3F3FBFu); // (127 + 0) / 2, (127 + 255) / 2

    // Bleeding into the key pixels only fills them the same way and leaves the colours as they were.
    Pixels keyOnly(3, 3, Key);
    keyOnly.At(1, 1) = 0xFF7F7F7Fu;
    keyOnly.At(2, 1) = 0xFF000000u | 0x0000FF;
    BleedColorKeyRect(keyOnly.p.data(), 3, 3, keyOnly.All(), false, false, nullptr, BleedTexels::KeyOnly);
    EXPECT_EQ(keyOnly.At(1, 0), 0xFF3F3FBFu);
    EXPECT_EQ(keyOnly.At(1, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(keyOnly.At(2, 1), 0xFF0000FFu);
}

// wrap x, wrap y: a red pixel at the bottom-right corner reaches the top-left corner only across wrapped edges.
class BleedWrapping : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(BleedWrapping, NeighboursComeFromTheOppositeEdge) {
    const auto [wrapX, wrapY] = GetParam();
    Pixels image(6, 4, Key);
    image.At(5, 3) = Red;
    BleedColorKeyRect(image.p.data(), 6, 4, image.All(), wrapX, wrapY);
    EXPECT_EQ(image.At(4, 2), Red);
    EXPECT_EQ(image.At(0, 2), wrapX ? Red : Key);
    EXPECT_EQ(image.At(4, 0), wrapY ? Red : Key);
    EXPECT_EQ(image.At(0, 0), wrapX && wrapY ? Red : Key);
    if (wrapX) {
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(image.At(0, y), image.At(5, y)) << y;
        }
    }
    if (wrapY) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(image.At(x, 0), image.At(x, 3)) << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ImageFilter, BleedWrapping, testing::Combine(testing::Bool(), testing::Bool()));

TEST(ImageFilter, BleedingARectangleAgreesWithTheBorderRuleEverywhereAndLeavesTheRestAlone) {
    struct Case {
        int width;
        int height;
        Rect rect;
        bool wrapX;
        BleedTexels written;
        int keyShare; // one pixel in keyShare is the key
    };
    // A small rectangle, and one large enough that the inside's rows of sums take turns many times; both
    // with every pixel written and with the key pixels only, few of them (a lightmap's unlit texels) or
    // many.
    for (const Case& c :
         {Case{11, 9, {2, 1, 9, 8}, true, BleedTexels::All, 3}, Case{47, 38, {3, 2, 44, 37}, true, BleedTexels::All, 3},
          Case{11, 9, {2, 1, 9, 8}, true, BleedTexels::KeyOnly, 3},
          Case{47, 38, {3, 2, 44, 37}, false, BleedTexels::KeyOnly, 3},
          Case{47, 38, {0, 0, 47, 38}, true, BleedTexels::KeyOnly, 20}}) {
        const std::uint32_t saved = RandomSeed;
        RandomSeed = 99;
        Pixels image(c.width, c.height, Key);
        for (uint32_t& p : image.p) {
            if (RandomInt(0, c.keyShare - 1) != 0) {
                p = 0xFF000000u | uint32_t(RandomInt(0, 0xFFFF)) << 8 | uint32_t(RandomInt(0, 255));
            }
        }
        RandomSeed = saved;
        const Rect& rect = c.rect;
        Pixels expected = image;
        BleedColorKeyBorder(expected.p.data(), image.p.data(), c.width, rect, c.wrapX, false);
        Pixels bled = image;
        std::vector<uint32_t> scratch;
        BleedColorKeyRect(bled.p.data(), c.width, c.height, rect, c.wrapX, false, &scratch, c.written);
        // A pixel of the rectangle takes the border rule's value, or keeps its own when only the key pixels
        // are written and it is not one.
        auto ring = [&](int x, int y) {
            return c.written == BleedTexels::All || image.At(x, y) == Key ? expected.At(x, y) : image.At(x, y);
        };
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                // The first column of a wrapped rectangle repeats its last.
                const uint32_t want = !inside                     ? image.At(x, y)
                                      : c.wrapX && x == rect.left ? ring(rect.right - 1, y)
                                                                  : ring(x, y);
                EXPECT_EQ(bled.At(x, y), want) << c.width << "x" << c.height << " at " << x << "," << y
                                               << (c.written == BleedTexels::All ? " all" : " key only");
            }
        }
    }
}

TEST(ImageFilter, BlurAlpha32SmoothsOnlyTheAlphaOfInnerPixelsAtTheThreshold) {
    Pixels image(5, 5, 0x00123456u);
    image.At(2, 2) = 0xA0123456u; // alpha 160
    Pixels untouched = image;
    BlurAlpha32(untouched.p.data(), 5, 5, 3, 256);
    EXPECT_EQ(untouched.p, image.p);

    BlurAlpha32(image.p.data(), 5, 5, 1, 0);
    EXPECT_EQ(AlphaAt(image, 2, 2), 40);
    EXPECT_EQ(AlphaAt(image, 1, 2), 20);
    EXPECT_EQ(AlphaAt(image, 3, 3), 10);
    for (uint32_t p : image.p) {
        EXPECT_EQ(p & 0x00FFFFFFu, 0x123456u);
    }

    // Pixels below the threshold keep their alpha while their neighbours blur.
    Pixels partial(5, 5, 0x00000000u);
    partial.At(2, 2) = 0xA0000000u;
    BlurAlpha32(partial.p.data(), 5, 5, 1, 100);
    EXPECT_EQ(AlphaAt(partial, 2, 2), 40);
    EXPECT_EQ(AlphaAt(partial, 1, 2), 0);
}

TEST(ImageFilter, BlurAlpha16WorksOnTheTopNibble) {
    std::vector<uint16_t> image(25, 0x0ABC);
    image[12] = 0xFABC;
    BlurAlpha16(image.data(), 5, 5, 1, 0);
    EXPECT_EQ(image[12], 0x3ABC); // 60 >> 4
    EXPECT_EQ(image[11], 0x1ABC); // 30 >> 4
    EXPECT_EQ(image[6], 0x0ABC);  // 15 >> 4
    EXPECT_EQ(image[0], 0x0ABC);
}

// The blur against the plain weighted 3 x 3 sum, pass by pass, over a patterned image that is not square.
TEST(ImageFilter, BlurAlphaMatchesTheFullKernelOverSeveralPasses) {
    const int width = 13;
    const int height = 7;
    Pixels image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = uint32_t((x * 37 + y * 91 + x * y * 13) % 256) << 24 | 0x00345678u;
        }
    }
    Pixels expected = image;
    for (int pass = 0; pass < 3; ++pass) {
        Pixels before = expected;
        const auto a = [&](int x, int y) { return int(AlphaAt(before, x, y)); };
        for (int y = 1; y < height - 1; ++y) {
            for (int x = 1; x < width - 1; ++x) {
                if (a(x, y) >= 60) {
                    const int sum = 4 * a(x, y) + 2 * (a(x - 1, y) + a(x + 1, y) + a(x, y - 1) + a(x, y + 1)) +
                                    a(x - 1, y - 1) + a(x + 1, y - 1) + a(x - 1, y + 1) + a(x + 1, y + 1);
                    expected.At(x, y) = uint32_t(sum >> 4) << 24 | 0x00345678u;
                }
            }
        }
    }
    BlurAlpha32(image.p.data(), width, height, 3, 60);
    EXPECT_EQ(image.p, expected.p);
}

TEST(ImageFilter, SpreadAlphaWidensTransparentAreasOneRingPerPass) {
    Pixels image(7, 7, 0xFF00FF00u);
    image.At(3, 3) = 0x0000FF00u;
    Pixels same = image;
    SpreadAlpha(same.p.data(), 7, 7, 0, 10, 5);
    EXPECT_EQ(same.p, image.p);

    SpreadAlpha(image.p.data(), 7, 7, 1, 10, 5);
    EXPECT_EQ(AlphaAt(image, 3, 3), 0); // the pixel itself is not changed
    EXPECT_EQ(AlphaAt(image, 2, 2), 5);
    EXPECT_EQ(AlphaAt(image, 1, 3), 255);
    // Each pass reads the one before: the new ring spreads on, and back onto the centre.
    SpreadAlpha(image.p.data(), 7, 7, 1, 10, 5);
    EXPECT_EQ(AlphaAt(image, 1, 3), 5);
    EXPECT_EQ(AlphaAt(image, 3, 3), 5);
    EXPECT_EQ(AlphaAt(image, 0, 0), 255);
    SpreadAlpha(image.p.data(), 7, 7, 1, 10, 5);
    EXPECT_EQ(AlphaAt(image, 0, 0), 5); // a border pixel next to an inner one
    EXPECT_EQ(image.At(0, 0) & 0x00FFFFFFu, 0x00FF00u);
}

TEST(ImageFilter, ColorTableMakesPixelsOpaqueWithinTheWidth) {
    uint8_t invert[256];
    for (int i = 0; i < 256; ++i) {
        invert[i] = uint8_t(255 - i);
    }
    std::vector<uint32_t> pixels = {0x00102030u, 0x80FF0000u, 0x12345678u, 0x00000000u, 0x00000000u, 0x12345678u};
    ApplyColorTable(pixels.data(), 3, 2, 2, invert);
    EXPECT_EQ(pixels,
              (std::vector<uint32_t>{0xFFEFDFCFu, 0xFF00FFFFu, 0x12345678u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x12345678u}));
}
