// Tab bars: tabs from command strings, clicks that select and post, hover with the mouse capture,
// and the selected tab drawn over its neighbours.
#include "ui/TabBar.h"

#include "BarsTestSupport.h"

using Platform::Point;
using Platform::Rect;
using Platform::TestDriver::MouseMove;

namespace {

// Every bar here is built for three commands from 1900 on, so SetUp registers strings 1900 to 1902
// before any bar is made. SetUp runs the base class first because it provides the main window and
// the skin.
class TabBarTest : public bars::BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        // The captions come from the part before the first newline. The three strings have one, no
        // and two newlines, so each way of cutting a caption is covered.
        SetString(1900, "Building\nShow the building tools");
        SetString(1901, "Terrain");
        SetString(1902, "Landscape\nShow the landscape tools\nthird part");
    }

    // Gives a bar that is placed, shown and has handled its pending messages, ready for mouse
    // input. The caller owns it, and as a local of the test body it is gone before TearDown runs.
    std::unique_ptr<TabBar> MakeCategoryTabs() {
        auto bar = std::make_unique<TabBar>(main, 1900, 3, 2052, 2050, 2049, false);
        bar->Move({10, 20, 400, 20 + bar->GetHeight()});
        bar->Show(Platform::ShowMode::Show);
        Pump();
        return bar;
    }

    static Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

} // namespace

TEST_F(TabBarTest, MakesOneTabPerCommandFromItsStrings) {
    TabBar bar(main, 1900, 3, 2052, 2050, 2049, false);
    EXPECT_FALSE(bar.IsVisible()) << "the main window shows and places the bar";
    // The same picture id is passed to the bar as its first face. An empty picture would give a
    // width and height that prove nothing in the layout checks below, hence the assertion.
    SkinBitmap normal(2052, {}, 0);
    ASSERT_FALSE(normal.IsEmpty());
    EXPECT_EQ(normal.Height(), bar.GetHeight());
    ASSERT_EQ(3, bar.GetTabCount());
    EXPECT_EQ("Building", bar.GetTabCaption(0));
    EXPECT_EQ("Terrain", bar.GetTabCaption(1)) << "a string without a newline is the caption whole";
    EXPECT_EQ("Landscape", bar.GetTabCaption(2));
    const int w = normal.Width();
    for (int i = 0; i < 3; ++i) {
        // The first tab starts 4 pixels in and one free pixel separates neighbours: with a width
        // of 100 the left edges would be 4, 105 and 206.
        EXPECT_EQ((Rect{4 + i * (w + 1), 0, 4 + i * (w + 1) + w, normal.Height()}), bar.GetTabRect(i)) << i;
    }
    EXPECT_EQ(1900, bar.GetSelectedId()) << "the first tab is selected at first";
}

TEST_F(TabBarTest, ClickSelectsAndPostsEvenTheSelectedTab) {
    auto bar = MakeCategoryTabs();
    // The posted id is the first command plus the tab's index, here 1900 + 1, and the source is
    // the bar's own id.
    Platform::TestDriver::Click(*bar, Centre(bar->GetTabRect(1)));
    ASSERT_EQ(1u, main.commands.size());
    EXPECT_EQ(1901, main.commands[0].id);
    EXPECT_EQ(bar->GetId(), main.commands[0].source);
    EXPECT_EQ(1901, bar->GetSelectedId());

    Platform::TestDriver::Click(*bar, Centre(bar->GetTabRect(1)));
    ASSERT_EQ(2u, main.commands.size()) << "clicking the selected tab posts again";
    EXPECT_EQ(1901, main.commands[1].id);

    Platform::TestDriver::Click(*bar, {1, 5}); // left of the first tab
    Platform::TestDriver::Click(*bar, {bar->GetTabRect(2).right + 20, 5});
    EXPECT_EQ(2u, main.commands.size()) << "outside every tab nothing happens";
    EXPECT_EQ(1901, bar->GetSelectedId());

    // SelectTab takes a command id, not an index. It changes the selection without the message a
    // click posts, which is why the count stays at 2.
    bar->SelectTab(1902);
    EXPECT_EQ(1902, bar->GetSelectedId());
    bar->SelectTab(4242);
    EXPECT_EQ(1902, bar->GetSelectedId()) << "an id no tab has changes nothing";
    EXPECT_EQ(2u, main.commands.size()) << "selecting from code posts nothing";
}

TEST_F(TabBarTest, HoverHoldsTheCaptureUntilTheMouseLeavesTheTabs) {
    auto bar = MakeCategoryTabs();
    MouseMove(*bar, Centre(bar->GetTabRect(2)));
    Pump();
    EXPECT_EQ(2, bar->GetHoverIndex());
    // Holding the capture keeps mouse moves coming to the bar once the cursor has left it, so it
    // can notice the end of the hover.
    EXPECT_EQ(bar.get(), Platform::Window::GetCapture());
    MouseMove(*bar, Centre(bar->GetTabRect(0)));
    Pump();
    EXPECT_EQ(0, bar->GetHoverIndex());
    MouseMove(*bar, {Centre(bar->GetTabRect(0)).x, bar->GetHeight() + 30}); // below the bar
    Pump();
    EXPECT_EQ(-1, bar->GetHoverIndex());
    EXPECT_EQ(nullptr, Platform::Window::GetCapture());

    // Another window taking the capture ends the hover.
    MouseMove(*bar, Centre(bar->GetTabRect(1)));
    Pump();
    ASSERT_EQ(1, bar->GetHoverIndex());
    // No mouse move follows, so the hover has to end through the loss of the capture alone.
    main.SetCapture();
    Pump();
    EXPECT_EQ(-1, bar->GetHoverIndex());
    // The capture is shared by all windows, so the main window gives it back before the fixture is
    // torn down.
    Platform::Window::ReleaseCapture();
}

// The selected face lies over its neighbours, 3 pixels left of its tab; the hovered tab shows the
// hover face.
TEST_F(TabBarTest, PaintsFacesInTheirPlaces) {
    auto bar = MakeCategoryTabs();
    SkinBitmap normal(2052, {}, 0);
    SkinBitmap selected(2050, {}, 0);
    SkinBitmap hover(2049, {}, 0);
    // Tab 1 has a neighbour on both sides, and with the cursor over tab 2 each of the three faces
    // appears once: normal, selected, hover.
    bar->SelectTab(1901);
    MouseMove(*bar, Centre(bar->GetTabRect(2)));
    Platform::Bitmap shown = Shown(*bar);
    // A pixel inside each face, left of its caption.
    const int y = bar->GetHeight() / 2;
    // The top byte is masked off on both sides, so just the colours are compared.
    auto faceAt = [&](const SkinBitmap& face, int x) { return face.GetPixel(x, y) & Platform::RgbMask; };
    auto shownAt = [&](int x) { return shown.GetPixel(x, y) & Platform::RgbMask; };
    const Rect t0 = bar->GetTabRect(0);
    const Rect t1 = bar->GetTabRect(1);
    const Rect t2 = bar->GetTabRect(2);
    EXPECT_EQ(faceAt(normal, 12), shownAt(t0.left + 12));
    // The selected face starts 3 pixels before its tab, so its column 12 appears 9 pixels into the
    // tab.
    EXPECT_EQ(faceAt(selected, 12), shownAt(t1.left - 3 + 12));
    EXPECT_EQ(faceAt(hover, 12), shownAt(t2.left + 12));
    // Where the selected face overlaps the next tab it is on top.
    EXPECT_EQ(faceAt(selected, selected.Width() - 6), shownAt(t1.left - 3 + selected.Width() - 6));
    // If both faces had the same colour at this column, the hover check above would pass even with
    // the normal face drawn.
    ASSERT_NE(faceAt(normal, 12), faceAt(hover, 12)) << "the art tells hover from normal";
}
