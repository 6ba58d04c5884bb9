// The message loop and the idle frame on a clock of the test's own: the 16 ms rule, the step cap and the
// fixed step, frames that wait while the program is inactive, queued events, the frame rate, input
// dispatch through the active controls, and the command line.
#include "core/App.h"
#include "core/WorkerPool.h"

#include "platform/system/Diagnostics.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test's clock: s_now, plus s_tick on every read; or, when s_offsets is set, s_now plus the offsets
// in turn (a frame reads the clock three times: its start and around the render).
uint32_t s_now = 0;
uint32_t s_tick = 0;
std::vector<uint32_t> s_offsets;
size_t s_read = 0;
std::vector<uint32_t> s_sleeps;

uint32_t TestClock() {
    if (!s_offsets.empty()) {
        return s_now + s_offsets[s_read++ % s_offsets.size()];
    }
    s_now += s_tick;
    return s_now;
}
void TestSleep(uint32_t ms) { s_sleeps.push_back(ms); }

class TestHost final : public App::FrameHost {
public:
    bool CanRunFrame() const override { return canRun; }
    bool RenderIfDirty() override { return true; }
    bool IsSizingOrMoving() const override { return false; }

    bool canRun = true;
};

// A control that records what reaches it and answers input as told.
class Probe final : public Control {
public:
    Probe(int32_t index, uint32_t magic) : Control(index, magic) {}

    void Update() override {
        updateTimes.push_back(App::Get().GetCurrentTime());
        if (quitAfter > 0 && static_cast<int>(updateTimes.size()) == quitAfter) {
            Platform::PostQuit(7);
        }
    }
    void OnQueuedEvent(const ControlEvent* event) override {
        events.push_back(event->code);
        if (event->code == 1) {
            App::Get().PostEvent(GetHandle(), 2, 0);
        }
    }
    bool OnLButtonDown(const CursorPoint*) override {
        ++clicks;
        return consumes;
    }
    bool OnMouseMove(const CursorPoint*) override {
        ++moves;
        return consumes;
    }

    std::vector<uint32_t> updateTimes;
    std::vector<int32_t> events;
    int quitAfter = 0;
    int clicks = 0;
    int moves = 0;
    bool consumes = false;
};

class AppFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::InitWindowing());
        s_now = 10000;
        s_tick = 0;
        s_offsets.clear();
        s_read = 0;
        s_sleeps.clear();
        app.SetClock(TestClock, TestSleep, [](uint32_t) {});
        app.SetFrameHost(&host);
        app.SetFixedStep(0.0f);
        app.SetAppActive(true);
        app.SetShuttingDown(false);
        view = Make();
        scene = Make();
        app.AddActiveControl(view);
        app.AddActiveControl(scene);
        // A first frame settles the time of the last frame.
        app.Frame();
    }
    void TearDown() override {
        app.RemoveActiveControl(view);
        app.RemoveActiveControl(scene);
        app.DestroyControl(view);
        app.DestroyControl(scene);
        app.SetFrameHost(nullptr);
        app.SetClock(nullptr, nullptr, nullptr);
        app.SetShuttingDown(false);
    }
    Probe* Make() {
        const Handle handle = app.AllocHandle();
        auto* probe = new Probe(handle.Index, handle.Magic);
        app.GetControlTable().Store(handle, probe);
        return probe;
    }

    App& app = App::Get();
    TestHost host;
    Probe* view = nullptr;
    Probe* scene = nullptr;
};

TEST_F(AppFrameTest, FramesStartSixteenMillisecondsAfterThePreviousEnded) {
    s_tick = 1;
    scene->quitAfter = static_cast<int>(scene->updateTimes.size()) + 5;
    EXPECT_EQ(app.Run(), 7);
    ASSERT_EQ(scene->updateTimes.size(), 6u);
    for (size_t i = 2; i < scene->updateTimes.size(); ++i) {
        EXPECT_GE(scene->updateTimes[i] - scene->updateTimes[i - 1], 16u) << "frame " << i;
    }
}

struct StepCase {
    uint32_t elapsedMs;
    float fixedStep;
    float expectedStep;
};

class FrameStepTest : public AppFrameTest, public testing::WithParamInterface<StepCase> {};

TEST_P(FrameStepTest, GameTimeAdvancesByTheCappedOrFixedStep) {
    const StepCase& c = GetParam();
    app.SetFixedStep(c.fixedStep);
    const float gameTime = app.GetGameTime();
    const int32_t frames = app.GetFrameCounter();
    s_now += c.elapsedMs;
    app.Frame();
    EXPECT_FLOAT_EQ(app.GetFrameStep(), c.expectedStep);
    EXPECT_NEAR(app.GetGameTime() - gameTime, c.expectedStep, 1e-4);
    EXPECT_EQ(app.GetFrameCounter(), frames + 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, FrameStepTest,
                         testing::Values(StepCase{50, 0.0f, 0.05f},    // measured
                                         StepCase{5000, 0.0f, 0.1f},   // a stall is capped
                                         StepCase{100, 0.0f, 0.1f},    // the cap itself
                                         StepCase{5000, 0.04f, 0.04f}, // a movie's fixed step
                                         StepCase{1, 0.04f, 0.04f}));

TEST_F(AppFrameTest, NothingAdvancesWhileTheProgramIsInactiveOrMinimised) {
    for (int reason = 0; reason < 2; ++reason) {
        host.canRun = reason != 0;
        app.SetAppActive(reason == 0);
        const float gameTime = app.GetGameTime();
        const int32_t frames = app.GetFrameCounter();
        const size_t updates = scene->updateTimes.size();
        s_sleeps.clear();
        s_now += 1000;
        app.Frame();
        EXPECT_EQ(app.GetFrameCounter(), frames);
        EXPECT_EQ(app.GetGameTime(), gameTime);
        EXPECT_EQ(scene->updateTimes.size(), updates);
        EXPECT_EQ(s_sleeps, std::vector<uint32_t>{100});
    }
}

TEST_F(AppFrameTest, EventsPostedDuringDeliveryWaitForTheNextFrame) {
    app.PostEvent(scene->GetHandle(), 1, 0);
    // An event for a control that is gone is dropped without harm.
    Probe* gone = Make();
    app.PostEvent(gone->GetHandle(), 3, 0);
    app.DeleteControl(gone);
    app.Frame();
    EXPECT_EQ(scene->events, std::vector<int32_t>{1});
    app.Frame();
    EXPECT_EQ(scene->events, (std::vector<int32_t>{1, 2}));
}

TEST_F(AppFrameTest, FrameStatisticsSumTheUpdateAndRenderTimesOfTheWindow) {
    // Every frame updates for 3 ms and renders for 7 ms (the devices show 1000 / 10 ms = 100 fps).
    // The first frame, more than half a second after the last, starts a new statistics window.
    s_offsets = {0, 3, 10};
    s_now += 1000;
    for (int i = 0; i < 4; ++i) {
        s_now += 20;
        app.Frame();
    }
    EXPECT_EQ(app.GetFrameStatistics().frames, 4u);
    EXPECT_EQ(app.GetFrameStatistics().updateMs, 12u);
    EXPECT_EQ(app.GetFrameStatistics().renderMs, 28u);
}

TEST_F(AppFrameTest, InputTheViewConsumesNeverReachesTheScene) {
    const CursorPoint point{5, 5};
    view->consumes = true;
    EXPECT_TRUE(app.OnLButtonDown(&point));
    EXPECT_EQ(view->clicks, 1);
    EXPECT_EQ(scene->clicks, 0);

    view->consumes = false;
    EXPECT_FALSE(app.OnLButtonDown(&point));
    EXPECT_EQ(scene->clicks, 1);

    // While shutting down mouse moves are swallowed before any control sees them.
    app.SetShuttingDown(true);
    EXPECT_TRUE(app.OnMouseMove(&point));
    EXPECT_EQ(view->moves + scene->moves, 0);
}

struct CommandLineCase {
    std::vector<const char*> args;
    bool software;
    bool fps;
    const char* documentPath;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, SwitchesAndTheDocumentPathAreRead) {
    const CommandLineCase& c = GetParam();
    std::vector<char*> argv{const_cast<char*>("Quillmere")};
    for (const char* arg : c.args) {
        argv.push_back(const_cast<char*>(arg));
    }
    App& app = App::Get();
    // Started in the user's folder: a relative document is found there.
    app.ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "/home/ann");
    EXPECT_EQ(app.GetSwitches().software, c.software);
    EXPECT_EQ(app.GetSwitches().fps, c.fps);
    EXPECT_EQ(app.GetDocumentPath(), c.documentPath);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, CommandLineTest,
    testing::Values(CommandLineCase{{"/FPS"}, false, true, ""}, CommandLineCase{{"-fps"}, false, true, ""},
                    CommandLineCase{{"-Software", "/window"}, true, false, ""},
                    CommandLineCase{{"/unknown", "garden.txt"}, false, false, ""},
                    CommandLineCase{{"garden.QMD"}, false, false, "/home/ann/garden.QMD"},
                    CommandLineCase{{"ponds/koi.qmd"}, false, false, "/home/ann/ponds/koi.qmd"},
                    CommandLineCase{{"/home/ann/pond.qmd", "-fps"}, false, true, "/home/ann/pond.qmd"}));

// Start-up's progress goes to the log; only the verbose switch also shows it on the terminal.
TEST(CommandLine, VerboseShowsStartUpProgressOnTheTerminal) {
    // The App puts in its own sinks when it is made: made first, it leaves the test's sink in place.
    App& app = App::Get();
    static std::string logged;
    logged.clear();
    Platform::SetLogSink([](const char* text) { logged += std::string(text) + "\n"; });
    for (const bool verbose : {true, false}) {
        std::vector<char*> argv{const_cast<char*>("Quillmere")};
        if (verbose) {
            argv.push_back(const_cast<char*>("-verbose"));
        }
        app.ParseCommandLine(static_cast<int>(argv.size()), argv.data(), "/home/ann");
        EXPECT_EQ(app.GetSwitches().verbose, verbose);
        testing::internal::CaptureStderr();
        Platform::DebugOutput("App::InitInstance");
        const std::string terminal = testing::internal::GetCapturedStderr();
        EXPECT_EQ(terminal.find("App::InitInstance") != std::string::npos, verbose) << terminal;
    }
    app.InstallDiagnosticSinks(); // as the program has them
    EXPECT_EQ(logged, "App::InitInstance\nApp::InitInstance\n");
}

TEST(CommandLine, OneThreadLeavesThePoolWithTheCallersThreadAlone) {
    char* argv[] = {const_cast<char*>("Quillmere"), const_cast<char*>("/OneThread")};
    App& app = App::Get();
    app.ParseCommandLine(2, argv);
    EXPECT_TRUE(app.GetSwitches().oneThread);
    EXPECT_EQ(WorkerPool::Get().GetThreadCount(), 1);
    WorkerPool::Get().SetThreadCount(0);
    app.ParseCommandLine(1, argv);
    EXPECT_FALSE(app.GetSwitches().oneThread);
}

} // namespace
