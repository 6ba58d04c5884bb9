// Menus of the resource store chosen by mouse and by keyboard, from the menu bar and as a context menu;
// enabling before a pop-up shows; menu-select notifications; accelerators behind their gate.
#include "platform/widgets/Menu.h"

#include "platform/widgets/Accelerators.h"
#include "platform/widgets/Edit.h"
#include "platform/window/Input.h"
#include "WidgetTestSupport.h"

using namespace Platform;
using namespace WidgetTest;

namespace {

constexpr int32_t SelectAll = 3001;
constexpr int32_t Group = 1229;
constexpr int32_t Ungroup = 1230;

struct Listener : MenuListener {
    std::vector<int32_t> selected;
    int inits = 0;
    void OnInitMenuPopup(Menu& menu) override {
        ++inits;
        menu.EnableCommand(Group, false); // greyed, as with nothing selected
    }
    void OnMenuSelect(int32_t command) override { selected.push_back(command); }
};

Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The index of the item of a command among a menu's items.
size_t IndexOf(Menu& menu, int32_t command) {
    for (size_t i = 0; i < menu.GetCount(); ++i) {
        if (menu.GetItem(i).command == command && !menu.GetItem(i).subMenu) {
            return i;
        }
    }
    ADD_FAILURE() << "no item " << command;
    return 0;
}

size_t IndexOfText(Menu& menu, const std::string& text) {
    for (size_t i = 0; i < menu.GetCount(); ++i) {
        if (menu.GetItem(i).text == text) {
            return i;
        }
    }
    ADD_FAILURE() << "no item " << text;
    return 0;
}

class MenuTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        mainMenu = Menu::Load(206);
        contextMenu = Menu::Load(2127);
        ASSERT_TRUE(mainMenu && contextMenu);
        Make(bar, {0, 0, 400, 22});
        bar.SetMenu(mainMenu.get());
        bar.SetListener(&listener);
        Make(view, {0, 30, 200, 200}, WindowStyle::TabStop, {}, 0xE900);
        filter = AddMessageFilter([this](const Message& m) { return bar.PreTranslate(m); });
    }
    void TearDown() override {
        RemoveMessageFilter(filter);
        SetMenuObserver({});
        WidgetFixture::TearDown();
    }
    static void Press(int32_t key) {
        TestDriver::KeyDown(key);
        TestDriver::KeyUp(key);
        PumpPendingFilteredMessages();
    }
    // The commands the host got, without the focus notices of its two fields.
    std::vector<int32_t> Commands() const {
        std::vector<int32_t> ids;
        for (const CommandRecord& c : host.commands) {
            if (c.id != view.GetControlId() && c.id != 300) {
                ids.push_back(c.id);
            }
        }
        return ids;
    }

    std::unique_ptr<Menu> mainMenu;
    std::unique_ptr<Menu> contextMenu;
    MenuBar bar;
    Edit view;
    Listener listener;
    int filter = 0;
};

TEST_F(MenuTest, ChoosesACommandFromTheBarByMouse) {
    Menu& edit = *mainMenu->GetSubMenu(1);
    size_t selectAll = IndexOf(edit, SelectAll);
    SetMenuObserver([&](Window& popup) {
        Point p = Centre(GetPopupItemRect(popup, selectAll));
        TestDriver::MouseMove(popup, p);
        TestDriver::MouseDown(popup, p);
        TestDriver::MouseUp(popup, p);
    });
    TestDriver::Click(bar, Centre(bar.GetTitleRect(1)));
    TestDriver::Pump();
    EXPECT_EQ(Commands(), std::vector<int32_t>{SelectAll});
    EXPECT_EQ(listener.inits, 1);
    // The status bar heard the highlighted command, then the close.
    ASSERT_GE(listener.selected.size(), 2u);
    EXPECT_EQ(listener.selected[listener.selected.size() - 2], SelectAll);
    EXPECT_EQ(listener.selected.back(), -1);
}

TEST_F(MenuTest, ChoosesByKeyboardWithAltAndMnemonics) {
    view.SetFocus();
    // Alt with the title's mnemonic, then the item's mnemonic.
    SetMenuObserver([](Window&) {
        TestDriver::KeyDown('A'); // "Select &all"
    });
    TestDriver::KeyDown(Key::Alt);
    TestDriver::KeyDown('E');
    TestDriver::KeyUp('E');
    TestDriver::KeyUp(Key::Alt);
    PumpPendingFilteredMessages();
    PumpPendingFilteredMessages();
    EXPECT_EQ(Commands(), std::vector<int32_t>{SelectAll});
    EXPECT_TRUE(view.GetText().empty()); // no key reached the focused field

    // Alt alone enters the bar; arrows walk it and open a title with its first item highlighted.
    host.commands.clear();
    int opened = 0;
    SetMenuObserver([&](Window&) {
        if (++opened == 1) {
            TestDriver::KeyDown(Key::Down); // from Undo to Redo
            TestDriver::KeyDown(Key::Enter);
        }
    });
    Press(Key::Alt);
    EXPECT_TRUE(bar.IsInKeyboardMode());
    Press(Key::Right);
    Press(Key::Down);
    PumpPendingFilteredMessages();
    EXPECT_EQ(Commands(), std::vector<int32_t>{57644});
    EXPECT_FALSE(bar.IsInKeyboardMode());

    // Escape leaves keyboard mode without a command.
    host.commands.clear();
    Press(Key::Alt);
    Press(Key::Escape);
    EXPECT_FALSE(bar.IsInKeyboardMode());
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(MenuTest, ContextMenuOpensSubMenusAndSkipsDisabledItems) {
    Menu& menu = *contextMenu->GetSubMenu(0);
    size_t grouping = IndexOfText(menu, "Grouping");
    int level = 0;
    SetMenuObserver([&](Window& popup) {
        ++level;
        if (level == 1) {
            TestDriver::MouseMove(popup, Centre(GetPopupItemRect(popup, grouping)));
        } else if (level == 2) {
            // "Group" is greyed by the listener: a click on it chooses nothing; "Ungroup" then does.
            for (size_t item : {size_t(0), size_t(1)}) {
                Point p = Centre(GetPopupItemRect(popup, item));
                TestDriver::MouseMove(popup, p);
                TestDriver::MouseDown(popup, p);
                TestDriver::MouseUp(popup, p);
            }
        }
    });
    int32_t chosen = TrackPopupMenu(menu, host.ClientToScreen(Point{100, 100}), host, &listener);
    EXPECT_EQ(chosen, Ungroup);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(listener.inits, 2);
    EXPECT_TRUE(menu.FindCommand(Group)->disabled);

    // A press outside every pop-up leaves the menu with no command.
    SetMenuObserver([&](Window&) { TestDriver::MouseDown(host, {390, 290}); });
    EXPECT_EQ(TrackPopupMenu(menu, host.ClientToScreen(Point{10, 10}), host, &listener), 0);
    // And so does Escape.
    SetMenuObserver([&](Window&) { TestDriver::KeyDown(Key::Escape); });
    EXPECT_EQ(TrackPopupMenu(menu, host.ClientToScreen(Point{10, 10}), host, &listener), 0);
}

TEST_F(MenuTest, ModelChangesReachEveryItemOfACommand) {
    // Move stands in both menus, but each menu is its own copy.
    EXPECT_TRUE(mainMenu->CheckCommand(1402, true));
    EXPECT_TRUE(mainMenu->FindCommand(1402)->checked);
    EXPECT_TRUE(mainMenu->SetCommandText(57643, "&Undo Move\tCtrl+Z"));
    EXPECT_EQ(mainMenu->FindCommand(57643)->text, "&Undo Move\tCtrl+Z");
    EXPECT_FALSE(mainMenu->EnableCommand(99999, false));
    EXPECT_EQ(contextMenu->FindCommand(57643), nullptr);
}

TEST_F(MenuTest, AcceleratorsFireOnlyWhileTheirGateAllows) {
    std::unique_ptr<AcceleratorTable> keys = AcceleratorTable::Load(206);
    ASSERT_TRUE(keys);
    // The main window's gate: only while the view has the focus.
    keys->SetGate([this] { return Window::GetFocus() == &view; });
    int accelerators = AddMessageFilter([&](const Message& m) { return keys->Translate(m, host); });
    Edit field;
    Make(field, {210, 40, 390, 62}, WindowStyle::TabStop | 0x0004 /* auto-scroll */, {}, 300);
    field.SetEditText("abc");

    view.SetFocus();
    TestDriver::KeyDown(Key::Control);
    Press('Z');
    TestDriver::KeyUp(Key::Control);
    Press(Key::Delete);
    EXPECT_EQ(Commands(), (std::vector<int32_t>{57643, 3000}));
    EXPECT_EQ(host.commands.back().code, 1); // from an accelerator

    host.commands.clear();
    field.SetFocus();
    field.SetSelection(0, 0);
    Press(Key::Delete);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(field.GetText(), "bc");
    RemoveMessageFilter(accelerators);
    EXPECT_EQ(keys->Find('Z', KeyModifier::Control | KeyModifier::Shift), 57644);
    EXPECT_EQ(keys->Find(Key::Enter, KeyModifier::Control), 2202);
}

} // namespace
