// The lighting of one point: texel sizes and light samples by quality, the sun's rule for surfaces that
// face away, lie in shadow or face it at various angles, the lights' share, and the final halving and
// limit.
#include "support/LightmapTestSupport.h"

#include "geometry/Color.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

using namespace lightmaptest;

namespace {

class LightmapLightingTest : public RenderTest {
protected:
    // A build under the noon sun over a 200 x 200 garden, run to the end with the pieces given, so that
    // its shadow grid is sorted and its point lighting can be asked.
    std::unique_ptr<LightmapBuilder> BuildWith(int32_t quality, const std::vector<Piece>& pieces,
                                               std::vector<LightSource> lights = {}) {
        LightmapSetup setup;
        setup.shadowQuality = quality;
        setup.sunDirection = Vec3(0, -1, 0);
        setup.ambient = Vec3(0.2f, 0.1f, 0.05f);
        setup.sunColor = Vec3(0.6f, 0.5f, 0.4f);
        setup.sceneBounds = BoundingBox(Vec3(-100, 0, -100), Vec3(100, 100, 100));
        setup.lights = std::move(lights);
        auto builder = std::make_unique<LightmapBuilder>(setup, progress);
        EXPECT_TRUE(builder->Build(VisitPieces(*builder, pieces)));
        return builder;
    }

    FakeProgress progress;
};

struct QualityCase {
    int32_t shadowQuality;
    float texelSize;
    uint32_t samples;
};

class LightmapQualityTable : public LightmapLightingTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(LightmapQualityTable, TexelSizeAndSampleCount) {
    const QualityCase& c = GetParam();
    const LightmapQuality quality = LightmapQualityOf(c.shadowQuality);
    EXPECT_EQ(quality.texelSize, c.texelSize);
    EXPECT_EQ(quality.samples, c.samples);

    // A 16-unit quad spans 16 / texelSize texels plus its gutter.
    auto quad = Quads({Vec3(0, 0, 0)}, 16);
    std::vector<Piece> pieces{{quad.get(), Matrix::Identity(), false, true}};
    auto builder = BuildWith(c.shadowQuality, pieces);
    EXPECT_EQ(builder->GetTexelSize(), c.texelSize);

    // With the sun off, a point light's share shows how many samples a point takes: the average over the
    // first samples entries of the pattern, on two axes of the surface.
    LightSource lamp;
    lamp.type = LightType::Point;
    lamp.position = Vec3(3, 10, -2);
    lamp.color = Vec3(1, 1, 1);
    lamp.farDistance = 40;
    LightmapSetup dark;
    dark.shadowQuality = c.shadowQuality;
    dark.sceneBounds = BoundingBox(Vec3(-100, 0, -100), Vec3(100, 100, 100));
    dark.lights = {lamp};
    LightmapBuilder lit(dark, progress);
    const Vec3 point(0, 0, 0);
    const Vec3 normal(0, 1, 0);
    Matrix frame;
    frame.OrientTowards(Vec3(0, 0, 0), normal, Vec3(-1, 0, 0));
    const Vec3 u(frame._11, frame._12, frame._13);
    const Vec3 v(frame._21, frame._22, frame._23);
    const float pattern[9][2] = {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    Vec3 sum;
    for (uint32_t i = 0; i < c.samples; ++i) {
        sum += IlluminatePoint(lamp, point + u * pattern[i][0] + v * pattern[i][1], normal);
    }
    const float expected = std::min(sum.x / float(c.samples) * 0.5f, 1.0f);
    const uint32_t colour = lit.LightPoint(point, normal, 0x7FFFFFFF, {0}, nullptr);
    EXPECT_EQ(colour, Color(expected, expected, expected, 1).ToArgb());
    // A caller may ask for fewer samples than the quality allows.
    const uint32_t one = lit.LightPoint(point, normal, 1, {0}, nullptr);
    const float single = std::min(IlluminatePoint(lamp, point, normal).x * 0.5f, 1.0f);
    EXPECT_EQ(one, Color(single, single, single, 1).ToArgb());
}

INSTANTIATE_TEST_SUITE_P(Qualities, LightmapQualityTable,
                         ::testing::Values(QualityCase{0, 4.0f, 9}, QualityCase{1, 4.0f, 1}, QualityCase{2, 2.0f, 9},
                                           QualityCase{3, 1.0f, 9}, QualityCase{7, 4.0f, 9}));

TEST_F(LightmapLightingTest, SunLightFacingAwayShadowedAndLitAtEachAngle) {
    // A roof at height 50 over the square from (20, 20) to (60, 60), facing up.
    auto roof = Quads({Vec3(40, 50, 40)}, 40);
    std::vector<Piece> pieces{{roof.get(), Matrix::Identity(), true, false}};
    auto builder = BuildWith(1, pieces);
    const Vec3 ambient(0.2f, 0.1f, 0.05f);
    const Vec3 sun(0.6f, 0.5f, 0.4f);
    auto near = [](const Vec3& a, const Vec3& b) {
        return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
    };

    struct AngleCase {
        const char* what;
        float cosine; // of the angle between the normal and the way to the sun
        Vec3 point;
        float sunShare;
    };
    const AngleCase cases[] = {
        {"facing away", -1.0f, Vec3(-50, 0, -50), 0.1f},         // a tenth of the cosine's magnitude
        {"facing half away", -0.5f, Vec3(-50, 0, -50), 0.05f},   //
        {"edge-on", 0.0f, Vec3(-50, 0, -50), 0.0f},              //
        {"shadowed, straight up", 1.0f, Vec3(40, 0, 40), 0.25f}, // a quarter of the cosine
        {"shadowed at 0.5", 0.5f, Vec3(40, 0, 40), 0.125f},      //
        {"lit at 1.0", 1.0f, Vec3(-50, 0, -50), 1.15f},          // brightened above 0.9
        {"lit at 0.95", 0.95f, Vec3(-50, 0, -50), 0.95f + 0.05f * 1.5f},
        {"lit at 0.9", 0.9f, Vec3(-50, 0, -50), 0.9f},
        {"lit at 0.5", 0.5f, Vec3(-50, 0, -50), 0.5f},
    };
    for (const AngleCase& c : cases) {
        const float s = std::sqrt(std::max(0.0f, 1 - c.cosine * c.cosine));
        const Vec3 normal(s, c.cosine, 0);
        const Vec3 light = builder->SunLight(c.point, normal, nullptr);
        EXPECT_TRUE(near(light, ambient + sun * c.sunShare))
            << c.what << ": " << light.x << " " << light.y << " " << light.z;
    }
}

TEST_F(LightmapLightingTest, TheLightIsHalvedAndLimitedToOne) {
    std::vector<Piece> none;
    auto builder = BuildWith(1, none);
    // Ambient plus 1.15 suns, halved.
    const Vec3 up(0, 1, 0);
    const Color expected(0.5f * (0.2f + 0.6f * 1.15f), 0.5f * (0.1f + 0.5f * 1.15f), 0.5f * (0.05f + 0.4f * 1.15f), 1);
    EXPECT_EQ(builder->LightPoint(Vec3(0, 0, 0), up, 0x7FFFFFFF, {}, nullptr), expected.ToArgb());

    // A bright light saturates each channel at 1.0 after the halving; alpha is always full.
    LightSource flood;
    flood.type = LightType::Point;
    flood.position = Vec3(0, 5, 0);
    flood.color = Vec3(4, 0.1f, 0);
    flood.farDistance = 1000;
    auto bright = BuildWith(1, none, {flood});
    bright->CollectLightsInBox(BoundingBox(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    ASSERT_EQ(bright->GetNearbyLights(), (std::vector<int32_t>{0}));
    const uint32_t colour = bright->LightPoint(Vec3(0, 0, 0), up, 0x7FFFFFFF, bright->GetNearbyLights(), nullptr);
    EXPECT_EQ(colour >> 24, 0xFFu);
    EXPECT_EQ((colour >> 16) & 0xFF, 0xFFu);
    EXPECT_LT((colour >> 8) & 0xFF, 0xFFu);
}

TEST_F(LightmapLightingTest, OnlyLightsWhoseReachTouchesTheBoxAreCollected) {
    std::vector<LightSource> lights(3);
    lights[0].position = Vec3(0, 0, 0);
    lights[0].farDistance = 10;
    lights[1].position = Vec3(30, 0, 0);
    lights[1].farDistance = 10; // reaches x = 20 exactly: touching counts
    lights[2].position = Vec3(100, 0, 0);
    lights[2].farDistance = 10;
    std::vector<Piece> none;
    auto builder = BuildWith(1, none, lights);
    builder->CollectLightsInBox(BoundingBox(Vec3(5, -1, -1), Vec3(20, 1, 1)));
    EXPECT_EQ(builder->GetNearbyLights(), (std::vector<int32_t>{0, 1}));
    builder->CollectLightsInBox(BoundingBox(Vec3(200, 0, 0), Vec3(201, 1, 1)));
    EXPECT_TRUE(builder->GetNearbyLights().empty());
}

} // namespace
