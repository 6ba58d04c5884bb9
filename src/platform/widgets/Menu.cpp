// Menus: the model, pop-up windows and the session that tracks them, and the menu bar.
#include "platform/widgets/Menu.h"

#include "platform/font/Font.h"
#include "platform/system/Diagnostics.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"

#include <algorithm>

namespace Platform {

// Builds menus from templates, changes their items by command, and shows them as pop-up windows or
// under a bar of titles. A MenuSession runs its own message loop over a stack of PopupWindow
// levels until a command is chosen, the menu is left, or another bar title is wanted.
// TrackPopupMenu returns the command to its caller, while MenuBar::OpenTitle runs one session per
// title and posts the command to the top-level window. Session and bar share the bar's hot title,
// which must be set before a session starts.
std::unique_ptr<Menu> Menu::FromTemplate(const std::vector<MenuItemTemplate>& items) {
    auto menu = std::make_unique<Menu>();
    for (const MenuItemTemplate& t : items) {
        MenuItem item;
        item.text = t.text;
        item.command = t.command;
        item.separator = t.separator;
        item.checked = t.checked;
        item.disabled = t.disabled;
        if (t.popup) {
            item.subMenu = FromTemplate(t.items);
        }
        menu->items.push_back(std::move(item));
    }
    return menu;
}

// Returns null, with a log entry, when the resources have no menu of this id, so callers must
// check the result.
std::unique_ptr<Menu> Menu::Load(int32_t id) {
    const MenuTemplate* t = GetResources().GetMenu(id);
    if (!t) {
        Logf("Menu::Load: no menu %d", id);
        return nullptr;
    }
    return FromTemplate(t->items);
}

// An index past the end appends.
void Menu::InsertItem(size_t index, MenuItem item) {
    items.insert(items.begin() + std::ptrdiff_t(std::min(index, items.size())), std::move(item));
}

void Menu::RemoveItem(size_t index) {
    if (index < items.size()) {
        items.erase(items.begin() + std::ptrdiff_t(index));
    }
}

// Searches depth first and returns the first match. Items that open a submenu never match,
// whatever their command. The pointer is into the item list, so inserting or removing items can
// invalidate it.
MenuItem* Menu::FindCommand(int32_t command) {
    for (MenuItem& item : items) {
        if (!item.separator && !item.subMenu && item.command == command) {
            return &item;
        }
        if (item.subMenu) {
            if (MenuItem* found = item.subMenu->FindCommand(command)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Visits each item with the command at any depth, since one command may appear in several places.
// Returns whether there was one.
bool Menu::ForEachItemOf(int32_t command, const std::function<void(MenuItem&)>& change) {
    bool found = false;
    for (MenuItem& item : items) {
        if (item.subMenu) {
            // The recursive call stands left of the ||; the other way round, a match found earlier
            // would skip this submenu and leave its items unchanged.
            found = item.subMenu->ForEachItemOf(command, change) || found;
        } else if (!item.separator && item.command == command) {
            change(item);
            found = true;
        }
    }
    return found;
}

bool Menu::EnableCommand(int32_t command, bool enable) {
    return ForEachItemOf(command, [enable](MenuItem& item) { item.disabled = !enable; });
}

bool Menu::CheckCommand(int32_t command, bool check) {
    return ForEachItemOf(command, [check](MenuItem& item) { item.checked = check; });
}

bool Menu::SetCommandText(int32_t command, std::string text) {
    // The text is copied into each item and not moved, as a second item with the same command
    // needs it too.
    return ForEachItemOf(command, [&text](MenuItem& item) { item.text = text; });
}

namespace {

// A static inside the function is built on first use, so the observer can be set during the
// start-up of other files.
std::function<void(Window&)>& Observer() {
    static std::function<void(Window&)> s_observer;
    return s_observer;
}

constexpr int s_separatorHeight = 7;
constexpr int s_checkColumn = 24;

// Highlighting ignores this test: a disabled item can be highlighted but not chosen.
bool IsChoosable(const MenuItem& item) { return !item.separator && !item.disabled; }

// One open level of a menu: a frameless window that never takes the activation.
class PopupWindow : public Window {
public:
    // Holds a reference, so the menu must outlive the window.
    explicit PopupWindow(Menu& shown) : menu(shown) {}

    Menu& GetMenu() { return menu; }
    int GetHighlight() const { return highlight; }
    void SetHighlight(int index) {
        if (index != highlight) {
            highlight = index;
            Invalidate();
        }
    }
    // Valid only after Open has filled rects, and without a range check; GetPopupItemRect makes
    // one for outside callers.
    const Rect& ItemRect(size_t index) const { return rects[index]; }

    // Lays out the items and makes the window near a screen point, kept on the screen.
    bool Open(Window* owner, Point screen) {
        Font* font = Theme::GetDialogFont();
        int rowHeight = (font ? font->GetMetrics().height : 13) + 9;
        int labelWidth = 0, shortcutWidth = 0;
        for (size_t i = 0; i < menu.GetCount(); ++i) {
            const MenuItem& item = menu.GetItem(i);
            std::string label = Theme::StripMnemonic(item.text);
            // A tab in the text separates the label from its shortcut. Without one, substr(0,
            // npos) below takes the whole text.
            size_t tab = label.find('\t');
            if (font) {
                labelWidth = std::max(labelWidth, font->MeasureText(label.substr(0, tab)).width);
                if (tab != std::string::npos) {
                    shortcutWidth = std::max(shortcutWidth, font->MeasureText(label.substr(tab + 1)).width);
                }
            }
        }
        // The column for check marks and the 30 cover what OnPaint leaves free at the sides. A
        // label of 80 and a shortcut of 40 give 24 + 80 + 72 + 30 = 206; the label area there runs
        // from 31 to 183, which is 152, or 80 + 40 plus the gap of 32. A change to the margins in
        // OnPaint has to be made here too.
        int width = std::max(140, s_checkColumn + labelWidth + (shortcutWidth ? shortcutWidth + 32 : 0) + 30);
        int y = 3;
        rects.clear();
        for (size_t i = 0; i < menu.GetCount(); ++i) {
            int height = menu.GetItem(i).separator ? s_separatorHeight : rowHeight;
            // One rectangle per item, separators included, so that indices into rects and into the
            // menu agree. OnPaint and ItemAt rely on this.
            rects.push_back({3, y, width - 3, y + height});
            y += height;
        }
        Size size{width, y + 3};
        Rect area = GetScreenRect();
        Point at = screen;
        // Moves a window that would cross the right edge back by the overlap: with the edge at
        // 1920, a width of 206 asked for at 1800 lands at 1714. A window larger than the screen
        // keeps its left and top edges visible.
        if (at.x + size.width > area.right) {
            at.x = std::max(area.left, area.right - size.width);
        }
        if (at.y + size.height > area.bottom) {
            at.y = std::max(area.top, area.bottom - size.height);
        }
        if (!CreateTopLevel(owner, Rect::FromSize(at, size), WindowStyle::Popup | WindowStyle::Menu)) {
            return false;
        }
        // The activation stays with the owner's window, so it does not look inactive while its
        // menu is open.
        Show(ShowMode::ShowNoActivate);
        return true;
    }

    // Separators and disabled items are found as well; callers decide what to do with them. The
    // border around the items gives -1.
    int ItemAt(Point client) const {
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].Contains(client)) {
                return int(i);
            }
        }
        return -1;
    }

protected:
    // OnPaint fills the whole client area, so erasing it first would only add flicker.
    bool OnEraseBackground(Canvas&) override { return true; }
    void OnPaint(Canvas& canvas) override {
        Rect r = GetClientRect();
        canvas.FillSolid(r, 0xF9F9F9);
        canvas.Draw3dRect(r, 0xA0A0A0, 0xA0A0A0);
        canvas.SetFont(Theme::GetDialogFont());
        for (size_t i = 0; i < menu.GetCount(); ++i) {
            const MenuItem& item = menu.GetItem(i);
            Rect row = rects[i];
            if (item.separator) {
                int y = (row.top + row.bottom) / 2;
                canvas.FillSolid({row.left + s_checkColumn - 2, y, row.right - 4, y + 1}, 0xD7D7D7);
                continue;
            }
            bool hot = int(i) == highlight;
            if (hot) {
                canvas.FillSolid(row, item.disabled ? 0xE6E6E6 : 0xCCE4F7);
                canvas.Draw3dRect(row, item.disabled ? 0xD0D0D0 : 0x99C9EF, item.disabled ? 0xD0D0D0 : 0x99C9EF);
            }
            uint32_t colour = item.disabled ? Theme::DisabledText : Theme::Text;
            if (item.checked) {
                Point p{row.left + 5, row.top + (row.Height() - 13) / 2};
                // The check mark is a run of strokes three pixels high: three columns step down to
                // the right, then four step up.
                for (int k = 0; k < 3; ++k) {
                    canvas.FillSolid({p.x + 3 + k, p.y + 5 + k, p.x + 4 + k, p.y + 8 + k}, colour);
                }
                for (int k = 0; k < 4; ++k) {
                    canvas.FillSolid({p.x + 6 + k, p.y + 6 - k, p.x + 7 + k, p.y + 9 - k}, colour);
                }
            }
            size_t tab = item.text.find('\t');
            // The 20 pixels on the right are kept free for the submenu arrow. Label and shortcut
            // share this rectangle, one aligned left and the other right.
            Rect labelRect{row.left + s_checkColumn + 4, row.top, row.right - 20, row.bottom};
            Theme::DrawLabel(canvas, std::string_view(item.text).substr(0, tab), labelRect,
                             TextFormat::VCenter | TextFormat::SingleLine, colour);
            if (tab != std::string::npos) {
                Theme::DrawLabel(canvas, std::string_view(item.text).substr(tab + 1), labelRect,
                                 TextFormat::VCenter | TextFormat::SingleLine | TextFormat::Right, colour);
            }
            if (item.subMenu) {
                Theme::DrawArrow(canvas, {row.right - 16, row.top, row.right - 6, row.bottom},
                                 Theme::ArrowDirection::Right, colour);
            }
        }
    }

private:
    Menu& menu;
    std::vector<Rect> rects;
    int highlight = -1;
};

} // namespace

// An empty function switches the observation off, since a session tests the observer before
// calling it.
void SetMenuObserver(std::function<void(Window& popup)> observer) { Observer() = std::move(observer); }

// PopupWindow is known only inside this file, so callers hold a plain Window. Any other kind of
// window, or an index out of range, gives an empty rectangle.
Rect GetPopupItemRect(Window& popup, size_t index) {
    auto* window = dynamic_cast<PopupWindow*>(&popup);
    return window && index < window->GetMenu().GetCount() ? window->ItemRect(index) : Rect{};
}

// Tracks open pop-ups in a loop of its own: the keys of the thread and the mouse (held by the first
// level) go to the session, everything else is dispatched as usual.
class MenuSession {
public:
    // The listener may be null. The bar is null for a menu that does not hang from one, and then
    // Left, Right and the mouse cannot switch titles.
    MenuSession(Window& host, MenuListener* commands, MenuBar* fromBar)
        : owner(host), listener(commands), bar(fromBar) {}
    ~MenuSession() { CloseFrom(0); }

    // Runs until a command is chosen (returned), the menu is left (0), or the user moves to another title
    // of the bar (GetSwitchTo).
    int32_t Run(Menu& menu, Point screen, bool highlightFirst) {
        // Clears what an earlier run left, so that GetSwitchTo describes this run alone.
        done = false;
        result = 0;
        switchTo = -1;
        helpRequested = false;
        if (!Open(menu, screen)) {
            return 0;
        }
        if (highlightFirst) {
            MoveHighlight(0, 1);
        }
        while (!done) {
            Message m;
            if (!GetMessage(m)) {
                done = true;
                // This inner loop has taken the quit message, so it is posted again with its exit
                // code for the loop outside.
                PostQuit(int(m.param1));
                break;
            }
            if (m.kind == MessageKind::KeyDown) {
                HandleKey(int32_t(m.param1));
            } else if (m.kind == MessageKind::KeyUp || m.kind == MessageKind::Char) {
                // Taken: a menu's keys must not type into the focused window.
            } else if (IsMouse(m.kind)) {
                HandleMouse(m);
            } else {
                DispatchMessage(m);
            }
        }
        // The windows go before the listener is called, so help opens with no menu on top.
        // OnMenuSelect(-1) marks the end of the menu; while it is open, 0 means that no command is
        // highlighted.
        CloseFrom(0);
        if (listener) {
            listener->OnMenuSelect(-1);
            if (helpRequested) {
                listener->OnMenuHelp(helpCommand);
            }
        }
        return result;
    }
    int GetSwitchTo() const { return switchTo; }

private:
    static bool IsMouse(MessageKind kind) {
        // Relies on the order of MessageKind: all kinds between these two count as mouse messages.
        // Those that HandleMouse does not act on are dropped, so the wheel does not scroll a
        // window behind the menu.
        return kind >= MessageKind::LButtonDown && kind <= MessageKind::MouseWheel;
    }

    bool Open(Menu& menu, Point screen) {
        if (listener) {
            // Comes before the window is made, so that items the listener enables, checks or
            // renames here are measured and painted in their new state.
            listener->OnInitMenuPopup(menu);
        }
        auto popup = std::make_unique<PopupWindow>(menu);
        Window* top = owner.GetTopLevel();
        if (!popup->Open(top ? top : &owner, screen)) {
            Logf("MenuSession::Open: the pop-up window cannot be made");
            // Ends the whole session, also when only a submenu could not be opened.
            done = true;
            return false;
        }
        levels.push_back(std::move(popup));
        // The capture stays with the first level however many are open, so mouse messages for all
        // levels arrive through one window and HandleMouse sorts them out.
        levels.front()->SetCapture();
        if (Observer()) {
            Observer()(*levels.back());
        }
        return true;
    }

    void CloseFrom(size_t level) {
        // Closes from the innermost level outwards, since each submenu hangs from the one before
        // it.
        while (levels.size() > level) {
            levels.back()->Destroy();
            levels.pop_back();
        }
        if (!levels.empty()) {
            levels.front()->SetCapture();
        }
    }

    void Select(size_t level, int index) {
        PopupWindow& popup = *levels[level];
        popup.SetHighlight(index);
        if (listener) {
            const MenuItem* item = index >= 0 ? &popup.GetMenu().GetItem(size_t(index)) : nullptr;
            // Only an item that can carry a command reports one; submenus, separators and no item
            // at all report 0. A disabled item still reports its command.
            listener->OnMenuSelect(item && !item->subMenu && !item->separator ? item->command : 0);
        }
    }

    void OpenSubMenu(size_t level, int index, bool highlightFirst) {
        PopupWindow& popup = *levels[level];
        MenuItem& item = popup.GetMenu().GetItem(size_t(index));
        if (!item.subMenu || item.disabled) {
            return;
        }
        // Closes a submenu already open beside this one. The popup reference stays valid, because
        // its own level is kept and levels holds pointers.
        CloseFrom(level + 1);
        Rect row = popup.ItemRect(size_t(index));
        // Overlaps the parent by two pixels. The 3 equals the top margin in PopupWindow::Open, so
        // the submenu's first item lines up with the row that opened it.
        Point at = popup.ClientToScreen(Point{row.right - 2, row.top - 3});
        if (Open(*item.subMenu, at) && highlightFirst) {
            MoveHighlight(levels.size() - 1, 1);
        }
    }

    // Moves the highlight of a level to the next item that is not a separator, in a direction.
    void MoveHighlight(size_t level, int direction) {
        PopupWindow& popup = *levels[level];
        int count = int(popup.GetMenu().GetCount());
        if (count == 0) {
            return;
        }
        int index = popup.GetHighlight();
        for (int step = 0; step < count; ++step) {
            // Adding count keeps the remainder from going negative: in a menu of 5, up from 0
            // gives (0 - 1 + 5) % 5 = 4, and down from 4 gives 0. With no highlight, down starts
            // at the first item and up at the last. The loop makes at most count steps, so a menu
            // of separators alone ends it without a selection.
            index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
            if (!popup.GetMenu().GetItem(size_t(index)).separator) {
                Select(level, index);
                return;
            }
        }
    }

    // A disabled item or a separator does nothing and leaves the menu open. A submenu opened by
    // keyboard gets its first item highlighted; one opened by mouse waits for the pointer.
    void Activate(size_t level, int index, bool byKeyboard) {
        MenuItem& item = levels[level]->GetMenu().GetItem(size_t(index));
        if (item.subMenu) {
            OpenSubMenu(level, index, byKeyboard);
        } else if (IsChoosable(item)) {
            result = item.command;
            done = true;
        }
    }

    void HandleKey(int32_t key) {
        // Keys go to the innermost level. There is one whenever the loop runs, because level 0 is
        // closed only after it.
        size_t level = levels.size() - 1;
        PopupWindow& popup = *levels[level];
        int index = popup.GetHighlight();
        switch (key) {
        case Key::Up:
            MoveHighlight(level, -1);
            return;
        case Key::Down:
            MoveHighlight(level, 1);
            return;
        case Key::Right:
            // An item with a submenu never switches titles, even when it is disabled and
            // OpenSubMenu refuses it.
            if (index >= 0 && popup.GetMenu().GetItem(size_t(index)).subMenu) {
                OpenSubMenu(level, index, true);
            } else if (bar) {
                SwitchBy(1);
            }
            return;
        case Key::Left:
            if (level > 0) {
                CloseFrom(level);
            } else if (bar) {
                SwitchBy(-1);
            }
            return;
        case Key::Enter:
        case Key::Space:
            if (index >= 0) {
                Activate(level, index, true);
            }
            return;
        case Key::Escape:
            // Escape goes back one level at a time and leaves the menu only from the first.
            if (level > 0) {
                CloseFrom(level);
            } else {
                done = true;
            }
            return;
        case Key::Alt:
        case Key::F1 + 9:
            done = true;
            return;
        case Key::F1: {
            // Help on the highlighted item: the menu closes first, so that the help does not open under it.
            const MenuItem* item = index >= 0 ? &popup.GetMenu().GetItem(size_t(index)) : nullptr;
            // Taken now, because the highlight is gone once Run has closed the windows. 0 asks for
            // help on no particular command.
            helpCommand = item != nullptr && !item->subMenu && !item->separator ? item->command : 0;
            helpRequested = true;
            done = true;
            return;
        }
        default:
            break;
        }
        // A mnemonic: the only item with it is chosen; several are stepped through.
        std::vector<int> matches;
        for (size_t i = 0; i < popup.GetMenu().GetCount(); ++i) {
            char mnemonic = 0;
            Theme::StripMnemonic(popup.GetMenu().GetItem(i).text, &mnemonic);
            if (mnemonic != 0 && mnemonic == key && !popup.GetMenu().GetItem(i).separator) {
                matches.push_back(int(i));
            }
        }
        if (matches.size() == 1) {
            Select(level, matches[0]);
            Activate(level, matches[0], true);
        } else if (matches.size() > 1) {
            // The matches are in ascending order, as upper_bound requires. With matches 1, 4 and
            // 6, a highlight on 4 moves to 6, and one on 6 finds nothing further and wraps to 1.
            auto next = std::upper_bound(matches.begin(), matches.end(), index);
            Select(level, next == matches.end() ? matches[0] : *next);
        }
    }

    void SwitchBy(int step) {
        int count = int(bar->GetMenu()->GetCount());
        // Wraps at both ends: with 4 titles, one step right of 3 is 0 and one step left of 0 is 3.
        // Called only when there is a bar.
        switchTo = (bar->hot + step + count) % count;
        done = true;
    }

    // The level and item under a screen point; false when the point is on no pop-up.
    bool Locate(Point screen, size_t& level, int& index) const {
        // Goes from the innermost level outwards, as a submenu lies over the edge of its parent
        // and must win there. On a pop-up's border the result is true with index -1.
        for (size_t l = levels.size(); l-- > 0;) {
            PopupWindow& popup = *levels[l];
            if (popup.GetWindowRect().Contains(screen)) {
                level = l;
                index = popup.ItemAt(popup.ScreenToClient(screen));
                return true;
            }
        }
        return false;
    }

    void HandleMouse(const Message& m) {
        Window* target = Window::FromId(m.window);
        if (!target) {
            return;
        }
        // With the capture, the point is relative to the window that received the message, even
        // when it lies outside. Screen coordinates allow comparing it with every level and with
        // the bar.
        Point screen = target->ClientToScreen(m.point);
        size_t level = 0;
        int index = -1;
        bool onPopup = Locate(screen, level, index);
        int barTitle = -1;
        if (bar && bar->IsCreated() && bar->GetWindowRect().Contains(screen)) {
            barTitle = bar->TitleAt(bar->ScreenToClient(screen));
        }
        switch (m.kind) {
        case MessageKind::MouseMove:
            if (onPopup) {
                // Acts only on a change of item. Otherwise each small movement over a row would
                // close its submenu and open it again.
                if (index >= 0 && index != levels[level]->GetHighlight()) {
                    CloseFrom(level + 1);
                    Select(level, index);
                    if (levels[level]->GetMenu().GetItem(size_t(index)).subMenu) {
                        OpenSubMenu(level, index, false);
                    }
                }
            } else if (barTitle >= 0 && barTitle != bar->hot) {
                switchTo = barTitle; // sliding along the bar opens the next title
                done = true;
            }
            return;
        case MessageKind::LButtonDown:
        case MessageKind::LButtonDoubleClick:
        case MessageKind::RButtonDown:
        case MessageKind::RButtonDoubleClick:
        case MessageKind::MButtonDown:
            // A press on a pop-up does nothing, as the release chooses. A press elsewhere ends the
            // menu and is not passed on to the window below.
            if (!onPopup) {
                // A press elsewhere closes the menu; on another title of the bar it opens that one.
                if (barTitle >= 0 && barTitle != bar->hot) {
                    switchTo = barTitle;
                }
                done = true;
            }
            return;
        case MessageKind::LButtonUp:
        case MessageKind::RButtonUp:
            // The release of the press that opened a bar title lands on the bar and chooses nothing.
            if (onPopup && index >= 0) {
                Activate(level, index, false);
            }
            return;
        default:
            return;
        }
    }

    Window& owner;
    MenuListener* listener;
    MenuBar* bar;
    std::vector<std::unique_ptr<PopupWindow>> levels;
    bool done = false;
    int32_t result = 0;
    int switchTo = -1;
    bool helpRequested = false;
    int32_t helpCommand = 0;
};

// Returns only when the menu has closed, with the chosen command or 0. Messages other than keys
// and mouse are still dispatched meanwhile, so the owner's handlers can run before this returns.
int32_t TrackPopupMenu(Menu& menu, Point screen, Window& owner, MenuListener* listener) {
    Window* capture = Window::GetCapture();
    if (capture) {
        // The session needs the capture for its first level, so a holder such as a control in
        // mid-drag gives it up first.
        Window::ReleaseCapture();
    }
    MenuSession session(owner, listener, nullptr);
    int32_t command = session.Run(menu, screen, false);
    if (Window::GetCapture()) {
        Window::ReleaseCapture();
    }
    return command;
}

// The bar.

int MenuBar::GetBarHeight() const {
    Font* font = Theme::FontOf(*this);
    return (font ? font->GetMetrics().height : 13) + 8;
}

// Only the pointer is kept, so the menu must stay alive while the bar shows it. The hot index
// belonged to the old menu and is cleared.
void MenuBar::SetMenu(Menu* shown) {
    menu = shown;
    hot = -1;
    Invalidate();
}

// Adds up the widths from the left on each call, so a changed text needs no separate layout step.
// With texts of 30 and 40 pixels, the titles run from 2 to 48 and from 48 to 104. Without a menu
// or such a title the result is empty.
Rect MenuBar::GetTitleRect(size_t index) const {
    Font* font = Theme::FontOf(*this);
    int x = 2;
    Rect r = GetClientRect();
    if (!menu) {
        return {};
    }
    for (size_t i = 0; i < menu->GetCount(); ++i) {
        std::string title = Theme::StripMnemonic(menu->GetItem(i).text);
        int width = (font ? font->MeasureText(title).width : 8 * int(title.size())) + 16;
        if (i == index) {
            return {x, r.top + 1, x + width, r.bottom - 1};
        }
        x += width;
    }
    return {};
}

int MenuBar::TitleAt(Point client) const {
    if (!menu) {
        return -1;
    }
    for (size_t i = 0; i < menu->GetCount(); ++i) {
        if (GetTitleRect(i).Contains(client)) {
            return int(i);
        }
    }
    return -1;
}

// Returns the first title with the mnemonic, or -1. Titles that have none are skipped by the test
// for 0.
int MenuBar::TitleByMnemonic(int32_t key) const {
    if (!menu) {
        return -1;
    }
    for (size_t i = 0; i < menu->GetCount(); ++i) {
        char mnemonic = 0;
        Theme::StripMnemonic(menu->GetItem(i).text, &mnemonic);
        if (mnemonic != 0 && mnemonic == key) {
            return int(i);
        }
    }
    return -1;
}

void MenuBar::LeaveKeyboardMode() {
    keyboardMode = false;
    hot = -1;
    Invalidate();
}

void MenuBar::OpenTitle(size_t index, bool byKeyboard) {
    if (!menu || index >= menu->GetCount()) {
        return;
    }
    int next = int(index);
    int32_t command = 0;
    // Each pass shows one title's menu. A session left for another title returns its index through
    // GetSwitchTo; -1 ends the loop.
    while (next >= 0) {
        // Must be set before Run: the session compares titles under the mouse with hot and counts
        // from it in SwitchBy.
        hot = next;
        open = true;
        Invalidate();
        // Paints the bar at once, so the open title shows before its menu appears.
        Update();
        Menu* popup = menu->GetSubMenu(size_t(next));
        if (!popup) {
            break;
        }
        Rect title = GetTitleRect(size_t(next));
        MenuSession session(*this, listener, this);
        command = session.Run(*popup, ClientToScreen(Point{title.left, title.bottom + 1}), byKeyboard);
        next = session.GetSwitchTo();
    }
    open = false;
    if (Window::GetCapture()) {
        Window::ReleaseCapture();
    }
    // Resets hot and the mode, however the menu was opened or left.
    LeaveKeyboardMode();
    if (command != 0) {
        // Posted and not called, so the command is handled after the menu has closed and this
        // function has returned. The bar itself receives it when there is no top-level window.
        Window* top = GetTopLevel();
        (top ? top : this)->Post(MessageKind::Command, command, 0);
    }
}

// Sees messages before they are dispatched; true means the message is used up. It tracks a press
// of Alt alone, which enters or leaves keyboard mode, and opens titles by mnemonic.
bool MenuBar::PreTranslate(const Message& m) {
    if (!IsCreated() || !IsVisible() || !menu || menu->GetCount() == 0) {
        return false;
    }
    if (m.kind == MessageKind::KeyDown) {
        int32_t key = int32_t(m.param1);
        if (key == Key::Alt) {
            if (!m.param2) {
                altAlone = true;
            }
            return keyboardMode;
        }
        // Any other key pressed while Alt is down makes it a combination, so releasing Alt will
        // not switch keyboard mode.
        altAlone = false;
        if (keyboardMode) {
            int count = int(menu->GetCount());
            switch (key) {
            case Key::Left:
                hot = (hot - 1 + count) % count;
                Invalidate();
                return true;
            case Key::Right:
                hot = (hot + 1) % count;
                Invalidate();
                return true;
            case Key::Up:
            case Key::Down:
            case Key::Enter:
            case Key::Space:
                OpenTitle(size_t(hot), true);
                return true;
            case Key::Escape:
                LeaveKeyboardMode();
                return true;
            default:
                break;
            }
            // In keyboard mode a mnemonic works without Alt. A key that fits no title leaves the
            // mode, and it is still used up, so it does not reach the focused window.
            int title = TitleByMnemonic(key);
            if (title >= 0) {
                OpenTitle(size_t(title), true);
            } else {
                LeaveKeyboardMode();
            }
            return true;
        }
        if (key == Key::F1 + 9 && !ShiftHeld() && !ControlHeld()) {
            keyboardMode = true;
            hot = 0;
            Invalidate();
            return true;
        }
        // Outside keyboard mode, Alt with a letter that no title has falls through and stays
        // available to the rest of the program.
        if (AltHeld() && !ControlHeld()) {
            int title = TitleByMnemonic(key);
            if (title >= 0) {
                OpenTitle(size_t(title), true);
                return true;
            }
        }
        return false;
    }
    if (m.kind == MessageKind::KeyUp && m.param1 == Key::Alt) {
        // The mode switches on release, since only then is it known that no other key came in
        // between.
        if (altAlone) {
            altAlone = false;
            if (keyboardMode) {
                LeaveKeyboardMode();
            } else {
                keyboardMode = true;
                hot = 0;
                Invalidate();
            }
            return true;
        }
        return false;
    }
    // Characters that belong to keys already taken in keyboard mode must not be typed into the
    // focused window.
    if (m.kind == MessageKind::Char && keyboardMode) {
        return true;
    }
    // A press outside the bar leaves the mode but is not used up, so the window clicked still gets
    // it.
    if (keyboardMode && (m.kind == MessageKind::LButtonDown || m.kind == MessageKind::RButtonDown) &&
        m.window != GetId()) {
        LeaveKeyboardMode();
    }
    return false;
}

void MenuBar::OnLButtonDown(const MouseEvent& e) {
    int title = TitleAt(e.point);
    if (title >= 0) {
        OpenTitle(size_t(title), false);
    }
}

void MenuBar::OnMouseMove(const MouseEvent& e) {
    // The hot title belongs to the keyboard or to the open menu then, and the mouse must not move
    // it.
    if (keyboardMode || open) {
        return;
    }
    // Between or beside the titles this is -1, which removes the highlight.
    int title = TitleAt(e.point);
    if (title != hot) {
        hot = title;
        Invalidate();
    }
}

void MenuBar::OnMouseLeave() {
    if (!keyboardMode && !open && hot >= 0) {
        hot = -1;
        Invalidate();
    }
}

void MenuBar::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, 0xFBFBFB);
    canvas.FillSolid({r.left, r.bottom - 1, r.right, r.bottom}, 0xE3E3E3);
    if (!menu) {
        return;
    }
    canvas.SetFont(Theme::FontOf(*this));
    for (size_t i = 0; i < menu->GetCount(); ++i) {
        Rect title = GetTitleRect(i);
        bool isHot = int(i) == hot;
        if (isHot) {
            // A title whose menu is open is filled darker than one that is only hot.
            uint32_t fill = open ? 0xB5D7F3 : 0xCCE4F7;
            canvas.FillSolid(title, fill);
            canvas.Draw3dRect(title, 0x99C9EF, 0x99C9EF);
        }
        const MenuItem& item = menu->GetItem(i);
        Theme::DrawLabel(canvas, item.text, title, TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine,
                         item.disabled ? Theme::DisabledText : Theme::Text);
    }
}

} // namespace Platform
