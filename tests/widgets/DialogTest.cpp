// Dialogs from templates: layout in dialog units, tab order, Enter and Escape, radio groups and data
// exchange with refused values. Modal dialogs are answered by input queued from the dialog observer.
#include "platform/widgets/Dialog.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Edit.h"
#include "platform/window/Input.h"
#include "support/TestPaths.h"
#include "WidgetTestSupport.h"

#include <algorithm>
#include <fstream>
#include <map>

using namespace Platform;
using namespace WidgetTest;

namespace {

constexpr const char* s_template = R"(
dialog 900 0 0 200 120 "Pond size"
  control static 100 "&Name:" 8 8 40 8
  control edit 101 "" 50 6 100 12 tabstop group autohscroll
  control static 102 "&Count:" 8 24 40 8
  control edit 103 "" 50 22 40 12 tabstop autohscroll
  control button 104 "Remember" 8 40 80 10 checkbox tabstop group
  control button 105 "Small" 8 54 60 10 radio tabstop group
  control button 106 "Large" 8 66 60 10 radio
  control button 1 "OK" 90 100 50 14 default tabstop group
  control button 2 "Cancel" 144 100 50 14 tabstop
end
)";

class PondDialog : public Dialog {
public:
    explicit PondDialog(const DialogTemplate& t) : Dialog(t) {}
    std::string name = "Lily";
    int count = 3;
    bool remember = true;
    int size = 1;

protected:
    void DoDataExchange(DataExchange& dx) override {
        ExchangeText(dx, 101, name);
        ExchangeInt(dx, 103, count, 1, 99);
        if (!dx.IsSaving()) {
            GetItem(104)->Send(MessageKind::SetCheck, remember ? Checked : Unchecked);
            GetItem(105)->Send(MessageKind::SetCheck, size == 0 ? Checked : Unchecked);
            GetItem(106)->Send(MessageKind::SetCheck, size == 1 ? Checked : Unchecked);
        }
    }
};

class DialogTest : public WidgetFixture {
protected:
    static void SetUpTestSuite() {
        WidgetFixture::SetUpTestSuite();
        ResourceStore store;
        ASSERT_TRUE(store.LoadText(s_template, "test", ""));
        s_dialog = *store.GetDialog(900);
    }
    void TearDown() override {
        SetDialogObserver({});
        SetValidationReporter({});
        WidgetFixture::TearDown();
    }
    static int32_t FocusId() { return Window::GetFocus() ? Window::GetFocus()->GetControlId() : 0; }
    static DialogTemplate s_dialog;
};

DialogTemplate DialogTest::s_dialog;

TEST_F(DialogTest, LaysOutInDialogUnitsOfItsFont) {
    PondDialog dialog(s_dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    Font* font = dialog.GetDialogFont();
    ASSERT_NE(font, nullptr);
    int letters = font->MeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").width;
    int baseX = (letters / 26 + 1) / 2, baseY = font->GetMetrics().height;
    EXPECT_EQ(dialog.GetUnits().baseX, baseX);
    EXPECT_EQ(dialog.GetUnits().baseY, baseY);
    EXPECT_EQ(dialog.GetClientRect().GetSize(), (Size{200 * baseX / 4, 120 * baseY / 8}));
    Window* edit = dialog.GetItem(103);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetRectInParent(), (Rect{50 * baseX / 4, 22 * baseY / 8, 90 * baseX / 4, 34 * baseY / 8}));
    // The values came in.
    EXPECT_EQ(dialog.GetItemText(101), "Lily");
    EXPECT_EQ(dialog.GetItemText(103), "3");
    EXPECT_EQ(dialog.GetItem(104)->Send(MessageKind::GetCheck), Checked);
    EXPECT_EQ(dialog.GetItem(106)->Send(MessageKind::GetCheck), Checked);
    EXPECT_EQ(dialog.GetItem(105)->Send(MessageKind::GetCheck), Unchecked);
    dialog.Destroy();
}

TEST_F(DialogTest, TabAndShiftTabFollowTheTemplateOrder) {
    PondDialog dialog(s_dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    TestDriver::Pump();
    EXPECT_EQ(FocusId(), 101);
    std::vector<int32_t> forward;
    for (int i = 0; i < 6; ++i) {
        Key(Key::Tab);
        forward.push_back(FocusId());
    }
    // Into the radio group at its checked button; past the end back to the start.
    EXPECT_EQ(forward, (std::vector<int32_t>{103, 104, 106, 1, 2, 101}));
    Chord({Key::Shift}, Key::Tab);
    EXPECT_EQ(FocusId(), 2);
    Chord({Key::Shift}, Key::Tab);
    EXPECT_EQ(FocusId(), 1);
    // Tabbing into a field selects its text.
    Key(Key::Tab);
    Key(Key::Tab);
    auto* name = dynamic_cast<Edit*>(dialog.GetItem(101));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetSelectedText(), "Lily");
    // A label's mnemonic goes to the field after it.
    Chord({Key::Alt}, 'C');
    EXPECT_EQ(FocusId(), 103);
    dialog.Destroy();
}

// Every dialog of the program: each group of radio buttons is one tab stop, marked on its first button,
// and Tab and Shift+Tab visit each group and each other tab stop once a round, whichever button of a
// group is checked.
TEST_F(DialogTest, EveryTemplateTabsThroughEachGroupAndButtonOnce) {
    ResourceStore store;
    ASSERT_TRUE(store.LoadFolder(BuiltDataPath("resources")));
    std::ifstream listing(BuiltDataPath("resources/dialogs.txt"));
    std::vector<int32_t> ids;
    for (std::string line; std::getline(listing, line);) {
        if (line.rfind("dialog ", 0) == 0) {
            ids.push_back(std::atoi(line.c_str() + 7));
        }
    }
    ASSERT_GT(ids.size(), 20u);
    const auto isRadio = [](const DialogControlTemplate& c) {
        return c.className == "button" && (c.style & ControlStyle::ButtonKindMask) == ControlStyle::RadioButton;
    };
    for (const int32_t id : ids) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const DialogTemplate* layout = store.GetDialog(id);
        ASSERT_NE(layout, nullptr);
        // The stops a round visits, a group of radio buttons as its first button.
        std::vector<int32_t> stops;
        std::map<int32_t, int32_t> unitOf; // control id -> the stop it belongs to
        int32_t group = 0;
        int marks = 0;
        const auto endGroup = [&] {
            if (group != 0) {
                EXPECT_EQ(1, marks) << "the group of radio buttons from " << group << " has one tab stop";
            }
            group = 0;
            marks = 0;
        };
        for (const DialogControlTemplate& c : layout->controls) {
            const bool stop = (c.style & WindowStyle::TabStop) != 0;
            if (isRadio(c) && group != 0 && !(c.style & WindowStyle::Group)) {
                unitOf[c.id] = group;
                marks += stop ? 1 : 0;
                continue;
            }
            endGroup();
            if (isRadio(c)) {
                group = c.id;
                marks = stop ? 1 : 0;
                EXPECT_TRUE(stop) << "the first button of a group, " << c.id << ", is its tab stop";
            }
            if (stop || isRadio(c)) {
                stops.push_back(c.id);
                unitOf[c.id] = c.id;
            }
        }
        endGroup();
        if (stops.empty()) {
            continue;
        }
        Dialog dialog(*layout);
        ASSERT_TRUE(dialog.CreateModeless(&host));
        TestDriver::Pump();
        // A group is entered at its checked button: the last one is checked, the farthest from the mark.
        for (const auto& [control, unit] : unitOf) {
            if (control != unit) {
                dialog.GetItem(control)->Send(MessageKind::SetCheck, Checked);
            }
        }
        const auto focusedStop = [&]() -> int32_t {
            for (Window* w = Window::GetFocus(); w; w = w->GetParent()) {
                if (w->GetParent() == &dialog) {
                    return unitOf.count(w->GetControlId()) ? unitOf[w->GetControlId()] : -w->GetControlId();
                }
            }
            return 0;
        };
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
            std::vector<int32_t> visited;
            const int32_t first = focusedStop();
            for (size_t i = 0; i < stops.size(); ++i) {
                if (backwards) {
                    Chord({Key::Shift}, Key::Tab);
                } else {
                    Key(Key::Tab);
                }
                visited.push_back(focusedStop());
            }
            EXPECT_EQ(first, visited.back()) << "a round ends where it began";
            std::sort(visited.begin(), visited.end());
            std::vector<int32_t> expected = stops;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, visited);
        }
        dialog.Destroy();
    }
}

// A template that marks every button of a group as a tab stop still tabs out of the group, both ways.
TEST_F(DialogTest, TabLeavesARadioGroupWhoseButtonsAreAllMarked) {
    DialogTemplate layout = s_dialog;
    for (DialogControlTemplate& c : layout.controls) {
        if (c.id == 106) {
            c.style |= WindowStyle::TabStop;
        }
    }
    for (const int32_t checked : {105, 106}) {
        PondDialog dialog(layout);
        dialog.size = checked - 105;
        ASSERT_TRUE(dialog.CreateModeless(&host));
        dialog.GetItem(104)->SetFocus();
        Key(Key::Tab);
        EXPECT_EQ(FocusId(), checked);
        Key(Key::Tab);
        EXPECT_EQ(FocusId(), 1);
        Chord({Key::Shift}, Key::Tab);
        EXPECT_EQ(FocusId(), checked);
        Chord({Key::Shift}, Key::Tab);
        EXPECT_EQ(FocusId(), 104);
        dialog.Destroy();
    }
}

TEST_F(DialogTest, ArrowsMoveTheCheckInsideARadioGroup) {
    PondDialog dialog(s_dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    dialog.GetItem(106)->SetFocus();
    Key(Key::Up);
    EXPECT_EQ(FocusId(), 105);
    EXPECT_EQ(dialog.GetItem(105)->Send(MessageKind::GetCheck), Checked);
    EXPECT_EQ(dialog.GetItem(106)->Send(MessageKind::GetCheck), Unchecked);
    Key(Key::Up); // wraps inside the group, never into the check box before it
    EXPECT_EQ(FocusId(), 106);
    dialog.Destroy();
}

struct EndingKey {
    int32_t key;
    int result;
};

class DialogEnding : public DialogTest, public testing::WithParamInterface<EndingKey> {};

TEST_P(DialogEnding, EnterEndsWithOkAndEscapeWithCancel) {
    PondDialog dialog(s_dialog);
    SetDialogObserver([](Dialog& shown) {
        if (shown.GetTemplate().caption == "Pond size") {
            TestDriver::TypeText("x"); // replaces the selected name
            TestDriver::KeyDown(GetParam().key);
        }
    });
    EXPECT_EQ(dialog.DoModal(&host), GetParam().result);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_TRUE(host.IsEnabled());
    // Only OK saves the values.
    EXPECT_EQ(dialog.name, GetParam().result == DialogResult::Ok ? "x" : "Lily");
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogEnding,
                         testing::Values(EndingKey{Key::Enter, DialogResult::Ok},
                                         EndingKey{Key::Escape, DialogResult::Cancel}));

TEST_F(DialogTest, DataExchangeRefusesABadNumberWithAMessage) {
    PondDialog dialog(s_dialog);
    std::vector<std::string> messages;
    SetDialogObserver([](Dialog& shown) {
        shown.SetItemText(103, "lots");
        TestDriver::KeyDown(Key::Enter);
    });
    SetValidationReporter([&](Dialog& shown, const std::string& message) {
        messages.push_back(message);
        EXPECT_TRUE(shown.IsCreated());
        if (messages.size() == 1) {
            shown.SetItemText(103, "250"); // a number, but too large
        } else {
            shown.SetItemText(103, " 12 ");
        }
        TestDriver::KeyDown(Key::Enter);
    });
    EXPECT_EQ(dialog.DoModal(&host), DialogResult::Ok);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Please enter a whole number.");
    EXPECT_EQ(messages[1], "Please enter a number between 1 and 99.");
    EXPECT_EQ(dialog.count, 12);
}

TEST_F(DialogTest, RefusedValueTakesTheFocusAndKeepsTheDialogOpen) {
    PondDialog dialog(s_dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    std::string reported;
    SetValidationReporter([&](Dialog&, const std::string& message) { reported = message; });
    dialog.SetItemText(103, "2.5");
    dialog.GetItem(1)->SetFocus();
    Key(Key::Enter);
    EXPECT_EQ(reported, "Please enter a whole number.");
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(FocusId(), 103);
    EXPECT_EQ(dialog.count, 3);
    dialog.Destroy();
}

TEST_F(DialogTest, AttachedControlsAndChildDialogs) {
    // A control object of the program's own takes the place of the template's.
    class Marked : public Button {};
    Marked own;
    PondDialog dialog(s_dialog);
    dialog.AttachControl(104, own);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    EXPECT_EQ(dialog.GetItem(104), &own);
    EXPECT_EQ(own.GetText(), "Remember");

    // A child dialog's controls join the parent's tab order and data exchange.
    DialogTemplate page;
    page.rect = {0, 0, 80, 20};
    page.controls.push_back({"edit", 201, "", WindowStyle::TabStop | ControlStyle::AutoHScroll, {4, 4, 60, 16}});
    Dialog child(page);
    ASSERT_TRUE(child.CreateAsChild(dialog, {0, 0}));
    EXPECT_NE(dialog.GetItem(201), nullptr);
    // The page was made after the template's controls, so it comes last in the order.
    dialog.GetItem(2)->SetFocus();
    Key(Key::Tab);
    EXPECT_EQ(FocusId(), 201);
    Key(Key::Tab);
    EXPECT_EQ(FocusId(), 101);
    Chord({Key::Shift}, Key::Tab);
    EXPECT_EQ(FocusId(), 201);
    dialog.Destroy();
}

} // namespace
