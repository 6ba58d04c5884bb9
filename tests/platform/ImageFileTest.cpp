// Choosing the image reader: by signature first, by extension for TGA, and a logged refusal for
// anything else.
#include "platform/decode/ImageFile.h"
#include "DecodeTestSupport.h"
#include "platform/decode/ImageBmp.h"

#include <gtest/gtest.h>

using namespace DecodeTest;
using Platform::ImageFileType;

namespace {

// Builds small files in memory, hands them to DecodeImage or to the type detectors, and checks
// which reader took them from the pixels or the logged prefix. The tests share no state, but some
// decode twice into one image, so a later call has to replace the earlier contents. Names and
// contents disagree on purpose in several cases, which shows whether the bytes or the extension
// decided.
TEST(ImageFileType, FromName) {
    // Letter case in the extension does not matter. A bare "tga" has no dot, and in "dir.tga\file"
    // the dot belongs to the directory, so neither counts as an extension.
    const std::pair<const char*, ImageFileType> cases[] = {{"data\\picture\\tree43.TGA", ImageFileType::Tga},
                                                           {"a.png", ImageFileType::Png},
                                                           {"a.jpg", ImageFileType::Jpeg},
                                                           {"a.JPEG", ImageFileType::Jpeg},
                                                           {"sky.dds", ImageFileType::Dds},
                                                           {"p.Bmp", ImageFileType::Bmp},
                                                           {"a.gif", ImageFileType::Unknown},
                                                           {"tga", ImageFileType::Unknown},
                                                           {"dir.tga\\file", ImageFileType::Unknown},
                                                           {"", ImageFileType::Unknown}};
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(Platform::ImageFileTypeFromName(name), type) << name;
    }
}

// An 18-byte header and one pixel stored as blue, green, red. There is no footer, so nothing in
// the bytes marks it as TGA and the caller's file name has to.
std::vector<uint8_t> Tga1x1(uint8_t blue) {
    Bytes tga;
    tga.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(1).U16(1).U8(24).U8(0).U8(blue).U8(0).U8(0);
    return tga.data;
}

TEST(DecodeImage, SignatureWinsOverTheName) {
    Platform::Image source(2, 1, 0xFF336699);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(Platform::EncodeBmp(source, bmp));
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeImage(bmp, "really-a-bitmap.jpg", image));
    EXPECT_EQ(image.pixels, source.pixels);

    PngSpec desc;
    // Channels 0, 1 and 2 become 0, 100 and 200, which is 0x00, 0x64 and 0xC8 in the expected
    // pixel.
    auto png = MakePng(desc, [](int, int, int c) { return uint32_t(c * 100); });
    ASSERT_TRUE(Platform::DecodeImage(png, "named.tga", image));
    EXPECT_EQ(image.At(0, 0), 0xFF0064C8u);
    EXPECT_EQ(Platform::ImageFileTypeFromBytes(png), ImageFileType::Png);
    EXPECT_EQ(Platform::ImageFileTypeFromBytes(ReadFixture("grey.jpg")), ImageFileType::Jpeg);
}

TEST(DecodeImage, TgaByNameOrByItsFooter) {
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeImage(Tga1x1(0x7F), "data\\x.tga", image));
    EXPECT_EQ(image.At(0, 0), 0xFF00007Fu);

    Bytes withFooter;
    // The footer is two 32-bit offsets, both zero here, then the 17-character signature and its
    // terminating zero: 26 bytes at the very end of the file. Anything appended after it would
    // hide the signature.
    withFooter.Append(Tga1x1(0x40)).U32(0).U32(0).Text("TRUEVISION-XFILE.").U8(0);
    EXPECT_EQ(Platform::ImageFileTypeFromBytes(withFooter.data), ImageFileType::Tga);
    ASSERT_TRUE(Platform::DecodeImage(withFooter.data, "no-extension", image));
    EXPECT_EQ(image.At(0, 0), 0xFF000040u);
}

TEST(DecodeImage, DdsGivesItsTopLevel) {
    Bytes dds;
    // Magic and header come to 128 bytes, so the single pixel starts at offset 128. The masks
    // match the 0xAARRGGBB layout of the image, so the stored value comes back unchanged.
    dds.Text("DDS ").U32(124).U32(0x1007).U32(1).U32(1).U32(0).U32(0).U32(0).Fill(44);
    dds.U32(32).U32(0x41).U32(0).U32(32).U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(0xFF000000);
    dds.U32(0x1000).Fill(16).U32(0x80102030);
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeImage(dds.data, "x.dds", image));
    EXPECT_EQ(image.pixels, std::vector<uint32_t>{0x80102030});
    EXPECT_TRUE(image.hasAlpha);
}

TEST(DecodeImage, UnknownOrDamagedFilesAreRefusedWithTheName) {
    LogCapture log;
    // Starts out non-empty, so that IsEmpty below proves the refusal cleared the image.
    Platform::Image image(1, 1);
    EXPECT_FALSE(Platform::DecodeImage(std::vector<uint8_t>(32, 7), "data\\mystery.gif", image));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_NE(log.Text().find("DecodeImage: data\\mystery.gif: "), std::string::npos) << log.Text();
    // A damaged file of a known type reports through its reader, with the name.
    EXPECT_FALSE(Platform::DecodeImage(std::vector<uint8_t>{'B', 'M', 1, 2}, "broken.bmp", image));
    // The log still holds the first refusal. Searching for the BMP reader's own prefix keeps that
    // older message from satisfying this check.
    EXPECT_NE(log.Text().find("DecodeBmp: broken.bmp: "), std::string::npos) << log.Text();
}

} // namespace
