// The automatic save, run by the scene's frame update with a clock the test moves: it keeps a recovery
// copy in the per-user state folder and never writes over the garden's own file.
#include "core/App.h"
#include "core/Settings.h"
#include "SceneFixture.h"
#include "support/ScopedEnvironment.h"

#include <algorithm>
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
    std::string Recovery(const std::string& name) const { return state + "/Tessaly/Quillmere/recovery/" + name; }

    double now = 0;
    const std::string state = ScratchPath("state");
    ScopedEnvironment stateFolder{"XDG_STATE_HOME", state};
};

TEST_F(AutoSaveTest, KeepsARecoveryCopyAndLeavesTheGardensFileAlone) {
    const std::string file = ScratchPath("garden.qmd");
    ASSERT_TRUE(scene->Save(file));
    const std::string saved = ReadWholeFile(file);
    RunFrameAt(10); // the save starts the interval
    Change(7.5f);
    RunFrameAt(129);
    EXPECT_FALSE(std::filesystem::exists(Recovery("garden.qmd")));
    RunFrameAt(130);
    // The garden's own file is as the user saved it, and the garden still has changes to save.
    EXPECT_EQ(ReadWholeFile(file), saved);
    EXPECT_TRUE(scene->IsModified());
    EXPECT_NE(ReadWholeFile(Recovery("garden.qmd")).find("7.500000"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(Recovery("garden.qmd.path")), file + "\n");
    EXPECT_TRUE(prompter.texts.empty());
    RecoveryCopy found;
    ASSERT_TRUE(DocumentAutoSave::FindCopy(found));
    EXPECT_EQ(found.copy, Recovery("garden.qmd"));
    EXPECT_EQ(found.document, file);

    // A copy that holds every change is not written again; a new change is.
    std::filesystem::remove(Recovery("garden.qmd"));
    RunFrameAt(260);
    EXPECT_FALSE(std::filesystem::exists(Recovery("garden.qmd")));
    Change(8.5f);
    settings().SetAutoSaveEnabled(false);
    RunFrameAt(400);
    EXPECT_FALSE(std::filesystem::exists(Recovery("garden.qmd")));
    settings().SetAutoSaveEnabled(true);
    RunFrameAt(401);
    EXPECT_NE(ReadWholeFile(Recovery("garden.qmd")).find("8.500000"), std::string::npos);

    // The user's save takes the copy's place.
    ASSERT_TRUE(scene->Save(file));
    EXPECT_FALSE(std::filesystem::exists(Recovery("garden.qmd")));
    EXPECT_FALSE(std::filesystem::exists(Recovery("garden.qmd.path")));
    EXPECT_NE(ReadWholeFile(file).find("8.500000"), std::string::npos);
}

// A garden never saved has a copy too, which goes when the garden is replaced.
TEST_F(AutoSaveTest, CoversAnUntitledGardenUntilItIsReplaced) {
    Change(3.25f);
    RunFrameAt(120);
    EXPECT_NE(ReadWholeFile(Recovery("Untitled.qmd")).find("3.250000"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(Recovery("Untitled.qmd.path")), "\n");
    EXPECT_TRUE(scene->GetPath().empty());
    scene->New();
    EXPECT_FALSE(std::filesystem::exists(Recovery("Untitled.qmd")));

    // Nor is anything written during the walkthrough.
    RunFrameAt(200);
    Change();
    ASSERT_TRUE(scene->StartRealtime());
    RunFrameAt(321);
    EXPECT_FALSE(std::filesystem::exists(Recovery("Untitled.qmd")));
    scene->StopRealtime();
    RunFrameAt(442);
    EXPECT_TRUE(std::filesystem::exists(Recovery("Untitled.qmd")));
}

// A copy that cannot be written is told once, tried again an interval later, and told again only after
// a copy was written in between.
TEST_F(AutoSaveTest, AFailedCopyIsToldOnceAndTriedAgain) {
    // A file where the state folder should be: no folder can be made below it, whoever runs the test.
    WriteWholeFile(ScratchPath("blocked"), "");
    stateFolder.Set(ScratchPath("blocked"));
    Change();
    RunFrameAt(120);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].rfind("The automatic save could not keep a recovery copy of your changes in " +
                                          ScratchPath("blocked") + "/Tessaly/Quillmere/recovery/",
                                      0),
              0u)
        << prompter.texts[0];
    EXPECT_NE(prompter.texts[0].find('\n'), std::string::npos) << prompter.texts[0];
    Change(2);
    RunFrameAt(240);
    EXPECT_EQ(prompter.texts.size(), 1u);
    stateFolder.Set(state);
    RunFrameAt(300);
    EXPECT_FALSE(std::filesystem::exists(Recovery("Untitled.qmd")));
    RunFrameAt(360);
    EXPECT_TRUE(std::filesystem::exists(Recovery("Untitled.qmd")));
    stateFolder.Set(ScratchPath("blocked"));
    Change(3);
    RunFrameAt(480);
    EXPECT_EQ(prompter.texts.size(), 2u);
}

// A copy left by a run that ended without closing opens as the garden it was made from: with its
// changes, under the garden's own name, still to be saved; the save writes the garden and ends the copy.
TEST_F(AutoSaveTest, ALeftCopyOpensAsItsGardenWithItsChanges) {
    const std::string file = ScratchPath("pond.qmd");
    ASSERT_TRUE(scene->Save(file));
    const std::string saved = ReadWholeFile(file);
    RunFrameAt(0);
    Change(4.75f);
    RunFrameAt(120);
    // The run "ends" here: the copy stays while the scene starts over.
    const std::string left = ReadWholeFile(Recovery("pond.qmd"));
    scene->New();
    WriteWholeFile(Recovery("pond.qmd"), left);
    WriteWholeFile(Recovery("pond.qmd.path"), file + "\n");

    RecoveryCopy found;
    ASSERT_TRUE(DocumentAutoSave::FindCopy(found));
    ASSERT_TRUE(scene->OpenRecovery(found));
    EXPECT_EQ(scene->GetPath(), file);
    EXPECT_EQ(scene->GetTitle(), file);
    EXPECT_TRUE(scene->IsModified());
    EXPECT_NE(ObjectsText().find("4.750000"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(file), saved);
    EXPECT_TRUE(std::find(services.recentFiles.begin(), services.recentFiles.end(), found.copy) ==
                services.recentFiles.end());
    ASSERT_TRUE(scene->SaveDocument());
    EXPECT_NE(ReadWholeFile(file).find("4.750000"), std::string::npos);
    EXPECT_FALSE(DocumentAutoSave::FindCopy(found));

    // Closing the program ends a copy as well.
    Change(5);
    RunFrameAt(240); // the save started the interval again
    RunFrameAt(360);
    ASSERT_TRUE(DocumentAutoSave::FindCopy(found));
    scene->DiscardRecovery();
    EXPECT_FALSE(DocumentAutoSave::FindCopy(found));
}

} // namespace fixture
