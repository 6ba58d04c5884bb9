// The DDS reader: uncompressed layouts chosen by the pixel masks, DXT1/3/5 blocks, mip chains, cube
// maps, the surfaces kept as stored, and damaged files.
#include "platform/decode/ImageDds.h"
#include "DecodeTestSupport.h"
#include "platform/decode/ImageFile.h"

#include <gtest/gtest.h>

using namespace DecodeTest;
using Platform::DdsFormat;

namespace {

// The fields stand in the order in which DdsHeader writes them. Either fourCC names a compressed
// format, or bits and the four masks describe a stored pixel.
struct PixelFormat {
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bits;
    uint32_t r, g, b, a;
};

// RgbAlpha is Rgb plus the bit 0x1, which says that the alpha mask counts.
constexpr uint32_t Rgb = 0x40, RgbAlpha = 0x41, FourCCFlag = 0x4;

// Puts the first character in the lowest byte, so the little-endian value reads as the same text
// in the file: "DXT1" gives 0x31545844. The string must have at least four characters.
uint32_t Code(const char* s) {
    return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
}

PixelFormat Dxt(const char* code) { return {FourCCFlag, Code(code), 0, 0, 0, 0, 0}; }

// Writes the 4-byte magic and the 124-byte header, so the pixel data start at offset 128. Height
// comes before width, and the flag 0x20000 for the mip count is set only when there is more than
// one level.
Bytes DdsHeader(int width, int height, int levels, const PixelFormat& pf, uint32_t caps2 = 0) {
    Bytes b;
    b.Text("DDS ").U32(124).U32(0x1007 | (levels > 1 ? 0x20000 : 0)).U32(uint32_t(height)).U32(uint32_t(width));
    b.U32(0).U32(0).U32(uint32_t(levels)).Fill(44);
    b.U32(32).U32(pf.flags).U32(pf.fourCC).U32(pf.bits).U32(pf.r).U32(pf.g).U32(pf.b).U32(pf.a);
    b.U32(0x1000).U32(caps2).U32(0).U32(0).U32(0);
    return b;
}

struct MaskCase {
    const char* label;
    PixelFormat pf;
    DdsFormat format;
    // Bytes in file order, lowest first: 0x3F 0x8A is the 16-bit value 0x8A3F.
    std::vector<uint8_t> pixel; // one stored pixel
    uint32_t expected;
};

class DdsMasks : public testing::TestWithParam<MaskCase> {};

TEST_P(DdsMasks, PickTheFormatAndExpandIt) {
    const MaskCase& c = GetParam();
    Bytes dds = DdsHeader(2, 1, 1, c.pf);
    // The same pixel is stored twice and the second one is checked, so a wrong pixel size would be
    // noticed.
    dds.Append(c.pixel).Append(c.pixel);
    Platform::DdsImage image;
    ASSERT_TRUE(Platform::ReadDds(dds.data, image, c.label));
    EXPECT_EQ(image.format, c.format);
    ASSERT_EQ(image.surfaces.size(), 1u);
    // The surface keeps the stored bytes without row padding; only Decompress expands them to 32
    // bits.
    EXPECT_EQ(image.surfaces[0].bytes.size(), 2 * c.pixel.size());
    Platform::Image pixels;
    ASSERT_TRUE(image.Decompress(0, 0, pixels));
    EXPECT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.At(1, 0), c.expected);
}

// Short channels are widened to the full range of 0 to 255. 0x8A3F in A4R4G4B4 has alpha 8, red A,
// green 3 and blue F, and each digit is doubled to give 0x88AA33FF. In 0x7C1F the top bit is
// clear, so A1R5G5B5 gives alpha 0 while red and blue are full.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DdsMasks,
    testing::Values(
        MaskCase{"A8R8G8B8",
                 {RgbAlpha, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                 DdsFormat::A8R8G8B8,
                 {0x30, 0x20, 0x10, 0x80},
                 0x80102030},
        MaskCase{"X8R8G8B8",
                 {Rgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
                 DdsFormat::X8R8G8B8,
                 {0x30, 0x20, 0x10, 0x00},
                 0xFF102030},
        MaskCase{"R8G8B8", {Rgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}, DdsFormat::R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030},
        MaskCase{
            "A4R4G4B4", {RgbAlpha, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}, DdsFormat::A4R4G4B4, {0x3F, 0x8A}, 0x88AA33FF},
        MaskCase{"R5G6B5", {Rgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, DdsFormat::R5G6B5, {0x1F, 0xF8}, 0xFFFF00FF},
        MaskCase{
            "A1R5G5B5", {RgbAlpha, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}, DdsFormat::A1R5G5B5, {0x1F, 0x7C}, 0x00FF00FF},
        // Without the alpha flag the alpha mask is not read, so the pixels are opaque.
        MaskCase{"X1R5G5B5", {Rgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}, DdsFormat::X1R5G5B5, {0x1F, 0x7C}, 0xFFFF00FF}),
    [](const testing::TestParamInfo<MaskCase>& p) { return std::string(p.param.label); });

// A colour block: colours 0 and 1 in 5:6:5, then 2-bit indices, first row in the lowest byte.
std::vector<uint8_t> ColorBlock(uint16_t c0, uint16_t c1, uint32_t indices) {
    Bytes b;
    b.U16(c0).U16(c1).U32(indices);
    return b.data;
}

constexpr uint16_t Red565 = 0xF800, Blue565 = 0x001F;

TEST(DdsBlocks, Dxt1FourAndThreeColourBlocks) {
    // A 4 x 8 image: the upper block has four colours, red to blue; the lower is three-colour with
    // transparent texels (colour 0 not above colour 1).
    Bytes dds = DdsHeader(4, 8, 1, Dxt("DXT1"));
    // The lowest two bits belong to the leftmost texel, so 11 10 01 00 is read from the right. The
    // upper three bytes are zero, which gives index 0 to the other rows.
    dds.Append(ColorBlock(Red565, Blue565, 0b11100100)); // first row: indices 0, 1, 2, 3
    dds.Append(ColorBlock(Blue565, Red565, 0b11100100));
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeDds(dds.data, image));
    EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.At(1, 0), 0xFF0000FFu);
    // Index 2 mixes two parts of colour 0 with one of colour 1: 2 * 255 / 3 = 170 = 0xAA red and
    // 255 / 3 = 85 = 0x55 blue. Index 3 swaps the weights.
    EXPECT_EQ(image.At(2, 0), 0xFFAA0055u); // two thirds red
    EXPECT_EQ(image.At(3, 0), 0xFF5500AAu);
    EXPECT_EQ(image.At(0, 1), 0xFFFF0000u); // index 0 everywhere else
    // Row 4 is the first row of the lower block. There index 2 is the plain average, and 255 / 2
    // is rounded down to 127 = 0x7F.
    EXPECT_EQ(image.At(2, 4), 0xFF7F007Fu); // the midpoint
    EXPECT_EQ(image.At(3, 4), 0x00000000u); // transparent black
    EXPECT_TRUE(image.hasAlpha);
}

TEST(DdsBlocks, Dxt3AndDxt5Alpha) {
    // DXT3: explicit 4-bit alphas 0, 1, ..., 15 in texel order.
    Bytes dxt3 = DdsHeader(4, 4, 1, Dxt("DXT3"));
    for (int i = 0; i < 8; ++i) {
        // The even texel goes into the low half of the byte and the odd one into the high half;
        // the last byte is 14 | 15 << 4 = 0xFE.
        dxt3.U8(uint32_t(2 * i) | uint32_t(2 * i + 1) << 4);
    }
    dxt3.Append(ColorBlock(Red565, Blue565, 0)); // four-colour mode even with colour 0 below 1
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeDds(dxt3.data, image));
    EXPECT_EQ(image.At(0, 0), 0x00FF0000u);
    // A 4-bit alpha is widened by 17, so 1 becomes 0x11 and 15 becomes 0xFF.
    EXPECT_EQ(image.At(1, 0), 0x11FF0000u);
    EXPECT_EQ(image.At(3, 3), 0xFFFF0000u);
    EXPECT_TRUE(image.hasAlpha);

    // DXT5: alpha 255 and 0 interpolated in eight steps, then the six-step mode with 0 and 255.
    for (auto [a0, a1, index, expected] : {std::tuple{255u, 0u, 2u, 218u},
                                           {255u, 0u, 7u, 36u},
                                           {0u, 255u, 2u, 51u},
                                           {0u, 255u, 6u, 0u},
                                           {0u, 100u, 7u, 255u}}) {
        // With alpha 0 above alpha 1, index 2 is (6 * 255 + 0) / 7 = 218 and index 7 is 255 / 7 =
        // 36. Otherwise the steps are fifths, so index 2 between 0 and 255 is 255 / 5 = 51, while
        // index 6 is fixed at 0 and index 7 at 255.
        Bytes dxt5 = DdsHeader(4, 4, 1, Dxt("DXT5"));
        dxt5.U8(a0).U8(a1).U8(index).U8(0).U8(0).U8(0).U8(0).U8(0); // texel 0 takes `index`, the rest 0
        dxt5.Append(ColorBlock(Blue565, Red565, 0));
        ASSERT_TRUE(Platform::DecodeDds(dxt5.data, image));
        EXPECT_EQ(image.At(0, 0), expected << 24 | 0x0000FFu) << a0 << " " << a1 << " " << index;
        // Each texel takes 3 bits, so an index up to 7 stays within texel 0. Texel 1 has index 0
        // and shows the first alpha unchanged.
        EXPECT_EQ(image.At(1, 0) >> 24, a0);
    }
}

TEST(DdsLevels, MipChainOfCompressedBlocksIsKeptAsStored) {
    // 8 x 4 with four levels: 8x4, 4x2, 2x1, 1x1; every level is at least one block.
    Bytes dds = DdsHeader(8, 4, 4, Dxt("DXT1"));
    // Five blocks for four levels: the 8 x 4 level is two blocks wide, and each smaller level
    // still takes a whole block.
    std::vector<std::vector<uint8_t>> levels = {ColorBlock(Red565, Red565, 0), ColorBlock(0x07E0, 0x07E0, 0),
                                                ColorBlock(Blue565, Blue565, 0), ColorBlock(0xFFFF, 0xFFFF, 0),
                                                ColorBlock(0, 0, 0)};
    dds.Append(levels[0]).Append(levels[1]).Append(levels[2]).Append(levels[3]).Append(levels[4]);
    Platform::DdsImage image;
    ASSERT_TRUE(Platform::ReadDds(dds.data, image));
    EXPECT_EQ(image.levelCount, 4);
    EXPECT_FALSE(image.IsCube());
    const int sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (int level = 0; level < 4; ++level) {
        const Platform::DdsSurface* surface = image.GetSurface(0, level);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->width, sizes[level][0]);
        EXPECT_EQ(surface->height, sizes[level][1]);
        // Level 0 owns blocks 0 and 1, so every later level is found one place further on: level 3
        // is block 4.
        std::vector<uint8_t> stored = level == 0 ? levels[0] : levels[size_t(level + 1)];
        if (level == 0) {
            stored.insert(stored.end(), levels[1].begin(), levels[1].end());
        }
        EXPECT_EQ(surface->bytes, stored) << level;
    }
    Platform::Image pixels;
    ASSERT_TRUE(image.Decompress(0, 2, pixels));
    // The 2 x 1 level uses only two of the 16 texels in its white block; the rest must not appear
    // in the image.
    EXPECT_EQ(pixels.pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF}));
    // A level or face out of range gives a null surface, and Decompress answers with false.
    EXPECT_EQ(image.GetSurface(0, 4), nullptr);
    EXPECT_EQ(image.GetSurface(1, 0), nullptr);
    EXPECT_FALSE(image.Decompress(0, 4, pixels));
}

TEST(DdsLevels, CubeMapHasSixFacesInOrder) {
    // The flag 0x200 marks a cube map and 0xFC00 sets the six bits for its faces, all of which
    // must be present.
    Bytes dds = DdsHeader(2, 2, 2, {Rgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}, 0x200 | 0xFC00);
    for (uint32_t face = 0; face < 6; ++face) {
        for (int i = 0; i < 4; ++i) {
            // The faces follow one another, each with all its levels. Level 0 is marked in red and
            // level 1 in blue, with a different strength per face, so a mix-up of faces or levels
            // changes the colour.
            dds.U32(0x100000 * (face + 1)); // level 0: 2 x 2
        }
        dds.U32(0x10 * (face + 1)); // level 1: 1 x 1
    }
    Platform::DdsImage image;
    ASSERT_TRUE(Platform::ReadDds(dds.data, image));
    ASSERT_TRUE(image.IsCube());
    EXPECT_EQ(image.faceCount, 6);
    for (int face = 0; face < 6; ++face) {
        Platform::Image pixels;
        ASSERT_TRUE(image.Decompress(face, 0, pixels));
        EXPECT_EQ(pixels.At(1, 1), 0xFF000000u | 0x100000u * uint32_t(face + 1));
        ASSERT_TRUE(image.Decompress(face, 1, pixels));
        EXPECT_EQ(pixels.At(0, 0), 0xFF000000u | 0x10u * uint32_t(face + 1));
    }
}

// An 8 x 8 DXT5 file has four blocks of 16 bytes, 192 bytes with the header. The cases below
// damage it.
std::vector<uint8_t> Valid() {
    Bytes dds = DdsHeader(8, 8, 1, Dxt("DXT5"));
    dds.Fill(4 * 16);
    return dds.data;
}

class DdsRefusal : public testing::TestWithParam<BadFile> {};

TEST_P(DdsRefusal, IsRefusedWithAReason) {
    LogCapture log;
    Platform::DdsImage image;
    // Set beforehand so that the check for 0 proves that a failed read resets the image and does
    // not merely leave it alone.
    image.faceCount = 1;
    EXPECT_FALSE(Platform::ReadDds(GetParam().make(), image, "bad.dds"));
    EXPECT_TRUE(image.surfaces.empty());
    EXPECT_EQ(image.faceCount, 0);
    EXPECT_NE(log.Text().find("ReadDds: bad.dds: "), std::string::npos) << log.Text();
}

// Offsets in the file: height 12, width 16, mip count 28, pixel format flags 80, fourCC 84, caps2 112.
INSTANTIATE_TEST_SUITE_P(
    Damage, DdsRefusal,
    testing::Values(BadFile{"empty", [] { return std::vector<uint8_t>(); }},
                    BadFile{"headerCutOff", [] { return Cut(Valid(), 100); }},
                    BadFile{"badMagic", [] { return Patched(Valid(), 0, Code("DDT ")); }},
                    BadFile{"badHeaderSize", [] { return Patched(Valid(), 4, 100); }},
                    BadFile{"truncatedBlocks", [] { return DropLast(Valid(), 1); }},
                    BadFile{"tooWide", [] { return Patched(Valid(), 16, 32768); }},
                    BadFile{"zeroHeight", [] { return Patched(Valid(), 12, 0); }},
                    BadFile{"hugeClaim", [] { return Patched(Patched(Valid(), 16, 16384), 12, 16384); }},
                    BadFile{"mipCountBeyondChain",
                            [] { return Patched(Patched(Valid(), 8, 0x21007), 28, 5); }}, // 8 x 8 has four levels
                    BadFile{"mipsBeyondFile", [] { return Patched(Patched(Valid(), 8, 0x21007), 28, 4); }},
                    BadFile{"unknownFourCC", [] { return Patched(Valid(), 84, Code("ATI2")); }},
                    BadFile{"extendedHeader", [] { return Patched(Valid(), 84, Code("DX10")); }},
                    BadFile{"oddMasks",
                            [] {
                                // Red and blue masks are swapped against the accepted 32-bit
                                // layout. The four bytes of the one pixel are there, so the masks
                                // are the reason for the refusal and not missing data.
                                Bytes d = DdsHeader(1, 1, 1, {Rgb, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0});
                                d.Fill(4);
                                return d.data;
                            }},
                    BadFile{"partialCube", [] { return Patched(Valid(), 112, 0x200 | 0x400); }},
                    BadFile{"cubeOfSixFacesMissingData", [] { return Patched(Valid(), 112, 0x200 | 0xFC00); }},
                    BadFile{"volume", [] { return Patched(Valid(), 112, 0x200000); }}),
    CaseLabel<testing::TestParamInfo<BadFile>>);

} // namespace
