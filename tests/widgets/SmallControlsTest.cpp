// Tool tips (delay, tools by rectangle, relayed mouse input), the drop-list combo box, the list box and
// the trackbar, driven through the test driver.
#include "platform/widgets/ToolTip.h"

#include "platform/system/Clock.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Trackbar.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Input.h"
#include "WidgetTestSupport.h"

using namespace Platform;
using namespace WidgetTest;

namespace {

// A window that hands its mouse input to a tool tip, as a tool bar would.
class Relaying : public Window {
public:
    ToolTip* tip = nullptr;

protected:
    int64_t Relay(const MouseEvent& e, MessageKind kind) {
        Message m(GetId(), kind);
        m.point = e.point;
        tip->RelayEvent(m);
        return 0;
    }
    void OnMouseMove(const MouseEvent& e) override { Relay(e, MessageKind::MouseMove); }
    void OnLButtonDown(const MouseEvent& e) override { Relay(e, MessageKind::LButtonDown); }
};

using SmallControlsTest = WidgetFixture;

// Pumps until a condition holds or a second has passed.
template <typename Condition> bool PumpUntil(Condition condition) {
    for (int i = 0; i < 200 && !condition(); ++i) {
        TestDriver::Pump();
        SleepMs(5);
    }
    return condition();
}

TEST_F(SmallControlsTest, ToolTipShowsAfterItsDelayForTheToolUnderTheMouse) {
    ToolTip tip;
    ASSERT_TRUE(tip.Create(host));
    Relaying bar;
    bar.tip = &tip;
    ASSERT_TRUE(bar.CreateChild(host, {0, 0, 200, 40}, 1, WindowStyle::Visible));
    tip.AddTool(bar, {0, 0, 40, 40}, "Move");
    tip.AddTool(bar, {40, 0, 80, 40}, "Rotate");
    tip.SetDelay(30);

    TestDriver::MouseMove(bar, {10, 10});
    TestDriver::Pump();
    EXPECT_TRUE(tip.IsWaiting());
    EXPECT_FALSE(tip.IsShown());
    ASSERT_TRUE(PumpUntil([&] { return tip.IsShown(); }));
    EXPECT_EQ(tip.GetShownText(), "Move");

    // Sliding to the next tool swaps the text at once.
    TestDriver::MouseMove(bar, {50, 10});
    TestDriver::Pump();
    EXPECT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetShownText(), "Rotate");

    // A press hides it, and it stays away while the mouse stays on the tool.
    TestDriver::MouseDown(bar, {52, 10});
    TestDriver::MouseUp(bar, {52, 10});
    TestDriver::Pump();
    EXPECT_FALSE(tip.IsShown());
    TestDriver::MouseMove(bar, {55, 12});
    SleepMs(60);
    TestDriver::Pump();
    EXPECT_FALSE(tip.IsShown());

    // Outside every tool nothing waits.
    TestDriver::MouseMove(bar, {150, 10});
    TestDriver::Pump();
    EXPECT_FALSE(tip.IsWaiting());
    tip.Destroy();
}

TEST_F(SmallControlsTest, ComboBoxDropsItsListAndChoosesByMouseAndKeys) {
    ComboBox combo;
    Make(combo, {10, 10, 150, 32}, WindowStyle::TabStop);
    for (const char* name : {"Morning", "Noon", "Evening"}) {
        combo.AddString(name);
    }
    combo.SetSelection(0);
    TestDriver::Click(combo, {60, 10});
    ASSERT_TRUE(combo.IsDroppedDown());
    Key(Key::Down);
    Key(Key::Down);
    Key(Key::Enter);
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(combo.GetSelection(), 2);
    EXPECT_EQ(combo.GetText(), "Evening");
    ASSERT_FALSE(host.commands.empty());
    bool changed = false;
    for (const CommandRecord& c : host.commands) {
        changed |= c.code == Notify::SelectionChanged;
    }
    EXPECT_TRUE(changed);

    // Closed, the arrows and letters step through the entries; Escape on an open list keeps the choice.
    Key('N');
    EXPECT_EQ(combo.GetSelection(), 1);
    Chord({Key::Alt}, Key::Down);
    ASSERT_TRUE(combo.IsDroppedDown());
    Key(Key::Up);
    Key(Key::Escape);
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(combo.GetSelection(), 1);
    // A click outside the open list closes it.
    TestDriver::Click(combo, {60, 10});
    ASSERT_TRUE(combo.IsDroppedDown());
    TestDriver::Click(host, {300, 250});
    EXPECT_FALSE(combo.IsDroppedDown());
}

TEST_F(SmallControlsTest, ListBoxSortsSelectsAndFindsEntries) {
    ListBox list;
    Make(list, {10, 10, 150, 80}, WindowStyle::TabStop | 0x0001 /* sorted */);
    for (const char* name : {"pond", "Deck", "fence", "Arbour"}) {
        list.AddString(name);
    }
    EXPECT_EQ(list.GetString(0), "Arbour");
    EXPECT_EQ(list.GetString(3), "pond");
    TestDriver::Click(list, {20, 1 + list.GetItemHeight() + 2});
    EXPECT_EQ(list.GetSelection(), 1);
    Key(Key::End);
    EXPECT_EQ(list.GetSelection(), 3);
}

TEST_F(SmallControlsTest, TrackbarMovesByKeysClicksAndDragging) {
    Trackbar bar;
    Make(bar, {10, 10, 210, 40}, WindowStyle::TabStop);
    bar.SetRange(0, 50);
    bar.SetPageSize(10);
    bar.SetPosition(20);
    bar.SetFocus();
    Key(Key::Right);
    EXPECT_EQ(bar.GetPosition(), 21);
    Key(Key::PageUp);
    EXPECT_EQ(bar.GetPosition(), 11);
    Key(Key::End);
    EXPECT_EQ(bar.GetPosition(), 50);
    // A click on the channel before the thumb moves a page back.
    TestDriver::Click(bar, {20, 15});
    EXPECT_EQ(bar.GetPosition(), 40);
    // Dragging the thumb to the start.
    Rect thumb = bar.GetThumbRect();
    Point grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    TestDriver::MouseMove(bar, grab);
    TestDriver::MouseDown(bar, grab);
    TestDriver::Pump();                       // the press takes the capture before the move is read
    TestDriver::MouseMove(bar, {-5, grab.y}); // past the start, still inside the host
    TestDriver::MouseUp(bar, {-5, grab.y});
    TestDriver::Pump();
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(host.commands.back().code, Notify::Scrolled);
}

} // namespace
