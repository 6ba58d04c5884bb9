// The walkthrough's sun and wind, as the scene's walk switches them: a frame drawn through the program's
// render pass while the walk runs is lit by the time of day's sun, and the leaves of a plant sway on the
// hardware device when there is wind; once the walk has stopped, or its start was cancelled in the
// lightmap build, the light comes from the camera again and nothing sways.
#include "PlacedFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "objects/landscape/Plant.h"

using placed::PlacedTest;

namespace {

// The progress dialog's Cancel: the lightmap build reports that the user cancelled it.
class CancellingServices : public placed::PlacedServices {
public:
    bool BuildLightmaps() override { return false; }
};

enum class Walk { Running, Stopped, StartCancelled };

struct WalkCase {
    const char* name;
    Walk walk;
    bool softwareDevice;
    int32_t windAmt;
    bool sunLit;
    bool sways;
};

class WalkthroughLightTest : public PlacedTest, public ::testing::WithParamInterface<WalkCase> {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        // The App renders its active controls, as start-up lists them: the view, then the scene.
        App::Get().AddActiveControl(view);
        App::Get().AddActiveControl(scene);
    }
    void TearDown() override {
        App::Get().ClearActiveControls();
        Recorder().software = false;
        scene->SetServices(&services);
        PlacedTest::TearDown();
    }

    // A frame of the program from a camera that looks at the plant; the plant's draws are those placed at
    // its position.
    struct Frame {
        Vec3 light;
        Vec3 sun;
        int32_t plantDraws = 0;
        int32_t swayedDraws = 0;
    };
    Frame DrawFrame() {
        view->SetCamera(1, PlantAt + Vec3(0, 60, -200), PlantAt + Vec3(0, 20, 0));
        placed::PlacedDevice& recorder = Recorder();
        recorder.drawWorlds.clear();
        App::Get().Render();
        Frame frame;
        frame.light = recorder.lightDir;
        frame.sun =
            App::Get().GetSettings()->GetTimeOfDay().sunDirection.TransformDirection(view->GetViewTransform().matrix);
        frame.sun.Normalize();
        for (const Matrix& world : recorder.drawWorlds) {
            if (Vec3(world._41, world._42, world._43).Distance(PlantAt) > 1e-3f) {
                continue;
            }
            ++frame.plantDraws;
            Matrix upright = world;
            upright._41 = upright._42 = upright._43 = 0;
            if (!upright.NearlyEqual(Matrix::Identity(), 1e-5f)) {
                ++frame.swayedDraws;
            }
        }
        return frame;
    }

    const Vec3 PlantAt{700, 0, 700};
    CancellingServices cancelling;
};

TEST_P(WalkthroughLightTest, TheSunAndTheWindFollowTheScenesWalk) {
    const WalkCase& c = GetParam();
    const std::string leafy =
        WriteModel("leafy", {{"trunk", BoundingBox(Vec3(-2, 0, -2), Vec3(2, 30, 2)), Matrix()},
                             {"leaves_wind2", BoundingBox(Vec3(-12, 20, -12), Vec3(12, 40, 12)), Matrix()}});
    auto* plant = Make<Plant>();
    plant->Create(leafy, PlantAt, 0);
    Settings& settings = *App::Get().GetSettings();
    settings.windAmt = c.windAmt;
    Recorder().software = c.softwareDevice;
    switch (c.walk) {
    case Walk::Running:
        ASSERT_TRUE(StartWalkthrough(3));
        break;
    case Walk::Stopped:
        ASSERT_TRUE(StartWalkthrough(3));
        scene->StopRealtime();
        break;
    case Walk::StartCancelled:
        settings.SetTimeOfDay(3);
        settings.shadowQuality = 1;
        scene->SetServices(&cancelling);
        ASSERT_FALSE(scene->StartRealtime());
        break;
    }
    ModelNode::SetGameTime(12.5f);
    const Frame frame = DrawFrame();
    const Vec3 expected = c.sunLit ? frame.sun : Vec3(0, 0, 1);
    EXPECT_NEAR(frame.light.x, expected.x, 1e-5f);
    EXPECT_NEAR(frame.light.y, expected.y, 1e-5f);
    EXPECT_NEAR(frame.light.z, expected.z, 1e-5f);
    ASSERT_EQ(frame.plantDraws, 2) << "the trunk and the leaves";
    EXPECT_EQ(frame.swayedDraws, c.sways ? 1 : 0) << "only the leaves sway";
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkthroughLightTest,
                         ::testing::Values(WalkCase{"Running", Walk::Running, false, 2, true, true},
                                           WalkCase{"RunningWithoutWind", Walk::Running, false, 0, true, false},
                                           WalkCase{"RunningOnTheSoftwareDevice", Walk::Running, true, 2, true, false},
                                           WalkCase{"Stopped", Walk::Stopped, false, 2, false, false},
                                           WalkCase{"StartCancelled", Walk::StartCancelled, false, 2, false, false}),
                         [](const ::testing::TestParamInfo<WalkCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
