// The desktop session's services on a bus of the test's own: the screen saver held off through the
// desktop's screen-saver service, else the portal, else the display; the wallpaper through the portal,
// its answer heard from the message loop.
#include "platform/session/DesktopSession.h"

#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "support/FakeDesktopBus.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Platform;

namespace {

class DesktopSessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitWindowing()); }
    void TearDown() override {
        HoldOffScreenSaver(false, {}, {});
        ReconnectDesktopSession();
    }
    ScratchFolder scratch;
};

TEST_F(DesktopSessionTest, TheScreenSaverIsHeldByTheFirstServiceThatAnswers) {
    struct Case {
        FakeDesktopBus::Services services;
        ScreenSaverHold hold;
        const char* held;    // the call that holds it, with its arguments
        const char* release; // the start of the call that lets go
    };
    const Case cases[] = {
        {{true, true, true, 0}, ScreenSaverHold::Desktop, "Inhibit Quillmere|walking", "UnInhibit 1"},
        {{false, true, true, 0},
         ScreenSaverHold::Portal,
         "PortalInhibit |8|reason=walking",
         "Close /org/freedesktop/portal/desktop/request/test/inhibit1"},
        {{false, false, false, 0}, ScreenSaverHold::Display, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.hold));
        FakeDesktopBus desktop(scratch.Path(), c.services);
        ASSERT_TRUE(desktop.IsServing());
        EXPECT_EQ(HoldOffScreenSaver(true, "Quillmere", "walking"), c.hold);
        // A second hold asks nothing more.
        EXPECT_EQ(HoldOffScreenSaver(true, "Quillmere", "walking"), c.hold);
        EXPECT_EQ(HoldOffScreenSaver(false, "Quillmere", "walking"), ScreenSaverHold::None);
        EXPECT_EQ(GetScreenSaverHold(), ScreenSaverHold::None);
        const std::vector<std::string> calls = desktop.WaitForCalls(c.held ? 2 : 0);
        if (c.held == nullptr) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], c.held);
        EXPECT_EQ(calls[1], c.release);
    }
    // Without any session bus the display's own screen saver is held off.
    const ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS");
    ReconnectDesktopSession();
    EXPECT_EQ(HoldOffScreenSaver(true, "Quillmere", "walking"), ScreenSaverHold::Display);
}

TEST_F(DesktopSessionTest, TheWallpaperAnswerComesFromTheMessageLoop) {
    struct Case {
        FakeDesktopBus::Services services;
        WallpaperResult result;
    };
    const Case cases[] = {
        {{false, false, true, 0}, WallpaperResult::Set},
        {{false, false, true, 1}, WallpaperResult::Declined},
        {{false, false, true, 2}, WallpaperResult::Failed},
        {{true, true, false, 0}, WallpaperResult::NoPortal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        FakeDesktopBus desktop(scratch.Path(), c.services);
        std::optional<WallpaperResult> heard;
        SetDesktopWallpaper("/home/ann/Pictures/koi pond.png", [&heard](WallpaperResult result) { heard = result; });
        for (int i = 0; i < 200 && !heard; ++i) {
            TestDriver::Pump();
            usleep(10000);
        }
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(*heard, c.result);
        if (c.services.portalWallpaper) {
            const std::vector<std::string> calls = desktop.Calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].find("SetWallpaperURI |file:///home/ann/Pictures/koi%20pond.png|"), 0u) << calls[0];
        }
    }
    std::optional<WallpaperResult> heard;
    SetDesktopWallpaper("relative.png", [&heard](WallpaperResult result) { heard = result; });
    EXPECT_EQ(heard, WallpaperResult::Failed);
}

} // namespace
