// The generated data folder: every file the program asks for by name is there, readable, of a
// power-of-two size, and the neutral defaults are neutral.
#include "common/ImageFiles.h"

#include "content/Decode.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using ContentTest::DecodeJpeg;
using ContentTest::ReadFile;
using ContentTest::U16At;
using ContentTest::U32At;

namespace {

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

double MeanLevel(const Platform::Image& image) {
    double sum = 0.0;
    for (uint32_t p : image.pixels)
        sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
    return sum / (3.0 * double(image.pixels.size()));
}

const char* const s_times[] = {"sunrise", "morning", "noon", "afternoon", "sunset", "evening"};

std::vector<std::string> JpegFiles() {
    std::vector<std::string> files = {"default/default.jpg", "default/default_white.jpg", "default/default_lmap.jpg",
                                      "default/default_near_detail.jpg", "default/default_far_detail.jpg"};
    for (const char* ground : {"terrain5", "lawn", "soil", "gravel", "sand"}) {
        files.push_back(std::string("terrain/") + ground + ".jpg");
        files.push_back(std::string("terrain/detail/") + ground + "~d.jpg");
    }
    for (const char* time : s_times) {
        for (const char* face : {"right", "left", "top", "bottom", "front", "back"})
            files.push_back(std::string("skybox/") + time + "_" + face + ".jpg");
        files.push_back(std::string("envmap/") + time + "_env.jpg");
    }
    return files;
}

} // namespace

class GeneratedJpeg : public testing::TestWithParam<std::string> {};

TEST_P(GeneratedJpeg, DecodesToAPowerOfTwoTexture) {
    Platform::Image image = DecodeJpeg(ReadFile(BuiltDataPath(GetParam())));
    ASSERT_FALSE(image.IsEmpty()) << GetParam();
    EXPECT_TRUE(IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height)) << image.width << "x" << image.height;
    EXPECT_LE(image.width, 512);
    EXPECT_LE(image.height, 512);
}

INSTANTIATE_TEST_SUITE_P(Data, GeneratedJpeg, testing::ValuesIn(JpegFiles()));

TEST(DataTree, TargaSymbolsHaveAlpha) {
    for (const char* name :
         {"ui/CtrlPoint.tga", "ui/SelCtrlPoint.tga", "ui/FirstCtrlPoint.tga", "ui/compass2.tga", "skybox/moon.tga"}) {
        std::vector<uint8_t> file = ReadFile(BuiltDataPath(name));
        ASSERT_GE(file.size(), 18u) << name;
        uint32_t w = U16At(file, 12);
        uint32_t h = U16At(file, 14);
        ASSERT_EQ(file.size(), 18u + w * h * 4) << name;
        EXPECT_TRUE(IsPowerOfTwo(int(w)) && IsPowerOfTwo(int(h))) << name;
        // Transparent round the edge, opaque in the middle.
        EXPECT_EQ(file[18 + 3], 0) << name;
        EXPECT_EQ(file[18 + ((h / 2) * w + w / 2) * 4 + 3], 255) << name;
    }
}

TEST(DataTree, NeutralDefaultsAreNeutral) {
    Platform::Image white = DecodeJpeg(ReadFile(BuiltDataPath("default/default_white.jpg")));
    Platform::Image lightMap = DecodeJpeg(ReadFile(BuiltDataPath("default/default_lmap.jpg")));
    ASSERT_FALSE(white.IsEmpty());
    ASSERT_FALSE(lightMap.IsEmpty());
    for (uint32_t p : white.pixels)
        ASSERT_EQ(p, 0xFFFFFFFFu);
    for (uint32_t p : lightMap.pixels)
        ASSERT_EQ(p, 0xFF808080u);
}

TEST(DataTree, DetailTexturesAverageMidGrey) {
    std::vector<std::string> details = {"default/default_near_detail.jpg", "default/default_far_detail.jpg"};
    for (const char* ground : {"terrain5", "lawn", "soil", "gravel", "sand"})
        details.push_back(std::string("terrain/detail/") + ground + "~d.jpg");
    for (const std::string& name : details) {
        Platform::Image image = DecodeJpeg(ReadFile(BuiltDataPath(name)));
        ASSERT_FALSE(image.IsEmpty()) << name;
        EXPECT_NEAR(MeanLevel(image), 128.0, 2.0) << name;
    }
}

TEST(DataTree, CubeMapsAreComplete) {
    std::vector<std::string> cubes = {"default/default_cube.dds"};
    for (const char* time : s_times)
        cubes.push_back(std::string("envmap/") + time + "_env.dds");
    for (const std::string& name : cubes) {
        std::vector<uint8_t> file = ReadFile(BuiltDataPath(name));
        ASSERT_GE(file.size(), 128u) << name;
        uint32_t size = U32At(file, 16);
        ASSERT_EQ(U32At(file, 12), size) << name;
        ASSERT_TRUE(IsPowerOfTwo(int(size))) << name;
        EXPECT_EQ(U32At(file, 112), 0xFE00u) << name;
        size_t texels = 0;
        for (uint32_t s = size; s >= 1; s /= 2)
            texels += size_t(s) * s;
        EXPECT_EQ(file.size(), 128 + 6 * texels * 4) << name;
    }
}

TEST(DataTree, SunAndSoundAreThere) {
    std::vector<uint8_t> sun = ReadFile(BuiltDataPath("skybox/sun.bmp"));
    ASSERT_GE(sun.size(), 54u);
    EXPECT_EQ(sun[0], 'B');
    EXPECT_EQ(U16At(sun, 28), 24u);
    EXPECT_TRUE(IsPowerOfTwo(int(U32At(sun, 18))));

    std::vector<uint8_t> wave = ReadFile(BuiltDataPath("default/default.wav"));
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(std::string(wave.begin() + 8, wave.begin() + 12), "WAVE");
    EXPECT_EQ(U16At(wave, 22), 1u); // mono
    EXPECT_EQ(U32At(wave, 24), 22050u);
    uint32_t samples = U32At(wave, 40) / 2;
    EXPECT_NEAR(double(samples) / 22050.0, 0.3, 0.01);
    // Starts and ends in silence, so it never clicks.
    EXPECT_EQ(U16At(wave, 44), 0u);
    EXPECT_EQ(U16At(wave, wave.size() - 2), 0u);
}
