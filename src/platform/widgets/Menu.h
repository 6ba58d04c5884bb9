// Menus: the menu model (items with their command, text, check mark, enabled state and sub-menus), the
// pop-up menu tracked at a point until the user chooses a command or leaves, and the menu bar of a main
// window, drawn by us, with keyboard access through Alt and the mnemonics.
#pragma once

#include "platform/resource/ResourceStore.h"
#include "platform/widgets/Forward.h"
#include "platform/widgets/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

struct MenuItem {
    std::string text; // "&Open...\tCtrl+O"
    int32_t command = 0;
    bool separator = false;
    bool checked = false;
    bool disabled = false;
    std::unique_ptr<Menu> subMenu;
};

class Menu {
public:
    static std::unique_ptr<Menu> FromTemplate(const std::vector<MenuItemTemplate>& items);
    // A menu of the program's resource store; null (logged) when there is none.
    static std::unique_ptr<Menu> Load(int32_t id);

    size_t GetCount() const { return items.size(); }
    MenuItem& GetItem(size_t index) { return items[index]; }
    const MenuItem& GetItem(size_t index) const { return items[index]; }
    Menu* GetSubMenu(size_t index) { return index < items.size() ? items[index].subMenu.get() : nullptr; }
    void InsertItem(size_t index, MenuItem item);
    void RemoveItem(size_t index);
    // The item of a command, searched through the sub-menus too; null when none.
    MenuItem* FindCommand(int32_t command);
    // These change every item of the command, wherever it stands; false when there is none.
    bool EnableCommand(int32_t command, bool enable);
    bool CheckCommand(int32_t command, bool check);
    bool SetCommandText(int32_t command, std::string text);

private:
    bool ForEachItemOf(int32_t command, const std::function<void(MenuItem&)>& change);
    std::vector<MenuItem> items;
};

// What the owner of a menu hears while it is open.
class MenuListener {
public:
    virtual ~MenuListener() = default;
    // Before a pop-up shows: the moment to enable and check its items.
    virtual void OnInitMenuPopup(Menu&) {}
    // An item was highlighted: its command (0 for a sub-menu or nothing); -1 when the menu closed.
    virtual void OnMenuSelect(int32_t) {}
    // F1 was pressed in the menu, which has closed: the command of the highlighted item (0 for a
    // sub-menu or nothing).
    virtual void OnMenuHelp(int32_t) {}
};

// Shows a pop-up menu with its top-left corner at a screen point (moved to stay on the screen) and
// tracks it until the user chooses a command (returned) or leaves it (0).
int32_t TrackPopupMenu(Menu& menu, Point screen, Window& owner, MenuListener* listener = nullptr);

// For tests: called with the pop-up window each time a pop-up level opens, so that the test can answer
// it with injected input.
void SetMenuObserver(std::function<void(Window& popup)> observer);
// The rectangle of an item of an open pop-up, in the pop-up's client coordinates.
Rect GetPopupItemRect(Window& popup, size_t index);

class MenuBar : public Widget {
public:
    // The menu shown (borrowed; null for none). Each item of it is one title with its pop-up.
    void SetMenu(Menu* menu);
    Menu* GetMenu() const { return menu; }
    void SetListener(MenuListener* commands) { listener = commands; }
    // The height the bar wants with its font.
    int GetBarHeight() const;
    Rect GetTitleRect(size_t index) const;
    // Keys before they reach the focused window: Alt alone or F10 puts the bar in keyboard mode, Alt
    // with a mnemonic opens that title's pop-up; in keyboard mode the bar takes the keys. True when the
    // message was taken. A chosen command is posted to the bar's top-level window.
    bool PreTranslate(const Message& message);
    bool IsInKeyboardMode() const { return keyboardMode; }
    // Opens a title's pop-up and tracks it (the bar's own mouse and key handling call this).
    void OpenTitle(size_t index, bool byKeyboard);

protected:
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnMouseLeave() override;
    int32_t OnGetDialogCode() override { return DialogCode::Static; }

private:
    friend class MenuSession;
    int TitleAt(Point client) const;
    int TitleByMnemonic(int32_t key) const;
    void LeaveKeyboardMode();

    Menu* menu = nullptr;
    MenuListener* listener = nullptr;
    int hot = -1;      // highlighted title
    bool open = false; // the hot title's pop-up is open
    bool keyboardMode = false;
    bool altAlone = false; // Alt went down and nothing else since
};

} // namespace Platform
