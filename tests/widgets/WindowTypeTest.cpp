// What the windows tell an X window manager they are: dialogs and message boxes are modal windows of the
// dialog type and transient for their owner where they have one; the main window stays a normal window,
// tool tips keep their own type and the walkthrough's window says that it covers the screen. A shade over
// the main window takes no focus, and a dialog made while it shows is transient for it. Run in a child of
// the test program whose display is an Xvfb of the test's own.
#include "platform/window/Window.h"

#include "platform/widgets/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/TestDriver.h"
#include "support/XTopLevels.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// What the window manager reads of a window.
struct Seen {
    std::vector<std::string> types;
    std::vector<std::string> states;
    Window transientFor = 0;
    Window window = 0;
    bool takesFocus = false;
};

// A window manager gives the focus to a window whose hints ask for input or that takes part in the focus
// protocol.
bool TakesFocus(Display* display, Window window) {
    bool takes = true; // no hints: the window manager decides, and gives it
    if (XWMHints* hints = XGetWMHints(display, window)) {
        takes = !(hints->flags & InputHint) || hints->input;
        XFree(hints);
    }
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0 && protocols != nullptr) {
        const Atom takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        takes = takes || std::find(protocols, protocols + count, takeFocus) != protocols + count;
        XFree(protocols);
    }
    return takes;
}

bool Has(const std::vector<std::string>& states, const char* state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

Platform::DialogTemplate DialogNamed(const std::string& caption) {
    Platform::DialogTemplate layout;
    layout.rect = {0, 0, 160, 60};
    layout.caption = caption;
    layout.controls.push_back(
        {"button", Platform::DialogResult::Ok, "OK", Platform::WindowStyle::TabStop, {55, 40, 105, 54}});
    return layout;
}

TEST(WindowTypeChild, DISABLED_Run) {
    ASSERT_TRUE(Platform::InitWindowing());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::map<std::string, Seen> seen;
    const auto look = [&](const std::string& title) {
        Platform::TestDriver::Pump();
        Seen& s = seen[title];
        s.window = XTopLevels::Find(display, title);
        s.types = XTopLevels::Types(display, s.window);
        s.states = XTopLevels::States(display, s.window);
        s.transientFor = XTopLevels::TransientFor(display, s.window);
        s.takesFocus = TakesFocus(display, s.window);
    };

    Platform::Window main;
    ASSERT_TRUE(main.CreateTopLevel(nullptr, {60, 60, 660, 460},
                                    Platform::WindowStyle::Caption | Platform::WindowStyle::Resizable |
                                        Platform::WindowStyle::Visible,
                                    "the main window"));
    Platform::Window tip;
    ASSERT_TRUE(tip.CreateTopLevel(
        &main, {90, 90, 150, 110},
        Platform::WindowStyle::Popup | Platform::WindowStyle::Tooltip | Platform::WindowStyle::Visible, "a tip"));
    // The walkthrough's window over the whole screen.
    Platform::Window fullScreen;
    ASSERT_TRUE(fullScreen.CreateTopLevel(&main, {0, 0, 100, 100}, Platform::WindowStyle::Popup, "the full screen"));
    fullScreen.SetDesktopState(Platform::Window::DesktopState::FullScreen);
    for (int showing = 0; showing < 2; ++showing) {
        // Shown again after it was hidden, it says so again.
        fullScreen.Show(Platform::ShowMode::Show);
        look("the full screen");
        EXPECT_TRUE(Has(seen["the full screen"].states, "_NET_WM_STATE_FULLSCREEN"));
        fullScreen.Show(Platform::ShowMode::Hide);
        Platform::TestDriver::Pump();
    }
    Platform::Dialog owned(DialogNamed("an owned dialog"));
    Platform::Dialog alone(DialogNamed("a dialog of its own"));
    Platform::SetMessageBoxObserver([&](Platform::Window& box) {
        look(box.GetText());
        Platform::TestDriver::KeyDown(Platform::Key::Enter);
    });
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        look(shown.GetText());
        if (&shown == &owned) {
            Platform::ShowMessageBox(&shown, "Replace the garden?", "a box over the dialog",
                                     Platform::MessageBoxIcon::Question, Platform::MessageBoxButtons::YesNo);
        }
        shown.EndDialog(Platform::DialogResult::Ok);
    });
    EXPECT_EQ(owned.DoModal(&main), Platform::DialogResult::Ok);
    EXPECT_EQ(alone.DoModal(nullptr), Platform::DialogResult::Ok);
    // A shade over the main window, and a modal screen over both.
    Platform::Window shade;
    ASSERT_TRUE(shade.CreateTopLevel(&main, main.ClientToScreen(main.GetClientRect()),
                                     Platform::WindowStyle::Popup | Platform::WindowStyle::NoActivate, "a shade"));
    shade.Show(Platform::ShowMode::Show);
    Platform::Dialog screen(DialogNamed("a screen over the shade"));
    EXPECT_EQ(screen.DoModal(&main), Platform::DialogResult::Ok);
    look("a shade");
    shade.Destroy();
    Platform::ShowMessageBox(nullptr, "The report is kept.", "a box of its own");
    look("the main window");
    look("a tip");
    Platform::SetDialogObserver({});
    Platform::SetMessageBoxObserver({});

    // A window of no owner is transient for nothing, or for the root window, as SDL marks every window.
    const Window root = DefaultRootWindow(display);
    const auto ownerless = [root](Window transientFor) { return transientFor == 0 || transientFor == root; };
    const std::vector<std::string> dialog = {"_NET_WM_WINDOW_TYPE_DIALOG"};
    EXPECT_EQ(seen["the main window"].types, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    EXPECT_TRUE(ownerless(seen["the main window"].transientFor));
    EXPECT_FALSE(Has(seen["the main window"].states, "_NET_WM_STATE_MODAL"));
    EXPECT_FALSE(Has(seen["the main window"].states, "_NET_WM_STATE_FULLSCREEN"));
    EXPECT_EQ(seen["a tip"].types, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_TOOLTIP"});
    EXPECT_TRUE(seen["the main window"].takesFocus);
    // The shade takes no focus, whatever shows it; it stands above the main window, the screen above it.
    EXPECT_FALSE(seen["a shade"].takesFocus);
    EXPECT_EQ(seen["a shade"].transientFor, seen["the main window"].window);
    struct Case {
        const char* title;
        const char* owner; // null for none
    };
    const Case cases[] = {
        {"an owned dialog", "the main window"}, {"a box over the dialog", "an owned dialog"},
        {"a dialog of its own", nullptr},       {"a box of its own", nullptr},
        {"a screen over the shade", "a shade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Seen& s = seen[c.title];
        ASSERT_NE(s.window, 0u);
        EXPECT_EQ(s.types, dialog);
        // Every one of them is modal: the window manager offers no minimising of it.
        EXPECT_TRUE(Has(s.states, "_NET_WM_STATE_MODAL"));
        EXPECT_TRUE(s.takesFocus);
        if (c.owner) {
            EXPECT_EQ(s.transientFor, seen[c.owner].window);
        } else {
            EXPECT_TRUE(ownerless(s.transientFor)) << s.transientFor;
        }
    }
    XCloseDisplay(display);
    tip.Destroy();
    fullScreen.Destroy();
    main.Destroy();
    Platform::ShutdownWindowing();
}

TEST(WindowType, DialogsAndBoxesSayTheyAreDialogsOfTheirOwners) {
    RunChildOnOwnDisplay("WindowTypeChild.DISABLED_Run");
}

} // namespace
