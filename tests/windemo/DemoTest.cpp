// The demonstration window driven like a user would: its button counts clicks made through the test
// driver, a press dragged off the button counts nothing, and the window shows what its children drew.
#include "Demo.h"

#include "platform/window/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Platform;

namespace {

class DemoTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(InitWindowing());
    }
    void SetUp() override {
        ASSERT_TRUE(demo.Create({0, 0, 720, 460}));
        TestDriver::Pump();
    }

    WinDemo::DemoWindow demo;
};

} // namespace

TEST_F(DemoTest, ButtonCountsClicksAndDraggingOffCancels) {
    WinDemo::DemoButton& button = demo.GetButton();
    TestDriver::Click(button, {20, 10});
    TestDriver::Click(button, {30, 12});
    EXPECT_EQ(2, demo.GetClicks());

    // Press, drag off and release: the button lets go without a click, and looks raised again.
    Bitmap raised = TestDriver::ReadPixels(button);
    TestDriver::MouseMove(button, {20, 10});
    TestDriver::MouseDown(button, {20, 10});
    TestDriver::Pump();
    EXPECT_TRUE(button.IsPressed());
    EXPECT_NE(raised.GetPixel(5, 5), TestDriver::ReadPixels(button).GetPixel(5, 5));
    TestDriver::MouseMove(button, {300, 10});
    TestDriver::MouseUp(button, {300, 10});
    TestDriver::Pump();
    EXPECT_EQ(2, demo.GetClicks());
    EXPECT_EQ(nullptr, Window::GetCapture());
    EXPECT_EQ(raised.GetPixel(5, 5), TestDriver::ReadPixels(button).GetPixel(5, 5));
}

TEST_F(DemoTest, MainWindowShowsBackgroundPanelsAndButton) {
    Bitmap shown = TestDriver::ReadPixels(demo);
    ASSERT_EQ((Size{720, 460}), shown.GetSize());
    // The patterned background between the panels, the paper of the text panel inside its border, the
    // sky of the drawing panel and the face of the button.
    uint32_t background = shown.GetPixel(4, 4) & RgbMask;
    EXPECT_TRUE(background == MakeRgb(150, 178, 150) || background == MakeRgb(170, 196, 168));
    EXPECT_EQ(MakeRgb(250, 248, 240), shown.GetPixel(20, 400 - 12) & RgbMask);
    EXPECT_EQ(MakeRgb(220, 236, 246), shown.GetPixel(372, 20) & RgbMask);
    EXPECT_EQ(MakeRgb(236, 240, 232), shown.GetPixel(18, 460 - 46) & RgbMask);
    // The pond in the middle of the drawing panel, where the flower sprite leaves its key colour out.
    EXPECT_EQ(MakeRgb(70, 140, 200), shown.GetPixel(372 + 40, 200) & RgbMask);
}
