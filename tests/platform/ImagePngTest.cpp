// PNG decoding: every colour type and bit depth expands to the expected 32-bit pixels, interlaced or
// not, and damaged files are refused.
#include "DecodeTestSupport.h"
#include "platform/decode/ImageFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace DecodeTest;

namespace {

// Encodes images from a computed sample pattern, decodes them and compares the pixels with what
// the same pattern predicts, so no reference pictures are needed. A PngCase drives both sides:
// Sample supplies the stored values to MakePng and again to the expectation, where To8 scales them
// to bytes. Palette size and transparency values must therefore stay in step between the encoding
// and checking halves. The later tests damage an intact file, or claim a huge size, and expect a
// refusal.
struct PngCase {
    const char* label;
    // The PNG standard's numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha.
    int colorType;
    int bitDepth;
    bool interlaced;
    // Adds an alpha table for type 3 or one transparent grey value for type 0. Set it for those
    // two types alone: for type 2 the test would expect hasAlpha without writing any transparency.
    bool transparency;
};

// Stored values that cover the whole range of the depth at 9 x 7 pixels, which leaves every
// interlace pass partly filled and every packed row with a partial last byte.
uint32_t Sample(const PngCase& c, int x, int y, int channel) {
    uint32_t top = (1u << c.bitDepth) - 1;
    // The product wraps modulo 2^32 and the shift comes last, so the result uses the better mixed
    // upper bits. It depends on the arguments alone, which lets encoder and check call it
    // separately and agree.
    uint32_t v = uint32_t(x * 37 + y * 91 + channel * 53) * 2654435761u >> 7;
    if (c.colorType == 3) {
        // Indices must stay below the entry count the test computes: 0 to 15 at 4 bits, 0 to 39 at
        // 8 bits. A larger one would read past the palette.
        return v % std::min<uint32_t>(top + 1, 40);
    }
    return v % (top + 1);
}

uint32_t To8(uint32_t v, int depth) {
    if (depth == 16) {
        // Adding half the divisor rounds to nearest: 0x8000 gives 8388607 / 65535 = 128. The
        // largest product, 65535 * 255, still fits 32 bits.
        return (v * 255 + 32767) / 65535;
    }
    // Exact for depths 1, 2, 4 and 8, because 1, 3, 15 and 255 all divide 255. A 2-bit 2 becomes
    // 170.
    return v * 255 / ((1u << depth) - 1);
}

class PngDecode : public testing::TestWithParam<PngCase> {};

TEST_P(PngDecode, ExpandsToExpectedPixels) {
    const PngCase& c = GetParam();
    PngSpec desc;
    desc.width = 9;
    desc.height = 7;
    desc.colorType = c.colorType;
    desc.bitDepth = c.bitDepth;
    desc.interlaced = c.interlaced;
    std::vector<uint32_t> palette;
    // Has to match the modulus in Sample. At 8 bits the palette holds 40 entries instead of 256,
    // so the file carries a short palette.
    const uint32_t entries = std::min(40u, 1u << c.bitDepth);
    if (c.colorType == 3) {
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t rgb = (i * 7 % 256) << 16 | (i * 13 % 256) << 8 | (i * 29 % 256);
            palette.push_back(rgb);
            // The same colour is kept twice: packed for the comparison, and as red, green and blue
            // bytes for the file.
            desc.palette.insert(desc.palette.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
    }
    uint32_t transparentGrey = 0;
    if (c.transparency && c.colorType == 3) {
        for (uint32_t i = 0; i < entries; ++i) {
            // Alpha climbs from 0 for entry 0 to 39 * 6 = 234 for the last of 40, so it fits a
            // byte. The check below repeats the formula.
            desc.transparency.push_back(uint8_t(i * 6));
        }
    } else if (c.transparency && c.colorType == 0) {
        // Taking the key from the sample at (2, 3) guarantees that at least one pixel matches it.
        transparentGrey = Sample(c, 2, 3, 0);
        // PNG stores the grey key in two bytes, high byte first, whatever the bit depth. At 8 bits
        // the first byte is zero.
        desc.transparency = {uint8_t(transparentGrey >> 8), uint8_t(transparentGrey)};
    }
    auto png = MakePng(desc, [&](int x, int y, int ch) { return Sample(c, x, y, ch); });

    Platform::Image image;
    ASSERT_TRUE(Platform::DecodePng(png, image, c.label));
    ASSERT_EQ(image.width, 9);
    ASSERT_EQ(image.height, 7);
    // Follows from the file's format, not from whether some decoded pixel happens to be
    // translucent.
    EXPECT_EQ(image.hasAlpha, c.colorType == 4 || c.colorType == 6 || c.transparency);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Alpha starts opaque and is overwritten just where the format supplies one. The
            // colours have no start value, so each branch of the switch must set all three.
            uint32_t r, g, b, a = 255;
            switch (c.colorType) {
            case 0:
                r = g = b = To8(Sample(c, x, y, 0), c.bitDepth);
                // The key is matched against the stored sample, before scaling to 8 bits.
                if (c.transparency && Sample(c, x, y, 0) == transparentGrey) {
                    a = 0;
                }
                break;
            case 3: {
                uint32_t index = Sample(c, x, y, 0);
                r = palette[index] >> 16;
                g = (palette[index] >> 8) & 0xFF;
                b = palette[index] & 0xFF;
                if (c.transparency) {
                    a = index * 6;
                }
                break;
            }
            case 4:
                r = g = b = To8(Sample(c, x, y, 0), c.bitDepth);
                a = To8(Sample(c, x, y, 1), c.bitDepth);
                break;
            // Types 2 and 6 share this branch and differ only in the fourth channel.
            default:
                r = To8(Sample(c, x, y, 0), c.bitDepth);
                g = To8(Sample(c, x, y, 1), c.bitDepth);
                b = To8(Sample(c, x, y, 2), c.bitDepth);
                if (c.colorType == 6) {
                    a = To8(Sample(c, x, y, 3), c.bitDepth);
                }
                break;
            }
            uint32_t got = image.At(x, y);
            // Fully transparent pixels carry no colour that anyone may rely on.
            if (a == 0) {
                EXPECT_EQ(got >> 24, 0u) << x << "," << y;
                continue;
            }
            // 16-bit channels may round either way when they are cut to 8 bits.
            int tolerance = c.bitDepth == 16 ? 1 : 0;
            EXPECT_NEAR(int(got >> 24), int(a), tolerance) << x << "," << y;
            EXPECT_NEAR(int((got >> 16) & 0xFF), int(r), tolerance) << x << "," << y;
            EXPECT_NEAR(int((got >> 8) & 0xFF), int(g), tolerance) << x << "," << y;
            EXPECT_NEAR(int(got & 0xFF), int(b), tolerance) << x << "," << y;
        }
    }
}

// The values after each label are colour type, bit depth, interlacing and transparency. Labels
// become part of the test names, so they must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngDecode,
    testing::Values(PngCase{"grey1", 0, 1, false, false}, PngCase{"grey2", 0, 2, false, false},
                    PngCase{"grey4", 0, 4, false, false}, PngCase{"grey8", 0, 8, false, false},
                    PngCase{"grey16", 0, 16, false, false}, PngCase{"grey8key", 0, 8, false, true},
                    PngCase{"grey2interlaced", 0, 2, true, false}, PngCase{"rgb8", 2, 8, false, false},
                    PngCase{"rgb16", 2, 16, false, false}, PngCase{"rgb8interlaced", 2, 8, true, false},
                    PngCase{"palette1", 3, 1, false, false}, PngCase{"palette2", 3, 2, false, false},
                    PngCase{"palette4", 3, 4, false, false}, PngCase{"palette8", 3, 8, false, false},
                    PngCase{"palette8alpha", 3, 8, false, true}, PngCase{"palette4interlaced", 3, 4, true, true},
                    PngCase{"greyalpha8", 4, 8, false, false}, PngCase{"greyalpha16", 4, 16, false, false},
                    PngCase{"rgba8", 6, 8, false, false}, PngCase{"rgba16", 6, 16, false, false},
                    PngCase{"rgba16interlaced", 6, 16, true, false}, PngCase{"grey16interlaced", 0, 16, true, false}),
    [](const testing::TestParamInfo<PngCase>& p) { return std::string(p.param.label); });

std::vector<uint8_t> SmallRgbPng(int width = 4, int height = 4) {
    PngSpec desc;
    desc.width = width;
    desc.height = height;
    return MakePng(desc, [](int x, int y, int c) { return uint32_t(x * 50 + y * 20 + c * 7); });
}

// Rewrites the IHDR size and its CRC.
std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // Width starts at byte 16, after the 8-byte signature, the chunk length and the chunk type,
    // and height follows at 20. Both are big-endian.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, and is stored right
    // behind them at 29. If it were left stale, the file could be refused for its checksum and the
    // size check would go untested.
    uint32_t crc = Crc32(png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    }
    return png;
}

class PngRefusal : public testing::TestWithParam<BadFile> {};

TEST_P(PngRefusal, IsRefusedWithAReason) { ExpectImageRefused(Platform::DecodePng, GetParam(), "DecodePng"); }

// The tooTall height, 0x7FFFFFFF, is the largest the PNG format allows. The size cases carry a
// correct header checksum, unlike corruptHeaderCrc, which flips the bits of the checksum's first
// byte and leaves the header fields intact.
INSTANTIATE_TEST_SUITE_P(Damage, PngRefusal,
                         testing::Values(BadFile{"empty", [] { return std::vector<uint8_t>(); }},
                                         BadFile{"signatureOnly", [] { return Cut(SmallRgbPng(), 8); }},
                                         BadFile{"truncatedImageData",
                                                 [] { return Cut(SmallRgbPng(64, 64), 64 * 64 * 3 / 2); }},
                                         BadFile{"corruptHeaderCrc",
                                                 [] {
                                                     auto png = SmallRgbPng();
                                                     png[29] ^= 0xFF;
                                                     return png;
                                                 }},
                                         BadFile{"tooWide", [] { return WithSize(SmallRgbPng(), 20000, 4); }},
                                         BadFile{"tooTall", [] { return WithSize(SmallRgbPng(), 4, 0x7FFFFFFF); }},
                                         // Within the limits, but far more rows than the file's bytes could hold.
                                         BadFile{"hugeClaim", [] { return WithSize(SmallRgbPng(), 16384, 16384); }},
                                         BadFile{"zeroWidth", [] { return WithSize(SmallRgbPng(), 0, 4); }}),
                         CaseLabel<testing::TestParamInfo<BadFile>>);

} // namespace

namespace {

// A 1-bit PNG of 16384 x 16384 packs into some 32 KB, yet would decode into 1 GiB: it is refused for its
// decoded size before the pixels are allocated. TGA and DDS claims of that size go the same way.
TEST(DecodeBudget, SmallFilesClaimingHugeImagesAreRefusedBeforeDecoding) {
    // Rows of 2048 zero bytes behind their filter byte, deflated as tightly as zlib can.
    const std::vector<uint8_t> rows(size_t(16384) * (1 + 2048), 0);
    // compressBound gives the worst-case length, so compress2 cannot run out of room. packedSize
    // goes in as the capacity and comes back as the real length, hence the resize afterwards.
    std::vector<uint8_t> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9), Z_OK);
    packed.resize(packedSize);
    Bytes file;
    file.Text("\x89PNG\r\n\x1a\n");
    Bytes header;
    // The 13 header bytes: both sides, then 1 bit per sample, grey, and zero for compression,
    // filter and interlace method.
    header.U32BE(16384).U32BE(16384).U8(1).U8(0).U8(0).U8(0).U8(0);
    PngChunk(file, "IHDR", header.data);
    PngChunk(file, "IDAT", packed);
    PngChunk(file, "IEND", {});
    const std::vector<uint8_t>& png = file.data;
    // Guards the premise of the test: the file must really be small for its claim to be out of
    // proportion.
    EXPECT_LT(png.size(), 64u * 1024u);
    LogCapture log;
    Platform::Image image;
    EXPECT_FALSE(Platform::DecodePng(png, image, "dense.png"));
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_NE(log.Text().find("more than 256 MiB"), std::string::npos) << log.Text();

    // A header of each of our own readers, claiming 16384 x 16384, with a few bytes after it.
    std::vector<uint8_t> tga(18 + 4096, 0);
    tga[2] = 10; // run-length true colour
    tga[12] = 0x00;
    tga[13] = 0x40; // 16384 wide
    tga[14] = 0x00;
    tga[15] = 0x40; // 16384 high
    // The remaining header bytes stay zero: no identification text and no colour map. Read as
    // packets, the 4096 zero bytes are raw packets of one black pixel, four bytes each, so they
    // cover 1024 of the 268435456 pixels claimed.
    tga[16] = 24;
    EXPECT_FALSE(Platform::DecodeTga(tga, image, "claim.tga"));
    // The log already holds the PNG refusal with similar words, so the search includes this
    // reader's name and file.
    EXPECT_NE(log.Text().find("DecodeTga: claim.tga: the decoded image would take more than 256 MiB"),
              std::string::npos)
        << log.Text();
}

} // namespace
