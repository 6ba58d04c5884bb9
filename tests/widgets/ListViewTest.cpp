// The list view's rows, selection and check boxes, by mouse and keys.
#include "platform/widgets/ListView.h"

#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Input.h"
#include "WidgetTestSupport.h"

using namespace Platform;
using namespace WidgetTest;

namespace {

// Drives a list view of three rows and two columns with simulated clicks and keys, then reads the
// outcome from the view and from the commands its parent recorded. Each test gets a freshly built
// view, so rows 0 to 2 start out alike. Click heights come from the view's own check box
// rectangles, which spares the tests from assuming a row height.
class ListViewTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        Make(view, {10, 10, 310, 200}, ControlStyle::CheckBoxes | WindowStyle::TabStop);
        view.AddColumn("File", 150);
        view.AddColumn("Size", 80);
        for (const char* name : {"ERRORLOG.TXT", "CRASH.DMP", "Snagwell.ini"}) {
            int row = view.AddRow(name);
            view.SetCell(row, 1, "1 KB");
            // Every row starts checked, so a single toggle shows as an unchecked row.
            view.SetChecked(row, true);
        }
        TestDriver::Pump();
    }
    Point CentreOf(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    ListView view;
};

TEST_F(ListViewTest, ClickOnTheBoxTogglesTheRowAndTellsTheParent) {
    TestDriver::Click(view, CentreOf(view.GetCheckBoxRect(1)));
    EXPECT_FALSE(view.IsChecked(1));
    EXPECT_TRUE(view.IsChecked(0));
    EXPECT_TRUE(view.IsChecked(2));
    EXPECT_EQ(view.GetSelection(), 1);
    EXPECT_EQ(view.GetChangedRow(), 1);
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands.back().code, Notify::Changed);

    // A click on the text selects without toggling.
    Rect box = view.GetCheckBoxRect(2);
    // An x of 120 is beyond the box but still within the 150 wide first column.
    TestDriver::Click(view, {120, (box.top + box.bottom) / 2});
    EXPECT_EQ(view.GetSelection(), 2);
    EXPECT_TRUE(view.IsChecked(2));
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndSpaceToggles) {
    view.SetFocus();
    view.SetSelection(0);
    Key(Key::Down);
    Key(Key::Down);
    Key(Key::Down); // stops at the last row
    EXPECT_EQ(view.GetSelection(), 2);
    Key(Key::Space);
    EXPECT_FALSE(view.IsChecked(2));
    Key(Key::Home);
    EXPECT_EQ(view.GetSelection(), 0);
    EXPECT_EQ(view.GetCell(0, 1), "1 KB");
    // Only columns 0 and 1 exist; a column past them reads as empty text.
    EXPECT_EQ(view.GetCell(0, 5), "");
    EXPECT_EQ(view.HitTest({20, 5}), -1); // the header is no row
}

} // namespace
