// The welcome screen over the shaded main window under a window manager, as a user meets it at the first
// start: whatever the user does to the shade (a click on it; a window manager that gives it the focus all
// the same), the welcome screen stays the active window and on top, and a click on one of its cards goes on
// working. The window manager (openbox) decides here, not the program, so the clicks are the X server's
// own (its test extension) and what counts is what the window manager then says. Run in a child of the test
// program whose display is an Xvfb of the test's own.
#include "app/AppWin.h"
#include "core/App.h"
#include "document/CommandIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/window/TestDriver.h"
#include "support/ProgramChild.h"
#include "support/XvfbDisplay.h"
#include "ui/IntroDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Last: the X headers define names that the program's headers use.
#include "support/XTopLevels.h"
#include "support/XWindowManager.h"

#include <X11/extensions/XTest.h>
// The X library's macro of that name would stand for the program's own.
#undef None

namespace {

// The program handles what came, then the window manager what the program asked of it, a few times over:
// a click or a focus change then has had every consequence it will have.
void Settle(Display* display) {
    for (int round = 0; round < 3; ++round) {
        Platform::TestDriver::Pump();
        XSync(display, False);
        ASSERT_TRUE(XTopLevels::Settle(display)) << "the window manager does not answer";
    }
}

void ClickAt(Display* display, Platform::Point screen) {
    XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// What is done to the shade, at a point of it beside the welcome screen.
using ShadeAction = void (*)(Display* display, Window shade, Platform::Point point);

struct Case {
    const char* what;
    ShadeAction act;
};

const Case Cases[] = {
    {"a click on the shade", [](Display* display, Window, Platform::Point point) { ClickAt(display, point); }},
    // As a window manager that takes no notice of what the shade asks for would.
    {"the focus given to the shade",
     [](Display* display, Window shade, Platform::Point) {
         XSetInputFocus(display, shade, RevertToParent, CurrentTime);
         XFlush(display);
     }},
};

// One showing of the welcome screen: the case done to its shade, then a click on "Start an empty garden".
void TryTheShade(Display* display, const Case& c, Platform::Dialog& shown) {
    SCOPED_TRACE(c.what);
    auto* intro = dynamic_cast<IntroDlg*>(&shown);
    ASSERT_NE(intro, nullptr) << "\"" << shown.GetText() << "\" where the welcome screen was to show";
    Platform::Window* main = shown.GetOwner();
    ASSERT_NE(main, nullptr);
    const Window mainWindow = XTopLevels::FindManaged(display, main->GetText());
    Window introWindow = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        Settle(display);
        introWindow = XTopLevels::FindManaged(display, shown.GetText());
        if (introWindow != 0 && XTopLevels::Active(display) == introWindow) {
            break;
        }
    }
    ASSERT_NE(mainWindow, 0u);
    ASSERT_NE(introWindow, 0u);
    ASSERT_EQ(XTopLevels::Active(display), introWindow) << "the welcome screen is active when it shows";
    Window shade = 0;
    for (Window managed : XTopLevels::Stacking(display)) {
        if (managed != mainWindow && managed != introWindow &&
            XTopLevels::TransientFor(display, managed) == mainWindow) {
            shade = managed;
        }
    }
    ASSERT_NE(shade, 0u) << "no shade over the main window";

    // Halfway between the main window's left edge and the welcome screen's, at the screen's middle height.
    const Platform::Rect covered = main->ClientToScreen(main->GetClientRect());
    const Platform::Rect screen = shown.GetWindowRect();
    const Platform::Point beside{(covered.left + screen.left) / 2, (screen.top + screen.bottom) / 2};
    ASSERT_TRUE(covered.Contains(beside) && !screen.Contains(beside));
    c.act(display, shade, beside);
    Settle(display);
    EXPECT_EQ(XTopLevels::Active(display), introWindow) << "the welcome screen is no longer the active window";
    const std::vector<Window> stacking = XTopLevels::Stacking(display);
    ASSERT_FALSE(stacking.empty());
    EXPECT_EQ(stacking.back(), introWindow) << "the welcome screen is no longer on top";
    EXPECT_EQ(Platform::Window::GetActive(), &shown);

    ClickAt(display, shown.ClientToScreen(Platform::Point{522, 250}));
    const auto clicked = std::chrono::steady_clock::now();
    while (!intro->IsEnded() && std::chrono::steady_clock::now() - clicked < std::chrono::seconds(10)) {
        Settle(display);
    }
    EXPECT_TRUE(intro->IsEnded()) << "the click on \"Start an empty garden\" did nothing";
    EXPECT_EQ(intro->GetResult(), IntroDlg::NewGardenArea);
}

TEST(WelcomeShadeChild, DISABLED_Run) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    size_t shown = 0;
    Platform::SetDialogObserver([&](Platform::Dialog& dialog) {
        if (shown < std::size(Cases)) {
            TryTheShade(display, Cases[shown], dialog);
        }
        ++shown;
        if (!dialog.IsEnded()) {
            // Escape, for the welcome screen: its Cancel would stand for its second card.
            dialog.EndDialog(dynamic_cast<IntroDlg*>(&dialog) ? int(IntroDlg::NoArea) : Platform::DialogResult::Cancel);
        }
    });
    // A first start: the settings are new, so the welcome screen shows once the program has started.
    ASSERT_TRUE(StartProgramInChild({"-software", "-window"}));
    App& app = App::Get();
    // The program's frames until the first has been presented, after which the welcome screen comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown == 0 && std::chrono::steady_clock::now() < end) {
        Platform::TestDriver::Pump();
        app.Frame();
    }
    EXPECT_EQ(shown, 1u) << "no welcome screen at the first start";
    // And once more from the menu.
    ASSERT_NE(AppWin::Get(), nullptr);
    AppWin::Get()->ExecuteCommand(CommandIds::WelcomeMenu);
    EXPECT_EQ(shown, 2u);
    Platform::SetDialogObserver({});
    app.ExitInstance();
    XCloseDisplay(display);
}

TEST(WelcomeShade, TheWelcomeScreenStaysActiveAndOnTopOfItsShade) {
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    XWindowManager manager(display.Name());
    ASSERT_TRUE(manager.IsRunning()) << "openbox did not start (the test needs Debian's openbox)";
    RunProgramChild(display.Name(), "WelcomeShadeChild.DISABLED_Run");
}

} // namespace
