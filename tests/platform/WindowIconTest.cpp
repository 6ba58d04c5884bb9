// The program's icon on its windows as an X window manager reads it (the _NET_WM_ICON property): every
// top-level window carries it, dialogs and windows made before the icon was set included; menus and tool
// tips do not. Run in a child of the test program whose display is an Xvfb of the test's own.
#include "platform/window/Window.h"

#include "platform/window/TestDriver.h"
#include "support/XTopLevels.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t IconColour = 0xFF3A7D2C;
constexpr int IconSize = 16;

// The icon property of the top-level X window with that title: width, height, then the pixels; {0} for
// a window without one, empty when there is no such window.
std::vector<unsigned long> IconOf(Display* display, const std::string& title) {
    const Window window = XTopLevels::Find(display, title);
    if (window == 0) {
        return {};
    }
    std::vector<unsigned long> icon = XTopLevels::Items(display, window, "_NET_WM_ICON", XA_CARDINAL);
    if (icon.empty()) {
        icon.push_back(0); // found, without an icon
    }
    return icon;
}

TEST(WindowIconChild, DISABLED_Run) {
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window before;
    ASSERT_TRUE(before.CreateTopLevel(nullptr, {40, 40, 340, 240},
                                      Platform::WindowStyle::Caption | Platform::WindowStyle::Visible,
                                      "made before the icon"));
    Platform::Bitmap icon(IconSize, IconSize);
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            icon.SetPixel(x, y, IconColour);
        }
    }
    Platform::SetProgramIcon(icon);
    Platform::Window main;
    Platform::Window dialog;
    Platform::Window tip;
    ASSERT_TRUE(main.CreateTopLevel(nullptr, {60, 60, 460, 360},
                                    Platform::WindowStyle::Caption | Platform::WindowStyle::Visible, "main"));
    ASSERT_TRUE(dialog.CreateTopLevel(&main, {80, 80, 280, 200},
                                      Platform::WindowStyle::Caption | Platform::WindowStyle::Visible, "a dialog"));
    ASSERT_TRUE(tip.CreateTopLevel(&main, {90, 90, 150, 110},
                                   Platform::WindowStyle::Tooltip | Platform::WindowStyle::Visible, "a tip"));
    Platform::TestDriver::Pump();

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const char* title : {"made before the icon", "main", "a dialog"}) {
        const std::vector<unsigned long> found = IconOf(display, title);
        ASSERT_EQ(found.size(), size_t(2 + IconSize * IconSize)) << title;
        EXPECT_EQ(found[0], unsigned(IconSize)) << title;
        EXPECT_EQ(found[1], unsigned(IconSize)) << title;
        // The property holds 32-bit values in longs, which the X library widens with their sign.
        EXPECT_EQ(uint32_t(found[2 + IconSize * 7 + 5]), IconColour) << title;
    }
    EXPECT_EQ(IconOf(display, "a tip"), std::vector<unsigned long>{0});
    XCloseDisplay(display);
    tip.Destroy();
    dialog.Destroy();
    main.Destroy();
    before.Destroy();
    Platform::ShutdownWindowing();
}

TEST(WindowIcon, EveryTopLevelWindowCarriesTheProgramsIcon) { RunChildOnOwnDisplay("WindowIconChild.DISABLED_Run"); }

} // namespace
