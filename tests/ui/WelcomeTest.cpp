// The welcome screen and the shade under it: the areas under the mouse, the falling drops on a fake
// clock, the click guard of the check mark and the web-site link, which addresses the link opens, the
// screen's activation, and the shade's checkerboard.
#include "PanelTestSupport.h"

#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "core/StringTable.h"
#include "geometry/Random.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "support/FakeProgram.h"
#include "support/RecordingPrompter.h"
#include "support/TestPaths.h"
#include "ui/IntroDlg.h"
#include "ui/ShadeWin.h"
#include "ui/UIClock.h"

namespace panel {
namespace {

int64_t s_now = 0;
int64_t FakeClock() { return s_now; }

class WelcomeTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        s_now = 50000;
        SetUIClock(FakeClock);
    }
    void TearDown() override {
        SetUIClock(nullptr);
        Platform::SetDialogObserver(nullptr);
        App::Get().SetAppActive(true);
        PanelTest::TearDown();
    }
    // Runs the screen; the function sees it shown, and the screen ends with Escape unless it ended.
    int RunScreen(const std::function<void(IntroDlg&)>& body) {
        AnswerDialogs([&](Platform::Dialog& shown) {
            auto& intro = dynamic_cast<IntroDlg&>(shown);
            body(intro);
            if (!intro.IsEnded()) {
                intro.EndDialog(IntroDlg::NoArea);
            }
        });
        IntroDlg intro(&main);
        return intro.RunModal();
    }
};

TEST_F(WelcomeTest, TheAreaUnderAPointIsTheFirstThatHoldsIt) {
    struct Case {
        Platform::Point point;
        int area;
    };
    // Between the saved-garden card and the sample card lies nothing; the check mark is no hot area.
    const Case cases[] = {{{162, 147}, 1},  {{285, 357}, 1}, {{286, 200}, -1}, {{313, 147}, 2}, {{500, 300}, 3},
                          {{300, 391}, 4},  {{449, 422}, 4}, {{530, 400}, 5},  {{17, 147}, 6},  {{140, 357}, 6},
                          {{141, 200}, -1}, {{20, 400}, -1}, {{0, 0}, -1},     {{601, 428}, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.area, IntroDlg::AreaAt(c.point)) << c.point.x << "," << c.point.y;
    }
    EXPECT_TRUE(IntroDlg::CheckMarkRect.Contains(Platform::Point{20, 400}));
}

TEST_F(WelcomeTest, DropsFallFromTheTopOfTheirColumnAndWaitBeforeTheyComeBack) {
    RandomSeed = 77;
    IntroDlg::Drop drop;
    drop.columnX = 200;
    drop.respawnTime = 10;
    // Before its time the drop stays hidden and does not move.
    IntroDlg::UpdateDrop(drop, 9.9f, 0.1f);
    EXPECT_FALSE(drop.IsFalling());
    EXPECT_EQ(0, drop.y);
    for (int round = 0; round < 50; ++round) {
        const float t = 10.0f + float(round) * 10;
        drop.respawnTime = t;
        IntroDlg::UpdateDrop(drop, t, 0);
        ASSERT_TRUE(drop.IsFalling());
        EXPECT_EQ(-80, drop.y);
        EXPECT_GE(drop.x, 180);
        EXPECT_LE(drop.x, 220);
        EXPECT_GE(drop.frame, 0);
        EXPECT_LE(drop.frame, 5);
        EXPECT_GE(drop.velocityY, 60);
        EXPECT_LE(drop.velocityY, 140);
        // It falls until it has left the picture, then waits 1 to 3 s.
        float now = t;
        while (drop.IsFalling()) {
            now += 0.5f;
            IntroDlg::UpdateDrop(drop, now, 0.5f);
        }
        EXPECT_GE(drop.y, 429);
        EXPECT_GE(drop.respawnTime, now + 1);
        EXPECT_LE(drop.respawnTime, now + 3);
    }
}

TEST_F(WelcomeTest, TheFirstTickTakesATenthOfASecondAndAStallAtMostHalfASecond) {
    std::vector<float> frameTimes;
    RunScreen([&](IntroDlg& intro) {
        EXPECT_EQ(0, intro.GetFrameTime());
        s_now += 30;
        intro.Tick();
        frameTimes.push_back(intro.GetFrameTime());
        s_now += 30;
        intro.Tick();
        frameTimes.push_back(intro.GetFrameTime());
        s_now += 5000;
        intro.Tick();
        frameTimes.push_back(intro.GetFrameTime());
        // Every drop starts within six seconds.
        s_now += 6000;
        intro.Tick();
        for (const IntroDlg::Drop& drop : intro.GetDrops()) {
            EXPECT_TRUE(drop.IsFalling() || drop.y >= 429);
        }
    });
    ASSERT_EQ(3u, frameTimes.size());
    EXPECT_FLOAT_EQ(0.1f, frameTimes[0]);
    EXPECT_NEAR(0.03f, frameTimes[1], 1e-3);
    EXPECT_FLOAT_EQ(0.5f, frameTimes[2]);
}

TEST_F(WelcomeTest, ClicksWithinATenthOfASecondCountOnce) {
    Settings& settings = *App::Get().GetSettings();
    settings.SetShowIntro(true);
    App::Get().GetSettingsBackend().SetString(SettingsScope::Machine, MachineProgramKey, "Website",
                                              "https://www.tessaly.co/garden");
    FakeProgram opener("xdg-open");
    RunScreen([&](IntroDlg& intro) {
        intro.Click({20, 405});
        s_now += 60;
        intro.Click({20, 405});
        EXPECT_FALSE(settings.IsShowIntro());
        s_now += 200;
        intro.Click({20, 405});
        EXPECT_TRUE(settings.IsShowIntro());
        s_now += 200;
        intro.Click({350, 400});
        s_now += 50;
        intro.Click({350, 400});
        EXPECT_FALSE(intro.IsEnded());
    });
    EXPECT_EQ(opener.Arguments(), std::vector<std::string>{"https://www.tessaly.co/garden"});
}

TEST_F(WelcomeTest, OnlyAWebAddressIsOpened) {
    // The refusal is told before anything could be started, and instead of it: once it is shown, the
    // opener can no longer run.
    RecordingPrompter prompter;
    App::Get().SetPrompter(&prompter);
    for (const char* address : {"file:///etc/passwd", "-x", "https://www.tessaly.example/"}) {
        App::Get().GetSettingsBackend().SetString(SettingsScope::Machine, MachineProgramKey, "Website", address);
        FakeProgram opener("xdg-open");
        prompter.texts.clear();
        RunScreen([&](IntroDlg& intro) { intro.Click({350, 400}); });
        EXPECT_EQ(prompter.texts, std::vector<std::string>{LoadString(StringId::WebsiteUnset)}) << address;
        EXPECT_FALSE(opener.WasRun()) << address;
    }
}

TEST_F(WelcomeTest, TheCardsEndTheScreenWithTheirNumberAndEnterTakesTheHotArea) {
    EXPECT_EQ(6, RunScreen([](IntroDlg& intro) { intro.Click({60, 200}); }));
    EXPECT_EQ(5, RunScreen([](IntroDlg& intro) { intro.Click({530, 400}); }));
    EXPECT_EQ(-1, RunScreen([](IntroDlg& intro) {
        // Enter over nothing does nothing; Escape ends with -1.
        intro.HitTest({5, 5});
        intro.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
        EXPECT_FALSE(intro.IsEnded());
    }));
    EXPECT_EQ(4, RunScreen([](IntroDlg& intro) {
                  intro.HitTest({350, 400});
                  intro.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
              }));
}

TEST_F(WelcomeTest, TheScreenTakesTheActivationOnlyWhileTheProgramIsActive) {
    Platform::Window other;
    ASSERT_TRUE(other.CreateTopLevel(nullptr, {0, 0, 100, 100}, Platform::WindowStyle::Popup));
    bool activeAfterTick = true;
    RunScreen([&](IntroDlg& intro) {
        other.SetFocus();
        App::Get().SetAppActive(false);
        intro.Tick();
        activeAfterTick = Platform::Window::GetActive() == &intro;
        App::Get().SetAppActive(true);
        intro.Tick();
        EXPECT_EQ(&intro, Platform::Window::GetActive());
    });
    EXPECT_FALSE(activeAfterTick);
    other.Destroy();
}

TEST_F(WelcomeTest, TheShadeShowsTheMainWindowAsACheckerboardOfBlackAndThePicture) {
    Platform::Bitmap picture(6, 4, 0xFF336699u);
    ShadeWin::Dither(picture);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ((x + y) % 2 == 0 ? 0xFF000000u : 0xFF336699u, picture.GetPixel(x, y) | 0xFF000000u);
        }
    }
    Pump();
    const Platform::Bitmap before = main.ReadPixels();
    ShadeWin shade;
    ASSERT_TRUE(shade.Create(main));
    Pump();
    EXPECT_EQ(main.ClientToScreen(main.GetClientRect()), shade.GetWindowRect());
    const Platform::Bitmap shown = shade.ReadPixels();
    ASSERT_EQ(before.GetSize(), shown.GetSize());
    int black = 0;
    for (int y = 0; y < shown.Height(); y += 7) {
        for (int x = 0; x < shown.Width(); x += 5) {
            const uint32_t expected = (x + y) % 2 == 0 ? 0 : before.GetPixel(x, y) & 0xFFFFFF;
            ASSERT_EQ(expected, shown.GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
            black += (x + y) % 2 == 0;
        }
    }
    EXPECT_GT(black, 0);
    // The main window itself is left as it was.
    EXPECT_EQ(before.GetPixel(1, 0) & 0xFFFFFF, main.ReadPixels().GetPixel(1, 0) & 0xFFFFFF);
}

// A child window that paints itself in one colour.
class FilledChild final : public Platform::Window {
public:
    explicit FilledChild(uint32_t fill) : colour(fill) {}

protected:
    void OnPaint(Platform::Canvas& canvas) override { canvas.FillSolid(GetClientRect(), colour); }

private:
    uint32_t colour;
};

// At start-up the welcome comes before the loop has painted the main window's bars: the shade paints
// what waits in the main window's whole tree before it takes its picture.
TEST_F(WelcomeTest, TheShadesPictureHoldsTheMainWindowsChildrenStillWaitingToBePainted) {
    Pump();
    FilledChild bar(0x20C040);
    ASSERT_TRUE(bar.CreateChild(main, {10, 10, 60, 40}, 4711, Platform::WindowStyle::Visible));
    ShadeWin shade;
    ASSERT_TRUE(shade.Create(main));
    const Platform::Bitmap& picture = shade.GetSnapshot();
    // (21, 20) keeps the picture in the checkerboard; (20, 20) is black.
    EXPECT_EQ(0x20C040u, picture.GetPixel(21, 20) & 0xFFFFFFu);
    EXPECT_EQ(0u, picture.GetPixel(20, 20) & 0xFFFFFFu);
    shade.Destroy();
    bar.Destroy();
}

} // namespace
} // namespace panel
