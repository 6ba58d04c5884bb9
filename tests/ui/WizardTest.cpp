// The wizard frame: Back, Next and Finish through the pages as one table of steps, the same by keyboard
// with the default button and the focus, pages that refuse to start or to leave, Finish reaching only the
// pages that were shown, Cancel with its question, and the frame's OK doing nothing.
#include "PanelTestSupport.h"

#include "core/Prompter.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/window/Input.h"
#include "platform/window/Screenshot.h"
#include "platform/window/TestDriver.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/WizardDlg.h"
#include "ui/WizardPage.h"

namespace panel {
namespace {

// The number must match the dialog that SetUp loads as text. Both the page constructor and the
// AddPage calls refer to it, so no wizard can be run before that text is loaded.
constexpr int32_t PageTemplate = 9901;
constexpr int32_t CheckId = 4220; // a check box on the test's pages

// A page whose answers the test sets from outside. The flags are read when the frame asks, so a
// test may change them while the wizard is running.
class CountingPage : public WizardPage {
public:
    explicit CountingPage(Platform::Window* parent) : WizardPage(PageTemplate, parent) {}
    // The base creation runs first and in full; a page with startable off refuses only after that,
    // so the frame has to undo a page that was already built.
    bool OnCreated() override { return WizardPage::OnCreated() && startable; }
    bool OnKillActive() override { return leavable; }
    // It agrees every time, so a page here never holds up Finish; the count shows which pages were
    // asked and whether any was asked twice.
    bool OnWizardFinish() override {
        ++finishes;
        return true;
    }
    bool startable = true;
    bool leavable = true;
    int finishes = 0;
};

// A frame of three such pages; the pages outlive the frame's window.
struct ThreePageWizard {
    explicit ThreePageWizard(Platform::Window* parent)
        : a(parent), b(parent), c(parent), frame(DialogId::Wizard, parent, 155) {
        // The order of adding gives the page numbers 0, 1 and 2 that the state strings begin with.
        for (CountingPage* page : {&a, &b, &c}) {
            frame.AddPage(*page, PageTemplate);
        }
    }
    std::vector<int> Finishes() const { return {a.finishes, b.finishes, c.finishes}; }
    // Members are built in this order and destroyed in reverse, so the pages exist before the
    // constructor hands them to the frame and are still there while the frame is destroyed. Moving
    // the frame above them would break both.
    CountingPage a, b, c;
    WizardDlg frame;
};

// Answers each question without a user and keeps its text. The default No makes a Cancel leave the
// wizard open; a test that wants it closed sets Yes first.
class AnsweringPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = PromptResult::No;
};

class WizardTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        ASSERT_TRUE(Platform::GetResources().LoadText("dialog 9901 0 0 320 255 \"\"\n"
                                                      "  control static 4216 \"Title\" 8 5 308 17\n"
                                                      "  control button 4218 \"\" 3 29 314 224 groupbox\n"
                                                      "  control button 4220 \"&Deep\" 20 40 80 12 "
                                                      "checkbox tabstop group\n"
                                                      "end\n",
                                                      "test", ""));
        App::Get().SetPrompter(&prompter);
    }
    // The prompter is a member of this fixture, so the application's pointer to it is cleared
    // before the fixture goes away.
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        Platform::SetDialogObserver(nullptr);
        PanelTest::TearDown();
    }
    // Which page is on show, and which of Next and Finish.
    static std::string State(WizardDlg& frame) {
        // Adds the number of each active page, so two pages active at once would read "01" and
        // fail the comparison. The middle page of three gives "1 next back".
        std::string state;
        for (size_t i = 0; frame.GetPage(i) != nullptr; ++i) {
            if (frame.GetPage(i)->IsActive()) {
                state += std::to_string(i);
            }
        }
        state += frame.GetItem(ControlId::Next)->IsVisible() ? " next" : "";
        state += frame.GetItem(ControlId::Finish)->IsVisible() ? " finish" : "";
        // Back is judged by being enabled, while Next and Finish are judged by being visible: on
        // page 0 Back is disabled, hence plain "0 next".
        state += frame.GetItem(ControlId::Back)->IsEnabled() ? " back" : "";
        return state;
    }
    AnsweringPrompter prompter;
};

TEST_F(WizardTest, TheButtonsWalkThePages) {
    ThreePageWizard wizard(&main);
    WizardDlg& frame = wizard.frame;
    CountingPage& b = wizard.b;
    struct Step {
        const char* button;
        const char* state;
    };
    // The first row presses nothing and records the starting state. The second "next" on page 2
    // must change nothing, and the last three rows must all stay on page 1.
    const Step steps[] = {
        {"", "0 next"},
        {"next", "1 next back"},
        {"back", "0 next"},
        {"next", "1 next back"},
        {"next", "2 finish back"},
        {"next", "2 finish back"},
        {"back", "1 next back"},
        {"stuck", "1 next back"},
        {"ok", "1 next back"},
        {"cancel-no", "1 next back"},
    };
    std::vector<std::string> seen;
    // The steps are set up before RunModal, which does not return until the frame has ended; the
    // states are therefore gathered inside and compared afterwards.
    AnswerDialogs([&](Platform::Dialog&) {
        for (const Step& step : steps) {
            const std::string button = step.button;
            if (button == "next") {
                frame.Next();
            } else if (button == "back") {
                frame.Back();
            } else if (button == "stuck") {
                // With the page refusing to be left, both directions must fail. The flag is put
                // back so that the later steps meet an ordinary page.
                b.leavable = false;
                frame.Next();
                frame.Back();
                b.leavable = true;
            } else if (button == "ok") {
                frame.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
            } else if (button == "cancel-no") {
                frame.Cancel();
            }
            seen.push_back(State(frame));
            // A step that ends the frame by mistake cuts the list short, and the size check after
            // the run then fails.
            if (frame.IsEnded()) {
                break;
            }
        }
        frame.Finish();
    });
    EXPECT_EQ(ControlId::Finish, frame.RunModal());
    ASSERT_EQ(std::size(steps), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(steps[i].state, seen[i]) << "step " << i << " " << steps[i].button;
    }
    // Only the "cancel-no" step may ask; Finish must not add a question.
    EXPECT_EQ(1u, prompter.texts.size());
    // Finish is called from page 1, yet page 2 counts too because it was shown earlier, and page 1
    // counts once although it was entered several times.
    EXPECT_EQ(wizard.Finishes(), (std::vector<int>{1, 1, 1}));
}

// What a keyboard user meets: which page, which button has the focus, which one is the default.
std::string KeyState(WizardDlg& frame) {
    std::string state;
    for (size_t i = 0; frame.GetPage(i) != nullptr; ++i) {
        if (frame.GetPage(i)->IsActive()) {
            state += std::to_string(i);
        }
    }
    const Platform::Window* focus = Platform::Window::GetFocus();
    const std::pair<int32_t, const char*> names[] = {{ControlId::Back, "back"},
                                                     {ControlId::Next, "next"},
                                                     {ControlId::Finish, "finish"},
                                                     {Platform::DialogResult::Cancel, "cancel"}};
    // Names a window by comparing it with the frame's buttons, then with the check box, which
    // belongs to the active page and not to the frame. The null tests keep a missing window from
    // matching an item that was not found; such a window gets an empty name.
    const auto name = [&](const Platform::Window* window) {
        std::string found;
        for (const auto& [id, text] : names) {
            found += window != nullptr && frame.GetItem(id) == window ? text : "";
        }
        const WizardPage* page = frame.GetActivePage();
        return found + (window != nullptr && page != nullptr && page->GetItem(CheckId) == window ? "check" : "");
    };
    state += " focus " + name(focus) + " default " + name(frame.GetDefaultButton());
    // The focus never rests where keys cannot reach.
    if (focus == nullptr || !focus->IsVisible() || !focus->IsEnabled()) {
        // No expected state contains this word, so adding it is enough to fail the step.
        state += " stuck";
    }
    return state;
}

// Holds the modifiers down around the whole key stroke: Shift with Tab goes Shift down, Tab down,
// Tab up, Shift up. The pump at the end lets the windows react before the caller reads the state.
void Press(std::initializer_list<int32_t> modifiers, int32_t key) {
    for (const int32_t modifier : modifiers) {
        Platform::TestDriver::KeyDown(modifier);
    }
    Platform::TestDriver::KeyDown(key);
    Platform::TestDriver::KeyUp(key);
    for (const int32_t modifier : modifiers) {
        Platform::TestDriver::KeyUp(modifier);
    }
    Platform::TestDriver::Pump();
}

// Enter takes the shown default button, Next and then Finish on the last page; a page change puts the
// focus on it unless a button still there had it, and the focus leaves Back when Back is disabled.
TEST_F(WizardTest, TheKeyboardWalksThePagesWithTheDefaultButton) {
    ThreePageWizard wizard(&main);
    WizardDlg& frame = wizard.frame;
    struct Step {
        std::initializer_list<int32_t> modifiers;
        int32_t key;
        const char* state;
    };
    using Platform::Key::Enter;
    using Platform::Key::Shift;
    using Platform::Key::Tab;
    // Key 0 presses nothing. In the sixth row Shift+Tab moves from Finish to Back, and the next
    // Enter presses Back although Finish is the default, since a focused button takes Enter
    // itself. Focus stays on Back on page 1; one more Enter reaches page 0, where Back is disabled
    // and focus passes to Next.
    const Step steps[] = {
        {{}, 0, "0 focus next default next"},
        {{}, Tab, "0 focus cancel default next"},
        {{Shift}, Tab, "0 focus next default next"},
        {{}, Enter, "1 focus next default next"},
        {{}, Enter, "2 focus finish default finish"},
        {{Shift}, Tab, "2 focus back default finish"},
        {{}, Enter, "1 focus back default next"},
        {{}, Enter, "0 focus next default next"},
        {{}, Enter, "1 focus next default next"},
        // From a control of the page (the page's controls come after the frame's buttons), Enter is the
        // default button's.
        {{Shift}, Tab, "1 focus back default next"},
        {{Shift}, Tab, "1 focus check default next"},
        {{}, Enter, "2 focus finish default finish"},
    };
    const ScratchFolder scratch;
    std::vector<std::string> seen;
    AnswerDialogs([&](Platform::Dialog&) {
        for (const Step& step : steps) {
            if (step.key != 0) {
                Press(step.modifiers, step.key);
            }
            seen.push_back(KeyState(frame));
        }
        // The last page as the user sees it, Finish the default (kept with QM_KEEP_SCRATCH).
        EXPECT_TRUE(Platform::SaveScreenshot(frame, scratch.File("wizard_last_page.png")));
        // The table leaves the wizard on page 2 with Finish focused, so this Enter should end it.
        Press({}, Enter);
        // If Enter did not end the frame, ending it here with Cancel lets RunModal return, and the
        // test fails on the result instead of hanging.
        if (!frame.IsEnded()) {
            frame.EndDialog(Platform::DialogResult::Cancel);
        }
    });
    EXPECT_EQ(ControlId::Finish, frame.RunModal());
    ASSERT_EQ(std::size(steps), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(steps[i].state, seen[i]) << "step " << i;
    }
    EXPECT_EQ(wizard.Finishes(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(prompter.texts.empty());

    // A one-page wizard starts on Finish, and Enter finishes it.
    CountingPage only(&main);
    WizardDlg single(DialogId::Wizard, &main, 153);
    single.AddPage(only, PageTemplate);
    std::string state;
    AnswerDialogs([&](Platform::Dialog&) {
        state = KeyState(single);
        Press({}, Enter);
        if (!single.IsEnded()) {
            single.EndDialog(Platform::DialogResult::Cancel);
        }
    });
    EXPECT_EQ(ControlId::Finish, single.RunModal());
    EXPECT_EQ("0 focus finish default finish", state);
    EXPECT_EQ(1, only.finishes);
}

TEST_F(WizardTest, FinishReachesOnlyShownPagesAndAOnePageWizardFinishesAtOnce) {
    CountingPage a(&main), b(&main);
    WizardDlg frame(DialogId::Wizard, &main, 154);
    frame.AddPage(a, PageTemplate);
    frame.AddPage(b, PageTemplate);
    // Finish is called while page 0 is still showing, so the second page is never reached and its
    // count must stay 0.
    AnswerDialogs([&](Platform::Dialog&) { frame.Finish(); });
    EXPECT_EQ(ControlId::Finish, frame.RunModal());
    EXPECT_EQ(1, a.finishes);
    EXPECT_EQ(0, b.finishes);

    CountingPage only(&main);
    WizardDlg single(DialogId::Wizard, &main, 153);
    single.AddPage(only, PageTemplate);
    std::string state;
    AnswerDialogs([&](Platform::Dialog&) {
        state = State(single);
        // The answer has to be Yes before Cancel asks, or the frame would stay open and RunModal
        // would not return.
        prompter.answer = PromptResult::Yes;
        single.Cancel();
    });
    EXPECT_EQ(Platform::DialogResult::Cancel, single.RunModal());
    EXPECT_EQ("0 finish", state);
}

TEST_F(WizardTest, APageThatRefusesToStartIsNotShown) {
    CountingPage a(&main), b(&main);
    // Set before the run, because the page is asked when Next tries to show it.
    b.startable = false;
    WizardDlg frame(DialogId::Wizard, &main, 155);
    frame.AddPage(a, PageTemplate);
    frame.AddPage(b, PageTemplate);
    std::string state;
    AnswerDialogs([&](Platform::Dialog&) {
        frame.Next();
        // The failed Next must leave page 0 in place with Back still disabled, giving "0 next" and
        // not "1 finish back".
        state = State(frame);
        frame.Finish();
    });
    EXPECT_EQ(ControlId::Finish, frame.RunModal());
    EXPECT_EQ("0 next", state);
    // The refusing page had run its base creation, so this checks that the frame does not keep it
    // as created, and the count below that Finish passes it by.
    EXPECT_FALSE(b.IsPageCreated());
    EXPECT_EQ(0, b.finishes);
}

} // namespace
} // namespace panel
