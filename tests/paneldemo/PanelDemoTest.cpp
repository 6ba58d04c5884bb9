// The demonstration window driven as a user would: both panels together show every row type, one
// section is collapsed, the object panel scrolls in its column, and every dialog opens over the window
// and answers.
#include "PanelDemo.h"

#include "core/Prompter.h"
#include "platform/widgets/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "support/TestPaths.h"
#include "ui/PromptDlg.h"
#include "ui/UIGroups.h"
#include "ui/UIValueRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

class PanelDemoTest : public testing::Test {
protected:
    // The final 0 keeps a value that is already set, so the tests can be run on a visible display.
    // It has to happen before the first Environment starts the windowing.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override {
        environment = std::make_unique<PanelDemo::Environment>(BuildPath());
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(environment->IsReady());
        window = std::make_unique<PanelDemo::DemoWindow>();
        ASSERT_TRUE(window->Create({0, 0, 1000, 640}, false));
        Platform::TestDriver::Pump();
    }
    void TearDown() override {
        // The observer captures a local variable of the test body by reference, so it is removed
        // before anything else can show a dialog.
        Platform::SetDialogObserver(nullptr);
        // The window's destructor still uses the skin, so the window goes before the environment
        // that owns it.
        window.reset();
        environment.reset();
    }

    std::unique_ptr<PanelDemo::Environment> environment;
    std::unique_ptr<PanelDemo::DemoWindow> window;
};

TEST_F(PanelDemoTest, ThePanelsShowEveryRowTypeAndTheTallOneScrolls) {
    std::set<PropType> types;
    for (PropDlg* panel : {&window->GetToolPanel(), &window->GetObjectPanel()}) {
        for (const Prop& row : *panel->GetRows()) {
            types.insert(row.type);
        }
    }
    EXPECT_EQ(16u, types.size());
    auto* planting = dynamic_cast<UIGroup*>(window->GetObjectPanel().FindControl(3));
    ASSERT_NE(nullptr, planting);
    EXPECT_FALSE(planting->IsExpanded());
    PanelColumn& column = window->GetObjectColumn();
    ASSERT_TRUE(column.IsScrollBarShown());
    const int range = column.GetScrollRange();
    EXPECT_GT(range, 0);
    // With the focus in the panel, the wheel scrolls to the last row and back.
    auto* name = dynamic_cast<UIStringGroup*>(window->GetObjectPanel().FindControl(29));
    ASSERT_NE(nullptr, name);
    // The qualified name calls the base window's SetFocus directly, past any version the edit
    // class has.
    name->GetEdit().Platform::Window::SetFocus();
    // Forty notches are meant to be more than the range needs; the position must stop exactly at
    // the range.
    for (int i = 0; i < 40; ++i) {
        Platform::TestDriver::Wheel(window->GetObjectPanel(), {100, 100}, -1);
    }
    Platform::TestDriver::Pump();
    EXPECT_EQ(range, column.GetScrollPos());
    // Scrolling moves the panel up inside its column, so its top is the negated position.
    EXPECT_EQ(-range, window->GetObjectPanel().GetRectInParent().top);
    Platform::TestDriver::Wheel(window->GetObjectPanel(), {100, 100}, 40);
    Platform::TestDriver::Pump();
    EXPECT_EQ(0, column.GetScrollPos());
    EXPECT_FALSE(window->GetToolColumn().IsScrollBarShown());
}

TEST_F(PanelDemoTest, EveryDialogOpensOverTheWindowAndAnswers) {
    std::vector<std::string> seen;
    Platform::SetDialogObserver([&seen](Platform::Dialog& shown) {
        seen.push_back(shown.GetText());
        if (auto* prompt = dynamic_cast<PromptDlg*>(&shown)) {
            for (int32_t id : PromptDlg::ButtonsOf(prompt->GetFlags())) {
                EXPECT_TRUE(shown.GetItem(id)->IsVisible()) << id;
            }
        }
        // Escape is what ends each dialog; without it the modal call in Open would not return.
        Platform::TestDriver::KeyDown(Platform::Key::Escape);
    });
    for (const std::string& name : PanelDemo::DemoWindow::GetDialogNames()) {
        const int answer = window->Open(name);
        // Escape must answer Cancel even where the prompt was not asked for a Cancel button, as
        // with YesNo.
        EXPECT_EQ(PromptResult::Cancel, answer) << name;
    }
    // Each name shows exactly one dialog.
    EXPECT_EQ(PanelDemo::DemoWindow::GetDialogNames().size(), seen.size());
    EXPECT_EQ("Quillmere", seen.front());
}

} // namespace
