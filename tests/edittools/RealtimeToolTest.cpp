// The walkthrough tool: walking with the keys in the order that decides between them, climbing, the
// walkable box, looking with the mouse, the keys it handles, the ambient sound it starts and what it
// gives back when the walkthrough stops. Time comes from a fake clock a tenth of a second a frame.
#include "edittools/RealtimeTool.h"

#include "ToolFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Effect.h"
#include "document/MovieRecording.h"
#include "geometry/Constants.h"
#include "geometry/ScalarMath.h"
#include "objects/ambient/AmbientClasses.h"
#include "platform/window/Input.h"
#include "support/RecordingPrompter.h"
#include "support/RenderTestSupport.h"
#include "support/ScratchFolder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fixture {
namespace {

// Runs the walkthrough in a headless scene with fake time and input: a test starts the mode, feeds
// it frames, keys or mouse points, and reads the outcome from the tool, the settings and the
// current camera. Start hands back the scene's tool, and Walk moves the shared clock on one step
// before each update, so distances follow from frame counts. The fixture puts its key window and
// clock in place before a walkthrough starts, and stops a running one before it takes the clock
// away. Tests with several runs end each one and flush the scene's queues before the next.
RealtimeTool::Time s_time{100.0f, 0.1f};
RealtimeTool::Time FakeClock() { return s_time; }

// A tool window whose keys are held as the test says.
class KeyboardToolWindow : public RecordingToolWindow {
public:
    // Only the held set counts here, not the button flags of the base window: a mouse button is
    // down when its code is in the set.
    bool IsKeyDownNow(int32_t key) const override { return held.count(key) != 0; }
    void SetCursorPos(const CursorPoint& point) override { warps.push_back(point); }
    std::set<int32_t> held;
    std::vector<CursorPoint> warps;
};

class RealtimeToolTest : public ToolTest {
protected:
    RealtimeToolTest() {
        RegisterAmbientClasses();
        // Replaces the window that the base constructor set, which has already run by now.
        Tool::SetWindow(&keys);
        RealtimeTool::SetClock(FakeClock);
        s_time = {100.0f, 0.1f};
    }
    ~RealtimeToolTest() override {
        // A test may end with a walkthrough still running, as the F1 test does; it is stopped
        // while the fake clock and the key window still exist.
        if (scene->IsRealtime()) {
            scene->StopRealtime();
        }
        RealtimeTool::SetClock(nullptr);
    }

    // A function that returns a value cannot use ASSERT, so a failed start is only recorded here
    // and null can come back; callers check the pointer before they use it.
    RealtimeTool* Start() {
        App::Get().GetSettings()->shadowQuality = 0;
        EXPECT_TRUE(scene->StartRealtime());
        auto* tool = dynamic_cast<RealtimeTool*>(scene->GetTool());
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    // Frames of the tool's update with the keys held.
    void Walk(RealtimeTool* tool, std::set<int32_t> held, int frames) {
        keys.held = std::move(held);
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the update, so the first frame already covers a full step:
            // ten frames are one second.
            s_time.now += s_time.step;
            tool->Update();
        }
        // The keys are dropped without another update, so the tool sees no pause between two calls
        // with the same key. A real rest needs a call with an empty set.
        keys.held.clear();
    }

    KeyboardToolWindow keys;
};

// The horizontal unit direction the camera looks along.
Vec3 LookDirection(const Camera& camera) {
    // The camera must not look straight down, or nothing is left to divide by once y is dropped.
    // The fixture's camera gives (0, -400, 400), then (0, 0, 400), and so (0, 0, 1).
    Vec3 d = camera.at - camera.eye;
    d.y = 0;
    return d * (1.0f / d.Length());
}

TEST_F(RealtimeToolTest, StartsAtTheWalkHeightLookingAsTheCameraDidAndGivesEverythingBack) {
    const Vec3 eye = CurrentCamera().eye;
    const Vec3 at = CurrentCamera().at;
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetCommandId(), 1310);
    EXPECT_EQ(view->GetViewMode(), View::PerspectiveMode);
    EXPECT_FLOAT_EQ(tool->GetWalkEye().y, 60.0f);
    // The eye comes onto the middle of the lot (0.1 to 0.9 of its size).
    EXPECT_GE(tool->GetWalkEye().x, 268.8f - 0.01f);
    EXPECT_LE(tool->GetWalkEye().z, 2419.2f + 0.01f);
    const Vec3 before = tool->GetWalkEye();
    Walk(tool, {'W'}, 10);
    const Vec3 moved = tool->GetWalkEye() - before;
    EXPECT_NEAR(std::hypot(moved.x, moved.z), 144.0f, 0.5f) << "144 units a second";
    // The dot product with the old camera's horizontal direction is positive only if the step went
    // its way; the fixture's camera looks along +z, so z has to grow.
    EXPECT_GT(moved.x * (at.x - eye.x) + moved.z * (at.z - eye.z), 0.0f) << "forward is where the camera looked";
    EXPECT_NEAR(CurrentCamera().eye.y, 60.0f, 0.01f) << "the walk height over flat ground";

    scene->StopRealtime();
    EXPECT_EQ(dynamic_cast<RealtimeTool*>(scene->GetTool()), nullptr);
    EXPECT_EQ(view->GetViewMode(), View::PerspectiveMode);
    // The camera from before the start must return, although the walk has moved the current one by
    // 144 units.
    EXPECT_LT(CurrentCamera().eye.Distance(eye), 0.01f);
    EXPECT_LT(CurrentCamera().at.Distance(at), 0.01f);
}

struct KeyCase {
    const char* name;
    // A set keeps no order of pressing, so which key wins can depend only on the order in which
    // the tool looks at them.
    std::set<int32_t> held;
    float forward; // along the look direction
    float side;    // to the right of it
};

class RealtimeToolKeys : public RealtimeToolTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(RealtimeToolKeys, LaterKeysWinOverEarlierOnes) {
    const KeyCase c = GetParam();
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    const Vec3 look = LookDirection(CurrentCamera());
    // The look direction turned a quarter in the plane: looking along (0, 0, 1), right is (1, 0,
    // 0).
    const Vec3 right(look.z, 0, -look.x);
    const Vec3 before = tool->GetWalkEye();
    Walk(tool, c.held, 5);
    const Vec3 moved = tool->GetWalkEye() - before;
    // Five frames of 0.1 seconds at 144 units a second make 72 units, so the case's factors are in
    // full walking speeds.
    EXPECT_NEAR(moved.Dot(look), c.forward * 72.0f, 0.5f) << c.name;
    EXPECT_NEAR(moved.Dot(right), c.side * 72.0f, 0.5f) << c.name;
}

// Together the cases fix the order per axis: down, W, S, button for forward, and right, A, D for
// sideways, the last one held winning. The diagonal expects 72 units on both axes, so its speed is
// not scaled down. Tests are named by index because the case names contain spaces, which test
// names may not.
INSTANTIATE_TEST_SUITE_P(RealtimeTool, RealtimeToolKeys,
                         testing::Values(KeyCase{"up", {Platform::Key::Up}, 1, 0},
                                         KeyCase{"W over down", {'W', Platform::Key::Down}, 1, 0},
                                         KeyCase{"S over W", {'W', 'S'}, -1, 0}, KeyCase{"D over A", {'A', 'D'}, 0, 1},
                                         KeyCase{"A over right", {Platform::Key::Right, 'A'}, 0, -1},
                                         KeyCase{"button over S", {'S', Platform::Key::LeftButton}, 1, 0},
                                         KeyCase{"diagonal", {Platform::Key::Up, Platform::Key::Right}, 1, 1}),
                         [](const testing::TestParamInfo<KeyCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(RealtimeToolTest, ClimbingAcceleratesAfterHalfASecondAndStopsAtTheViewsReach) {
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    Settings* settings = App::Get().GetSettings();
    // Six frames put the last one half a second after the first, still at the starting speed: 60 +
    // 6 * 4.8 = 88.8.
    Walk(tool, {Platform::Key::KeypadAdd}, 6);
    // The first frame starts the climb at 48 units a second; it has not sped up by half a second.
    EXPECT_NEAR(settings->rtViewWalkHeight, 60.0f + 6 * 4.8f, 0.01f);
    EXPECT_FLOAT_EQ(tool->GetClimbSpeed(), 48.0f);
    Walk(tool, {Platform::Key::KeypadAdd}, 1);
    // The seventh frame is the first to speed up: 48 + 360 * 0.1 = 84.
    EXPECT_NEAR(tool->GetClimbSpeed(), 84.0f, 0.01f) << "360 units a second more each second";
    Walk(tool, {Platform::Key::KeypadAdd}, 300);
    EXPECT_FLOAT_EQ(settings->rtViewWalkHeight, 1800.0f);
    // One frame without keys is needed for the tool to notice the release.
    Walk(tool, {}, 1);
    EXPECT_FLOAT_EQ(tool->GetClimbSpeed(), 48.0f) << "a rest resets the speed";
    Walk(tool, {Platform::Key::KeypadAdd, Platform::Key::KeypadSubtract}, 400);
    EXPECT_FLOAT_EQ(settings->rtViewWalkHeight, 12.0f) << "minus wins; twice the view's clearance";
    EXPECT_NEAR(CurrentCamera().eye.y, 12.0f, 0.01f);
}

TEST_F(RealtimeToolTest, TheEyeStaysInsideTheWalkableBox) {
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    for (const int32_t key : {'W', 'S', 'A', 'D'}) {
        // 1000 frames are 100 seconds, or 14400 units, more than the 8064 from one side of the box
        // to the other, so even a walk that begins at the opposite edge reaches the limit.
        Walk(tool, {key}, 1000);
        const Vec3& eye = tool->GetWalkEye();
        EXPECT_GE(eye.x, -2688.0f);
        // The box reaches one lot size of 2688 beyond the lot on each side: from -2688 to 2 * 2688
        // = 5376.
        EXPECT_LE(eye.x, 5376.0f);
        EXPECT_GE(eye.z, -2688.0f);
        EXPECT_LE(eye.z, 5376.0f);
    }
}

TEST_F(RealtimeToolTest, TheMouseTurnsTheViewWithPitchHeldAt85DegreesAndRecentres) {
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    const float yaw = tool->GetYaw();
    const CursorPoint first{400, 300};
    const CursorPoint second{410, 300};
    EXPECT_TRUE(tool->OnMouseMove(&first)) << "the first move only sets the point";
    EXPECT_FLOAT_EQ(tool->GetYaw(), yaw);
    EXPECT_TRUE(tool->OnMouseMove(&second));
    // Ten pixels to the right turn the view by 0.05, which is 0.005 radians a pixel. The expected
    // value is wrapped too, as the starting yaw may lie near the end of the range.
    EXPECT_NEAR(tool->GetYaw(), WrapAnglePi(yaw + 0.05f), 1e-5f);
    EXPECT_TRUE(keys.warps.empty()) << "within 20 pixels of the middle";

    // Far from the middle: the cursor goes back to it.
    for (int i = 0; i < 200; ++i) {
        // The fake window only notes a warp, so the test itself sends the move to the middle that
        // a real cursor would cause.
        const CursorPoint centre{400, 300};
        const CursorPoint down{400, 400};
        tool->OnMouseMove(&centre);
        tool->OnMouseMove(&down);
    }
    EXPECT_FALSE(keys.warps.empty());
    EXPECT_EQ(keys.warps.back().x, 400);
    EXPECT_EQ(keys.warps.back().y, 300);
    // Only the size of the pitch is compared; which sign looking down has is left open.
    EXPECT_FLOAT_EQ(std::fabs(tool->GetPitch()), RealtimeTool::MaxPitch);

    // Yaw wraps round.
    for (int i = 0; i < 400; ++i) {
        const CursorPoint centre{400, 300};
        const CursorPoint right{419, 300};
        tool->OnMouseMove(&centre);
        tool->OnMouseMove(&right);
    }
    // The range is half open, so a direction has just one yaw: -Pi may occur, Pi may not.
    EXPECT_GE(tool->GetYaw(), -Pi);
    EXPECT_LT(tool->GetYaw(), Pi);
}

TEST_F(RealtimeToolTest, F1TogglesTheHelpForTheRunAndEscapeEndsTheWalkthrough) {
    Settings* settings = App::Get().GetSettings();
    const bool help = settings->walkthroughHelp;
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(KeyDown(Platform::Key::F1));
    EXPECT_EQ(settings->walkthroughHelp, !help);
    EXPECT_TRUE(KeyDown('Q')) << "every key is handled";
    EXPECT_TRUE(KeyDown(Platform::Key::Escape));
    EXPECT_FALSE(scene->IsRealtime());
    scene->FlushQueues(Scene::ListenerEvents::Send);
    Start();
    EXPECT_EQ(settings->walkthroughHelp, !help) << "the next walkthrough starts as it was left";
}

// A movie that never ends by itself, written into a real file; it notes what the Scene asks of it.
class EndlessMovie : public MovieRecording {
public:
    // Puts a real file on disk, so that its absence at the end of the test proves a deletion.
    explicit EndlessMovie(std::string file) : fileName(std::move(file)) { std::ofstream(fileName) << "RIFF"; }
    bool WriteFrame() override { return true; }
    void ShowProgress(RenderContext* context) override { (void)context; }
    bool IsOk() const override { return true; }
    const std::string& GetFileName() const override { return fileName; }
    void Close() override { ++*closed; }

    std::string fileName;
    // Shared with the test, so the count can still be read after the scene has destroyed the
    // movie.
    std::shared_ptr<int> closed = std::make_shared<int>(0);
};

TEST_F(RealtimeToolTest, EscapeWhileRecordingAbortsTheMovieAndTheSceneDeletesItsFile) {
    const ScratchFolder scratch;
    RecordingPrompter prompter;
    App::Get().SetPrompter(&prompter);
    const std::string file = scratch.Path() + "/walk.avi";
    auto movie = std::make_unique<EndlessMovie>(file);
    EndlessMovie* recording = movie.get();
    const std::shared_ptr<int> closed = recording->closed;
    scene->SetMovieRecorder(std::move(movie));
    RealtimeTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(scene->IsRecordingMovie());
    scene->CheckMovieFinished();
    EXPECT_TRUE(scene->IsRealtime()) << "a movie with frames to come keeps the walkthrough going";

    EXPECT_TRUE(KeyDown(Platform::Key::Escape));
    // Read before the scene's update, which ends the recording; the raw pointer is not used after
    // that.
    EXPECT_TRUE(recording->IsUserStopped());
    EXPECT_FALSE(scene->IsRealtime());
    EXPECT_TRUE(prompter.texts.empty()) << "the movie ends in the Scene's next update";
    scene->Update();
    EXPECT_FALSE(scene->IsRecordingMovie());
    EXPECT_EQ(*closed, 1);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts.front(), "Movie creation aborted.");
    EXPECT_FALSE(std::filesystem::exists(file));

    // Without a movie ESC only ends the walkthrough: nothing is asked.
    scene->FlushQueues(Scene::ListenerEvents::Send);
    Start();
    EXPECT_TRUE(KeyDown(Platform::Key::Escape));
    scene->Update();
    EXPECT_FALSE(scene->IsRealtime());
    EXPECT_EQ(prompter.texts.size(), 1u);
    // The App holds the address of a local object, so it has to let go of it before the test
    // returns.
    App::Get().SetPrompter(nullptr);
}

// A device that keeps the still scene when asked, as the hardware device does.
class CapturingDevice : public TestDevice {
public:
    CaptureState GetCaptureState() const override { return state; }
    void CaptureBuffers() override {
        ++captures;
        state = CaptureState::Captured;
    }
    void CancelCapture() override { state = CaptureState::None; }
    CaptureState state = CaptureState::None;
    int captures = 0;
};

// The kept scene would hold the fading start hint at one alpha (or lose it): the device keeps the still
// scene only once the hint is over, and at once when the full help shows instead.
TEST_F(RealtimeToolTest, TheStillSceneIsKeptOnceTheStartHintHasFaded) {
    CapturingDevice device;
    ASSERT_TRUE(device.Init(nullptr, nullptr));
    Settings* settings = App::Get().GetSettings();
    for (const bool help : {false, true}) {
        settings->walkthroughHelp = help;
        device.captures = 0;
        // Back to no kept scene, so the second round has to capture anew and cannot pass on the
        // first round's state.
        device.state = CaptureState::None;
        RealtimeTool* tool = Start();
        ASSERT_NE(tool, nullptr);
        // The first move only notes the point; the second is the first activity.
        const CursorPoint first{400, 300};
        const CursorPoint second{401, 300};
        tool->OnMouseMove(&first);
        tool->OnMouseMove(&second);
        Walk(tool, {}, 10);
        EXPECT_EQ(device.captures, help ? 1 : 0) << "a second at rest, help " << help;
        Walk(tool, {}, 10);
        // With the help on, the count stays at 1 through the second second: a scene already kept
        // is not captured again.
        EXPECT_EQ(device.captures, 1) << "two seconds at rest, help " << help;
        scene->StopRealtime();
        scene->FlushQueues(Scene::ListenerEvents::Send);
    }
}

TEST_F(RealtimeToolTest, TheAmbientSoundPlaysOnlyWithVolumeAndASound) {
    struct Case {
        int32_t volume;
        const char* ambient;
        bool plays;
    };
    // Volume and sound are set before the start, and the result is read with no frame in between,
    // so the start itself must make the choice.
    for (const Case c : {Case{100, "Default", true}, Case{0, "Default", false}, Case{100, "None", false}}) {
        Settings* settings = App::Get().GetSettings();
        settings->soundVolume = c.volume;
        settings->ambientSound = c.ambient;
        RealtimeTool* tool = Start();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(!tool->GetAmbientSound().IsNull(), c.plays) << c.volume << " " << c.ambient;
        size_t owned = 0;
        // Counting the scene's effects by owner also catches a second sound, or one left in the
        // scene while the tool's own handle is null.
        for (Effect* effect : scene->GetEffects().GetEffects()) {
            owned += effect->GetOwner() == tool->GetHandle() ? 1 : 0;
        }
        EXPECT_EQ(owned, c.plays ? 1u : 0u);
        scene->StopRealtime();
        scene->FlushQueues(Scene::ListenerEvents::Send);
    }
}

} // namespace
} // namespace fixture
