// The idle frame's hooks for the floors above: one at every pass, even while the program waits in the
// background, and one once game time has advanced in every frame that runs.
#include "core/App.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t s_now = 0;
uint32_t FrameClock() { return s_now += 20; }
void NoSleep(uint32_t) {}

class Host final : public App::FrameHost {
public:
    bool CanRunFrame() const override { return true; }
    bool RenderIfDirty() override { return false; }
    bool IsSizingOrMoving() const override { return false; }
};

TEST(AppFrameHooks, RunAtEveryPassAndAfterEachStep) {
    App& app = App::Get();
    Host host;
    app.SetClock(FrameClock, NoSleep, NoSleep);
    app.SetFrameHost(&host);
    app.SetFixedStep(0.04f);
    int passes = 0;
    std::vector<float> stepTimes;
    app.SetFrameHooks([&passes] { ++passes; }, [&stepTimes] { stepTimes.push_back(App::Get().GetGameTime()); });

    const float start = app.GetGameTime();
    app.Frame();
    app.SetAppActive(false);
    app.Frame();
    app.SetAppActive(true);
    app.Frame();

    EXPECT_EQ(passes, 3);
    ASSERT_EQ(stepTimes.size(), 2u);
    EXPECT_FLOAT_EQ(stepTimes[0], start + 0.04f);
    EXPECT_FLOAT_EQ(stepTimes[1], start + 0.08f);

    // Nothing runs once shutdown has begun.
    app.SetShuttingDown(true);
    app.Frame();
    app.SetShuttingDown(false);
    EXPECT_EQ(passes, 3);

    app.SetFrameHooks(nullptr, nullptr);
    app.SetFixedStep(0.0f);
    app.SetFrameHost(nullptr);
    app.SetClock(nullptr, nullptr, nullptr);
}

} // namespace
