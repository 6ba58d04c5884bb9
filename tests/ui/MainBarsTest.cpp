// The bars together as the main window arranges them, written out as bars_sample.png in the ui tests'
// work folder of the build, for a person to look at.
#include "BarsTestSupport.h"
#include "platform/window/Screenshot.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/StatusBar.h"
#include "ui/TabBar.h"
#include "ui/ToolButtonBar.h"

using Platform::Point;
using Platform::Rect;

namespace {

class MainBarsTest : public bars::BarsTest {};

} // namespace

TEST_F(MainBarsTest, ComposedSample) {
    ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    SetString(57345, "Ready");
    SkinBitmap face(2070, {}, 0);
    SkinBitmap faceMask(2129, {}, 0);
    SkinBitmap icons(2128, {}, 0);
    SkinBitmap iconMask(2130, {}, 0);
    const Rect client = main.GetClientRect();

    StatusBar status;
    ASSERT_TRUE(status.Create(main));
    const int statusHeight = 2 * font->GetMetrics().height;
    status.Move({0, client.bottom - statusHeight, client.right, client.bottom});
    status.SetText("Drag an object to move it; hold Shift to move it up and down");

    TabBar categories(main, 1900, 5, 2052, 2050, 2049, false);
    categories.Move({0, 0, client.right, categories.GetHeight()});
    categories.Show(Platform::ShowMode::Show);
    categories.SelectTab(1903);

    const int barTop = categories.GetHeight() + 8;
    const std::vector<ToolButtonItem> water{{57643, 0}, {57644, 1}, {1204, 29}, {1203, 39},
                                            {1213, 40}, {1214, 41}, {1215, 42}};
    ToolButtonBar tools(main, water, face, faceMask, icons, iconMask, 39, false, {0, barTop});
    tools.Show(Platform::ShowMode::Show);
    tools.SetChecked(1204, ToolButtonBar::Checked);

    const int viewTop = tools.GetRectInParent().bottom;
    const std::vector<ToolButtonItem> view{{1300, 3},  {1301, 4},  {1302, 13}, {-1, -1},
                                           {1303, 12}, {1304, 10}, {1307, 11}, {1305, 2}};
    ToolButtonBar viewTools(main, view, face, faceMask, icons, iconMask, 39, true, {0, viewTop});
    viewTools.Show(Platform::ShowMode::Show);
    viewTools.SetChecked(1305, ToolButtonBar::Disabled);

    TabBar views(main, 2200, 3, 2053, 2055, 2054, true);
    const Rect viewBar = viewTools.GetRectInParent();
    const int viewsTop = client.bottom - statusHeight - 8 - views.GetHeight();
    views.Move({viewBar.right + 8, viewsTop, client.right - 243, viewsTop + views.GetHeight()});
    views.Show(Platform::ShowMode::Show);

    // Hover over a category tab and a tool button, as a user moving the mouse would see.
    Platform::TestDriver::MouseMove(categories, {categories.GetTabRect(1).left + 20, 10});
    Pump();
    // The first move off the tabs goes to the tab bar, which holds the capture, and releases it.
    for (int step = 0; step < 2; ++step) {
        Platform::TestDriver::MouseMove(tools, tools.GetButtonRect(3).TopLeft() + Point{10 + step, 10});
        Pump();
    }
    EXPECT_EQ(3, tools.GetHoverIndex());

    Platform::Bitmap shown = Platform::TestDriver::ReadPixels(main);
    const ScratchFolder scratch;
    EXPECT_TRUE(Platform::WritePng(shown, scratch.File("bars_sample.png")));
}
