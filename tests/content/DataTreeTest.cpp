// The generated data folder: every file the program asks for by name is there, readable, of a
// power-of-two size, and the neutral defaults are neutral.
#include "common/ImageFiles.h"

#include "content/Decode.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

using ContentTest::DecodeJpeg;
using ContentTest::ReadFile;
using ContentTest::U16At;
using ContentTest::U32At;

namespace {

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

double MeanLevel(const Platform::Image& image) {
    double sum = 0.0;
    for (uint32_t p : image.pixels) {
        sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
    }
    return sum / (3.0 * double(image.pixels.size()));
}

// The ground materials of regions and paths.
const char* const s_materials[] = {
    "grass13",      "patio3",  "lawn_fine", "lawn_rye",           "lawn_meadow", "lawn_dry",
    "lawn_shade",   "moss",    "clover",    "pine_needles",       "bark_mulch",  "cedar_mulch",
    "wood_chips",   "sand",    "soil",      "decomposed_granite", "gravel_pea",  "gravel_crushed",
    "gravel_river", "cobbles", "flagstone", "brick_pavers",       "slate_pavers"};

// The mean difference of neighbouring texels across the columns, over the whole image and across its
// wrap from the last column to the first.
double ColumnStep(const Platform::Image& image, int from, int to) {
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y) {
        const uint32_t a = image.At(from, y);
        const uint32_t b = image.At(to, y);
        for (int shift : {0, 8, 16}) {
            sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        }
    }
    return sum / (3.0 * image.height);
}

const char* const s_times[] = {"sunrise", "morning", "noon", "afternoon", "sunset", "evening"};

std::vector<std::string> JpegFiles() {
    std::vector<std::string> files = {"default/default.jpg", "default/default_white.jpg", "default/default_lmap.jpg",
                                      "default/default_near_detail.jpg", "default/default_far_detail.jpg"};
    for (const char* ground : {"terrain5", "lawn", "soil", "gravel", "sand"}) {
        files.push_back(std::string("terrain/") + ground + ".jpg");
        files.push_back(std::string("terrain/detail/") + ground + "~d.jpg");
    }
    for (const char* material : s_materials) {
        files.push_back(std::string("region/") + material + ".jpg");
    }
    for (const char* time : s_times) {
        for (const char* face : {"right", "left", "top", "bottom", "front", "back"}) {
            files.push_back(std::string("skybox/") + time + "_" + face + ".jpg");
        }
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
    for (uint32_t p : white.pixels) {
        ASSERT_EQ(p, 0xFFFFFFFFu);
    }
    for (uint32_t p : lightMap.pixels) {
        ASSERT_EQ(p, 0xFF808080u);
    }
}

TEST(DataTree, DetailTexturesAverageMidGrey) {
    std::vector<std::string> details = {"default/default_near_detail.jpg", "default/default_far_detail.jpg"};
    for (const char* ground : {"terrain5", "lawn", "soil", "gravel", "sand"}) {
        details.push_back(std::string("terrain/detail/") + ground + "~d.jpg");
    }
    for (const std::string& name : details) {
        Platform::Image image = DecodeJpeg(ReadFile(BuiltDataPath(name)));
        ASSERT_FALSE(image.IsEmpty()) << name;
        EXPECT_NEAR(MeanLevel(image), 128.0, 2.0) << name;
    }
}

TEST(DataTree, CubeMapsAreComplete) {
    std::vector<std::string> cubes = {"default/default_cube.dds"};
    for (const char* time : s_times) {
        cubes.push_back(std::string("envmap/") + time + "_env.dds");
    }
    for (const std::string& name : cubes) {
        std::vector<uint8_t> file = ReadFile(BuiltDataPath(name));
        ASSERT_GE(file.size(), 128u) << name;
        uint32_t size = U32At(file, 16);
        ASSERT_EQ(U32At(file, 12), size) << name;
        ASSERT_TRUE(IsPowerOfTwo(int(size))) << name;
        EXPECT_EQ(U32At(file, 112), 0xFE00u) << name;
        size_t texels = 0;
        for (uint32_t s = size; s >= 1; s /= 2) {
            texels += size_t(s) * s;
        }
        EXPECT_EQ(file.size(), 128 + 6 * texels * 4) << name;
    }
}

// The flat map water reflects: looked into from above (its middle) water shows its own colour, bluer
// than red at every time of day; toward a grazing view (its rim) it reflects more of the sky, so it
// brightens; and it changes gently along the radius, so that smaller mip levels hold the same colours
// (the software device takes one level per triangle, and a steep ring would show each triangle's own). The
// radius looked along runs square to the sun (along +z), whose glint is sharp by rights.
TEST(DataTree, WaterReflectsMoreOfTheSkyTowardAGrazingView) {
    for (const char* time : s_times) {
        const Platform::Image map = DecodeJpeg(ReadFile(BuiltDataPath(std::string("envmap/") + time + "_env.jpg")));
        ASSERT_FALSE(map.IsEmpty()) << time;
        const int half = map.width / 2;
        auto at = [&](float across) {
            const uint32_t p = map.At(half, half + int(across * float(half - 1)));
            return std::array<int, 3>{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
        };
        const std::array<int, 3> down = at(0.0f);
        EXPECT_GT(down[2], down[0] + 10) << time << ": water seen from above is not water-coloured";
        const std::array<int, 3> grazing = at(0.97f);
        EXPECT_GT(grazing[0] + grazing[1] + grazing[2], down[0] + down[1] + down[2]) << time;
        // A walker sees the water some 8 to 25 degrees down; there it is still water, at sunset and sunrise
        // as at noon: blue well above red, green not below it, never the lavender grey of the haze.
        for (const float across : {0.9f, 0.94f, 0.97f, 0.99f}) {
            const std::array<int, 3> seen = at(across);
            EXPECT_GE(seen[2] - seen[0], seen[2] / 2) << time << " at " << across << ": not water-blue";
            EXPECT_GE(seen[1], seen[0]) << time << " at " << across << ": not water-blue";
        }
        for (int i = 0; i + 4 < half; ++i) {
            const std::array<int, 3> a = at(float(i) / float(half));
            const std::array<int, 3> b = at(float(i + 4) / float(half));
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(std::abs(a[size_t(c)] - b[size_t(c)]), 24) << time << " at " << i << " of " << half;
            }
        }
    }
}

// The night sky's stars are small round points: its faces are fine enough that a star spans a few texels,
// lit less toward its diagonal neighbours than toward its sides (a square would light them alike).
TEST(DataTree, NightStarsAreRoundPoints) {
    const Platform::Image top = DecodeJpeg(ReadFile(BuiltDataPath("skybox/evening_top.jpg")));
    ASSERT_EQ(top.width, 512);
    auto level = [&](int x, int y) {
        const uint32_t p = top.At(x, y);
        return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    };
    double sides = 0.0;
    double corners = 0.0;
    int stars = 0;
    for (int y = 2; y < top.height - 2; ++y) {
        for (int x = 2; x < top.width - 2; ++x) {
            const int centre = level(x, y);
            if (centre < 450 || centre < level(x - 1, y) || centre < level(x + 1, y) || centre < level(x, y - 1) ||
                centre <= level(x, y + 1)) {
                continue;
            }
            const int ground = level(x - 2, y - 2);
            sides += (level(x - 1, y) + level(x + 1, y) + level(x, y - 1) + level(x, y + 1)) / 4.0 - ground;
            corners +=
                (level(x - 1, y - 1) + level(x + 1, y - 1) + level(x - 1, y + 1) + level(x + 1, y + 1)) / 4.0 - ground;
            ++stars;
        }
    }
    ASSERT_GT(stars, 20);
    EXPECT_GT(sides / stars, 40.0) << "the stars are single texels";
    EXPECT_LT(corners, sides * 0.75) << "the stars are square";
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

// A material repeats every 36 units: its last column meets its first as any two neighbouring columns
// meet, and likewise its rows.
TEST(DataTree, GroundMaterialsTileWithoutASeam) {
    for (const char* material : s_materials) {
        Platform::Image image = DecodeJpeg(ReadFile(BuiltDataPath(std::string("region/") + material + ".jpg")));
        ASSERT_FALSE(image.IsEmpty()) << material;
        double inside = 0.0;
        for (int x = 0; x + 1 < image.width; x += 7) {
            inside += ColumnStep(image, x, x + 1);
        }
        inside /= double((image.width + 5) / 7);
        EXPECT_LT(ColumnStep(image, image.width - 1, 0), inside * 1.6 + 2.0) << material;
        Platform::Image turned(image.height, image.width);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                turned.At(y, x) = image.At(x, y);
            }
        }
        EXPECT_LT(ColumnStep(turned, turned.width - 1, 0), inside * 1.6 + 2.0) << material << " rows";
    }
}

// Height images are 8-bit grey, black all round their border so that the ground they shape meets the
// ground beside them, and not black everywhere.
TEST(DataTree, HeightImagesAreGreyWithABlackBorder) {
    for (const char* name : {"sample1", "ridge", "terraces", "rolling", "ring"}) {
        std::vector<uint8_t> file = ReadFile(BuiltDataPath(std::string("heightmap/") + name + ".tga"));
        ASSERT_GE(file.size(), 18u) << name;
        EXPECT_EQ(file[2], 3) << name;
        EXPECT_EQ(file[16], 8) << name;
        const uint32_t w = U16At(file, 12);
        const uint32_t h = U16At(file, 14);
        ASSERT_EQ(file.size(), 18u + w * h) << name;
        EXPECT_TRUE(IsPowerOfTwo(int(w)) && IsPowerOfTwo(int(h))) << name;
        uint8_t brightest = 0;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t grey = file[18 + y * w + x];
                brightest = std::max(brightest, grey);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                    ASSERT_EQ(grey, 0) << name << " at " << x << ", " << y;
                }
            }
        }
        EXPECT_GT(brightest, 100) << name;
    }
}
