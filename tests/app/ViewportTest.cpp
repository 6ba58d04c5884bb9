// The viewport in a window of its own: the software device it makes, its client rectangle for the tools,
// one render per frame that waits while the device is lost, input and wheel steps passed to the App's
// active controls, and a close that goes to the main window.
#include "ui/Viewport.h"

#include "app/DeviceBackEnds.h"
#include "core/App.h"
#include "platform/Input.h"
#include "platform/TestDriver.h"
#include "render/Device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ParentWindow final : public Platform::Window {
public:
    int closes = 0;

protected:
    void OnClose() override { ++closes; }
};

// Advances the frame counter without rendering.
class CountingHost final : public App::FrameHost {
public:
    bool CanRunFrame() const override { return true; }
    bool RenderIfDirty() override { return false; }
    bool IsSizingOrMoving() const override { return false; }
};

class InputProbe final : public Control {
public:
    InputProbe() : Control(0, 0) {}
    bool OnLButtonDown(const CursorPoint* point) override {
        clicks.push_back(*point);
        return true;
    }
    bool OnMouseWheel(int32_t lines) override {
        wheel.push_back(lines);
        return true;
    }
    std::vector<CursorPoint> clicks;
    std::vector<int32_t> wheel;
};

class ViewportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::InitWindowing());
        app.SetShuttingDown(false);
        app.GetSwitches().software = true;
        ASSERT_TRUE(parent.CreateTopLevel(nullptr, {0, 0, 320, 240}, Platform::WindowStyle::Visible));
        viewport = std::make_unique<Viewport>(parent, Platform::Rect{0, 0, 320, 240}, GetDeviceBackEnds(), device);
        app.AddActiveControl(&probe);
        app.SetFrameHost(&host);
        app.SetAppActive(true);
    }
    void TearDown() override {
        app.RemoveActiveControl(&probe);
        app.SetFrameHost(nullptr);
        viewport.reset();
        device.reset();
        parent.Destroy();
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

    viewport->Move({0, 0, 3, 0});
    const Platform::Rect rect = viewport->GetClientRectAtLeast8();
    EXPECT_EQ(rect.right, 8);
    EXPECT_EQ(rect.bottom, 8);
}

TEST_F(ViewportTest, RendersOncePerFrameAndKeepsARequestWhileTheDeviceIsLost) {
    Platform::TestDriver::Pump();
    viewport->OnDeviceCheck();
    app.Frame();
    viewport->redrawRequested = true;
    EXPECT_TRUE(viewport->RenderIfDirty());
    viewport->redrawRequested = true;
    EXPECT_FALSE(viewport->RenderIfDirty()) << "a second render in the same frame";

    app.Frame();
    device->OnDeviceLost();
    EXPECT_FALSE(viewport->RenderIfDirty());
    EXPECT_TRUE(viewport->redrawRequested);
    viewport->OnDeviceCheck();
    ASSERT_FALSE(device->IsLost());
    EXPECT_TRUE(viewport->RenderIfDirty());
    EXPECT_FALSE(viewport->redrawRequested);
}

TEST_F(ViewportTest, ClicksReachTheActiveControlsInClientCoordinates) {
    Platform::TestDriver::Click(*viewport, {40, 30});
    ASSERT_EQ(probe.clicks.size(), 1u);
    EXPECT_EQ(probe.clicks[0].x, 40);
    EXPECT_EQ(probe.clicks[0].y, 30);
}

struct WheelCase {
    int32_t lines;
    int32_t delta;
    int32_t steps;
};

class WheelStepsTest : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelStepsTest, StepsFollowTheSystemSetting) {
    EXPECT_EQ(WheelSteps(GetParam().lines, GetParam().delta), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Settings, WheelStepsTest,
                         testing::Values(WheelCase{0, 120, 0}, WheelCase{3, -120, -3}, WheelCase{1, 60, 0},
                                         WheelCase{-1, -120, -10}, WheelCase{-1, 120, 10}, WheelCase{3, 240, 6}));

TEST_F(ViewportTest, AWheelOfNoStepsPassesNothingOn) {
    Platform::SetWheelScrollLines(0);
    Platform::TestDriver::Wheel(*viewport, {10, 10}, 1);
    Platform::TestDriver::Pump();
    EXPECT_TRUE(probe.wheel.empty());

    Platform::SetWheelScrollLines(3);
    Platform::TestDriver::Wheel(*viewport, {10, 10}, -1);
    Platform::TestDriver::Pump();
    EXPECT_EQ(probe.wheel, std::vector<int32_t>{-3});
}

TEST_F(ViewportTest, ClosingTheViewportClosesTheMainWindow) {
    viewport->Send(Platform::MessageKind::Close);
    Platform::TestDriver::Pump();
    EXPECT_TRUE(viewport->IsCreated());
    EXPECT_EQ(parent.closes, 1);
}

} // namespace
