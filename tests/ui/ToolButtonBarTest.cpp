// Tool-button bars: the layout from the cell size and the interface font, pressing and releasing with
// the mouse capture, hover, the checked and disabled states and what each state shows.
#include "ui/ToolButtonBar.h"

#include "BarsTestSupport.h"
#include "platform/font/Font.h"
#include "platform/system/Clock.h"
#include "platform/widgets/ToolTip.h"
#include "platform/window/Input.h"

using Platform::Point;
using Platform::Rect;
using Platform::Size;
using Platform::TestDriver::MouseDown;
using Platform::TestDriver::MouseMove;
using Platform::TestDriver::MouseUp;

namespace {

// The four pictures are members of the fixture and so outlive the bars, which are locals of the
// test bodies. MakeBar hands them to each bar by reference, so they have to be loaded first.
class ToolButtonBarTest : public bars::BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        SetString(1300, "Move\nMove the selection\nDrag an object to move it");
        SetString(1302, "Scale\nScale the selection");
        SetString(1305, "Orbit");
        face = std::make_unique<SkinBitmap>(2070, std::string(), 0);
        faceMask = std::make_unique<SkinBitmap>(2129, std::string(), 0);
        icons = std::make_unique<SkinBitmap>(2128, std::string(), 0);
        iconMask = std::make_unique<SkinBitmap>(2130, std::string(), 0);
        // The layout test counts on cells 36 pixels high, so a face of another height stops the
        // test here.
        ASSERT_EQ(36, face->Height());
    }

    // Move, an empty cell, Scale and Orbit.
    std::unique_ptr<ToolButtonBar> MakeBar(bool vertical = false, Point position = {20, 40}) {
        // The -1 leaves a cell without a button, so button indexes and cell positions drift apart:
        // Scale is button 1 in cell 2, and Orbit is button 2 in cell 3. No string is set for 1301,
        // as nothing shows it.
        const std::vector<ToolButtonItem> items{{1300, 29}, {1301, -1}, {1302, 25}, {1305, 16}};
        auto bar =
            std::make_unique<ToolButtonBar>(main, items, *face, *faceMask, *icons, *iconMask, 39, vertical, position);
        bar->Show(Platform::ShowMode::Show);
        Pump();
        return bar;
    }

    // The pixels a button shows now.
    Platform::Bitmap Cell(ToolButtonBar& bar, int index) {
        // Takes the whole bar's picture and cuts out the button's rectangle. Dropping the top byte
        // lets Same compare colours alone.
        Platform::Bitmap shown = Shown(bar);
        const Rect cell = bar.GetButtonRect(index);
        Platform::Bitmap out(cell.Width(), cell.Height());
        for (int y = 0; y < cell.Height(); ++y) {
            for (int x = 0; x < cell.Width(); ++x) {
                out.SetPixel(x, y, shown.GetPixel(cell.left + x, cell.top + y) & Platform::RgbMask);
            }
        }
        return out;
    }
    // An exact comparison: one pixel of another colour makes the pictures differ.
    static bool Same(const Platform::Bitmap& a, const Platform::Bitmap& b) {
        return a.GetSize() == b.GetSize() && a.GetImage().pixels == b.GetImage().pixels;
    }
    static Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Half the font's character width, multiplied first and rounded down: a width of 7 gives 14 /
    // 4 = 3. It depends on the fixture's font, so the expected layout follows whatever font the
    // machine supplies.
    int Spacing() const { return Platform::FontCharSize(*font).width * 2 / 4; }

    std::unique_ptr<SkinBitmap> face, faceMask, icons, iconMask;
};

} // namespace

TEST_F(ToolButtonBarTest, LaysOutCellsFromTheCellSizeAndTheFont) {
    const int d = Spacing();
    // With a gap of 0 the expected rectangles would no longer show whether the gaps were applied
    // at all.
    ASSERT_GT(d, 0);
    const int e = 2 * d;
    struct Case {
        bool vertical;
        Size size;
        Point first;
        Point step;
    };
    // With d = 3 the horizontal bar is 3 + 4 * 42 = 171 by 42. Its first cell is at (6, 3) and its
    // fourth at x = 6 + 3 * 42 = 132, so that one ends at 171, flush with the bar's right edge.
    // The vertical bar is 45 by 159, and its fourth cell runs from y = 123 to 159.
    const Case cases[] = {
        {false, {d + 4 * (d + 39), 36 + e}, {e, d}, {d + 39, 0}},
        {true, {39 + e, d + 4 * (36 + d)}, {e, e}, {0, d + 36}},
    };
    for (const Case& c : cases) {
        auto bar = MakeBar(c.vertical, {20, 40});
        EXPECT_EQ((Rect::FromSize({20, 40}, c.size)), bar->GetRectInParent()) << c.vertical;
        // The empty cell makes no button but still takes its place.
        ASSERT_EQ(3, bar->GetButtonCount());
        // Maps a button's index to its cell; cell 1 is the empty one.
        const int cellOf[3] = {0, 2, 3};
        const int32_t commands[3] = {1300, 1302, 1305};
        for (int i = 0; i < 3; ++i) {
            const Point at = c.first + Point{c.step.x * cellOf[i], c.step.y * cellOf[i]};
            EXPECT_EQ((Rect::FromSize(at, {39, 36})), bar->GetButtonRect(i)) << c.vertical << " button " << i;
            EXPECT_EQ(commands[i], bar->GetButtonCommand(i));
        }
        EXPECT_TRUE(bar->HasToolTips());
    }
}

TEST_F(ToolButtonBarTest, ReleaseSendsOnlyOverThePressedButton) {
    auto bar = MakeBar();
    const Point move = Centre(bar->GetButtonRect(0));
    const Point scale = Centre(bar->GetButtonRect(1));

    MouseDown(*bar, move);
    Pump();
    EXPECT_EQ(0, bar->GetPressedIndex());
    EXPECT_EQ(bar.get(), Platform::Window::GetCapture());
    // The release lands on an enabled button, yet neither command may be sent: the press belongs
    // to the button it began on.
    MouseMove(*bar, scale); // off the pressed button, onto another
    MouseUp(*bar, scale);
    Pump();
    EXPECT_TRUE(main.commands.empty()) << "released off the pressed button";
    EXPECT_EQ(-1, bar->GetPressedIndex());
    EXPECT_EQ(nullptr, Platform::Window::GetCapture());

    // Leaving the bar does not cancel a press. The capture keeps the bar informed, and coming back
    // before the release still counts as a click.
    MouseDown(*bar, move);
    MouseMove(*bar, {move.x, 200}); // off the bar altogether
    MouseMove(*bar, move);          // and back
    MouseUp(*bar, move);
    Pump();
    ASSERT_EQ(1u, main.commands.size());
    EXPECT_EQ(1300, main.commands[0].id);
    EXPECT_EQ(bar->GetId(), main.commands[0].source);

    // Losing the capture while pressed forgets the press: the release sends nothing.
    MouseDown(*bar, scale);
    Pump();
    // The capture is taken and given up again at once, so at the release no window holds it. The
    // press must already have been forgotten when the capture was lost.
    main.SetCapture();
    Platform::Window::ReleaseCapture();
    MouseUp(*bar, scale);
    Pump();
    EXPECT_EQ(-1, bar->GetPressedIndex());
    // The one command is still the one from the completed click above.
    EXPECT_EQ(1u, main.commands.size());
}

TEST_F(ToolButtonBarTest, EachStateShowsItsImage) {
    auto bar = MakeBar();
    const Point orbit = Centre(bar->GetButtonRect(2));
    // Taken before any mouse input, as the reference for the states that follow.
    const Platform::Bitmap normal = Cell(*bar, 2);
    MouseMove(*bar, orbit);
    Pump();
    EXPECT_EQ(2, bar->GetHoverIndex());
    const Platform::Bitmap hovered = Cell(*bar, 2);
    MouseDown(*bar, orbit);
    const Platform::Bitmap pressed = Cell(*bar, 2);
    MouseUp(*bar, orbit);
    // Moves off Orbit, so the next picture shows neither hover nor press.
    MouseMove(*bar, {2, 2});
    Pump();
    EXPECT_TRUE(Same(normal, Cell(*bar, 2)));
    bar->SetChecked(1305, ToolButtonBar::Checked);
    EXPECT_EQ(ToolButtonBar::Checked, bar->GetState(1305));
    const Platform::Bitmap checked = Cell(*bar, 2);
    bar->SetChecked(1305, ToolButtonBar::Disabled);
    const Platform::Bitmap disabled = Cell(*bar, 2);
    EXPECT_FALSE(Same(normal, hovered));
    EXPECT_FALSE(Same(normal, pressed));
    EXPECT_FALSE(Same(hovered, pressed));
    EXPECT_TRUE(Same(pressed, checked)) << "checked looks pressed";
    // The checked picture is left out because it equals the pressed one.
    for (const Platform::Bitmap* other : {&normal, &hovered, &pressed}) {
        EXPECT_FALSE(Same(disabled, *other));
    }
}

TEST_F(ToolButtonBarTest, DisabledButtonIgnoresTheMouseUntilCleared) {
    auto bar = MakeBar();
    const Point orbit = Centre(bar->GetButtonRect(2));
    const Platform::Bitmap normal = Cell(*bar, 2);
    // A second button gets another state, so that ClearChecked below has to reset both a checked
    // and a disabled button.
    bar->SetChecked(1300, ToolButtonBar::Checked);
    bar->SetChecked(1305, ToolButtonBar::Disabled);
    const Platform::Bitmap disabled = Cell(*bar, 2);
    MouseMove(*bar, orbit);
    Pump();
    EXPECT_EQ(-1, bar->GetHoverIndex()) << "a disabled button is not hovered";
    MouseDown(*bar, orbit);
    MouseUp(*bar, orbit);
    Pump();
    EXPECT_EQ(-1, bar->GetPressedIndex());
    EXPECT_TRUE(main.commands.empty()) << "a disabled button cannot be pressed";
    EXPECT_TRUE(Same(disabled, Cell(*bar, 2)));

    // Clears the disabled state as well as the checked one, for all buttons at once.
    bar->ClearChecked();
    EXPECT_EQ(ToolButtonBar::Normal, bar->GetState(1300));
    EXPECT_EQ(ToolButtonBar::Normal, bar->GetState(1305));
    // The cursor is still over Orbit from the earlier moves. Without moving away, the picture
    // could show the hover look and differ from the normal one.
    MouseMove(*bar, {2, 2});
    Pump();
    EXPECT_TRUE(Same(normal, Cell(*bar, 2)));
    Platform::TestDriver::Click(*bar, orbit);
    ASSERT_EQ(1u, main.commands.size());
    EXPECT_EQ(1305, main.commands[0].id);

    // Disabled while held down: the release sends nothing.
    MouseDown(*bar, orbit);
    Pump();
    // The state changes between press and release, so it must be honoured at the release too. The
    // count stays at the 1 from the click above.
    bar->SetChecked(1305, ToolButtonBar::Disabled);
    MouseUp(*bar, orbit);
    Pump();
    EXPECT_EQ(1u, main.commands.size());
}

// The hover timer picks up the cursor wherever it is, unless a window holds the capture; a disabled
// button under it is not hovered.
TEST_F(ToolButtonBarTest, HoverTimerFollowsTheCursor) {
    auto bar = MakeBar();
    // Sends the timer message straight to the bar, so the test does not wait for the real timer.
    auto tick = [&] { bar->Send(Platform::MessageKind::Timer, 1); };
    // Places the cursor in screen coordinates. No Pump follows, so the hover has to come from the
    // tick reading the cursor's position.
    Platform::SetCursorPos(bar->ClientToScreen(Centre(bar->GetButtonRect(1))));
    tick();
    EXPECT_EQ(1, bar->GetHoverIndex());
    // This point is outside the bar. The first tick leaves the hover alone because the main window
    // holds the capture; the second, after the release, clears it.
    Platform::SetCursorPos(bar->ClientToScreen(Point{-30, -30}));
    main.SetCapture();
    tick();
    EXPECT_EQ(1, bar->GetHoverIndex()) << "another window holds the capture";
    Platform::Window::ReleaseCapture();
    tick();
    EXPECT_EQ(-1, bar->GetHoverIndex());
    bar->SetChecked(1305, ToolButtonBar::Disabled);
    Platform::SetCursorPos(bar->ClientToScreen(Centre(bar->GetButtonRect(2))));
    tick();
    EXPECT_EQ(-1, bar->GetHoverIndex());
}

// A greyed button still says what it is: its tip shows as an enabled button's does.
TEST_F(ToolButtonBarTest, ADisabledButtonShowsItsTip) {
    auto bar = MakeBar();
    bar->SetChecked(1305, ToolButtonBar::Disabled);
    // The loop below calls through this pointer, so a bar without a tip stops the test here.
    ASSERT_NE(bar->GetToolTip(), nullptr);
    MouseMove(*bar, Centre(bar->GetButtonRect(2)));
    Pump();
    EXPECT_EQ(-1, bar->GetHoverIndex()) << "no hover look";
    bool shown = false;
    // The tip appears after a delay, so this polls, handling messages in each round, and stops as
    // soon as the tip shows. Giving up after 200 rounds of 5 ms allows it about a second or more.
    for (int i = 0; i < 200 && !shown; ++i) {
        Pump();
        Platform::SleepMs(5);
        shown = bar->GetToolTip()->IsShown();
    }
    ASSERT_TRUE(shown);
    // The string of 1305 has no newline, so the whole of it is the tip.
    EXPECT_EQ(bar->GetToolTip()->GetShownText(), "Orbit");
}
