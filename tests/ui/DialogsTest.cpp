// The prompt, progress and small dialogs, and the rows that open dialogs: the prompt's button sets and
// icons and its answers, prompts during shutdown, the prompt's text, the progress bar's paint throttle,
// the message pump, the show/hide filter, the text editor's limit, the movie dialog's buttons, help on
// F1 and on the Help button, and the value mappings of the check box, choice, colour and text rows.
#include "PanelTestSupport.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "support/FakeProgram.h"
#include "support/RecordingPrompter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/MovieDoneDlg.h"
#include "ui/ProgressDlg.h"
#include "ui/PromptDlg.h"
#include "ui/ShowHideDlg.h"
#include "ui/TextDlg.h"
#include "ui/UIClock.h"

#include <algorithm>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using Platform::TestDriver::KeyDown;

namespace panel {
namespace {

int64_t s_now = 0;
int64_t FakeClock() { return s_now; }

class DialogsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    }
    void TearDown() override {
        SetUIClock(nullptr);
        App::Get().SetPrompter(nullptr);
        PanelTest::TearDown();
    }
    // A tool panel over the rows, shown.
    std::unique_ptr<PropDlg> ToolPanel(Props& table, std::vector<Prop> rows) {
        table.Add(Prop(0, "Add", PropType::PropTitle));
        table.Add(Prop(1, "S", PropType::PropGroup));
        for (Prop& row : rows) {
            table.Add(std::move(row));
        }
        auto dlg = std::make_unique<PropDlg>(&table, ClassIds::Rock);
        Show(dlg);
        return dlg;
    }
};

TEST_F(DialogsTest, APromptShowsTheButtonsAndTheIconOfItsFlags) {
    struct Case {
        unsigned flags;
        std::vector<int32_t> buttons;
        int32_t icon;
        int enter; // what Enter answers
    };
    const Case cases[] = {
        {0, {1}, IconId::PromptWarning, PromptResult::Ok},
        {0x24, {4252, 4253}, IconId::PromptQuestion, PromptResult::Yes},
        {0x31, {4256, 4251}, IconId::PromptWarning, PromptResult::Ok},
        {3, {4254, 4255, 4250}, IconId::PromptWarning, PromptResult::Yes},
        {0x10, {1}, IconId::PromptError, PromptResult::Ok},
        {0x40, {1}, IconId::PromptInformation, PromptResult::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.buttons, PromptDlg::ButtonsOf(c.flags)) << c.flags;
        EXPECT_EQ(c.icon, PromptDlg::IconOf(c.flags)) << c.flags;
        for (int32_t key : {Platform::Key::Enter, Platform::Key::Escape}) {
            std::vector<int32_t> visible;
            std::string caption;
            AnswerDialogs([&](Platform::Dialog& shown) {
                caption = shown.GetText();
                for (int32_t id : {1, 4250, 4251, 4252, 4253, 4254, 4255, 4256}) {
                    if (shown.GetItem(id)->IsVisible()) {
                        visible.push_back(id);
                    }
                }
                KeyDown(key);
            });
            PromptDlg prompt(&main, 3514, nullptr, c.flags);
            const int answer = prompt.RunModal();
            EXPECT_EQ(key == Platform::Key::Enter ? c.enter : PromptResult::Cancel, answer) << c.flags;
            std::sort(visible.begin(), visible.end());
            std::vector<int32_t> expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, visible) << c.flags;
            EXPECT_EQ("Quillmere", caption);
        }
    }
}

// The message shows whole: a text longer than the template's message area makes the box taller, with its
// buttons below the frame and inside the box; a short one keeps the template's size.
TEST_F(DialogsTest, APromptIsTallEnoughForItsWholeMessage) {
    int shortHeight = 0;
    for (const int text : {3514, 3509}) {
        AnswerDialogs([&](Platform::Dialog& shown) {
            Platform::Window& message = *shown.GetItem(PromptDlg::MessageId);
            Platform::Bitmap scratch(1, 1);
            Platform::Canvas measure(scratch);
            measure.SetFont(Platform::Theme::FontOf(message));
            Platform::Rect needed{0, 0, message.GetClientRect().Width(), 0};
            measure.DrawText(message.GetText(), needed,
                             Platform::TextFormat::WordBreak | Platform::TextFormat::CalcRect);
            EXPECT_LE(needed.Height(), message.GetClientRect().Height()) << text;
            const Platform::Rect frame = shown.GetItem(ControlId::Frame)->GetRectInParent();
            EXPECT_LE(message.GetRectInParent().bottom, frame.bottom) << text;
            const Platform::Rect yes = shown.GetItem(ControlId::YesNoYes)->GetRectInParent();
            EXPECT_GT(yes.top, frame.bottom) << text;
            EXPECT_LE(yes.bottom, shown.GetClientRect().bottom) << text;
            if (text == 3514) {
                shortHeight = shown.GetClientRect().Height();
            } else {
                EXPECT_GT(shown.GetClientRect().Height(), shortHeight) << "the long message grows the box";
            }
            KeyDown(Platform::Key::Escape);
        });
        PromptDlg(&main, text, nullptr, PromptFlags::YesNo | PromptFlags::IconQuestion).RunModal();
    }
}

TEST_F(DialogsTest, ThePrompterAsksThroughThePromptAndNotAtShutdown) {
    PromptDlgPrompter prompter;
    App::Get().SetPrompter(&prompter);
    std::vector<std::string> texts;
    AnswerDialogs([&](Platform::Dialog& shown) {
        texts.push_back(dynamic_cast<PromptDlg&>(shown).GetMessage());
        KeyDown(Platform::Key::Enter);
    });
    EXPECT_EQ(PromptResult::Yes, App::Get().ShowPrompt(3512, nullptr, PromptFlags::YesNo | PromptFlags::IconQuestion));
    App::Get().ErrorBox(1100, "50% off.qmd");
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Are you sure you want to cancel the wizard?", texts[0]);
    EXPECT_EQ("Error opening 50% off.qmd", texts[1]);

    App::Get().SetShuttingDown(true);
    EXPECT_EQ(PromptResult::Cancel, App::Get().ShowPrompt(3512, nullptr, PromptFlags::YesNo));
    App::Get().SetShuttingDown(false);
    EXPECT_EQ(2u, texts.size()) << "nothing is shown during shutdown";

    // Nobody to see it: the prompt's own default, else Cancel where it has one, else its first button.
    Platform::SetDialogObserver(nullptr);
    EXPECT_EQ(PromptResult::Cancel, App::Get().ShowPrompt(3501, nullptr, PromptFlags::YesNoCancel));
    EXPECT_EQ(PromptResult::No, App::Get().ShowPrompt(3512, nullptr, PromptFlags::YesNo | PromptFlags::DefaultButton2));
    EXPECT_EQ(PromptResult::Ok, App::Get().ShowPrompt(3514, nullptr, 0));
}

TEST_F(DialogsTest, APromptTextWithoutAnArgumentStandsAsItIs) {
    EXPECT_EQ("100%% sure? %s", FormatPromptText("100%% sure? %s", nullptr));
    EXPECT_EQ("Error opening a%d%s.qmd, %s", FormatPromptText("Error opening %s, %s", "a%d%s.qmd"));
    EXPECT_EQ("100%% of a", FormatPromptText("100%% of %s", "a"));
}

// A garden whose path is longer than any screen shows of it: every kind of box the user may meet with it
// lies within the screen, and the prompt and the message box show its start and its end cut to one line.
TEST_F(DialogsTest, EveryKindOfBoxWithALongPathLiesWithinTheScreen) {
    std::string path = "/home/ada";
    for (int folder = 0; path.size() < 2991; ++folder) {
        path += "/gardens-of-the-summer-house-" + std::to_string(folder);
    }
    path = path.substr(0, 2991) + "/pond.qmd";
    ASSERT_EQ(3000u, path.size());
    PromptDlgPrompter prompter;
    App::Get().SetPrompter(&prompter);
    const Platform::Rect screen = Platform::GetScreenRect();
    const auto expectOnScreen = [&](const Platform::Window& box, const char* kind) {
        const Platform::Rect r = box.GetWindowRect();
        EXPECT_GE(r.top, screen.top) << kind;
        EXPECT_GE(r.left, screen.left) << kind;
        EXPECT_LE(r.bottom, screen.bottom) << kind;
        EXPECT_LE(r.right, screen.right) << kind;
    };
    // The message shows whole where the screen has room for it, else the path loses its middle.
    const std::string message = FormatPromptText(LoadString(StringId::NotAWaterGarden), path.c_str());
    const auto expectCutPath = [&](const std::string& shown, const char* kind) {
        EXPECT_EQ(0u, shown.rfind("File /home/ada/gardens", 0)) << kind << ": " << shown.substr(0, 60);
        const std::string end = "/pond.qmd is not a valid water garden.";
        EXPECT_EQ(end, shown.substr(shown.size() - std::min(shown.size(), end.size()))) << kind;
        if (shown != message) {
            EXPECT_NE(std::string::npos, shown.find("...")) << kind;
        }
    };
    int seen = 0;
    AnswerDialogs([&](Platform::Dialog& shown) {
        ++seen;
        if (dynamic_cast<PromptDlg*>(&shown) != nullptr) {
            expectOnScreen(shown, "prompt");
            expectCutPath(shown.GetItem(PromptDlg::MessageId)->GetText(), "prompt");
            // The buttons stay inside the box, below the message.
            const Platform::Rect ok = shown.GetItem(1)->GetRectInParent();
            EXPECT_LE(ok.bottom, shown.GetClientRect().bottom);
            EXPECT_GT(ok.top, shown.GetItem(PromptDlg::MessageId)->GetRectInParent().bottom);
        } else {
            expectOnScreen(shown, "text dialog");
        }
        KeyDown(Platform::Key::Escape);
    });
    // The program's own prompt, as a garden of that path that is no garden reports.
    App::Get().ErrorBox(3504, path.c_str());
    // The text editor of a text row holding it.
    TextDlg(&main, path).RunModal();
    EXPECT_EQ(2, seen);
    // The platform's message box, as the crash reporter tells where its report lies.
    Platform::SetMessageBoxObserver([&](Platform::Window& box) {
        expectOnScreen(box, "message box");
        expectCutPath(Platform::GetMessageBoxText(box), "message box");
        KeyDown(Platform::Key::Enter);
    });
    Platform::ShowMessageBox(&main, message, "Snagwell", Platform::MessageBoxIcon::Error);
    Platform::SetMessageBoxObserver({});
    // The progress window with the path in its title.
    ProgressDlg progress;
    bool cancelled = false;
    progress.Start(("Calculating shadows & lighting for " + path).c_str(), &cancelled);
    ASSERT_TRUE(progress.IsCreated());
    expectOnScreen(progress, "progress");
}

TEST_F(DialogsTest, TheProgressBarThrottlesItsPaintsAndCatchesUp) {
    s_now = 10000;
    SetUIClock(FakeClock);
    ProgressDlg progress;
    bool cancelled = true;
    progress.Start("Calculating shadows & lighting...", &cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(main.IsEnabled()) << "only the progress window takes input";
    progress.SetRange(1000);
    Pump();
    SkinProgressBar& bar = progress.GetBar();
    ASSERT_EQ(1, bar.GetPaintCount());
    EXPECT_EQ(1, bar.GetDrawnWidth()) << "position 0 shows the bar's first pixel only";
    for (int position = 1; position <= 5; ++position) {
        s_now += 10;
        progress.SetPos(position * 10);
        Pump();
    }
    EXPECT_EQ(1, bar.GetPaintCount()) << "updates within 100 ms paint once";
    // The paint held back comes with the timer.
    s_now += 100;
    bar.Send(Platform::MessageKind::Timer, SkinProgressBar::CatchUpTimer);
    Pump();
    EXPECT_EQ(2, bar.GetPaintCount());
    EXPECT_GT(bar.GetDrawnWidth(), 1);
    // Cancel sets the flag and gives the main window back.
    Platform::TestDriver::Click(*progress.GetItem(Platform::DialogResult::Cancel), {10, 5});
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(main.IsEnabled());
}

TEST_F(DialogsTest, PumpingAQuitRequestPostsItAgain) {
    Platform::PostQuit(3);
    EXPECT_FALSE(PumpMessages());
    // The request waits for the program's own loop.
    EXPECT_FALSE(Platform::PumpPendingMessages());
    EXPECT_TRUE(PumpMessages());
}

TEST_F(DialogsTest, ShowHideHidesTheUncheckedKindsInTableOrderAndSetsAutoDim) {
    AnswerDialogs([](Platform::Dialog& shown) {
        shown.Send(Platform::MessageKind::Command, ControlId::HideAll, Platform::Notify::Clicked);
        KeyDown(Platform::Key::Enter);
    });
    ASSERT_EQ(Platform::DialogResult::Ok, ShowHideDlg(&main).RunModal());
    std::vector<int32_t> all;
    for (const ShowHideDlg::Entry& entry : ShowHideDlg::GetEntries()) {
        all.push_back(entry.classId);
    }
    EXPECT_EQ(all, scene->GetObjectList().GetClassFilter());
    EXPECT_FALSE(App::Get().GetSettings()->IsAutoDim());

    // The boxes start from the filter; checking Dimensions again shows them.
    const auto& entries = ShowHideDlg::GetEntries();
    const size_t dimensions =
        size_t(std::find_if(entries.begin(), entries.end(),
                            [](const ShowHideDlg::Entry& entry) { return entry.classId == ClassIds::Dimension; }) -
               entries.begin());
    ASSERT_LT(dimensions, entries.size());
    bool startedUnchecked = false;
    AnswerDialogs([&](Platform::Dialog& shown) {
        auto& dialog = dynamic_cast<ShowHideDlg&>(shown);
        startedUnchecked = dialog.GetBox(dimensions).GetCheckState() == SkinCheck::Unchecked;
        dialog.GetBox(dimensions).SetCheck(SkinCheck::Checked);
        KeyDown(Platform::Key::Enter);
    });
    ShowHideDlg(&main).RunModal();
    EXPECT_TRUE(startedUnchecked);
    EXPECT_TRUE(App::Get().GetSettings()->IsAutoDim());
    all.erase(std::find(all.begin(), all.end(), ClassIds::Dimension));
    EXPECT_EQ(all, scene->GetObjectList().GetClassFilter());

    // Cancel changes nothing.
    AnswerDialogs([](Platform::Dialog& shown) {
        shown.Send(Platform::MessageKind::Command, ControlId::ShowAll, Platform::Notify::Clicked);
        KeyDown(Platform::Key::Escape);
    });
    ShowHideDlg(&main).RunModal();
    EXPECT_EQ(all, scene->GetObjectList().GetClassFilter());
}

TEST_F(DialogsTest, HelpOpensOnF1AndOnTheHelpButton) {
    AnswerDialogs([](Platform::Dialog& shown) {
        KeyDown(Platform::Key::F1);
        Platform::TestDriver::Pump();
        shown.Send(Platform::MessageKind::Command, SkinDialog::HelpButtonId, Platform::Notify::Clicked);
        KeyDown(Platform::Key::Escape);
    });
    ShowHideDlg(&main).RunModal();
    TextDlg(&main, "x").RunModal();
    EXPECT_EQ((std::vector<int32_t>{553, 553, 157, 157}), host.topics);
}

TEST_F(DialogsTest, TheTextEditorKeepsADocumentsWorthOfLines) {
    std::string text;
    for (int line = 0; text.size() < TextDlg::TextLimit; ++line) {
        text += "line " + std::to_string(line) + "\n";
    }
    text.resize(TextDlg::TextLimit);
    std::string edited;
    AnswerDialogs([&](Platform::Dialog& shown) {
        edited = shown.GetItemText(ControlId::TextEdit);
        // Enter makes a new line in the editor: OK is clicked.
        shown.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
    });
    TextDlg dialog(&main, text);
    ASSERT_EQ(Platform::DialogResult::Ok, dialog.RunModal());
    EXPECT_EQ(text, edited);
    EXPECT_EQ(text, dialog.GetText());
    // Longer texts are cut to the limit, never inside a character; carriage returns go.
    EXPECT_EQ(std::string(TextDlg::TextLimit - 1, 'a'),
              TextDlg::LimitText(std::string(TextDlg::TextLimit - 1, 'a') + "\xC3\xA9"));
    EXPECT_EQ("a\nb", TextDlg::LimitText("a\r\nb"));
}

TEST_F(DialogsTest, TheMovieDialogHandsTheScreenSaverToTheMainWindow) {
    AnswerDialogs([](Platform::Dialog& shown) {
        shown.Send(Platform::MessageKind::Command, ControlId::MovieScreenSaver, Platform::Notify::Clicked);
    });
    EXPECT_EQ(Platform::DialogResult::Ok, MovieDoneDlg(&main, "/tmp/garden.avi").RunModal());
    EXPECT_EQ((std::vector<std::string>{"/tmp/garden.avi"}), host.screenSaverMovies);
}

// Play hands the movie to the desktop's player for AVI movies alone. Where the desktop has none, the user
// is told so at once; where the player fails (perhaps after the dialog closed), when it ends.
TEST_F(DialogsTest, TheMovieDialogSaysWhenNoPlayerShowedTheMovie) {
    const ScratchFolder scratch;
    const ScopedEnvironment own("XDG_DATA_HOME", scratch.File("data"));
    const ScopedEnvironment shared("XDG_DATA_DIRS", scratch.File("shared"));
    scratch.Write("data/applications/qm-player.desktop", "[Desktop Entry]\nType=Application\nExec=qm-test-player %f\n");
    const std::string notPlayed = "The movie could not be played: no program to play movies opened it.\n"
                                  "The movie is /tmp/garden.avi\n";
    RecordingPrompter prompter;
    App::Get().SetPrompter(&prompter);
    {
        const FakeProgram desktop("xdg-mime", 0, {"\n", {}});
        const FakeProgram opener("xdg-open");
        AnswerDialogs([&](Platform::Dialog& shown) {
            shown.Send(Platform::MessageKind::Command, ControlId::PlayMovie, Platform::Notify::Clicked);
            shown.Send(Platform::MessageKind::Command, MovieDoneDlg::DoneId, Platform::Notify::Clicked);
        });
        MovieDoneDlg(&main, "/tmp/garden.avi").RunModal();
        EXPECT_EQ(prompter.texts,
                  std::vector<std::string>{notPlayed + "This desktop has no program set up to play AVI movies."});
        EXPECT_FALSE(opener.WasRun());
        EXPECT_TRUE(host.notices.empty());
    }
    prompter.texts.clear();
    for (const int exitCode : {0, 3}) {
        host.notices.clear();
        const FakeProgram desktop("xdg-mime", 0, {"qm-player.desktop\n", {}});
        const FakeProgram player("qm-test-player", exitCode);
        AnswerDialogs([&](Platform::Dialog& shown) {
            shown.Send(Platform::MessageKind::Command, ControlId::PlayMovie, Platform::Notify::Clicked);
            EXPECT_EQ(std::vector<std::string>{"/tmp/garden.avi"}, player.Arguments());
            // The player's end is heard while the dialog waits: once it has ended, the message loop's next
            // pass collects it and tells the dialog how it ended.
            const pid_t process = player.Process();
            EXPECT_GT(process, 0);
            siginfo_t ended{};
            int waited;
            do {
                waited = waitid(P_PID, id_t(process), &ended, WEXITED | WNOWAIT);
            } while (waited != 0 && errno == EINTR);
            EXPECT_EQ(0, waited) << "the player is no child waiting to be collected";
            Platform::TestDriver::Pump();
            EXPECT_NE(0, waitid(P_PID, id_t(process), &ended, WEXITED | WNOHANG | WNOWAIT))
                << "the message loop did not collect the player";
            shown.Send(Platform::MessageKind::Command, MovieDoneDlg::DoneId, Platform::Notify::Clicked);
        });
        MovieDoneDlg(&main, "/tmp/garden.avi").RunModal();
        if (exitCode == 0) {
            EXPECT_TRUE(host.notices.empty());
        } else {
            EXPECT_EQ((std::vector<std::string>{"4460 /tmp/garden.avi | The program this desktop plays AVI movies "
                                                "with could not play it."}),
                      host.notices);
        }
    }
    EXPECT_TRUE(prompter.texts.empty());
    App::Get().SetPrompter(nullptr);
}

TEST_F(DialogsTest, RowsMapTheirValuesBothWays) {
    Props table;
    auto dlg = ToolPanel(table, {MakeChoiceProp(5, 2, "Check", PropType::PropCheckbox),
                                 MakeChoiceProp(6, -1, "Radio", PropType::PropRadio),
                                 MakeIntProp(7, 5, PropType::PropChoice, "Water,Clear,Green,Murky"),
                                 MakeColorProp(8, 0xFF102030u, PropType::PropColor, "Tint"),
                                 Prop(9, "first\nsecond", PropType::PropText)});
    // An index beyond the options shows nothing until the options come again, then the last one.
    auto& choice = *dynamic_cast<UIListboxGroup*>(dlg->FindControl(7));
    EXPECT_EQ(-1, choice.GetList().GetSelection());
    dlg->Refresh();
    EXPECT_EQ(2, choice.GetList().GetSelection());
    EXPECT_EQ("5", table.GetString(7, "")) << "nothing was reported";

    auto& check = *dynamic_cast<UICheckbox*>(dlg->FindControl(5));
    EXPECT_EQ(SkinCheck::Checked, check.GetCheckState()) << "a value of 2 shows on";
    check.SetValue("2", true, true);
    EXPECT_EQ("1", table.GetString(5, "")) << "and reports 1";
    EXPECT_EQ(SkinCheck::Unchecked, dynamic_cast<UIRadioGroup&>(*dlg->FindControl(6)).GetCheckState());
    check.SetValue("", true, false);
    EXPECT_EQ(SkinCheck::Indeterminate, check.GetCheckState());
    // A mixed check box turns on at the first click and reports 1.
    table[table.Find(5)].value = "";
    Platform::TestDriver::Click(check.GetBox(), {4, 4});
    EXPECT_EQ("1", table.GetString(5, ""));

    // The colour: the text shows in the swatch, and the chooser's colour comes back as the text.
    auto& colour = *dynamic_cast<UIColorGroup*>(dlg->FindControl(8));
    EXPECT_EQ(0xFF102030u, colour.GetSwatch().GetColor());
    uint32_t offered = 0;
    AnswerDialogs([&offered](Platform::Dialog& shown) {
        offered = Platform::MakeRgb(std::stoi(shown.GetItemText(ControlId::ColourRed)),
                                    std::stoi(shown.GetItemText(ControlId::ColourGreen)),
                                    std::stoi(shown.GetItemText(ControlId::ColourBlue)));
        shown.SetItemText(ControlId::ColourRed, "255");
        shown.SetItemText(ControlId::ColourGreen, "128");
        shown.SetItemText(ControlId::ColourBlue, "0");
        shown.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
    });
    colour.ChooseColour();
    EXPECT_EQ(0x102030u, offered);
    EXPECT_EQ(FormatUInt(0xFFFF8000u), table.GetString(8, ""));

    // The multi-line text shows its first line; Cancel in the editor or the chooser reports nothing.
    auto& text = *dynamic_cast<UITextGroup*>(dlg->FindControl(9));
    EXPECT_EQ("first...", text.GetShownText());
    AnswerDialogs([](Platform::Dialog&) { KeyDown(Platform::Key::Escape); });
    text.EditText();
    colour.ChooseColour();
    EXPECT_EQ("first\nsecond", table.GetString(9, ""));
    EXPECT_EQ(FormatUInt(0xFFFF8000u), table.GetString(8, ""));
}

} // namespace
} // namespace panel
