// The skinned slider: the value a point stands for, dragging, presses that move nothing, the arrows'
// steps and their repeat with a clock of the test's own, and the hover timer that shows the arrows.
#include "ui/SkinSlider.h"

#include "BarsTestSupport.h"
#include "platform/window/Input.h"
#include "ui/UIClock.h"

using Platform::Point;
using Platform::Rect;
using Platform::TestDriver::MouseDown;
using Platform::TestDriver::MouseMove;
using Platform::TestDriver::MouseUp;

namespace {

int64_t s_now = 0;
int64_t FakeClock() { return s_now; }

struct Change {
    int32_t value;
    bool notFinal;
};

class RecordingSlider : public SkinSlider {
public:
    std::vector<Change> changes;

protected:
    void Notify(int32_t position, bool notFinal) override { changes.push_back({position, notFinal}); }
};

class SkinSliderTest : public bars::BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        s_now = 1000;
        SetUIClock(FakeClock);
    }
    void TearDown() override {
        SetUIClock(nullptr);
        BarsTest::TearDown();
    }
    // Sends the window one timer message, as the loop would.
    static void Tick(Platform::Window& window, uint32_t id) { window.Send(Platform::MessageKind::Timer, id); }
};

} // namespace

TEST_F(SkinSliderTest, MapsPointsOfA133PixelSliderOntoTheRange) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, true));
    struct Case {
        int32_t x;
        int32_t value;
    };
    for (const Case& c : {Case{16, 0}, Case{66, 50}, Case{116, 100}, Case{0, 0}, Case{-40, 0}, Case{132, 100},
                          Case{400, 100}, Case{17, 1}}) {
        EXPECT_EQ(c.value, slider.ValueAt(c.x)) << c.x;
    }
    slider.SetMaximum(3);
    EXPECT_EQ(2, slider.ValueAt(66 + 1));
    EXPECT_EQ(3, slider.ValueAt(116));
    // Too narrow for a track: every point is 0.
    for (int width : {33, 20, 0}) {
        RecordingSlider narrow;
        ASSERT_TRUE(narrow.Create(main, {10, 40, 10 + width, 56}, 102, true));
        EXPECT_EQ(0, narrow.ValueAt(0));
        EXPECT_EQ(0, narrow.ValueAt(30));
    }
}

TEST_F(SkinSliderTest, ADragReportsEveryChangeAndTheReleaseOnce) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, true));
    MouseMove(slider, {66, 8});
    MouseDown(slider, {66, 8});
    MouseMove(slider, {76, 8});
    MouseMove(slider, {76, 9}); // the same value: nothing
    MouseUp(slider, {76, 9});
    Pump();
    ASSERT_EQ(3u, slider.changes.size());
    EXPECT_EQ(50, slider.changes[0].value);
    EXPECT_TRUE(slider.changes[0].notFinal);
    EXPECT_EQ(60, slider.changes[1].value);
    EXPECT_EQ(60, slider.changes[2].value);
    EXPECT_FALSE(slider.changes[2].notFinal);
    EXPECT_FALSE(slider.IsDragging());
}

TEST_F(SkinSliderTest, APressThatDoesNotMoveTheThumbReportsNothing) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, true));
    slider.SetValue(50);
    MouseMove(slider, {66, 8});
    MouseDown(slider, {66, 8});
    MouseUp(slider, {66, 8});
    Pump();
    EXPECT_TRUE(slider.changes.empty());
    // Moved away and back: the value changed during the press, so the release reports it.
    MouseDown(slider, {66, 8});
    MouseMove(slider, {90, 8});
    MouseMove(slider, {66, 8});
    MouseUp(slider, {66, 8});
    Pump();
    ASSERT_EQ(3u, slider.changes.size());
    EXPECT_EQ(50, slider.changes.back().value);
    EXPECT_FALSE(slider.changes.back().notFinal);
}

TEST_F(SkinSliderTest, ArrowsStepOnReleaseAndPastTheRangeWithoutClamping) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, false));
    slider.SetValue(0);
    SkinSliderArrow& left = slider.GetArrow(1);
    left.Show(Platform::ShowMode::ShowNoActivate);
    MouseMove(left, {4, 4});
    MouseDown(left, {4, 4});
    MouseUp(left, {4, 4});
    Pump();
    ASSERT_EQ(1u, slider.changes.size());
    EXPECT_EQ(-1, slider.GetValue());
    EXPECT_FALSE(slider.changes[0].notFinal);
    slider.SetValue(100);
    slider.Step(2, false);
    EXPECT_EQ(101, slider.GetValue());

    RecordingSlider clamped;
    ASSERT_TRUE(clamped.Create(main, {10, 40, 143, 56}, 102, true));
    clamped.Step(1, false);
    EXPECT_EQ(0, clamped.GetValue());
    ASSERT_EQ(1u, clamped.changes.size()); // told even when the value stayed
}

TEST_F(SkinSliderTest, AHeldArrowRepeatsAfterItsDelay) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, true));
    slider.SetValue(50);
    SkinSliderArrow& right = slider.GetArrow(2);
    right.Show(Platform::ShowMode::ShowNoActivate);
    MouseMove(right, {4, 4});
    MouseDown(right, {4, 4});
    Pump();
    ASSERT_TRUE(right.IsPressed());
    // Ticks every 31 ms from the press at 1000: the first step at the first tick more than 200 ms
    // after the press, then one at every tick more than 30 ms after the step before.
    std::vector<int64_t> stepTimes;
    for (int64_t t = 1031; t <= 1341; t += 31) {
        s_now = t;
        const size_t before = slider.changes.size();
        Tick(right, 1);
        if (slider.changes.size() > before) {
            stepTimes.push_back(t);
            EXPECT_TRUE(slider.changes.back().notFinal);
        }
    }
    EXPECT_EQ((std::vector<int64_t>{1217, 1248, 1279, 1310, 1341}), stepTimes);
    MouseUp(right, {4, 4});
    Pump();
    EXPECT_FALSE(slider.changes.back().notFinal);
    EXPECT_EQ(56, slider.GetValue());
    // A tick exactly 30 ms after a step does not step yet.
    MouseDown(right, {4, 4});
    Pump();
    s_now += 201;
    Tick(right, 1);
    const size_t steps = slider.changes.size();
    s_now += 30;
    Tick(right, 1);
    EXPECT_EQ(steps, slider.changes.size());
    MouseUp(right, {4, 4});
    Pump();
}

TEST_F(SkinSliderTest, TheHoverTimerShowsTheArrowsOnlyWhileTheCursorIsOver) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, true));
    MouseMove(main, {60, 15});
    Pump();
    Tick(slider, SkinSlider::HoverTimerId);
    EXPECT_TRUE(slider.AreArrowsShown());
    EXPECT_TRUE(slider.GetArrow(1).IsVisible());
    // While a window holds the mouse, nothing changes.
    MouseMove(main, {400, 300});
    Pump();
    main.SetCapture();
    Tick(slider, SkinSlider::HoverTimerId);
    EXPECT_TRUE(slider.AreArrowsShown());
    Platform::Window::ReleaseCapture();
    Tick(slider, SkinSlider::HoverTimerId);
    EXPECT_FALSE(slider.AreArrowsShown());
    EXPECT_FALSE(slider.GetArrow(2).IsVisible());
}

TEST_F(SkinSliderTest, ADisabledSliderShowsNoThumb) {
    RecordingSlider slider;
    ASSERT_TRUE(slider.Create(main, {10, 10, 143, 26}, 101, true));
    slider.SetValue(50);
    const Platform::Bitmap enabled = Shown(slider);
    slider.Enable(false);
    const Platform::Bitmap disabled = Shown(slider);
    // The thumb's centre at 50 is x = 66.
    EXPECT_NE(enabled.GetPixel(66, 8), disabled.GetPixel(66, 8));
    EXPECT_EQ(enabled.GetPixel(130, 8), disabled.GetPixel(130, 8));
}
