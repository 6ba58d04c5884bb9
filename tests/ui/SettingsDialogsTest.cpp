// The settings dialogs: the snap dialog's limits and what it stores, the program settings on a machine
// with only the software renderer, the hardware settings without anti-aliasing, their help topics, and
// the environment settings' sound preview.
#include "PanelTestSupport.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "objects/ambient/SoundEffect.h"
#include "platform/audio/Sound.h"
#include "platform/avi/AviWriter.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/ListBox.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Screenshot.h"
#include "platform/window/TestDriver.h"
#include "sound/SoundSystem.h"
#include "sound/WaveBuffer.h"
#include "support/RecordingPrompter.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/EnvironmentSettings.h"
#include "ui/HardwareSettings.h"
#include "ui/MovieDlg.h"
#include "ui/MovieQualityDlg.h"
#include "ui/ProgramSettings.h"
#include "ui/RealtimeSettings.h"
#include "ui/SkinCheckbox.h"
#include "ui/SnapSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using Platform::TestDriver::KeyDown;

namespace panel {
namespace {

// Runs the settings dialogs modally and plays the user from inside: a test hands AnswerDialogs a
// function that is called with the shown dialog while RunModal runs. It reads controls into
// locals, changes some and has to end the dialog, or RunModal would not return. The test then
// checks those locals, the result code, the App's Settings and the garden's modified flag.
// Questions go to a recording prompter, which also gives the answer. Pure calculations are tested
// by direct calls. A second fixture adds a sound output and follows the ambient sound's preview.
class SettingsDialogsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The resources have to be loaded before a dialog is built. If that fails, the assertion
        // ends SetUp and the test body is skipped, while TearDown still runs.
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        // The App is given a pointer to this fixture's member, so TearDown has to clear it before
        // the fixture is destroyed.
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        // Reset here and not in the test that sets it, so that an assertion that ends the test
        // early cannot carry the software switch into the next test.
        App::Get().GetSwitches().software = false;
        Platform::SetDialogObserver(nullptr);
        PanelTest::TearDown();
    }
    // Sends the notification that a click causes, not the click itself. It does not change a check
    // box, so tests call SetCheck first and Click afterwards.
    static void Click(Platform::Dialog& dialog, int32_t id) {
        dialog.Send(Platform::MessageKind::Command, id, Platform::Notify::Clicked);
    }
    RecordingPrompter prompter;
};

// Angles are held to 1 to 360 and grid sizes to 1 to 600: 720 gives 360 and 600. A text that is no
// number, such as "x", ends at the lower limit, as 0 does.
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
    // Both flags start at the opposite of what the test expects, so OK must have set them.
    settings.angleSnap = false;
    scene->SetModified(false);
    AnswerDialogs([](Platform::Dialog& shown) {
        shown.SetItemText(ControlId::SnapAngle, "720");
        shown.SetItemText(ControlId::GridSize, "0");
        dynamic_cast<SkinCheckbox*>(shown.GetItem(ControlId::AngleSnap))->SetCheck(SkinCheck::Checked);
        Click(shown, Platform::DialogResult::Ok);
    });
    ASSERT_EQ(Platform::DialogResult::Ok, SnapSettings(&main).RunModal());
    EXPECT_TRUE(settings.angleSnap);
    // The typed 720 is cut to 360 degrees and stored in radians, 360 * 0.017453292 = about 6.2832.
    EXPECT_NEAR(360 * 0.017453292f, settings.angleSnapSize, 1e-5);
    EXPECT_FLOAT_EQ(1, settings.gridSize);
    EXPECT_TRUE(scene->IsModified());
}

TEST_F(SettingsDialogsTest, TheHardwareBoxCannotBeSetOnTheSoftwareRenderer) {
    // No hardware device: the box starts clear and a click clears it again with the reason.
    bool checkedAfterClick = true;
    // The starting values are the opposite of the expected ones, so the test fails if the function
    // is not called at all.
    bool hardwareButtonEnabled = true;
    AnswerDialogs([&](Platform::Dialog& shown) {
        auto* box = dynamic_cast<SkinCheckbox*>(shown.GetItem(ControlId::Hardware));
        EXPECT_NE(SkinCheck::Checked, box->GetCheckState());
        box->SetCheck(SkinCheck::Checked);
        Click(shown, ControlId::Hardware);
        checkedAfterClick = box->GetCheckState() == SkinCheck::Checked;
        hardwareButtonEnabled = shown.GetItem(ControlId::HardwareSettings)->IsEnabled();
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
        dynamic_cast<SkinCheckbox*>(shown.GetItem(ControlId::Hardware))->SetCheck(SkinCheck::Checked);
        Click(shown, ControlId::Hardware);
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
        dynamic_cast<SkinCheckbox*>(shown.GetItem(ControlId::AutoSave))->SetCheck(SkinCheck::Unchecked);
        Click(shown, ControlId::AutoSave);
        minutesEnabled = shown.GetItem(ControlId::AutoSaveMinutes)->IsEnabled();
        // The text is set although the control is disabled, and OK still reads it: 90 minutes are
        // held to the limit of 60 with auto-save off.
        shown.SetItemText(ControlId::AutoSaveMinutes, "90");
        // Both buttons of the pair are set here, one checked and one cleared, so that OK reads a
        // consistent choice.
        dynamic_cast<SkinCheckControl*>(shown.GetItem(ControlId::Metric))->SetCheck(SkinCheck::Checked);
        dynamic_cast<SkinCheckControl*>(shown.GetItem(ControlId::Metric + 1))->SetCheck(SkinCheck::Unchecked);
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
    // Stored as on, so that the false after OK can come from the dialog alone: the control is
    // disabled, and OK writes the setting back as off.
    App::Get().GetSettings()->SetAntiAliasing(true);
    bool enabled = true;
    AnswerDialogs([&](Platform::Dialog& shown) {
        enabled = shown.GetItem(ControlId::AntiAliasing)->IsEnabled();
        Click(shown, Platform::DialogResult::Ok);
    });
    HardwareSettings(&main).RunModal();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(App::Get().GetSettings()->HasAntiAliasing());
}

TEST_F(SettingsDialogsTest, EachDialogOpensItsHelpTopic) {
    AnswerDialogs([](Platform::Dialog&) {
        KeyDown(Platform::Key::F1);
        // F1 has to be handled while the dialog is open, so its messages run before Escape closes
        // it.
        Platform::TestDriver::Pump();
        KeyDown(Platform::Key::Escape);
    });
    SnapSettings(&main).RunModal();
    ProgramSettings(&main).RunModal();
    HardwareSettings(&main).RunModal();
    // The topics arrive in the order of the three calls; the program and the hardware settings
    // share topic 84.
    EXPECT_EQ((std::vector<int32_t>{81, 84, 84}), host.topics);
}

TEST_F(SettingsDialogsTest, TheWalkthroughSettingsChooseTheirCameraAndMode) {
    struct Case {
        int stored;
        int count;
        int chosen;
    };
    // With no cameras the answer is -1, whatever was stored. A stored index within the list is
    // kept, 1 of 2 giving 1, and one beyond either end, 5 or -3 of 2, falls back to 0.
    for (const Case& c : {Case{0, 0, -1}, Case{5, 0, -1}, Case{5, 2, 0}, Case{1, 2, 1}, Case{-3, 2, 0}}) {
        EXPECT_EQ(c.chosen, RealtimeSettings::ChooseCameraIndex(c.stored, c.count)) << c.stored << " of " << c.count;
    }
    const std::vector<ScreenSize> modes{{640, 480}, {800, 600}, {1024, 768}};
    // A mode is found by its exact width and height; 1280 x 1024 is not in the list, so the first
    // mode is taken.
    EXPECT_EQ(1, RealtimeSettings::ChooseModeIndex(modes, 800, 600));
    EXPECT_EQ(0, RealtimeSettings::ChooseModeIndex(modes, 1280, 1024));
}

// The walkthrough's cameras are listed by their names; one without a name by its place.
TEST_F(SettingsDialogsTest, TheWalkthroughSettingsListTheCamerasByName) {
    Settings& settings = *App::Get().GetSettings();
    settings.rtCameraEnabled = true;
    std::vector<std::string> names;
    AnswerDialogs([&](Platform::Dialog& shown) {
        if (auto* list = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::CameraList))) {
            for (int i = 0; i < list->GetCount(); ++i) {
                names.push_back(list->GetString(i));
            }
        }
        Click(shown, Platform::DialogResult::Cancel);
    });
    RealtimeSettings dialog(&main, {{640, 480}}, {"Round the pond", ""});
    dialog.RunModal();
    EXPECT_EQ((std::vector<std::string>{"Round the pond", "Camera 2"}), names);
}

TEST_F(SettingsDialogsTest, WithoutCamerasTheWalkthroughIsManual) {
    Settings& settings = *App::Get().GetSettings();
    // Switched on beforehand: with an empty camera list the dialog has to disable the automatic
    // camera, and OK has to store the setting as off.
    settings.rtCameraEnabled = true;
    settings.fullScreenRes[0] = 1024;
    settings.fullScreenRes[1] = 768;
    bool automaticEnabled = true;
    bool invertShown = false;
    int32_t resolutionMaximum = 0;
    int32_t shadowMaximum = 0;
    std::string modeText;
    AnswerDialogs([&](Platform::Dialog& shown) {
        automaticEnabled = shown.GetItem(ControlId::AutomaticCamera)->IsEnabled();
        invertShown = shown.GetItem(ControlId::InvertMouse)->IsVisible();
        resolutionMaximum = dynamic_cast<SkinSlider*>(shown.GetItem(ControlId::Resolution))->GetMaximum();
        shadowMaximum = dynamic_cast<SkinSlider*>(shown.GetItem(ControlId::Shadow))->GetMaximum();
        modeText = shown.GetItemText(ControlId::ResolutionLabel);
        Click(shown, Platform::DialogResult::Ok);
    });
    RealtimeSettings dialog(&main, {{640, 480}, {800, 600}, {1024, 768}}, {});
    ASSERT_EQ(Platform::DialogResult::Ok, dialog.RunModal());
    EXPECT_FALSE(automaticEnabled);
    EXPECT_TRUE(invertShown);
    // The slider counts modes from 0, so three modes give a maximum of 2, and the stored 1024 x
    // 768 is the mode at 2.
    EXPECT_EQ(2, resolutionMaximum);
    EXPECT_EQ(3, shadowMaximum);
    EXPECT_EQ("1024 x 768", modeText);
    EXPECT_FALSE(settings.rtCameraEnabled);
    EXPECT_EQ(1024, settings.fullScreenRes[0]);
}

TEST_F(SettingsDialogsTest, MovieSizesFitTheScreenAndAStoredSizeIsRoundedDown) {
    for (const MovieSize screen :
         {MovieSize{1024, 768}, MovieSize{800, 600}, MovieSize{1366, 768}, MovieSize{300, 200}}) {
        // Widths must be divisible by 4, so a screen of 1366, which leaves a remainder of 2,
        // cannot be offered with its own width.
        const std::vector<MovieSize> sizes = MovieDlg::ListSizes(screen);
        for (const MovieSize& size : sizes) {
            EXPECT_EQ(0, size.width % 4) << size.width;
            EXPECT_LE(size.width, screen.width);
            EXPECT_LE(size.height, screen.height);
        }
        // 800 x 600 is offered on the three screens that hold it. On 300 x 200 the list is empty,
        // because even 320 x 240, the choice for a stored 100 x 80 below, does not fit.
        if (screen.width >= 800) {
            EXPECT_NE(sizes.end(), std::find(sizes.begin(), sizes.end(), MovieSize{800, 600})) << screen.width;
        } else {
            EXPECT_TRUE(sizes.empty());
        }
    }
    const std::vector<MovieSize> sizes = MovieDlg::ListSizes({1024, 768});
    // Turns a negative index into an empty size, so a failed choice shows up as a mismatch instead
    // of reading outside the list.
    const auto at = [&](int index) { return index < 0 ? MovieSize{} : sizes[size_t(index)]; };
    struct Case {
        MovieSize stored;
        MovieSize chosen;
    };
    // A stored size goes down to a listed one that fits into it: 643 to 640, and 601 to 600.
    // Beyond the list it takes the largest, and below it the smallest, so 100 x 80 is the one that
    // grows.
    for (const Case& c : {Case{{640, 480}, {640, 480}}, Case{{643, 480}, {640, 480}}, Case{{800, 601}, {800, 600}},
                          Case{{2000, 1500}, {1024, 768}}, Case{{100, 80}, {320, 240}}}) {
        EXPECT_EQ(c.chosen, at(MovieDlg::ChooseSizeIndex(sizes, c.stored.width, c.stored.height)))
            << c.stored.width << " x " << c.stored.height;
    }
    EXPECT_EQ(-1, MovieDlg::ChooseSizeIndex({}, 640, 480));
    EXPECT_EQ("Pond walk", MovieDlg::CameraLabel("Pond walk", 0));
    EXPECT_EQ("Camera 2", MovieDlg::CameraLabel("", 1));
}

TEST_F(SettingsDialogsTest, TheMovieDialogOffersItsCodecsAndStoresItsChoices) {
    Settings& settings = *App::Get().GetSettings();
    settings.movieRes[0] = 802;
    settings.movieRes[1] = 600;
    settings.shadowQuality = 1;
    settings.rtCameraIndex = 1;
    const ScratchFolder scratch;
    bool setupEnabled = true;
    std::vector<std::string> compressions;
    std::vector<std::string> cameraNames;
    std::string sizeText;
    int32_t shadowMaximum = 0;
    AnswerDialogs([&](Platform::Dialog& shown) {
        setupEnabled = shown.GetItem(ControlId::CompressionSetup)->IsEnabled();
        auto* compression = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::Compression));
        for (int i = 0; i < compression->GetCount(); ++i) {
            compressions.push_back(compression->GetString(i));
        }
        auto* cameras = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::CameraList));
        for (int i = 0; i < cameras->GetCount(); ++i) {
            cameraNames.push_back(cameras->GetString(i));
        }
        auto* sizes = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::FrameSize));
        sizeText = sizes->GetString(sizes->GetSelection());
        shadowMaximum = dynamic_cast<SkinSlider*>(shown.GetItem(ControlId::Shadow))->GetMaximum();
        shown.SetItemText(ControlId::MovieFile, "walk.avi");
        // A picture of the dialog as the user sees it (kept with QM_KEEP_SCRATCH).
        Platform::TestDriver::Pump();
        EXPECT_TRUE(Platform::SaveScreenshot(shown, scratch.File("movie_dialog.png")));
        Click(shown, Platform::DialogResult::Ok);
    });
    // A codec this program does not write, as a garden made elsewhere may name, reads as full frames.
    settings.movieCodec = 7;
    MovieDlg dialog(&main, {"Front", ""}, {1024, 768});
    ASSERT_EQ(Platform::DialogResult::Ok, dialog.RunModal());
    EXPECT_FALSE(setupEnabled) << "full frames have nothing to set up";
    EXPECT_EQ((std::vector<std::string>{MovieDlg::FullFrames, MovieDlg::MotionJpeg}), compressions);
    EXPECT_EQ((std::vector<std::string>{"Front", "Camera 2"}), cameraNames);
    EXPECT_EQ("800 x 600", sizeText);
    EXPECT_EQ(3, shadowMaximum);
    EXPECT_EQ(1, dialog.GetCameraIndex());
    EXPECT_EQ("walk.avi", dialog.GetFileName());
    EXPECT_EQ(800, settings.movieRes[0]);
    EXPECT_EQ(600, settings.movieRes[1]);
    EXPECT_EQ(0u, settings.movieCodec);
    EXPECT_EQ(1, settings.shadowQuality);

    // A stored Motion JPEG comes back with its quality set up; Setup... changes the quality, and OK
    // keeps both.
    settings.movieCodec = Platform::AviMotionJpeg;
    settings.movieQuality = 42;
    std::string compressionShown;
    int32_t qualityShown = 0;
    std::string qualityLabel;
    // The same function is called for both dialogs. The one without a Compression control is the
    // quality dialog, which opens on top while the Setup click below is still being handled.
    AnswerDialogs([&](Platform::Dialog& shown) {
        if (shown.GetItem(ControlId::Compression) == nullptr) {
            auto* slider = dynamic_cast<SkinSlider*>(shown.GetItem(ControlId::QualitySlider));
            ASSERT_NE(slider, nullptr);
            qualityShown = MovieQualityDlg::QualityOf(slider->GetValue());
            slider->SetValue(MovieQualityDlg::PositionOf(90));
            // SetValue alone does not tell the dialog, so the slider's message is sent by hand,
            // with the control id in the bits from 16 up; the label then reads 90.
            shown.Send(SliderMessage, int64_t(ControlId::QualitySlider) << 16);
            qualityLabel = shown.GetItemText(ControlId::QualityLabel);
            Platform::TestDriver::Pump();
            EXPECT_TRUE(Platform::SaveScreenshot(shown, scratch.File("motion_jpeg_dialog.png")));
            Click(shown, Platform::DialogResult::Ok);
            return;
        }
        auto* compression = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::Compression));
        compressionShown = compression->GetString(compression->GetSelection());
        setupEnabled = shown.GetItem(ControlId::CompressionSetup)->IsEnabled();
        shown.SetItemText(ControlId::MovieFile, "walk.avi");
        // This returns after the quality dialog has been closed, so the OK that follows goes to
        // the movie dialog with the new quality already taken over.
        Click(shown, ControlId::CompressionSetup);
        Click(shown, Platform::DialogResult::Ok);
    });
    MovieDlg again(&main, {"Front"}, {1024, 768});
    ASSERT_EQ(Platform::DialogResult::Ok, again.RunModal());
    EXPECT_EQ(MovieDlg::MotionJpeg, compressionShown);
    EXPECT_TRUE(setupEnabled);
    EXPECT_EQ(40, qualityShown) << "the stored quality rounds to the slider's nearest step";
    EXPECT_EQ("90", qualityLabel);
    EXPECT_EQ(Platform::AviMotionJpeg, settings.movieCodec);
    EXPECT_EQ(90, settings.movieQuality);
}

// The movie's choices are kept in the garden: OK with one that differs from the stored one marks the
// garden modified, as the snap settings do; OK without a change and Cancel after one change nothing.
TEST_F(SettingsDialogsTest, TheMovieDialogMarksTheGardenModifiedWhenItsChoicesChange) {
    using Platform::Key::Down;
    using Platform::Key::Enter;
    using Platform::Key::Escape;
    using Platform::Key::Up;
    struct Case {
        const char* name;
        int32_t control; // 0: none is touched
        int32_t key;
        int32_t end; // Enter for the default button OK, Escape for Cancel
        bool modified;
    };
    const Case cases[] = {
        {"unchanged", 0, 0, Enter, false},
        {"Motion JPEG", ControlId::Compression, Down, Enter, true},
        {"smaller frames", ControlId::FrameSize, Up, Enter, true},
        {"cancelled", ControlId::Compression, Down, Escape, false},
    };
    Settings& settings = *App::Get().GetSettings();
    // 75 is sent through the slider's position and back, which gives a quality the slider can show
    // exactly. Otherwise the rounding, as with 42 and 40 above, could count as a change in the
    // unchanged case.
    const int32_t quality = MovieQualityDlg::QualityOf(MovieQualityDlg::PositionOf(75));
    for (const Case& c : cases) {
        // A new garden clears the modified flag, and the stored choices are set afresh, so no case
        // depends on the one before it.
        scene->New();
        ASSERT_FALSE(scene->IsModified());
        settings.movieRes[0] = 640;
        settings.movieRes[1] = 480;
        settings.movieCodec = Platform::AviFullFrames;
        settings.movieQuality = quality;
        settings.shadowQuality = 2;
        AnswerDialogs([&](Platform::Dialog& shown) {
            shown.SetItemText(ControlId::MovieFile, "walk.avi");
            if (c.control != 0) {
                // Keys go to the control with the focus. Down moves from full frames to Motion
                // JPEG; Up moves from 640 x 480 to the smaller size listed before it.
                shown.FocusControl(*shown.GetItem(c.control));
                KeyDown(c.key);
                Platform::TestDriver::Pump();
            }
            KeyDown(c.end);
            Platform::TestDriver::Pump();
            // If the key has not closed the dialog, it is ended with -1, which is neither Ok nor
            // Cancel, so the test fails instead of waiting forever.
            if (!shown.IsEnded()) {
                shown.EndDialog(-1);
            }
        });
        MovieDlg dialog(&main, {"Front"}, {1024, 768});
        EXPECT_EQ(c.end == Enter ? Platform::DialogResult::Ok : Platform::DialogResult::Cancel, dialog.RunModal())
            << c.name;
        EXPECT_EQ(c.modified, scene->IsModified()) << c.name;
        const bool kept = settings.movieRes[0] == 640 && settings.movieRes[1] == 480 &&
                          settings.movieCodec == Platform::AviFullFrames && settings.movieQuality == quality;
        EXPECT_EQ(!c.modified, kept) << c.name;
    }
}

// A typed name is treated as a chosen one: it gets the extension and an existing file is replaced only
// when the user says so. The open garden's own file, chosen in the save dialog or reached through a
// link, is refused.
TEST_F(SettingsDialogsTest, TheMovieDialogAsksBeforeATypedNameReplacesAFile) {
    const ScratchFolder scratch;
    const std::string movie = scratch.File("walk.avi");
    std::ofstream(movie) << "an older movie";
    const std::string garden = scratch.File("garden.qmd");
    // Saving gives the open garden a file, the one that a movie must not replace.
    ASSERT_TRUE(scene->Save(garden));
    const std::string link = scratch.File("linked.avi");
    // The link has the movie extension, so its name looks like that of an ordinary movie; the
    // refusal must follow it to the garden's file.
    std::filesystem::create_symlink(garden, link);
    const std::string replace = "walk.avi already exists.\nDo you want to replace it?";
    const std::string refused = " is the file of the open water garden.\nA movie cannot be saved over it: choose "
                                "another file name.";

    std::string shownName;
    bool stayedOpen = false;
    std::vector<std::string> boxes;
    // The save dialog asks its own question about an existing file in a message box, apart from
    // the prompter. Yes lets it go on, so the refusal has to come from the movie dialog.
    Platform::SetMessageBoxObserver([&boxes](Platform::Window& box) {
        boxes.push_back(Platform::GetMessageBoxText(box));
        box.Send(Platform::MessageKind::Command, int32_t(Platform::MessageBoxResult::Yes));
    });
    AnswerDialogs([&](Platform::Dialog& shown) {
        if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
            Platform::TestDriver::TypeText(garden);
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
            return;
        }
        // Order of the attempts: "walk" becomes walk.avi and is declined with No, the link is
        // refused, the garden chosen by browsing is refused, and walk.avi is accepted with Yes.
        // The dialog stays open until the last one, and the four recorded texts below follow this
        // order.
        prompter.answer = PromptResult::No;
        shown.SetItemText(ControlId::MovieFile, scratch.File("walk"));
        Click(shown, Platform::DialogResult::Ok);
        shownName = shown.GetItemText(ControlId::MovieFile);
        shown.SetItemText(ControlId::MovieFile, link);
        Click(shown, Platform::DialogResult::Ok);
        Click(shown, ControlId::MovieBrowse);
        Click(shown, Platform::DialogResult::Ok);
        stayedOpen = shown.IsVisible();
        prompter.answer = PromptResult::Yes;
        shown.SetItemText(ControlId::MovieFile, movie);
        Click(shown, Platform::DialogResult::Ok);
    });
    MovieDlg dialog(&main, {"Front"}, {1024, 768});
    const int result = dialog.RunModal();
    // The observer refers to the local boxes, so it goes before an assertion can leave the test.
    Platform::SetMessageBoxObserver({});
    ASSERT_EQ(Platform::DialogResult::Ok, result);
    EXPECT_EQ(movie, shownName);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(movie, dialog.GetFileName());
    EXPECT_EQ(std::vector<std::string>{"garden.qmd already exists.\nDo you want to replace it?"}, boxes);
    EXPECT_EQ((std::vector<std::string>{replace, link + refused, garden + refused, replace}), prompter.texts);
    ASSERT_FALSE(prompter.flags.empty());
    EXPECT_EQ(PromptFlags::YesNo, prompter.flags[0] & PromptFlags::ButtonMask);
    EXPECT_EQ("walk.avi", MovieDlg::WithMovieExtension("walk"));
    EXPECT_EQ("walk.AVI", MovieDlg::WithMovieExtension("walk.AVI"));
    // A final dot is completed, an extension in capitals is kept as it is, and .qmd, being another
    // extension, gets .avi added behind it.
    EXPECT_EQ("walk.avi", MovieDlg::WithMovieExtension("walk."));
    EXPECT_EQ("garden.qmd.avi", MovieDlg::WithMovieExtension("garden.qmd"));
}

TEST_F(SettingsDialogsTest, AnAmbientSoundThatIsNoEntryIsKeptByOk) {
    int stored = -1;
    const std::vector<std::string> list{"None", "Default", "data\\sound\\ambient\\brook.wav"};
    // The stored path differs from the third entry in case alone, so no entry is added and the
    // index is 2.
    auto entries = EnvironmentSettings::SoundEntries(list, "data\\sound\\ambient\\BROOK.wav", stored);
    EXPECT_EQ(list, entries);
    EXPECT_EQ(2, stored);
    // An unknown path is appended as the fourth entry, index 3. EntryName shows it without folder
    // and extension.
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
        playEnabled = shown.GetItem(ControlId::PlaySound)->IsEnabled();
        windText = shown.GetItemText(ControlId::WindLabel);
        Click(shown, Platform::DialogResult::Ok);
    });
    ASSERT_EQ(Platform::DialogResult::Ok, EnvironmentSettings(&main).RunModal());
    EXPECT_FALSE(playEnabled);
    EXPECT_EQ(EnvironmentSettings::LevelWord(settings.windAmt), windText);
    EXPECT_EQ("elsewhere\\night.wav", settings.ambientSound);
    EXPECT_TRUE(scene->IsModified());
}

// The environment settings over a sound output (the system's default one, which the null driver of the
// test run gives, else an output that plays nowhere), with the App's sound library.
class EnvironmentPreviewTest : public SettingsDialogsTest {
protected:
    void SetUp() override {
        SettingsDialogsTest::SetUp();
        std::string reason;
        std::unique_ptr<Platform::SoundDevice> device = Platform::SoundDevice::Open(reason);
        // A machine without a sound output gets a loopback device at 22050 samples per second, so
        // the preview can be tested there too.
        if (device == nullptr) {
            device = Platform::SoundDevice::OpenLoopback(22050, reason);
        }
        ASSERT_NE(device, nullptr) << reason;
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->Init(std::move(device)));
        // Libraries that exist already are used and left alone; ownLibraries tells TearDown to
        // delete those made here.
        if (App::Get().GetLibrary(App::ResourceKind::Sound) == nullptr) {
            App::Get().CreateLibraries();
            ownLibraries = true;
        }
    }
    void TearDown() override {
        // Takes down in the reverse order of SetUp: libraries, sound system, then the base
        // fixture.
        if (ownLibraries) {
            App::Get().DeleteLibraries();
        }
        sound.reset();
        SettingsDialogsTest::TearDown();
    }

    static Platform::Point Centre(const Platform::Window& window) {
        const Platform::Rect r = window.GetClientRect();
        return {r.Width() / 2, r.Height() / 2};
    }
    // Which of the two buttons shows, and whether it can be pressed.
    static std::string Buttons(const Platform::Dialog& dialog) {
        // Both buttons go into one text, such as "S&top" or "&Play (off)". If both were visible,
        // they would read "&Play S&top" and match none of the expected texts.
        std::string shown;
        for (const int32_t id : {ControlId::PlaySound, ControlId::StopSound}) {
            const Platform::Window* button = dialog.GetItem(id);
            if (button != nullptr && button->IsVisible()) {
                shown += (shown.empty() ? "" : " ") + button->GetText() + (button->IsEnabled() ? "" : " (off)");
            }
        }
        return shown;
    }
    // What the preview plays, and how many controls live beyond those before the dialog.
    std::string Heard(const EnvironmentSettings& dialog) const {
        // The count of live handles minus the count before the dialog catches a preview that was
        // replaced but not deleted: it would read "2 made".
        const std::string made = ", " + std::to_string(App::Get().GetControlTable().GetLiveCount() - before) + " made";
        const SoundEffect* preview = dialog.GetPreview();
        if (preview == nullptr) {
            return "nothing" + made;
        }
        // Builds a text such as "morning birds at 60 looping, 1 made". A missing wave reads "(no
        // wave)", and " silent" is added when there is no voice or it is not playing, so one
        // comparison covers them together.
        const WaveBuffer* wave = preview->GetWave();
        const bool playing = preview->GetVoice() != nullptr && preview->GetVoice()->IsPlaying();
        return EnvironmentSettings::EntryName(wave != nullptr ? wave->GetName() : "(no wave)") + " at " +
               std::to_string(preview->GetVolume()) + (preview->IsLooping() ? " looping" : " once") +
               (playing ? "" : " silent") + made;
    }

    std::unique_ptr<SoundSystem> sound;
    bool ownLibraries = false;
    int32_t before = 0;
};

// Play and Stop clicked as the user clicks them: Play gives its place to Stop and plays the chosen sound
// looping at the slider's volume; the slider, the time of day (which "Default" follows) and the list
// switch the one preview, "None" stops it; and Stop, OK, Cancel or the close box leave no preview.
TEST_F(EnvironmentPreviewTest, PlayPreviewsTheChosenSoundUntilStopOrTheEndOfTheDialog) {
    using Platform::TestDriver::Click;
    enum class Ending { Stop, Ok, Cancel, CloseBox };
    constexpr int32_t NoonId = 4053; // the third of the times of day
    Settings& settings = *App::Get().GetSettings();
    for (const Ending ending : {Ending::Stop, Ending::Ok, Ending::Cancel, Ending::CloseBox}) {
        SCOPED_TRACE(int(ending));
        // Set again for each round, because a round that ends with OK stores the user's choices.
        // With time of day 1, "Default" plays the morning birds.
        settings.ambientSound = "Default";
        settings.SetTimeOfDay(1);
        settings.soundVolume = 60;
        before = App::Get().GetControlTable().GetLiveCount();
        std::vector<Handle> previews;
        AnswerDialogs([&](Platform::Dialog& shown) {
            auto& dialog = static_cast<EnvironmentSettings&>(shown);
            Platform::Window& play = *dialog.GetItem(ControlId::PlaySound);
            Platform::Window& stop = *dialog.GetItem(ControlId::StopSound);
            // Records the handle, not the pointer, since the object may be deleted by the time the
            // handles are checked.
            auto note = [&] {
                if (const SoundEffect* preview = dialog.GetPreview()) {
                    previews.push_back(preview->GetHandle());
                }
            };
            EXPECT_EQ("&Play", Buttons(dialog));
            EXPECT_EQ("nothing, 0 made", Heard(dialog));
            Click(play, Centre(play));
            note();
            EXPECT_EQ("S&top", Buttons(dialog));
            EXPECT_EQ("morning birds at 60 looping, 1 made", Heard(dialog));

            const SkinSlider& volume = dialog.GetSlider(ControlId::Volume);
            Click(const_cast<SkinSlider&>(volume), {PointOf(volume, 30), 8});
            // The volume is read back, as the clicked pixel need not be position 30 exactly. It
            // must differ from 60, or the check after it would prove nothing.
            const std::string level = std::to_string(volume.GetValue());
            EXPECT_NE("60", level);
            EXPECT_EQ("morning birds at " + level + " looping, 1 made", Heard(dialog));
            Platform::Window& noon = *dialog.GetItem(NoonId);
            // The list still says "Default", whose sound follows the time of day, so the preview
            // changes to "country" without a click on Play.
            Click(noon, Centre(noon));
            note();
            EXPECT_EQ("country at " + level + " looping, 1 made", Heard(dialog));
            dialog.GetItem(ControlId::SoundList)->SetFocus();
            KeyDown('F');
            Pump();
            note();
            EXPECT_EQ("frogs at " + level + " looping, 1 made", Heard(dialog));
            EXPECT_EQ("S&top", Buttons(dialog));
            KeyDown('N');
            Pump();
            EXPECT_EQ("nothing, 0 made", Heard(dialog));
            EXPECT_EQ("&Play (off)", Buttons(dialog));
            KeyDown('F');
            Pump();
            EXPECT_EQ("nothing, 0 made", Heard(dialog)) << "a choice alone plays nothing";
            EXPECT_EQ("&Play", Buttons(dialog));
            Click(play, Centre(play));
            note();
            EXPECT_EQ("frogs at " + level + " looping, 1 made", Heard(dialog));

            // Stop removes the preview before the dialog is closed; in the other endings the
            // dialog closes while the frogs still play and has to remove the preview itself.
            switch (ending) {
            case Ending::Stop:
                Click(stop, Centre(stop));
                EXPECT_EQ("&Play", Buttons(dialog));
                EXPECT_EQ("nothing, 0 made", Heard(dialog));
                dialog.Send(Platform::MessageKind::Command, Platform::DialogResult::Cancel, Platform::Notify::Clicked);
                break;
            case Ending::Ok:
            case Ending::Cancel: {
                Platform::Window& button =
                    *dialog.GetItem(ending == Ending::Ok ? Platform::DialogResult::Ok : Platform::DialogResult::Cancel);
                Click(button, Centre(button));
                break;
            }
            case Ending::CloseBox:
                // The close box arrives as a system command, not as a button, so it takes a path
                // of its own to the Cancel result.
                dialog.Send(Platform::MessageKind::SystemCommand, int64_t(Platform::SystemCommand::Close));
                break;
            }
        });
        const int result = EnvironmentSettings(&main).RunModal();
        EXPECT_EQ(ending == Ending::Ok ? Platform::DialogResult::Ok : Platform::DialogResult::Cancel, result);
        EXPECT_EQ(before, App::Get().GetControlTable().GetLiveCount());
        // Four in a round: Play, noon, frogs from the list, and Play again. The volume click adds
        // no entry, as note is not called after it.
        EXPECT_EQ(4u, previews.size());
        for (const Handle handle : previews) {
            // A handle that still resolved would mean a preview that outlived the dialog.
            EXPECT_EQ(nullptr, App::Get().ResolveHandle(handle));
        }
    }
}

} // namespace
} // namespace panel
