// The automatic save, run by the scene's frame update with a clock the test moves.
#include "core/App.h"
#include "core/Settings.h"
#include "SceneFixture.h"

#include <filesystem>

namespace fixture {

class AutoSaveTest : public SceneTest {
protected:
    AutoSaveTest() {
        scene->SetAutoSaveClock([this] { return now; });
        settings().SetAutoSaveEnabled(true);
        settings().SetAutoSaveFreq(2); // minutes
        scene->Update();
    }
    ~AutoSaveTest() override { scene->SetAutoSaveClock({}); }
    static Settings& settings() { return *App::Get().GetSettings(); }
    // Moves the clock on by the seconds and runs a frame.
    void RunFrameAt(double seconds) {
        now = seconds;
        scene->Update();
    }
    void Change(float x = 1) {
        AddText({x, 0, 1});
        scene->SetModified(true);
    }
    double now = 0;
};

TEST_F(AutoSaveTest, SavesAChangedGardenEveryIntervalWithoutAsking) {
    const std::string file = ScratchPath("garden.qmd");
    ASSERT_TRUE(scene->Save(file));
    RunFrameAt(10); // the save starts the interval
    Change(7.5f);
    RunFrameAt(129);
    EXPECT_TRUE(scene->IsModified());
    RunFrameAt(130);
    EXPECT_FALSE(scene->IsModified());
    EXPECT_NE(ReadWholeFile(file).find("7.500000"), std::string::npos);
    EXPECT_TRUE(prompter.texts.empty());

    // An unchanged garden is not written again.
    std::filesystem::remove(file);
    RunFrameAt(260);
    EXPECT_FALSE(std::filesystem::exists(file));
    // Nor is anything saved while the automatic save is off.
    Change();
    settings().SetAutoSaveEnabled(false);
    RunFrameAt(400);
    EXPECT_TRUE(scene->IsModified());
    settings().SetAutoSaveEnabled(true);
    RunFrameAt(401);
    EXPECT_FALSE(scene->IsModified());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(AutoSaveTest, FailedSaveIsLoggedAndTriedOnceMoreAnIntervalLater) {
    const std::string folder = ScratchPath("gone");
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/garden.qmd";
    ASSERT_TRUE(scene->Save(file));
    RunFrameAt(0);
    std::filesystem::remove_all(folder);
    Change();
    RunFrameAt(120); // fails: the folder is gone
    EXPECT_TRUE(scene->IsModified());
    EXPECT_TRUE(prompter.texts.empty());
    std::filesystem::create_directory(folder);
    RunFrameAt(150);
    RunFrameAt(239);
    EXPECT_FALSE(std::filesystem::exists(file));
    RunFrameAt(240);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(scene->IsModified());
    EXPECT_EQ(scene->GetPath(), file);
}

TEST_F(AutoSaveTest, LeavesANewGardenAndTheWalkthroughAlone) {
    Change();
    RunFrameAt(1000);
    EXPECT_TRUE(scene->IsModified());
    EXPECT_TRUE(scene->GetPath().empty());
    EXPECT_TRUE(prompter.texts.empty());

    // A save restarts the interval: opening or saving under another name counts from then.
    const std::string file = ScratchPath("named.qmd");
    ASSERT_TRUE(scene->Save(file));
    RunFrameAt(1001);
    Change();
    RunFrameAt(1120);
    EXPECT_TRUE(scene->IsModified());
    ASSERT_TRUE(scene->StartRealtime());
    RunFrameAt(1121);
    EXPECT_TRUE(scene->IsModified());
    scene->StopRealtime();
    RunFrameAt(1241);
    EXPECT_FALSE(scene->IsModified());
}

} // namespace fixture
