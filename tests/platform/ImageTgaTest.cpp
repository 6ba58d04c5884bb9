// The TGA reader: every pixel layout, both origins, run-length packets, alpha, and damaged files.
#include "DecodeTestSupport.h"
#include "platform/decode/ImageFile.h"

#include <gtest/gtest.h>

using namespace DecodeTest;

namespace {

// 4 x 3 pixels with runs for the run-length code, colours exact in 5 bits per channel, and one
// half-transparent pixel.
const uint32_t Reference[3][4] = {
    {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00},
    {0xFF0000FF, 0x80848484, 0xFFFFFFFF, 0xFFFFFFFF},
    {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000},
};

// One file layout. MakeTga writes Reference in it and Expected predicts what the reader should
// return, so both must interpret the fields alike.
struct TgaCase {
    const char* label;
    int imageType;    // 1 mapped, 2 true colour, 3 grey; +8 run-length
    int bits;         // stored bits per pixel
    int mapBits;      // colour map entry bits for mapped images
    int alphaBits;    // descriptor bits 0-3
    bool topDown;     // descriptor bit 5
    bool rightToLeft; // descriptor bit 4
};

// The green byte stands in for brightness. Writer and expectation share this function, so the
// choice does not affect the result.
uint32_t Grey(uint32_t c) { return (c >> 8) & 0xFF; }

// The colour as the stored layout keeps it.
uint32_t Expected(const TgaCase& c, uint32_t colour) {
    // For mapped images the pixel holds an index, and the colour's depth is that of the map
    // entries.
    int bits = (c.imageType & 7) == 1 ? c.mapBits : c.bits;
    // At 32 bits the fourth byte counts as alpha even if alphaBits is 0, because Reference stores
    // non-zero values there. A file whose fourth bytes are all zero is covered by a separate test.
    bool alpha = (bits == 32 || (bits == 16 && c.alphaBits > 0)) && (c.imageType & 7) != 3;
    if ((c.imageType & 7) == 3) {
        return 0xFF000000u | Grey(colour) * 0x010101u;
    }
    if (bits == 15 || bits == 16) {
        // Sixteen-bit colour keeps one alpha bit, so the half-transparent 0x80848484 comes back as
        // opaque 0xFF848484.
        uint32_t a = alpha ? (colour >> 31 ? 0xFFu : 0u) : 0xFFu;
        // The colour bytes can be expected unchanged because they survive 5 bits: 0x84 is stored
        // as 16, and (16 << 3) | (16 >> 2) is 0x84 again. A new Reference colour must have this
        // property too.
        return a << 24 | (colour & 0x00FFFFFF);
    }
    return alpha ? colour : (colour | 0xFF000000u);
}

void StoreColour(Bytes& out, uint32_t colour, int bits) {
    if (bits == 15 || bits == 16) {
        // Keeps the top five bits of each channel, with red in bits 10 to 14, green in 5 to 9 and
        // blue in 0 to 4.
        uint32_t v = ((colour >> 19) & 31) << 10 | ((colour >> 11) & 31) << 5 | ((colour >> 3) & 31);
        // The top bit is written without regard to alphaBits. In rgb16NoAlphaBits it is therefore
        // set in each pixel, and the reader still has to report no alpha.
        out.U16(v | (bits == 16 && colour >> 31 ? 0x8000 : 0));
    } else {
        out.U8(colour).U8(colour >> 8).U8(colour >> 16);
        if (bits == 32) {
            out.U8(colour >> 24);
        }
    }
}

std::vector<uint8_t> MakeTga(const TgaCase& c) {
    const bool mapped = (c.imageType & 7) == 1;
    std::vector<uint32_t> palette;
    if (mapped) {
        for (const auto& row : Reference) {
            for (uint32_t colour : row) {
                // Entries are numbered by first appearance: red, green, blue, grey, white and
                // black, six in all. With mapFirst at 3, red is stored as index 3 and black as 8.
                if (std::find(palette.begin(), palette.end(), colour) == palette.end()) {
                    palette.push_back(colour);
                }
            }
        }
    }
    const int mapFirst = mapped ? 3 : 0; // indices are counted from the first entry's number
    Bytes tga;
    // The first byte is the length of the identification text, so the 5 must match "ident" written
    // below, or the map and pixels shift.
    tga.U8(5).U8(mapped ? 1 : 0).U8(c.imageType).U16(mapFirst).U16(uint32_t(palette.size())).U8(mapped ? c.mapBits : 0);
    tga.U16(0).U16(0).U16(4).U16(3).U8(c.bits);
    tga.U8(c.alphaBits | (c.rightToLeft ? 0x10 : 0) | (c.topDown ? 0x20 : 0));
    tga.Text("ident");
    for (uint32_t colour : palette) {
        StoreColour(tga, colour, c.mapBits);
    }
    // Pixels in file order.
    std::vector<std::vector<uint8_t>> stored;
    for (int r = 0; r < 3; ++r) {
        // r counts rows in file order. Bottom-up files start with the last image row, so r = 0
        // reads Reference[2].
        int y = c.topDown ? r : 2 - r;
        for (int i = 0; i < 4; ++i) {
            uint32_t colour = Reference[y][c.rightToLeft ? 3 - i : i];
            // Each pixel gets its own byte string, so the packet code can compare whole pixels
            // whatever their size.
            Bytes p;
            if (mapped) {
                uint32_t index =
                    uint32_t(std::find(palette.begin(), palette.end(), colour) - palette.begin()) + mapFirst;
                c.bits == 8 ? p.U8(index) : p.U16(index);
            } else if ((c.imageType & 7) == 3) {
                p.U8(Grey(colour));
            } else {
                StoreColour(p, colour, c.bits);
            }
            stored.push_back(p.data);
        }
    }
    if (c.imageType < 8) {
        for (const auto& p : stored) {
            tga.Append(p);
        }
        return tga.data;
    }
    // Runs of equal pixels become run packets, the rest raw packets; packets run on across rows.
    for (size_t i = 0; i < stored.size();) {
        size_t run = 1;
        while (i + run < stored.size() && stored[i + run] == stored[i]) {
            ++run;
        }
        if (run > 1) {
            // The high bit marks a run and the low seven bits hold its length less one: three
            // equal pixels give 0x82. A packet holds at most 128 pixels, a limit that 12 pixels
            // cannot reach.
            tga.U8(0x80 | (run - 1)).Append(stored[i]);
            i += run;
            continue;
        }
        size_t raw = 1;
        // Stops before a pixel that starts a run, while the last pixel of the image is always
        // taken. Top-down, green, blue and grey form a raw packet of three, 0x02, because two
        // equal whites follow. That packet and the white run after it both cross a row end.
        while (i + raw < stored.size() && (i + raw + 1 >= stored.size() || stored[i + raw] != stored[i + raw + 1])) {
            ++raw;
        }
        tga.U8(uint32_t(raw - 1));
        for (size_t k = 0; k < raw; ++k) {
            tga.Append(stored[i + k]);
        }
        i += raw;
    }
    return tga.data;
}

class TgaDecode : public testing::TestWithParam<TgaCase> {};

TEST_P(TgaDecode, ReadsEveryPixel) {
    const TgaCase& c = GetParam();
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeTga(MakeTga(c), image, c.label));
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    int bits = (c.imageType & 7) == 1 ? c.mapBits : c.bits;
    // Grey files have 8 bits and so expect no alpha.
    EXPECT_EQ(image.hasAlpha, bits == 32 || (bits == 16 && c.alphaBits > 0));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(image.At(x, y), Expected(c, Reference[y][x])) << x << "," << y;
        }
    }
}

// The numbers follow the field order of TgaCase: image type, pixel bits, map entry bits and alpha
// bits, then the two direction flags. Labels end up in the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TgaDecode,
    testing::Values(
        TgaCase{"rgb24BottomUp", 2, 24, 0, 0, false, false}, TgaCase{"rgb24TopDown", 2, 24, 0, 0, true, false},
        TgaCase{"rgb24RightToLeft", 2, 24, 0, 0, true, true}, TgaCase{"rgba32BottomUp", 2, 32, 0, 8, false, false},
        TgaCase{"rgba32TopDown", 2, 32, 0, 8, true, false}, TgaCase{"rgb32NoAlphaBits", 2, 32, 0, 0, false, false},
        TgaCase{"argb16", 2, 16, 0, 1, false, false}, TgaCase{"rgb16NoAlphaBits", 2, 16, 0, 0, false, false},
        TgaCase{"rgb15", 2, 15, 0, 0, true, false}, TgaCase{"grey8", 3, 8, 0, 0, false, false},
        TgaCase{"mapped8Rgb24", 1, 8, 24, 0, false, false}, TgaCase{"mapped8Rgba32", 1, 8, 32, 8, true, false},
        TgaCase{"mapped16Rgb24", 1, 16, 24, 0, false, false}, TgaCase{"rleRgb24BottomUp", 10, 24, 0, 0, false, false},
        TgaCase{"rleRgba32TopDown", 10, 32, 0, 8, true, false}, TgaCase{"rleArgb16", 10, 16, 0, 1, false, false},
        TgaCase{"rleGrey8", 11, 8, 0, 0, true, false}, TgaCase{"rleMapped8", 9, 8, 24, 0, false, false}),
    [](const testing::TestParamInfo<TgaCase>& p) { return std::string(p.param.label); });

TEST(TgaDecode, UnusedFourthByteWithoutAlphaBitsIsOpaque) {
    Bytes tga;
    tga.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(2).U16(1).U8(32).U8(0x20);
    // Little-endian storage turns 0x00102030 into the bytes 30 20 10 00, which is blue, green, red
    // and a zero fourth byte.
    tga.U32(0x00102030).U32(0x00405060);
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeTga(tga.data, image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF102030, 0xFF405060}));
    EXPECT_FALSE(image.hasAlpha);
    // With the alpha bits counted, alpha 0 is alpha 0.
    tga.data[17] = 0x28;
    // Byte 17 is the descriptor: 0x28 keeps the top-down bit and declares 8 alpha bits. The pixel
    // bytes are the same as before, so the changed result comes from the descriptor alone.
    ASSERT_TRUE(Platform::DecodeTga(tga.data, image));
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0x00102030, 0x00405060}));
    EXPECT_TRUE(image.hasAlpha);
}

TEST(TgaDecode, PacketRunningPastTheLastPixelIsCutOff) {
    Bytes tga;
    tga.U8(0).U8(0).U8(10).U16(0).U16(0).U8(0).U16(0).U16(0).U16(2).U16(1).U8(24).U8(0x20);
    tga.U8(0x80 | 9).U8(0x10).U8(0x20).U8(0x30); // a run of ten for an image of two
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeTga(tga.data, image));
    // The packet byte 0x89 announces ten pixels, but the image ends after two. The surplus eight
    // are dropped without failing the file.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF302010, 0xFF302010}));
}

// Intact starting point for the damage cases: 18 header bytes, 5 of identification and 36 of
// pixels, 59 in all.
std::vector<uint8_t> Rgb24() { return MakeTga(TgaCase{"", 2, 24, 0, 0, false, false}); }
std::vector<uint8_t> Rle24() { return MakeTga(TgaCase{"", 10, 24, 0, 0, false, false}); }
// Here the identification is followed by 18 bytes of map and 12 one-byte indices. Dropping 12 + 10
// bytes therefore removes the indices and leaves 8 bytes of the map.
std::vector<uint8_t> Mapped() { return MakeTga(TgaCase{"", 1, 8, 24, 0, false, false}); }

class TgaRefusal : public testing::TestWithParam<BadFile> {};

TEST_P(TgaRefusal, IsRefusedWithAReason) { ExpectImageRefused(Platform::DecodeTga, GetParam(), "DecodeTga"); }

// The patched offsets are header fields: 0 identification length, 1 map flag, 2 image type, 5 map
// length, 12 width, 16 pixel bits. In indexOutsideMap the shortened map covers indices 3 and 4,
// and pixel data then begins at the former third entry, whose first byte, 0xFF, lies far outside.
INSTANTIATE_TEST_SUITE_P(
    Damage, TgaRefusal,
    testing::Values(BadFile{"empty", [] { return std::vector<uint8_t>(); }},
                    BadFile{"truncatedHeader", [] { return Cut(Rgb24(), 10); }},
                    BadFile{"truncatedPixels", [] { return DropLast(Rgb24(), 1); }},
                    BadFile{"truncatedRunLength", [] { return DropLast(Rle24(), 1); }},
                    BadFile{"truncatedColourMap", [] { return DropLast(Mapped(), 12 + 10); }},
                    BadFile{"identBeyondFile", [] { return Patched(Rgb24(), 0, 255, 1); }},
                    BadFile{"zeroWidth", [] { return Patched(Rgb24(), 12, 0, 2); }},
                    // 40000 x 3 is over the side limit whatever the data.
                    BadFile{"tooWide", [] { return Patched(Rgb24(), 12, 40000, 2); }},
                    // 16384 x 16384 claimed by a few bytes of run-length data: refused before the image exists.
                    BadFile{"hugeRunLengthClaim", [] { return Patched(Rle24(), 12, 16384 | 16384 << 16); }},
                    BadFile{"indexOutsideMap", [] { return Patched(Mapped(), 5, 2, 2); }},
                    BadFile{"mappedWithoutMap", [] { return Patched(Mapped(), 1, 0, 1); }},
                    BadFile{"noImageData", [] { return Patched(Rgb24(), 2, 0, 1); }},
                    BadFile{"unknownType", [] { return Patched(Rgb24(), 2, 32, 1); }},
                    BadFile{"unsupportedDepth", [] { return Patched(Rgb24(), 16, 12, 1); }}),
    CaseLabel<testing::TestParamInfo<BadFile>>);

} // namespace
