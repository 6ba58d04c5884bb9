// The BMP reader and writer: round trips, the header the writer fills in, the replacement of an
// existing file, and damaged files.
#include "platform/decode/ImageBmp.h"
#include "DecodeTestSupport.h"
#include "platform/decode/ImageFile.h"
#include "support/ScratchFolder.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace DecodeTest;

namespace {

// Reads a little-endian value, lowest byte first: 0x4E 0 0 0 gives 78. Each byte is widened before
// the shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller
// must make sure that four bytes follow the offset.
uint32_t Field32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Gives each pixel its own colour, so swapped rows, columns or channels show up. Pixel (2, 1) is
// 0xFF503C09: red 80, green 60, blue 9. The steps fit their bytes up to x = 6 and y = 4; larger
// images would spill into the next channel.
Platform::Image TestImage(int width, int height) {
    Platform::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.At(x, y) = 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | uint32_t(x + y * 7);
        }
    }
    return image;
}

TEST(BmpWrite, PadsRowsAndCountsThePaddingInTheHeader) {
    Platform::Image image = TestImage(3, 2);
    image.At(1, 0) = 0x7F123456; // alpha is not stored
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(Platform::EncodeBmp(image, bmp));
    // Rows of 3 pixels take 9 bytes and 3 of padding.
    ASSERT_EQ(bmp.size(), 54u + 12u * 2u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Field32(bmp, 2), 54u + 24u); // file size
    EXPECT_EQ(Field32(bmp, 10), 54u);      // pixel offset
    EXPECT_EQ(Field32(bmp, 14), 40u);      // information header size
    EXPECT_EQ(bmp[28], 24);                // bits per pixel
    EXPECT_EQ(Field32(bmp, 30), 0u);       // no compression
    EXPECT_EQ(Field32(bmp, 34), 24u);      // image size: the padded rows
    // Bottom-up: the file's first row is the image's last.
    EXPECT_EQ(bmp[54], uint8_t(image.At(0, 1)));
    // The first padding byte of the first row, just after its 9 bytes of pixels.
    EXPECT_EQ(bmp[54 + 9], 0);
    // The image's top row is the second row in the file, at 54 + 12, and pixel 1 starts 3 bytes
    // into it. The bytes are stored blue, green, red, so 0x123456 appears as 56 34 12.
    EXPECT_EQ(bmp[54 + 12 + 3], 0x56);
    EXPECT_EQ(bmp[54 + 12 + 5], 0x12);

    Platform::Image back;
    ASSERT_TRUE(Platform::DecodeBmp(bmp, back));
    // The file holds no alpha and the reader returns opaque pixels, so the expected pixel is made
    // opaque before the comparison.
    image.At(1, 0) |= 0xFF000000u;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_FALSE(back.hasAlpha);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(BmpWrite, RefusesAnEmptyImage) {
    std::vector<uint8_t> bmp;
    EXPECT_FALSE(Platform::EncodeBmp(Platform::Image(), bmp));
    EXPECT_TRUE(bmp.empty());
}

// A 32-bit file, bottom-up or top-down (negative height), with its padding byte ignored.
std::vector<uint8_t> Bmp32(const Platform::Image& image, bool topDown, uint32_t compression = 0) {
    Bytes b;
    // With compression 3, three masks of 4 bytes each stand between the headers and the pixels,
    // which moves the pixel offset from 54 to 66.
    const uint32_t masksBytes = compression == 3 ? 12 : 0;
    const uint32_t offset = 54 + masksBytes;
    b.U16(0x4D42).U32(offset + uint32_t(image.pixels.size()) * 4).U32(0).U32(offset);
    // A top-down file stores its height negated in two's complement: 3 rows become 0xFFFFFFFD.
    b.U32(40).U32(uint32_t(image.width)).U32(uint32_t(topDown ? -image.height : image.height)).U16(1).U16(32);
    b.U32(compression).U32(0).U32(0).U32(0).U32(0).U32(0);
    if (compression == 3) {
        b.U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF);
    }
    for (int r = 0; r < image.height; ++r) {
        // For 3 rows stored bottom-up, file row 0 takes image row 2. Rows of 4-byte pixels need no
        // padding.
        int y = topDown ? r : image.height - 1 - r;
        for (int x = 0; x < image.width; ++x) {
            b.U32((image.At(x, y) & 0x00FFFFFF) | 0x12000000); // a stray fourth byte
        }
    }
    return b.data;
}

TEST(BmpDecode, Reads32BitFilesOfEitherDirectionAsOpaque) {
    Platform::Image image = TestImage(5, 3);
    // The source pixels are opaque, so equality also proves that the stray 0x12 was replaced by
    // 0xFF and not read as alpha.
    for (auto [topDown, compression] : {std::pair{false, 0u}, {true, 0u}, {false, 3u}}) {
        Platform::Image back;
        ASSERT_TRUE(Platform::DecodeBmp(Bmp32(image, topDown, compression), back)) << topDown << compression;
        EXPECT_EQ(back.pixels, image.pixels) << topDown << compression;
        EXPECT_FALSE(back.hasAlpha);
    }
}

TEST(BmpDecode, ReadsTopDown24BitFiles) {
    Platform::Image image = TestImage(3, 4);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(Platform::EncodeBmp(image, bmp));
    // Turn the file top-down: negate the height and reverse the rows.
    std::vector<uint8_t> flipped(bmp.begin(), bmp.begin() + 54);
    int32_t height = -4;
    // The height sits at offset 22, 8 bytes into the information header. The copy uses the host's
    // byte order, so the test expects a little-endian machine.
    std::memcpy(flipped.data() + 22, &height, 4);
    // The last 12-byte row of the bottom-up file is the image's top row, so it goes first; the
    // padding moves along with each row.
    for (int row = 3; row >= 0; --row) {
        flipped.insert(flipped.end(), bmp.begin() + 54 + row * 12, bmp.begin() + 54 + (row + 1) * 12);
    }
    Platform::Image back;
    ASSERT_TRUE(Platform::DecodeBmp(flipped, back));
    EXPECT_EQ(back.pixels, image.pixels);
}

// The undamaged file for the cases below: 54 bytes of headers and two rows of 12, 78 bytes in all.
std::vector<uint8_t> Valid24() {
    std::vector<uint8_t> bmp;
    Platform::EncodeBmp(TestImage(3, 2), bmp);
    return bmp;
}

class BmpRefusal : public testing::TestWithParam<BadFile> {};

TEST_P(BmpRefusal, IsRefusedWithAReason) { ExpectImageRefused(Platform::DecodeBmp, GetParam(), "DecodeBmp"); }

// The patched offsets are 10 for the pixel offset, 14 header size, 18 width, 22 height, 26 planes,
// 28 bits per pixel and 30 compression. The height 0x80000000 is special because its positive
// counterpart does not fit 32 signed bits. The huge claim asks for 16384 rows of 49152 bytes,
// about 805 million, from a file of 78.
INSTANTIATE_TEST_SUITE_P(
    Damage, BmpRefusal,
    testing::Values(BadFile{"empty", [] { return std::vector<uint8_t>(); }},
                    BadFile{"notBm", [] { return Patched(Valid24(), 0, 'X', 1); }},
                    BadFile{"shortInfoHeader", [] { return Patched(Valid24(), 14, 12); }},
                    BadFile{"headerCutOff", [] { return Cut(Valid24(), 30); }},
                    BadFile{"eightBit", [] { return Patched(Valid24(), 28, 8, 2); }},
                    BadFile{"runLengthCompressed", [] { return Patched(Valid24(), 30, 1); }},
                    BadFile{"bitFieldsWithOtherMasks",
                            [] { return Patched(Bmp32(TestImage(2, 2), false, 3), 54, 0xFF); }},
                    BadFile{"twoPlanes", [] { return Patched(Valid24(), 26, 2, 2); }},
                    BadFile{"truncatedPixels", [] { return DropLast(Valid24(), 1); }},
                    BadFile{"offsetBeyondFile", [] { return Patched(Valid24(), 10, 0xFFFFFFF0); }},
                    BadFile{"tooWide", [] { return Patched(Valid24(), 18, 20000); }},
                    BadFile{"zeroHeight", [] { return Patched(Valid24(), 22, 0); }},
                    BadFile{"mostNegativeHeight", [] { return Patched(Valid24(), 22, 0x80000000u); }},
                    // Within the side limit, but a stride times height far beyond the file.
                    BadFile{"hugeClaim", [] { return Patched(Patched(Valid24(), 18, 16384), 22, 16384); }}),
    CaseLabel<testing::TestParamInfo<BadFile>>);

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    // Stream buffer iterators take the raw bytes without skipping white space. A file that cannot
    // be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class BmpFile : public testing::Test {
protected:
    // Counts folders as well as files, so a leftover temporary file would raise the number.
    size_t EntryCount() const { return size_t(std::distance(std::filesystem::directory_iterator(folder), {})); }
    const ScratchFolder scratch;
    const std::filesystem::path folder = scratch.Path();
};

TEST_F(BmpFile, WritesAndReplacesAFile) {
    const auto path = folder / "preview.bmp";
    ASSERT_TRUE(Platform::WriteBmpFile(path.c_str(), TestImage(2, 2)));
    ASSERT_TRUE(Platform::WriteBmpFile(path.c_str(), TestImage(5, 3)));
    std::vector<uint8_t> expected;
    Platform::EncodeBmp(TestImage(5, 3), expected);
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(EntryCount(), 1u); // no temporary file left behind
}

TEST_F(BmpFile, FailedWriteKeepsTheOldFileAndLogs) {
    const auto path = folder / "preview.bmp";
    ASSERT_TRUE(Platform::WriteBmpFile(path.c_str(), TestImage(2, 2)));
    const auto before = ReadAll(path);
    // Starts after the good write, so the captured text belongs to the failures below.
    LogCapture log;
    EXPECT_FALSE(Platform::WriteBmpFile(path.c_str(), Platform::Image()));
    EXPECT_EQ(ReadAll(path), before);
    // A folder in the way: the new file is complete, but it cannot take the folder's place.
    const auto blocked = folder / "blocked.bmp";
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(Platform::WriteBmpFile(blocked.c_str(), TestImage(2, 2)));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(Platform::WriteBmpFile((folder / "missing" / "x.bmp").c_str(), TestImage(2, 2)));
    // Just preview.bmp and the blocked folder: the failed writes left no temporary file and did
    // not create the missing folder.
    EXPECT_EQ(EntryCount(), 2u);
    EXPECT_NE(log.Text().find("Error writing " + blocked.string()), std::string::npos) << log.Text();
    // The reason comes back as a sentence for the user; a read-only picture is not replaced.
    std::string reason;
    EXPECT_FALSE(Platform::WriteBmpFile(path.c_str(), Platform::Image(), &reason));
    EXPECT_EQ(reason, "The picture is empty or too large for a bitmap file.");
    // Putting a new file in the place of an old one needs write permission on the folder, not on
    // the file, so the read-only state has to be refused explicitly.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_FALSE(Platform::WriteBmpFile(path.c_str(), TestImage(5, 3), &reason));
    EXPECT_EQ(reason, "The file is read-only.");
    EXPECT_EQ(ReadAll(path), before);
}

} // namespace
