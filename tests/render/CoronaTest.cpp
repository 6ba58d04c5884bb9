// Coronas: when the occlusion test runs, how fast the glow fades in and out, the distance and cone
// fades of the queued sprite, and the "Coronas" setting.
#include "render/Corona.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/View.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "support/RenderTestSupport.h"

#include <cctype>
#include <cmath>
#include <string>

namespace {

// A scene of one camera and one switch that blocks every ray; it counts the tests.
class StubScene : public CoronaScene {
public:
    Vec3 GetCameraEye() const override { return eye; }
    bool IsBlocked(const Vec3& from, const Vec3& to, Handle) const override {
        ++tests;
        lastFrom = from;
        lastTo = to;
        return blocked;
    }

    Vec3 eye{0, 0, -100};
    bool blocked = false;
    mutable int tests = 0;
    mutable Vec3 lastFrom;
    mutable Vec3 lastTo;
};

class CoronaTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        App::Get().CreateSettings(nullptr);
        App::Get().GetSettings()->SetCoronas(true);
        SetCoronaScene(&scene);
    }
    void TearDown() override {
        SetCoronaScene(nullptr);
        App::Get().DeleteSettings();
        RenderTest::TearDown();
    }

    // Frames of that step, each updating the corona.
    static void Frames(Corona& corona, int count, float step) {
        for (int i = 0; i < count; ++i) {
            RunFixedFrame(step);
            corona.Update();
        }
    }

    // The alpha byte of the sprite a context at the camera position draws; -1 when nothing was queued.
    int DrawnAlpha(Corona& corona, const Vec3& camera) {
        Transform view;
        view.SetLookAt(camera, corona.GetPosition(), Vec3(0, 1, 0));
        RenderContext context(view, PerspectiveFov(1.0f, 4.0f / 3.0f, 1.0f, 100000.0f));
        device->screenFans.clear();
        corona.Submit(context);
        const size_t queued = RenderContext::GetTransparentCount();
        context.FlushTransparent();
        if (queued == 0) {
            return -1;
        }
        EXPECT_EQ(device->screenFans.size(), 1u);
        EXPECT_EQ(device->GetShaderRow(), ShaderRow::Corona);
        return device->screenFans.empty() ? -1 : int(device->screenFans[0][0].color >> 24);
    }

    StubScene scene;
};

// The fast step is a power of two, so the fades add up exactly.
constexpr float Step = 1.0f / 32.0f;

TEST_F(CoronaTest, TestsAMovingCameraAtMostEveryTenthOfASecond) {
    Corona corona("data\\ui\\glow.bmp", Vec3(0, 0, 0), Vec3(0, 0, -1), 0, 0, 16, Corona::NoFadeDistance,
                  Color(1, 1, 1, 1), nullptr);
    // The first update tests at once, from the eye to the light.
    Frames(corona, 1, Step);
    EXPECT_EQ(scene.tests, 1);
    EXPECT_EQ(scene.lastFrom, scene.eye);
    EXPECT_EQ(scene.lastTo, Vec3(0, 0, 0));
    EXPECT_TRUE(corona.IsVisible());
    EXPECT_FLOAT_EQ(corona.GetFade(), 8 * Step);

    // A still camera keeps its result however long it stands and whatever comes in the way.
    scene.blocked = true;
    Frames(corona, 12, Step);
    EXPECT_EQ(scene.tests, 1);
    EXPECT_FLOAT_EQ(corona.GetFade(), 1.0f);

    // Moving less than a unit does not count; moving more tests once the tenth of a second is over.
    scene.eye = Vec3(0.5f, 0, -100);
    Frames(corona, 4, Step);
    EXPECT_EQ(scene.tests, 1);
    RunFixedFrame(Step);
    scene.eye = Vec3(0, 0, -98);
    corona.Update();
    EXPECT_EQ(scene.tests, 2);
    EXPECT_FALSE(corona.IsVisible());
    scene.eye = Vec3(0, 0, -90);
    Frames(corona, 3, Step);
    EXPECT_EQ(scene.tests, 2) << "0.094 s after the last test";
    Frames(corona, 1, Step);
    EXPECT_EQ(scene.tests, 3);
}

TEST_F(CoronaTest, ABlockedGlowFadesOutInAnEighthOfASecond) {
    Corona corona("data\\ui\\glow.bmp", Vec3(0, 0, 0), Vec3(0, 0, -1), 0, 0, 16, Corona::NoFadeDistance,
                  Color(1, 1, 1, 1), nullptr);
    Frames(corona, 4, Step);
    EXPECT_FLOAT_EQ(corona.GetFade(), 1.0f);
    scene.blocked = true;
    scene.eye = Vec3(0, 0, -50);
    Frames(corona, 4, Step);
    EXPECT_FALSE(corona.IsVisible());
    // The test ran in the first of the four frames, which already faded by one step.
    EXPECT_FLOAT_EQ(corona.GetFade(), 0.0f);
    EXPECT_EQ(DrawnAlpha(corona, scene.eye), -1);
}

struct FadeCase {
    const char* what;
    float farDistance;
    float inner;
    float outer;
    // The camera: its distance from the light and its angle off the light's axis.
    float distance;
    float angle;
    float alpha; // below 0: nothing queued
};

class CoronaFadeTest : public CoronaTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(CoronaFadeTest, FadesWithDistanceAndAngle) {
    const FadeCase& c = GetParam();
    const Vec3 axis(0, 0, -1);
    Corona corona("data\\ui\\glow.bmp", Vec3(0, 0, 0), axis, c.inner, c.outer, 16, c.farDistance, Color(1, 1, 1, 1),
                  nullptr);
    Frames(corona, 4, Step);
    ASSERT_FLOAT_EQ(corona.GetFade(), 1.0f);
    const Vec3 camera = Vec3(std::sin(c.angle), 0, -std::cos(c.angle)) * c.distance;
    const int alpha = DrawnAlpha(corona, camera);
    if (c.alpha < 0) {
        EXPECT_EQ(alpha, -1) << c.what;
    } else {
        EXPECT_NEAR(alpha, c.alpha * 255, 1.5) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoronaFadeTest,
                         ::testing::Values(FadeCase{"no fade far out", Corona::NoFadeDistance, 0.2f, 0.6f, 50000, 1.0f,
                                                    1.0f},
                                           FadeCase{"inside near", 1000, 0, 0, 400, 0, 1.0f},
                                           FadeCase{"halfway near to far", 1000, 0, 0, 750, 0, 0.5f},
                                           FadeCase{"at far", 1000, 0, 0, 1000, 0, -1},
                                           FadeCase{"on the axis", 1000, 0.2f, 0.6f, 100, 0, 1.0f},
                                           FadeCase{"at the inner angle", 1000, 0.2f, 0.6f, 100, 0.2f, 1.0f},
                                           FadeCase{"halfway inner to outer", 1000, 0.2f, 0.6f, 100, 0.4f, 0.75f},
                                           FadeCase{"beyond the outer angle", 1000, 0.2f, 0.6f, 100, 0.7f, -1}),
                         [](const ::testing::TestParamInfo<FadeCase>& param) {
                             std::string name = param.param.what;
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST_F(CoronaTest, NearIsHalfOfFarUnlessThereIsNoFade) {
    Corona faded("a.bmp", Vec3(), Vec3(0, -1, 0), 0, 0, 8, 600, Color(1, 1, 1, 1), nullptr);
    EXPECT_FLOAT_EQ(faded.GetNearDistance(), 300.0f);
    Corona sun("a.bmp", Vec3(), Vec3(0, -1, 0), 0, 0, 8, Corona::NoFadeDistance, Color(1, 1, 1, 1), nullptr);
    EXPECT_FLOAT_EQ(sun.GetNearDistance(), Corona::NoFadeDistance);
}

TEST_F(CoronaTest, NothingIsQueuedWithCoronasOffOrBeforeItFadesIn) {
    Corona corona("data\\ui\\glow.bmp", Vec3(0, 0, 0), Vec3(0, 0, -1), 0, 0, 16, Corona::NoFadeDistance,
                  Color(0.5f, 1, 1, 1), nullptr);
    EXPECT_EQ(DrawnAlpha(corona, scene.eye), -1) << "not faded in yet";
    Frames(corona, 2, Step);
    EXPECT_NEAR(DrawnAlpha(corona, scene.eye), 0.5 * 255, 1.0);
    // Every channel carries the fade, so the additive glow dims with it.
    EXPECT_NEAR(int((device->screenFans[0][0].color >> 16) & 0xFF), 0.25 * 255, 1.0);
    App::Get().GetSettings()->SetCoronas(false);
    EXPECT_EQ(DrawnAlpha(corona, scene.eye), -1);
}

} // namespace
