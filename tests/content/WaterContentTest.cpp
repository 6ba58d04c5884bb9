// The water features' content: every waterfall carries the four corners of each sheet, a pool and a perch,
// every fountain nozzle its marker, the jet its marker facing up; the animating streaks are a grey tile, the
// splash foam a sequence of frames, the effect definitions name their classes, and the two water sounds are
// seamless mono loops of at least eight seconds.
#include "content/Decode.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/PropertyList.h"
#include "geometry/Plane.h"
#include "platform/decode/ImageFile.h"
#include "platform/decode/Wave.h"
#include "render/DataTextureReader.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Sets up what reading a model needs before each test: the libraries, a data file system over the
// build folder and the reader for texture files. The tests then load the built content directly by
// path and inspect it.
class WaterContentTest : public testing::Test {
protected:
    void SetUp() override {
        App::Get().CreateLibraries();
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        files = std::make_unique<DataFileSystem>(options);
        SetTextureFileReader(&reader);
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, which is destroyed after each
        // test, so it is cleared first. The file system goes last and still exists while the
        // libraries are deleted.
        SetTextureFileReader(nullptr);
        App::Get().DeleteLibraries();
        files.reset();
    }

    // Returns null when the file can't be opened or parsed, so callers assert on the result before
    // using it. The model is named with a data-relative path, while the file itself is opened from
    // the build folder.
    static std::unique_ptr<Model> Read(const std::string& relative) {
        auto model = std::make_unique<Model>("data\\" + relative);
        FileStream stream;
        if (!stream.Open(BuiltDataPath(relative).c_str(), "rb") || !model->Read(stream)) {
            return nullptr;
        }
        return model;
    }
    // Counts the nodes whose names start with the prefix and that hold at least one mesh; a
    // matching node without geometry is not counted.
    static size_t Count(Model& model, const std::string& prefix) {
        std::vector<NodeMatch> found;
        model.FindNodesByPrefix(prefix, found);
        return size_t(
            std::count_if(found.begin(), found.end(), [](const NodeMatch& m) { return !m.node->GetMeshes().empty(); }));
    }

    // Held for its lifetime only: no test calls it directly.
    std::unique_ptr<DataFileSystem> files;
    DataTextureReader reader;
};

TEST_F(WaterContentTest, WaterfallsCarryWholeSheetsPoolsAndPerches) {
    for (const char* file : {"waterfall/waterfall1.qvm", "waterfall/waterfall2.qvm", "waterfall/waterfall3.qvm"}) {
        std::unique_ptr<Model> model = Read(file);
        ASSERT_NE(model, nullptr) << file;
        // Sheets are numbered from 0 without gaps, as the loop ends at the first number with no
        // nodes. The closing underscore in the prefix keeps sheet 1 from matching a sheet 10.
        for (int sheet = 0; Count(*model, "fx_wfall" + std::to_string(sheet) + "_") > 0; ++sheet) {
            for (int corner = 0; corner < 4; ++corner) {
                const std::string name = "fx_wfall" + std::to_string(sheet) + "_" + std::to_string(corner);
                EXPECT_NE(model->FindNode(name), nullptr) << file << " " << name;
            }
        }
        // Also makes certain that the loop above ran for at least one sheet.
        EXPECT_GE(Count(*model, "fx_wfall0_"), 4u) << file;
        EXPECT_GE(Count(*model, "fx_pool"), 1u) << file;
        EXPECT_GE(Count(*model, "fx_bird"), 1u) << file;
        EXPECT_GE(Count(*model, "preview"), 1u) << file;
        // The lowest point may lie at most 1 unit above the model's origin.
        EXPECT_LE(model->GetBounds().min.y, 1.0f) << file << " floats";
    }
}

TEST_F(WaterContentTest, NozzlesAndTheJetCarryTheirMarkers) {
    struct Case {
        const char* file;
        const char* marker;
    };
    const Case cases[] = {{"fountain/bell.qvm", "fx_bell"},
                          {"fountain/trumpet.qvm", "fx_trumpet"},
                          {"fountain/cascade.qvm", "fx_waterfall"},
                          {"fountain/mist.qvm", "fx_mist"},
                          {"jumpingjet/jumping_jet.qvm", "fx_jet"}};
    for (const Case& c : cases) {
        std::unique_ptr<Model> model = Read(c.file);
        ASSERT_NE(model, nullptr) << c.file;
        ModelNode* marker = model->FindNode(c.marker);
        ASSERT_NE(marker, nullptr) << c.file;
        ASSERT_FALSE(marker->GetMeshes().empty()) << c.file;
        // The water leaves along the marker's first triangle: up.
        const Mesh& mesh = *marker->GetMeshes().front();
        const std::vector<MeshVertex> v = mesh.GetVertices();
        const std::vector<uint16_t> i = mesh.GetIndices();
        ASSERT_GE(i.size(), 3u);
        auto at = [&](uint16_t k) { return Vec3(v[k].x, v[k].y, v[k].z); };
        // The order of the indices decides the normal's sign, so a triangle wound the other way
        // would point down and fail. A y of 0.99 allows a tilt of about 8 degrees.
        EXPECT_GT(TriangleNormal(at(i[0]), at(i[1]), at(i[2])).y, 0.99f) << c.file;
        EXPECT_LE(model->GetBounds().min.y, 1.0f) << c.file;
    }
}

TEST_F(WaterContentTest, TexturesAndSpritesOfTheWater) {
    Platform::Image bump;
    ASSERT_TRUE(Platform::DecodeImage(ContentTest::ReadFile(BuiltDataPath("effect/waterfallbump.jpg")),
                                      "waterfallbump.jpg", bump));
    ASSERT_EQ(bump.width, 256);
    ASSERT_EQ(bump.height, 256);
    // Grey, and tiling: the first and last columns and rows differ no more than neighbours do.
    double seam = 0;
    double inside = 0;
    for (int k = 0; k < 256; ++k) {
        const uint32_t p = bump.At(k, 100);
        // Red and blue may differ by a few levels, since JPEG compression does not keep grey
        // exact.
        EXPECT_NEAR(int(p & 0xFF), int((p >> 16) & 0xFF), 12);
        seam += std::abs(int(bump.At(0, k) & 0xFF) - int(bump.At(255, k) & 0xFF));
        inside += std::abs(int(bump.At(127, k) & 0xFF) - int(bump.At(128, k) & 0xFF));
    }
    // Both sums run over 256 rows. The seam may be twice the inner difference plus 4 levels a row:
    // with an inner average of 5, the limit is 14 a row.
    EXPECT_LT(seam, inside * 2 + 256 * 4);
    int frames = 0;
    // Frames count up from splash00, and the first missing number ends the sequence.
    while (std::filesystem::exists(BuiltDataPath("effect/splash0" + std::to_string(frames) + ".tga"))) {
        ++frames;
    }
    EXPECT_GE(frames, 4);
    for (const char* sprite : {"effect/droplet.tga", "effect/mist.tga", "effect/splash00.tga", "effect/splash05.tga"}) {
        Platform::Image image;
        ASSERT_TRUE(Platform::DecodeImage(ContentTest::ReadFile(BuiltDataPath(sprite)), sprite, image)) << sprite;
        // Finds the lowest alpha in the sprite; at least one texel has to be nearly clear, below
        // 16 of 255. An image without texels leaves 255 here and fails.
        uint32_t clearest = 255;
        for (uint32_t p : image.pixels) {
            clearest = std::min(clearest, p >> 24);
        }
        EXPECT_LT(clearest, 16u) << sprite << " has soft alpha";
    }
}

TEST_F(WaterContentTest, EffectDefinitionsNameTheirClasses) {
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {{"fountain_spray_sm", "Particle"}, {"waterfall_spray_sm", "Particle"},
                          {"jumpingjet_splash", "Particle"}, {"mist", "Particle"},
                          {"sound_waterfall_slow", "Sound"}, {"sound_jumpingjet_splash", "Sound"},
                          {"light_path", "Light"},           {"light_spot", "Light"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes =
            ContentTest::ReadFile(BuiltDataPath(std::string("effect/") + c.name + ".txt"));
        MemoryStream stream;
        stream.SetData(bytes.data(), uint32_t(bytes.size()));
        PropertyList properties;
        ASSERT_TRUE(properties.Load(stream)) << c.name;
        std::string type;
        // The empty default makes a definition without a Type fail the comparison below.
        properties.GetString("Type", type, "");
        EXPECT_EQ(type, c.type) << c.name;
        std::string path;
        if (properties.GetString("Path", path, "")) {
            // Path is optional, but when present it must have at least five characters, or substr
            // throws. Dropping five removes a prefix the length of "data\", so "data\sound\a.wav"
            // becomes "sound/a.wav" after the slashes are turned.
            std::string relative = path.substr(5);
            std::replace(relative.begin(), relative.end(), '\\', '/');
            EXPECT_TRUE(std::filesystem::exists(BuiltDataPath(relative))) << c.name << " " << path;
        }
    }
}

TEST_F(WaterContentTest, WaterSoundsAreSeamlessMonoLoops) {
    for (const char* file : {"sound/water/waterfall.wav", "sound/water/splash.wav"}) {
        Platform::Wave wave;
        ASSERT_TRUE(Platform::DecodeWave(ContentTest::ReadFile(BuiltDataPath(file)), wave, file)) << file;
        EXPECT_EQ(wave.format.channels, 1) << file;
        EXPECT_EQ(wave.format.bitsPerSample, 16) << file;
        EXPECT_EQ(wave.format.sampleRate, 22050) << file;
        EXPECT_GE(wave.Seconds(), 8.0) << file;
        // Reading the bytes as 16-bit values, one per sample, matches the mono 16-bit format
        // expected above; hence the division by 2.
        const auto* samples = reinterpret_cast<const int16_t*>(wave.samples.data());
        const size_t count = wave.samples.size() / 2;
        // Across the loop's join the sound moves no more than it does from one sample to the next.
        double steps = 0;
        for (size_t k = 1; k < count; ++k) {
            steps += std::abs(int(samples[k]) - int(samples[k - 1]));
        }
        const double join = std::abs(int(samples[0]) - int(samples[count - 1]));
        // The jump from the last sample back to the first must stay below six times the average
        // step: with an average of 200, below 1200. A silent file fails too, because 0 is not less
        // than 0.
        EXPECT_LT(join, steps / double(count - 1) * 6.0) << file;
    }
}

} // namespace
