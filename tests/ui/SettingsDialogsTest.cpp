// The settings dialogs: the snap dialog's limits and what it stores, the program settings on a machine
// with only the software renderer, the hardware settings without anti-aliasing, and their help topics.
#include "PanelTestSupport.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "platform/Input.h"
#include "platform/ResourceStore.h"
#include "support/TestPaths.h"
#include "ui/EnvironmentSettings.h"
#include "ui/HardwareSettings.h"
#include "ui/ProgramSettings.h"
#include "ui/RealtimeSettings.h"
#include "ui/SkinCheckbox.h"
#include "ui/SnapSettings.h"

using Platform::TestDriver::KeyDown;

namespace panel {
namespace {

class NotingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned) override {
        texts.push_back(text);
        return PromptResult::Ok;
    }
    std::vector<std::string> texts;
};

class SettingsDialogsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        App::Get().GetSwitches().software = false;
        Platform::SetDialogObserver(nullptr);
        PanelTest::TearDown();
    }
    static void Click(Platform::Dialog& dialog, int32_t id) {
        dialog.Send(Platform::MessageKind::Command, id, Platform::Notify::Clicked);
    }
    NotingPrompter prompter;
};

TEST_F(SettingsDialogsTest, SnapValuesAreHeldToTheirLimits) {
    struct Case {
        const char* text;
        float angle;
        float grid;
    };
    const Case cases[] = {{"0", 1, 1}, {"720", 360, 600}, {"1000", 360, 600}, {"45", 45, 45}, {"x", 1, 1}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.angle, SnapSettings::LimitAngleDegrees(c.text)) << c.text;
        EXPECT_FLOAT_EQ(c.grid, SnapSettings::LimitGridSize(std::string(c.text) + "\"")) << c.text;
    }
}

TEST_F(SettingsDialogsTest, SnapOkStoresTheLimitedValuesAndMarksTheGardenModified) {
    Settings& settings = *App::Get().GetSettings();
    settings.angleSnap = false;
    scene->SetModified(false);
    AnswerDialogs([](Platform::Dialog& shown) {
        shown.SetItemText(SnapSettings::AngleEditId, "720");
        shown.SetItemText(SnapSettings::GridEditId, "0");
        dynamic_cast<SkinCheckbox*>(shown.GetItem(SnapSettings::AngleSnapId))->SetCheck(SkinCheck::Checked);
        Click(shown, Platform::DialogResult::Ok);
    });
    ASSERT_EQ(Platform::DialogResult::Ok, SnapSettings(&main).RunModal());
    EXPECT_TRUE(settings.angleSnap);
    EXPECT_NEAR(360 * 0.017453292f, settings.angleSnapSize, 1e-5);
    EXPECT_FLOAT_EQ(1, settings.gridSize);
    EXPECT_TRUE(scene->IsModified());
}

TEST_F(SettingsDialogsTest, TheHardwareBoxCannotBeSetOnTheSoftwareRenderer) {
    // No hardware device: the box starts clear and a click clears it again with the reason.
    bool checkedAfterClick = true;
    bool hardwareButtonEnabled = true;
    AnswerDialogs([&](Platform::Dialog& shown) {
        auto* box = dynamic_cast<SkinCheckbox*>(shown.GetItem(ProgramSettings::HardwareId));
        EXPECT_NE(SkinCheck::Checked, box->GetCheckState());
        box->SetCheck(SkinCheck::Checked);
        Click(shown, ProgramSettings::HardwareId);
        checkedAfterClick = box->GetCheckState() == SkinCheck::Checked;
        hardwareButtonEnabled = shown.GetItem(ProgramSettings::HardwareSettingsId)->IsEnabled();
        KeyDown(Platform::Key::Escape);
    });
    ProgramSettings(&main).RunModal();
    EXPECT_FALSE(checkedAfterClick);
    EXPECT_FALSE(hardwareButtonEnabled);
    ASSERT_EQ(1u, prompter.texts.size());
    EXPECT_NE(std::string::npos, prompter.texts[0].find("Software emulation"));

    // With the software renderer chosen by the user, the change waits for the next start.
    App::Get().GetSwitches().software = true;
    prompter.texts.clear();
    AnswerDialogs([&](Platform::Dialog& shown) {
        dynamic_cast<SkinCheckbox*>(shown.GetItem(ProgramSettings::HardwareId))->SetCheck(SkinCheck::Checked);
        Click(shown, ProgramSettings::HardwareId);
        KeyDown(Platform::Key::Escape);
    });
    ProgramSettings(&main).RunModal();
    ASSERT_EQ(1u, prompter.texts.size());
    EXPECT_NE(std::string::npos, prompter.texts[0].find("next time"));
}

TEST_F(SettingsDialogsTest, ProgramSettingsStoreUnitsAndAutoSave) {
    Settings& settings = *App::Get().GetSettings();
    settings.SetMetric(false);
    bool minutesEnabled = true;
    AnswerDialogs([&](Platform::Dialog& shown) {
        // Auto-save off disables its minutes.
        dynamic_cast<SkinCheckbox*>(shown.GetItem(ProgramSettings::AutoSaveId))->SetCheck(SkinCheck::Unchecked);
        Click(shown, ProgramSettings::AutoSaveId);
        minutesEnabled = shown.GetItem(ProgramSettings::MinutesId)->IsEnabled();
        shown.SetItemText(ProgramSettings::MinutesId, "90");
        dynamic_cast<SkinCheckControl*>(shown.GetItem(ProgramSettings::MetricId))->SetCheck(SkinCheck::Checked);
        dynamic_cast<SkinCheckControl*>(shown.GetItem(ProgramSettings::MetricId + 1))->SetCheck(SkinCheck::Unchecked);
        Click(shown, Platform::DialogResult::Ok);
    });
    ASSERT_EQ(Platform::DialogResult::Ok, ProgramSettings(&main).RunModal());
    EXPECT_FALSE(minutesEnabled);
    EXPECT_TRUE(settings.IsMetric());
    EXPECT_FALSE(settings.IsAutoSaveEnabled());
    EXPECT_FLOAT_EQ(60, settings.GetAutoSaveFreq());
    settings.SetMetric(false);
}

TEST_F(SettingsDialogsTest, AntiAliasingIsOffWithoutMultisampling) {
    App::Get().GetSettings()->SetAntiAliasing(true);
    bool enabled = true;
    AnswerDialogs([&](Platform::Dialog& shown) {
        enabled = shown.GetItem(HardwareSettings::AntiAliasingId)->IsEnabled();
        Click(shown, Platform::DialogResult::Ok);
    });
    HardwareSettings(&main).RunModal();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(App::Get().GetSettings()->HasAntiAliasing());
}

TEST_F(SettingsDialogsTest, EachDialogOpensItsHelpTopic) {
    AnswerDialogs([](Platform::Dialog&) {
        KeyDown(Platform::Key::F1);
        Platform::TestDriver::Pump();
        KeyDown(Platform::Key::Escape);
    });
    SnapSettings(&main).RunModal();
    ProgramSettings(&main).RunModal();
    HardwareSettings(&main).RunModal();
    EXPECT_EQ((std::vector<int32_t>{81, 84, 84}), host.topics);
}

TEST_F(SettingsDialogsTest, TheWalkthroughSettingsChooseTheirCameraAndMode) {
    struct Case {
        int stored;
        int count;
        int chosen;
    };
    for (const Case& c : {Case{0, 0, -1}, Case{5, 0, -1}, Case{5, 2, 0}, Case{1, 2, 1}, Case{-3, 2, 0}}) {
        EXPECT_EQ(c.chosen, RealtimeSettings::ChooseCameraIndex(c.stored, c.count)) << c.stored << " of " << c.count;
    }
    const std::vector<ScreenSize> modes{{640, 480}, {800, 600}, {1024, 768}};
    EXPECT_EQ(1, RealtimeSettings::ChooseModeIndex(modes, 800, 600));
    EXPECT_EQ(0, RealtimeSettings::ChooseModeIndex(modes, 1280, 1024));
}

TEST_F(SettingsDialogsTest, WithoutCamerasTheWalkthroughIsManual) {
    Settings& settings = *App::Get().GetSettings();
    settings.rtCameraEnabled = true;
    settings.fullScreenRes[0] = 1024;
    settings.fullScreenRes[1] = 768;
    bool automaticEnabled = true;
    bool invertShown = false;
    int32_t resolutionMaximum = 0;
    int32_t shadowMaximum = 0;
    std::string modeText;
    AnswerDialogs([&](Platform::Dialog& shown) {
        automaticEnabled = shown.GetItem(RealtimeSettings::AutomaticId)->IsEnabled();
        invertShown = shown.GetItem(RealtimeSettings::InvertId)->IsVisible();
        resolutionMaximum = dynamic_cast<SkinSlider*>(shown.GetItem(RealtimeSettings::ResolutionId))->GetMaximum();
        shadowMaximum = dynamic_cast<SkinSlider*>(shown.GetItem(RealtimeSettings::ShadowId))->GetMaximum();
        modeText = shown.GetItemText(RealtimeSettings::ResolutionLabelId);
        Click(shown, Platform::DialogResult::Ok);
    });
    RealtimeSettings dialog(&main, {{640, 480}, {800, 600}, {1024, 768}}, {});
    ASSERT_EQ(Platform::DialogResult::Ok, dialog.RunModal());
    EXPECT_FALSE(automaticEnabled);
    EXPECT_TRUE(invertShown);
    EXPECT_EQ(2, resolutionMaximum);
    EXPECT_EQ(3, shadowMaximum);
    EXPECT_EQ("1024 x 768", modeText);
    EXPECT_FALSE(settings.rtCameraEnabled);
    EXPECT_EQ(1024, settings.fullScreenRes[0]);
}

TEST_F(SettingsDialogsTest, AnAmbientSoundThatIsNoEntryIsKeptByOk) {
    int stored = -1;
    const std::vector<std::string> list{"None", "Default", "data\\sound\\ambient\\brook.wav"};
    auto entries = EnvironmentSettings::SoundEntries(list, "data\\sound\\ambient\\BROOK.wav", stored);
    EXPECT_EQ(list, entries);
    EXPECT_EQ(2, stored);
    entries = EnvironmentSettings::SoundEntries(list, "elsewhere\\night.wav", stored);
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(3, stored);
    EXPECT_EQ("night", EnvironmentSettings::EntryName(entries[3]));
    EXPECT_STREQ("High", EnvironmentSettings::LevelWord(3));
    EXPECT_STREQ("", EnvironmentSettings::LevelWord(4));

    Settings& settings = *App::Get().GetSettings();
    settings.ambientSound = "elsewhere\\night.wav";
    bool playEnabled = true;
    std::string windText;
    AnswerDialogs([&](Platform::Dialog& shown) {
        // Without a sound device nothing plays.
        playEnabled = shown.GetItem(EnvironmentSettings::PlayId)->IsEnabled();
        windText = shown.GetItemText(EnvironmentSettings::WindLabelId);
        Click(shown, Platform::DialogResult::Ok);
    });
    ASSERT_EQ(Platform::DialogResult::Ok, EnvironmentSettings(&main).RunModal());
    EXPECT_FALSE(playEnabled);
    EXPECT_EQ(EnvironmentSettings::LevelWord(settings.windAmt), windText);
    EXPECT_EQ("elsewhere\\night.wav", settings.ambientSound);
    EXPECT_TRUE(scene->IsModified());
}

} // namespace
} // namespace panel
