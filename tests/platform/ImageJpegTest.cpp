// JPEG decoding of grey and colour files (baseline and progressive) and the refusal of damaged ones,
// truncated files included.
#include "DecodeTestSupport.h"
#include "platform/decode/ImageFile.h"

#include <gtest/gtest.h>

using namespace DecodeTest;

namespace {

// Compares decoded JPEG pixels with known colours within a small margin, since lossy coding does
// not return exact values. The pixel tests read fixtures and walk them by 8 x 8 block, the unit in
// which JPEG codes its samples. The refusal cases cut fixtures short, make up bytes or rewrite a
// frame header through WithSize, and all of them go through one shared expectation.
void ExpectNear(uint32_t got, uint32_t expected, const std::string& where) {
    // Each byte is compared by itself, blue first and alpha last. Comparing whole pixels would let
    // a difference of one in red look like 65536.
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 3) << where;
    }
}

TEST(JpegDecode, ColourBlocks) {
    for (const char* name : {"colour.jpg", "colour_progressive.jpg"}) {
        Platform::Image image;
        ASSERT_TRUE(Platform::DecodeJpeg(ReadFixture(name), image, name)) << name;
        ASSERT_EQ(image.width, 16);
        ASSERT_EQ(image.height, 16);
        EXPECT_FALSE(image.hasAlpha);
        // Indexed by block row, then block column: pixel (9, 3) falls in blocks[0][1] and must be
        // green.
        const uint32_t blocks[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                ExpectNear(image.At(x, y), blocks[y / 8][x / 8],
                           std::string(name) + " " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

TEST(JpegDecode, GreyBecomesEqualChannels) {
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeJpeg(ReadFixture("grey.jpg"), image));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    // One row is enough here: the left block is 0x40 grey and the right one 0xC8, so the step must
    // fall exactly between x = 7 and x = 8.
    for (int x = 0; x < 16; ++x) {
        ExpectNear(image.At(x, 4), x < 8 ? 0xFF404040u : 0xFFC8C8C8u, std::to_string(x));
    }
}

// The frame header's size fields of a fixture.
std::vector<uint8_t> WithSize(uint16_t width, uint16_t height, const char* fixture = "colour.jpg") {
    auto jpeg = ReadFixture(fixture);
    // Begins after the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. The bound keeps i + 8 inside the file, and a file without such a marker comes
    // back unchanged.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // Marker, segment length and sample precision take the first five bytes. Height comes
            // before width, both high byte first: a width of 20000 is stored as 4E 20.
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            break;
        }
    }
    return jpeg;
}

class JpegRefusal : public testing::TestWithParam<BadFile> {};

TEST_P(JpegRefusal, IsRefusedWithAReason) { ExpectImageRefused(Platform::DecodeJpeg, GetParam(), "DecodeJpeg"); }

// The size cases sit on both sides of the side limit: 20000 is over it, while 16384 passes it and
// has to be refused for another reason.
INSTANTIATE_TEST_SUITE_P(
    Damage, JpegRefusal,
    testing::Values(BadFile{"empty", [] { return std::vector<uint8_t>(); }},
                    BadFile{"startMarkerOnly",
                            [] {
                                return std::vector<uint8_t>{0xFF, 0xD8};
                            }},
                    BadFile{"truncatedHeader", [] { return Cut(ReadFixture("colour.jpg"), 40); }},
                    BadFile{"truncatedScan", [] { return DropLast(ReadFixture("colour.jpg"), 100); }},
                    BadFile{"truncatedProgressive", [] { return Cut(ReadFixture("colour_progressive.jpg"), 360); }},
                    BadFile{"garbage", [] { return std::vector<uint8_t>(64, 0x5A); }},
                    BadFile{"tooWide", [] { return WithSize(20000, 16); }},
                    BadFile{"zeroHeight", [] { return WithSize(16, 0); }},
                    // Within the limits, but the data covers a sliver of it.
                    BadFile{"hugeClaim", [] { return WithSize(16384, 16384); }},
                    BadFile{"hugeProgressiveClaim", [] { return WithSize(16384, 16384, "colour_progressive.jpg"); }}),
    CaseLabel<testing::TestParamInfo<BadFile>>);

} // namespace
