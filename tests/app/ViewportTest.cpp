// The viewport in a window of its own: the software device it makes, its client rectangle for the tools,
// one render per frame that waits while the device is lost, input and wheel steps passed to the App's
// active controls, and a close that goes to the main window.
#include "ui/Viewport.h"

#include "ui/RealtimeWin.h"

#include "core/App.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Device.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands for the main window and notes what reaches it. OnClose only counts, so a Close does not
// destroy the window and TearDown still finds it.
class ParentWindow final : public Platform::Window {
public:
    int closes = 0;
    // The activations heard: whether active, and the other window named.
    std::vector<std::pair<bool, Platform::WindowId>> activations;

protected:
    void OnClose() override { ++closes; }
    // A window id of 0 in the record means that no other window was named.
    void OnActivate(bool active, Platform::WindowId other) override { activations.emplace_back(active, other); }
};

// Advances the frame counter without rendering.
class CountingHost final : public App::FrameHost {
public:
    // The host lets every frame run but renders nothing itself, so the tests decide when the
    // viewport draws by calling its RenderIfDirty directly.
    bool CanRunFrame() const override { return true; }
    bool RenderIfDirty() override { return false; }
    bool IsSizingOrMoving() const override { return false; }
};

// Registered as an active control to record the input that gets through. Each handler returns
// true, so the input counts as handled, and points are copied because only a pointer is passed in.
class InputProbe final : public Control {
public:
    InputProbe() : Control(0, 0) {}
    bool OnLButtonDown(const CursorPoint* point) override {
        clicks.push_back(*point);
        return true;
    }
    bool OnRButtonUp(const CursorPoint* point) override {
        rightReleases.push_back(*point);
        return true;
    }
    bool OnMouseWheel(int32_t lines) override {
        wheel.push_back(lines);
        return true;
    }
    bool OnMouseMove(const CursorPoint* point) override {
        moves.push_back(*point);
        return true;
    }
    bool OnKeyDown(int32_t key) override {
        keys.push_back(key);
        return true;
    }
    std::vector<CursorPoint> clicks;
    std::vector<CursorPoint> rightReleases;
    std::vector<CursorPoint> moves;
    std::vector<int32_t> wheel;
    std::vector<int32_t> keys;
};

// SetClock is given plain functions, which cannot capture anything, so the test's time has to live
// outside the fixture. It moves only when a test assigns it.
uint32_t s_clock = 0;
uint32_t ReadTestClock() { return s_clock; }
void NoWait(uint32_t) {}

class ViewportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::InitWindowing());
        // The App is shared by the tests of the process, so the flags the viewport depends on are
        // set here and not taken as found.
        app.SetShuttingDown(false);
        // Has to come before the viewport is made, because its constructor is what creates the
        // device.
        app.GetSwitches().software = true;
        ASSERT_TRUE(parent.CreateTopLevel(nullptr, {0, 0, 320, 240}, Platform::WindowStyle::Visible));
        // The constructor receives the fixture's empty device pointer and fills it: the fixture
        // owns the device, the viewport makes it.
        viewport = std::make_unique<Viewport>(parent, Platform::Rect{0, 0, 320, 240}, GetDeviceBackEnds(), device);
        app.AddActiveControl(&probe);
        app.SetFrameHost(&host);
        app.SetAppActive(true);
    }
    void TearDown() override {
        // The App holds pointers to the probe and the host, both members of this fixture, so they
        // are taken out before the fixture goes.
        app.RemoveActiveControl(&probe);
        app.SetFrameHost(nullptr);
        app.SetClock(nullptr, nullptr, nullptr);
        // Torn down in the reverse order of use: the viewport works with the device and sits in
        // the parent window, so it goes first.
        viewport.reset();
        device.reset();
        parent.Destroy();
        // The wheel setting is global and one test changes it to 0; the other tests count on 3
        // lines for a notch.
        Platform::SetWheelScrollLines(3);
        app.GetSwitches().software = false;
    }

    App& app = App::Get();
    ParentWindow parent;
    std::unique_ptr<Device> device;
    std::unique_ptr<Viewport> viewport;
    CountingHost host;
    InputProbe probe;
};

TEST_F(ViewportTest, MakesTheSoftwareDeviceAndReportsAtLeastEightPixels) {
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Device::GetCurrent(), device.get());
    EXPECT_TRUE(device->IsSoftware());
    EXPECT_TRUE(viewport->GetViewWindow().HasDevice());

    // Each side is raised by itself: a view 3 wide and 0 high is reported as 8 by 8, so even an
    // empty view has a size.
    viewport->Move({0, 0, 3, 0});
    const Platform::Rect rect = viewport->GetClientRectAtLeast8();
    EXPECT_EQ(rect.right, 8);
    EXPECT_EQ(rect.bottom, 8);
}

TEST_F(ViewportTest, RendersOncePerFrameAndKeepsARequestWhileTheDeviceIsLost) {
    Platform::TestDriver::Pump();
    viewport->OnDeviceCheck();
    // Begins a new frame, so that the first render below is not refused as the second of an
    // earlier one.
    app.Frame();
    viewport->redrawRequested = true;
    EXPECT_TRUE(viewport->RenderIfDirty());
    // This request is refused but not set again below, so it is the one that has to survive into
    // the next frame and through the lost device.
    viewport->redrawRequested = true;
    EXPECT_FALSE(viewport->RenderIfDirty()) << "a second render in the same frame";

    app.Frame();
    device->OnDeviceLost();
    EXPECT_FALSE(viewport->RenderIfDirty());
    EXPECT_TRUE(viewport->redrawRequested);
    // The check brings the device back. The render then succeeds without another Frame, which
    // shows that the attempt on the lost device did not use up this frame's render.
    viewport->OnDeviceCheck();
    ASSERT_FALSE(device->IsLost());
    EXPECT_TRUE(viewport->RenderIfDirty());
    EXPECT_FALSE(viewport->redrawRequested);
}

// Two seconds after its last render, an idle view lets its device give back what it keeps for the next
// frames, once until it renders again; a view that renders now and then keeps it.
TEST_F(ViewportTest, AViewIdleForAWhileLetsItsDeviceGiveBackItsRoomOnce) {
    DeviceFactories factories;
    factories.software = [](const DeviceHooks&) -> std::unique_ptr<Device> {
        auto recording = std::make_unique<TestDevice>();
        recording->software = true;
        return recording;
    };
    // Replaces what SetUp made, the viewport before its device. The same members are filled again,
    // so TearDown clears these too.
    viewport.reset();
    device.reset();
    viewport = std::make_unique<Viewport>(parent, Platform::Rect{0, 0, 320, 240}, factories, device);
    ASSERT_NE(device, nullptr);
    // The cast holds because the software factory above is the one that made the device, and it
    // returns a TestDevice.
    const TestDevice& recorded = static_cast<const TestDevice&>(*device);
    app.SetClock(ReadTestClock, NoWait, NoWait);
    Platform::TestDriver::Pump();
    viewport->OnDeviceCheck();
    struct Step {
        uint32_t at;
        bool redraw;
        int releases; // asked of the device so far
    };
    // The limit counts from the last render and includes its end: after the render at 4000, 5999
    // is 1999 ms and releases nothing, 6000 is 2000 ms and does. The render at 9500 arms it again,
    // and those at 10500 and 11500 move the start, so 13000 is too early with 1500 ms and 13500 is
    // due.
    const Step steps[] = {
        {1000, false, 0},                                       // nothing drawn yet
        {4000, true, 0},                                        // the first render
        {5000, false, 0},  {5999, false, 0},  {6000, false, 1}, // two seconds idle
        {9000, false, 1},                                       // once only
        {9500, true, 1},   {10500, true, 1},  {11500, true, 1},
        {13000, false, 1}, {13500, false, 2}, // two seconds after the last of several renders
    };
    for (const Step& step : steps) {
        s_clock = step.at;
        // Each step needs a frame of its own, as the viewport renders once per frame. The clock is
        // set first, so the frame already runs at the step's time.
        app.Frame();
        viewport->redrawRequested = step.redraw;
        EXPECT_EQ(viewport->RenderIfDirty(), step.redraw) << "at " << step.at;
        // The recorded calls add up over the whole test, so the table holds running totals.
        EXPECT_EQ(recorded.CallsStartingWith("ReleaseIdleRoom").size(), size_t(step.releases)) << "at " << step.at;
    }
}

TEST_F(ViewportTest, ClicksReachTheActiveControlsInClientCoordinates) {
    Platform::TestDriver::Click(*viewport, {40, 30});
    ASSERT_EQ(probe.clicks.size(), 1u);
    EXPECT_EQ(probe.clicks[0].x, 40);
    EXPECT_EQ(probe.clicks[0].y, 30);
}

struct WheelCase {
    // The system's lines per notch; -1 is a special setting, not a backward count.
    int32_t lines;
    int32_t delta;
    int32_t steps;
};

class WheelStepsTest : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelStepsTest, StepsFollowTheSystemSetting) {
    EXPECT_EQ(WheelSteps(GetParam().lines, GetParam().delta), GetParam().steps);
}

// The results follow lines times delta divided by 120, with the fraction dropped: 3 lines and 240
// give 6, while 1 line and 60 give 0. A setting of -1 counts as 10 lines, and the sign comes from
// the delta alone.
INSTANTIATE_TEST_SUITE_P(Settings, WheelStepsTest,
                         testing::Values(WheelCase{0, 120, 0}, WheelCase{3, -120, -3}, WheelCase{1, 60, 0},
                                         WheelCase{-1, -120, -10}, WheelCase{-1, 120, 10}, WheelCase{3, 240, 6}));

TEST_F(ViewportTest, AWheelOfNoStepsPassesNothingOn) {
    // With 0 lines the result is no steps, and the controls must then not be called at all, not
    // called with 0.
    Platform::SetWheelScrollLines(0);
    Platform::TestDriver::Wheel(*viewport, {10, 10}, 1);
    Platform::TestDriver::Pump();
    EXPECT_TRUE(probe.wheel.empty());

    Platform::SetWheelScrollLines(3);
    Platform::TestDriver::Wheel(*viewport, {10, 10}, -1);
    Platform::TestDriver::Pump();
    // The list holds just the -3 of the second notch, so nothing from the first arrived late
    // either.
    EXPECT_EQ(probe.wheel, std::vector<int32_t>{-3});
}

TEST_F(ViewportTest, ClosingTheViewportClosesTheMainWindow) {
    viewport->Send(Platform::MessageKind::Close);
    Platform::TestDriver::Pump();
    // The Close is passed on to the parent and the viewport's own window stays; whether anything
    // is destroyed is left to the main window.
    EXPECT_TRUE(viewport->IsCreated());
    EXPECT_EQ(parent.closes, 1);
}

// ---- The full-screen window ----

TEST_F(ViewportTest, FullScreenPresentsIntoTheRealtimeWindowOverTheScreen) {
    // The window is made together with the viewport and kept hidden. Switching to full screen and
    // back only shows and hides it, and its owner is the main window, not the viewport.
    RealtimeWin* window = viewport->GetRealtimeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsCreated());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(device->GetFullscreenWindow(), window);
    EXPECT_EQ(window->GetOwner(), &parent);
    EXPECT_EQ(window->GetStyle() & Platform::WindowStyle::Caption, 0u);

    device->SetFullscreen(true);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetWindowRect(), Platform::GetScreenRect());
    device->SetFullscreen(false);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ViewportTest, TheRealtimeWindowPassesInputOnAndIgnoresMovesWhileInactive) {
    RealtimeWin* window = viewport->GetRealtimeWindow();
    device->SetFullscreen(true);
    // Key presses go to the window that has the focus, so without this the 'W' below would not
    // reach it.
    window->SetFocus();
    Platform::TestDriver::Pump();
    Platform::TestDriver::Click(*window, {50, 60});
    // The press with a count of 2 has to arrive as a further OnLButtonDown, which is why two
    // clicks are expected and the second one lies at 80.
    Platform::TestDriver::MouseDown(*window, {70, 80}, Platform::MouseButton::Left, 2);
    Platform::TestDriver::MouseUp(*window, {70, 80});
    Platform::TestDriver::Click(*window, {5, 6}, Platform::MouseButton::Right);
    Platform::TestDriver::Wheel(*window, {10, 10}, 1);
    Platform::TestDriver::KeyDown('W');
    Platform::TestDriver::KeyUp('W');
    Platform::TestDriver::Pump();
    ASSERT_EQ(probe.clicks.size(), 2u);
    EXPECT_EQ(probe.clicks[0].x, 50);
    EXPECT_EQ(probe.clicks[1].y, 80);
    ASSERT_EQ(probe.rightReleases.size(), 1u);
    EXPECT_EQ(probe.wheel, std::vector<int32_t>{3});
    EXPECT_EQ(probe.keys, std::vector<int32_t>{'W'});
    EXPECT_FALSE(probe.moves.empty());

    probe.moves.clear();
    // While the App is inactive only the moves are held back; the click at 91 still gets through
    // and makes three.
    app.SetAppActive(false);
    Platform::TestDriver::MouseMove(*window, {90, 90});
    Platform::TestDriver::Pump();
    EXPECT_TRUE(probe.moves.empty());
    Platform::TestDriver::Click(*window, {91, 91});
    EXPECT_EQ(probe.clicks.size(), 3u);
    app.SetAppActive(true);
    Platform::TestDriver::MouseMove(*window, {92, 92});
    Platform::TestDriver::Pump();
    ASSERT_FALSE(probe.moves.empty());
    EXPECT_EQ(probe.moves.back().x, 92);
    device->SetFullscreen(false);
}

TEST_F(ViewportTest, AltWithAKeyLeavesFullScreenAndMinimisesAltAloneDoesNot) {
    RealtimeWin* window = viewport->GetRealtimeWindow();
    device->SetFullscreen(true);
    window->SetFocus();
    Platform::TestDriver::Pump();
    Platform::TestDriver::KeyDown(Platform::Key::Alt);
    Platform::TestDriver::Pump();
    EXPECT_TRUE(device->IsFullscreen());
    // Alt alone is passed on like other keys and leaves the screen as it is.
    EXPECT_EQ(probe.keys, std::vector<int32_t>{Platform::Key::Alt});
    Platform::TestDriver::KeyDown(Platform::Key::Tab);
    Platform::TestDriver::Pump();
    Platform::TestDriver::KeyUp(Platform::Key::Tab);
    Platform::TestDriver::KeyUp(Platform::Key::Alt);
    Platform::TestDriver::Pump();
    EXPECT_FALSE(device->IsFullscreen());
    EXPECT_TRUE(parent.IsMinimized());
    // The Tab that ends full screen is used up by the window, so the probe still holds only the
    // Alt from before.
    EXPECT_EQ(probe.keys, std::vector<int32_t>{Platform::Key::Alt});
    // The test has left the parent minimised, so it is restored before the teardown.
    parent.Show(Platform::ShowMode::Restore);
}

// A window manager moves the focus in two steps, and names no window on the way: the main window hears
// the full-screen window's activation as its own, so that it knows when the user switches away from it.
TEST_F(ViewportTest, TheRealtimeWindowsActivationReachesTheMainWindow) {
    RealtimeWin* window = viewport->GetRealtimeWindow();
    device->SetFullscreen(true);
    // The parent gets the focus first and its record is then emptied, so the list below holds only
    // what the change of focus brings.
    Platform::TestDriver::GiveFocus(parent);
    Platform::TestDriver::Pump();
    parent.activations.clear();
    Platform::TestDriver::TakeFocus(parent);
    Platform::TestDriver::GiveFocus(*window);
    Platform::TestDriver::Pump();
    using Heard = std::vector<std::pair<bool, Platform::WindowId>>;
    // The first entry is the parent's own loss of the focus, the second the full-screen window's
    // gain passed on to it. Both name window 0, since the focus went through no window in between.
    EXPECT_EQ(parent.activations, (Heard{{false, 0}, {true, 0}}));
    EXPECT_EQ(Platform::Window::GetActive(), window);
    Platform::TestDriver::TakeFocus(*window);
    Platform::TestDriver::Pump();
    // The loss is passed on as well. Without it the main window would go on believing that the
    // program is active after the user has left it.
    EXPECT_EQ(parent.activations.back(), (std::pair<bool, Platform::WindowId>{false, 0}));
    device->SetFullscreen(false);
}

TEST_F(ViewportTest, ClosingTheRealtimeWindowOutsideTheWalkthroughKeepsIt) {
    RealtimeWin* window = viewport->GetRealtimeWindow();
    // Differs from a Close on the viewport: here the window stays and the main window hears
    // nothing.
    window->Send(Platform::MessageKind::Close);
    Platform::TestDriver::Pump();
    EXPECT_TRUE(window->IsCreated());
    EXPECT_EQ(parent.closes, 0);
}

} // namespace
