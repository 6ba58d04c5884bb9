// The program's icon on its windows as an X window manager reads it (the _NET_WM_ICON property): every
// top-level window carries it, dialogs and windows made before the icon was set included; menus and tool
// tips do not. Run in a child of the test program whose display is an Xvfb of the test's own.
#include "platform/Window.h"

#include "platform/TestDriver.h"
#include "support/CrashChild.h"
#include "support/ScratchFolder.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr uint32_t IconColour = 0xFF3A7D2C;
constexpr int IconSize = 16;

// The icon property of the top-level X window with that title: width, height, then the pixels.
std::vector<unsigned long> IconOf(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> icon;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) {
        return icon;
    }
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    for (unsigned int i = 0; i < count && icon.empty(); ++i) {
        char* name = nullptr;
        if (!XFetchName(display, children[i], &name) || name == nullptr) {
            continue;
        }
        const bool match = title == name;
        XFree(name);
        if (!match) {
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], property, 0, 1 << 16, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            icon.assign(values, values + items);
            XFree(data);
        }
        if (icon.empty()) {
            icon.push_back(0); // found, without an icon
        }
    }
    XFree(children);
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

TEST(WindowIcon, EveryTopLevelWindowCarriesTheProgramsIcon) {
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    ScratchFolder scratch;
    CrashChild::Options options;
    options.gtestFilter = "WindowIconChild.DISABLED_Run";
    options.install = scratch.Path();
    options.state = scratch.Path();
    options.environment = {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display.Name()}};
    const CrashChild::Outcome outcome = CrashChild::Run(options);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << "the child's test failed; its output is above";
}

} // namespace
