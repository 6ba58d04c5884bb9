#include "common/ImageFiles.h"

#include "content/Decode.h"

#include <gtest/gtest.h>

using namespace Content;
using ContentTest::U16At;
using ContentTest::U32At;

namespace {

// A 3 x 2 image whose every texel differs, with some alpha: shows row order, channel order and padding.
Platform::Image Sample() {
    Platform::Image image(3, 2);
    image.hasAlpha = true;
    image.pixels = {0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u, 0x40D0E0F0u, 0xFF010203u};
    return image;
}

} // namespace

TEST(Tga, HeaderAndTopRowFirst) {
    std::vector<uint8_t> file = EncodeTga(Sample());
    ASSERT_EQ(file.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(file[2], 2);          // uncompressed true colour
    EXPECT_EQ(U16At(file, 12), 3u); // width
    EXPECT_EQ(U16At(file, 14), 2u); // height
    EXPECT_EQ(file[16], 32);        // bits per pixel
    EXPECT_EQ(file[17], 0x28);      // 8 alpha bits, top row first
    // First texel stored is the top-left one, as B, G, R, A.
    EXPECT_EQ(U32At(file, 18), 0xFF102030u);
    EXPECT_EQ(U32At(file, 18 + 3 * 4), 0xFFA0B0C0u);
}

TEST(Bmp, HeaderPaddingAndBottomRowFirst) {
    std::vector<uint8_t> file = EncodeBmp(Sample());
    // Rows of 9 bytes are padded to 12.
    ASSERT_EQ(file.size(), 54u + 12 * 2);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32At(file, 2), file.size());
    EXPECT_EQ(U32At(file, 10), 54u);
    EXPECT_EQ(U32At(file, 18), 3u);
    EXPECT_EQ(U32At(file, 22), 2u);
    EXPECT_EQ(U16At(file, 28), 24u);
    // The bottom row comes first: its first texel 0xA0B0C0 as B, G, R, then the padding is zero.
    EXPECT_EQ(file[54], 0xC0);
    EXPECT_EQ(file[55], 0xB0);
    EXPECT_EQ(file[56], 0xA0);
    EXPECT_EQ(file[54 + 9], 0);
    EXPECT_EQ(file[54 + 11], 0);
    EXPECT_EQ(file[54 + 12], 0x30); // then the top row
}

TEST(Jpeg, DecodesToTheImage) {
    Platform::Image image(16, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            image.At(x, y) = x < 8 ? 0xFFC04020u : 0xFF2060A0u;
        }
    }
    Platform::Image decoded = ContentTest::DecodeJpeg(EncodeJpeg(image));
    ASSERT_EQ(decoded.width, 16);
    ASSERT_EQ(decoded.height, 8);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{14, 6}}) {
        uint32_t want = image.At(x, y);
        uint32_t got = decoded.At(x, y);
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 12) << x << "," << y;
        }
    }
}

TEST(Jpeg, FlatColourAtFullQualityIsExact) {
    for (uint32_t colour : {0xFFFFFFFFu, 0xFF808080u}) {
        Platform::Image decoded = ContentTest::DecodeJpeg(EncodeJpeg(Platform::Image(8, 8, colour), 100));
        ASSERT_EQ(decoded.pixels.size(), 64u);
        for (uint32_t p : decoded.pixels) {
            ASSERT_EQ(p, colour);
        }
    }
}

TEST(Encoders, RefuseAnEmptyImage) {
    Platform::Image empty;
    EXPECT_TRUE(EncodeTga(empty).empty());
    EXPECT_TRUE(EncodeBmp(empty).empty());
    EXPECT_TRUE(EncodeJpeg(empty).empty());
    EXPECT_TRUE(EncodeDds(empty).empty());
}

TEST(Encoders, GiveTheSameBytesTwice) {
    Platform::Image image(32, 32);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = uint32_t(i * 2654435761u);
    }
    CubeFaces faces;
    faces.fill(Platform::Image(4, 4, 0xFF336699u));
    EXPECT_EQ(EncodeTga(image), EncodeTga(image));
    EXPECT_EQ(EncodeBmp(image), EncodeBmp(image));
    EXPECT_EQ(EncodeJpeg(image), EncodeJpeg(image));
    EXPECT_EQ(EncodeDds(image), EncodeDds(image));
    EXPECT_EQ(EncodeDdsCube(faces), EncodeDdsCube(faces));
}

TEST(Mips, HalvingAveragesAndStopsAtOne) {
    Platform::Image image(2, 1);
    image.pixels = {0xFF000000u, 0x01FF0203u};
    Platform::Image half = HalveImage(image);
    ASSERT_EQ(half.width, 1);
    ASSERT_EQ(half.height, 1);
    // Per channel, rounded: (255 + 1) / 2, (0 + 255) / 2, (0 + 2) / 2, (0 + 3) / 2.
    EXPECT_EQ(half.At(0, 0), 0x80800102u);

    std::vector<Platform::Image> chain = MipChain(Platform::Image(8, 2));
    ASSERT_EQ(chain.size(), 4u); // 8x2, 4x1, 2x1, 1x1
    EXPECT_EQ(chain[1].width, 4);
    EXPECT_EQ(chain[1].height, 1);
    EXPECT_EQ(chain[3].width, 1);
}

TEST(Dds, TwoDimensionalHeaderAndLevels) {
    Platform::Image image(4, 2, 0x80112233u);
    std::vector<uint8_t> file = EncodeDds(image);
    ASSERT_EQ(file.size(), 4u + 124 + (8 + 2 + 1) * 4); // levels 4x2, 2x1, 1x1
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "DDS ");
    EXPECT_EQ(U32At(file, 4), 124u);
    EXPECT_EQ(U32At(file, 12), 2u);    // height
    EXPECT_EQ(U32At(file, 16), 4u);    // width
    EXPECT_EQ(U32At(file, 20), 16u);   // pitch
    EXPECT_EQ(U32At(file, 28), 3u);    // mip levels
    EXPECT_EQ(U32At(file, 76), 32u);   // pixel format size
    EXPECT_EQ(U32At(file, 80), 0x41u); // RGB with alpha
    EXPECT_EQ(U32At(file, 88), 32u);   // bits
    EXPECT_EQ(U32At(file, 92), 0x00FF0000u);
    EXPECT_EQ(U32At(file, 104), 0xFF000000u);
    EXPECT_EQ(U32At(file, 108), 0x401008u); // texture, complex, mip map
    EXPECT_EQ(U32At(file, 112), 0u);        // not a cube
    EXPECT_EQ(U32At(file, 128), 0x80112233u);
}

TEST(Dds, CubeHoldsSixFacesWithTheirMips) {
    CubeFaces faces;
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i] = Platform::Image(4, 4, 0xFF000000u | uint32_t(i));
    }
    std::vector<uint8_t> file = EncodeDdsCube(faces);
    size_t faceBytes = (16 + 4 + 1) * 4;
    ASSERT_EQ(file.size(), 128 + 6 * faceBytes);
    EXPECT_EQ(U32At(file, 28), 3u);
    EXPECT_EQ(U32At(file, 112), 0xFE00u); // cube map with all six faces
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(U32At(file, 128 + i * faceBytes), 0xFF000000u | uint32_t(i));
        EXPECT_EQ(U32At(file, 128 + (i + 1) * faceBytes - 4), 0xFF000000u | uint32_t(i)); // its 1 x 1 level
    }
}

TEST(Dds, CubeRefusesFacesThatDoNotMatch) {
    CubeFaces faces;
    faces.fill(Platform::Image(4, 4));
    faces[3] = Platform::Image(2, 2);
    EXPECT_TRUE(EncodeDdsCube(faces).empty());
    faces.fill(Platform::Image(4, 2));
    EXPECT_TRUE(EncodeDdsCube(faces).empty());
}
