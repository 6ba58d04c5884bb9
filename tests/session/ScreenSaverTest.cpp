// The screen saver of a real X server whose time-out is two seconds: the program, started as a user
// starts it, keeps it away through a walkthrough and lets it come once the walk has ended. Without a
// desktop session the hold is the display's own. Run in a child of the test program whose display is
// an Xvfb of the test's own.
#include "core/App.h"
#include "core/SettingsBackend.h"
#include "document/Scene.h"
#include "platform/session/DesktopSession.h"
#include "platform/system/SettingsStore.h"
#include "platform/window/TestDriver.h"
#include "support/ProgramChild.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <X11/extensions/scrnsaver.h>
#include <X11/Xlib.h>
// The X library's macro of that name would stand for the program's own.
#undef None

namespace {

constexpr int TimeoutSeconds = 2;

bool SaverOn(Display* display) {
    XScreenSaverInfo info{};
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info);
    return info.state == ScreenSaverOn;
}

TEST(ScreenSaverChild, DISABLED_Run) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int event = 0;
    int error = 0;
    ASSERT_TRUE(XScreenSaverQueryExtension(display, &event, &error));

    // The welcome screen would wait for the user.
    auto key = Platform::SettingsKey::Create(Platform::SettingsScope::User, UserSettingsKey);
    ASSERT_TRUE(key != nullptr && key->SetInteger("ShowIntro", 0));

    ASSERT_TRUE(StartProgramInChild({"-software", "-window"}));
    App& app = App::Get();
    Scene* scene = Scene::Get();
    ASSERT_NE(scene, nullptr);

    XSetScreenSaver(display, TimeoutSeconds, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(display);
    XSync(display, False);
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(Platform::GetScreenSaverHold(), Platform::ScreenSaverHold::Display);
    bool cameOn = RunFor(
        3 * TimeoutSeconds * 1000, [display] { return SaverOn(display); }, 50);
    EXPECT_FALSE(cameOn) << "the screen saver came on during the walkthrough";
    scene->StopRealtime();
    EXPECT_EQ(Platform::GetScreenSaverHold(), Platform::ScreenSaverHold::None);

    // Once the walk is over, the user's screen saver comes as it always does.
    cameOn = RunFor(
        3 * TimeoutSeconds * 1000, [display] { return SaverOn(display); }, 50);
    EXPECT_TRUE(cameOn) << "the screen saver stayed away after the walkthrough";
    app.ExitInstance();
    XCloseDisplay(display);
}

TEST(ScreenSaver, StaysAwayDuringTheWalkthroughAndComesAfter) {
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // Without a session bus the display itself holds the screen saver off.
    RunProgramChild(display.Name(), "ScreenSaverChild.DISABLED_Run");
}

} // namespace
