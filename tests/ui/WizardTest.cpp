// The wizard frame: Back, Next and Finish through the pages as one table of steps, pages that refuse to
// start or to leave, Finish reaching only the pages that were shown, Cancel with its question, and the
// frame's OK doing nothing.
#include "PanelTestSupport.h"

#include "core/Prompter.h"
#include "platform/ResourceStore.h"
#include "support/TestPaths.h"
#include "ui/WizardDlg.h"
#include "ui/WizardPage.h"

namespace panel {
namespace {

constexpr int32_t PageTemplate = 9901;

class CountingPage : public WizardPage {
public:
    explicit CountingPage(Platform::Window* parent) : WizardPage(PageTemplate, parent) {}
    bool OnCreated() override { return WizardPage::OnCreated() && startable; }
    bool OnKillActive() override { return leavable; }
    bool OnWizardFinish() override {
        ++finishes;
        return true;
    }
    bool startable = true;
    bool leavable = true;
    int finishes = 0;
};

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
                                                      "end\n",
                                                      "test", ""));
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        Platform::SetDialogObserver(nullptr);
        PanelTest::TearDown();
    }
    // Which page is on show, and which of Next and Finish.
    static std::string State(WizardDlg& frame) {
        std::string state;
        for (size_t i = 0; frame.GetPage(i) != nullptr; ++i) {
            if (frame.GetPage(i)->IsActive()) {
                state += std::to_string(i);
            }
        }
        state += frame.GetItem(WizardDlg::NextId)->IsVisible() ? " next" : "";
        state += frame.GetItem(WizardDlg::FinishId)->IsVisible() ? " finish" : "";
        state += frame.GetItem(WizardDlg::BackId)->IsEnabled() ? " back" : "";
        return state;
    }
    AnsweringPrompter prompter;
};

TEST_F(WizardTest, TheButtonsWalkThePages) {
    CountingPage a(&main), b(&main), c(&main);
    WizardDlg frame(WizardDlg::TemplateId, &main, 155);
    frame.AddPage(a, PageTemplate);
    frame.AddPage(b, PageTemplate);
    frame.AddPage(c, PageTemplate);
    struct Step {
        const char* button;
        const char* state;
    };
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
    AnswerDialogs([&](Platform::Dialog&) {
        for (const Step& step : steps) {
            const std::string button = step.button;
            if (button == "next") {
                frame.Next();
            } else if (button == "back") {
                frame.Back();
            } else if (button == "stuck") {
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
            if (frame.IsEnded()) {
                break;
            }
        }
        frame.Finish();
    });
    EXPECT_EQ(WizardDlg::FinishResult, frame.RunModal());
    ASSERT_EQ(std::size(steps), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(steps[i].state, seen[i]) << "step " << i << " " << steps[i].button;
    }
    EXPECT_EQ(1u, prompter.texts.size());
    EXPECT_EQ((std::vector<int>{a.finishes, b.finishes, c.finishes}), (std::vector<int>{1, 1, 1}));
}

TEST_F(WizardTest, FinishReachesOnlyShownPagesAndAOnePageWizardFinishesAtOnce) {
    CountingPage a(&main), b(&main);
    WizardDlg frame(WizardDlg::TemplateId, &main, 154);
    frame.AddPage(a, PageTemplate);
    frame.AddPage(b, PageTemplate);
    AnswerDialogs([&](Platform::Dialog&) { frame.Finish(); });
    EXPECT_EQ(WizardDlg::FinishResult, frame.RunModal());
    EXPECT_EQ(1, a.finishes);
    EXPECT_EQ(0, b.finishes);

    CountingPage only(&main);
    WizardDlg single(WizardDlg::TemplateId, &main, 153);
    single.AddPage(only, PageTemplate);
    std::string state;
    AnswerDialogs([&](Platform::Dialog&) {
        state = State(single);
        prompter.answer = PromptResult::Yes;
        single.Cancel();
    });
    EXPECT_EQ(Platform::DialogResult::Cancel, single.RunModal());
    EXPECT_EQ("0 finish", state);
}

TEST_F(WizardTest, APageThatRefusesToStartIsNotShown) {
    CountingPage a(&main), b(&main);
    b.startable = false;
    WizardDlg frame(WizardDlg::TemplateId, &main, 155);
    frame.AddPage(a, PageTemplate);
    frame.AddPage(b, PageTemplate);
    std::string state;
    AnswerDialogs([&](Platform::Dialog&) {
        frame.Next();
        state = State(frame);
        frame.Finish();
    });
    EXPECT_EQ(WizardDlg::FinishResult, frame.RunModal());
    EXPECT_EQ("0 next", state);
    EXPECT_FALSE(b.IsPageCreated());
    EXPECT_EQ(0, b.finishes);
}

} // namespace
} // namespace panel
