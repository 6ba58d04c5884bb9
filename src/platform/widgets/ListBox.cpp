// List boxes and drop-list combo boxes.
#include "platform/widgets/ListBox.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <cctype>

namespace Platform {

namespace {

// Draws and drives a scrolling list of texts and a combo box that opens such a list beneath
// itself. Input handlers turn a mouse point or key into a row index; Choose stores it and tells
// the parent if it changed, while SetSelection stores it silently. The combo box keeps its own
// entries and copies them into a popup list at each opening. That popup moves its highlight
// silently until Pick passes the index to the combo box's Choose, which closes the list and
// commits the selection. Indexes must therefore mean the same entry in both.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// GetString returns a reference, so a bad index needs an empty string that outlives the call.
const std::string s_empty;

// The place where a sorted list takes a new entry.
int SortedPlace(const std::vector<std::string>& items, const std::string& text) {
    // The entries must already be in LessNoCase order for the binary search to work. upper_bound
    // puts a text equal to existing ones after them, so duplicates keep the order in which they
    // were added.
    return int(std::upper_bound(items.begin(), items.end(), text, LessNoCase) - items.begin());
}

// The next entry after the selection that starts with a letter key, or -1.
int FindByLetter(const std::vector<std::string>& items, int selection, int32_t key) {
    int count = int(items.size());
    for (int i = 1; i <= count; ++i) {
        // The search wraps and tries the selected entry last, so repeated presses cycle through
        // the matches. With 5 entries and selection 3 the order is 4, 0, 1, 2, 3; with no
        // selection it starts at (-1 + 1 + 5) % 5 = 0. Adding count keeps the dividend from going
        // negative.
        int index = ((selection < 0 ? -1 : selection) + i + count) % count;
        const std::string& item = items[size_t(index)];
        if (!item.empty() && std::toupper(static_cast<unsigned char>(item[0])) == key) {
            return index;
        }
    }
    return -1;
}

} // namespace

int ListBox::AddString(std::string text) {
    int index = int(items.size());
    if (GetStyle() & ControlStyle::Sorted) {
        index = SortedPlace(items, text);
    }
    InsertString(index, std::move(text));
    return index;
}

// Puts the text where it is told, even in a sorted list; AddString works out the sorted place
// first.
void ListBox::InsertString(int index, std::string text) {
    index = std::clamp(index, 0, GetCount());
    items.insert(items.begin() + index, std::move(text));
    // Keeps the same entry selected as it moves down: with entry 2 selected, inserting at 1 makes
    // it 3. A selection of -1 is never shifted, because index is at least 0 here.
    if (selection >= index) {
        ++selection;
    }
    Invalidate();
}

void ListBox::Clear() {
    items.clear();
    selection = -1;
    top = 0;
    Invalidate();
}

const std::string& ListBox::GetString(int index) const {
    return index >= 0 && index < GetCount() ? items[size_t(index)] : s_empty;
}

int ListBox::GetItemHeight() const {
    Font* font = Theme::FontOf(*this);
    return (font ? font->GetMetrics().height : 13) + 2;
}

// Takes off one pixel of border at the top and bottom: a height of 77 with 15-pixel rows gives 75
// / 15 = 5. A partly visible row is not counted, and the minimum of 1 keeps paging moving in a
// very low list.
int ListBox::VisibleRows() const { return std::max(1, (GetClientRect().Height() - 2) / GetItemHeight()); }

void ListBox::ScrollIntoView(int index) {
    if (index < 0) {
        return;
    }
    if (index < top) {
        top = index;
    } else if (index >= top + VisibleRows()) {
        // Makes the entry the last full row: index 9 with 5 visible rows gives top 5, showing 5 to
        // 9.
        top = index - VisibleRows() + 1;
    }
}

// An index out of range clears the selection and leaves the scroll position as it was.
void ListBox::SetSelection(int index) {
    selection = index >= 0 && index < GetCount() ? index : -1;
    ScrollIntoView(selection);
    Invalidate();
}

// Ignores an index out of range, so the -1 of a failed letter search changes nothing. The
// selection is stored before the parent is told, so its handler reads the new value.
void ListBox::Choose(int index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    bool changed = index != selection;
    SetSelection(index);
    if (changed) {
        NotifyParent(Notify::SelectionChanged);
    }
}

int ListBox::HitTest(Point client) const {
    int row = top + (client.y - 1) / GetItemHeight();
    // The check on y is needed because integer division rounds towards zero: y = 0 gives -1 / 15 =
    // 0, which would pass for the top row.
    return client.y >= 1 && row < GetCount() && GetClientRect().Contains(client) ? row : -1;
}

void ListBox::OnLButtonDown(const MouseEvent& e) {
    SetFocus();
    int row = HitTest(e.point);
    if (row >= 0) {
        Choose(row);
    }
    // Capture keeps the moves coming when the pointer leaves the list, which the scrolling in
    // OnMouseMove depends on. A press below the last row starts a drag too.
    dragging = true;
    SetCapture();
}

void ListBox::OnLButtonDoubleClick(const MouseEvent& e) {
    if (HitTest(e.point) >= 0) {
        NotifyParent(Notify::DoubleClicked, true);
    }
}

void ListBox::OnMouseMove(const MouseEvent& e) {
    if (dragging || hoverSelects) {
        // Dragging past the ends scrolls one row at a time.
        if (dragging && e.point.y < 0 && top > 0) {
            // Choosing the row just outside the view makes ScrollIntoView shift top by one. Each
            // further mouse move outside the list brings the next row.
            Choose(top - 1);
        } else if (dragging && e.point.y >= GetClientRect().Height() && top + VisibleRows() < GetCount()) {
            Choose(top + VisibleRows());
        } else if (int row = HitTest(e.point); row >= 0 && row != selection) {
            if (hoverSelects) {
                // Hovering only moves the highlight; the combo box hears of it when the row is
                // picked.
                SetSelection(row);
            } else {
                Choose(row);
            }
        }
    }
}

void ListBox::OnLButtonUp(const MouseEvent&) {
    if (dragging) {
        dragging = false;
        ReleaseCapture();
    }
}

bool ListBox::OnMouseWheel(int32_t delta, const MouseEvent&) {
    // A negative line count means a whole page per wheel notch.
    int lines = GetWheelScrollLines() < 0 ? VisibleRows() : GetWheelScrollLines();
    // A positive delta scrolls up: one notch at 3 lines takes top from 10 to 7. The upper limit
    // stops when the last entry reaches the bottom row, and is 0 when everything fits. The
    // selection stays put, even out of view.
    top = std::clamp(top - delta / WheelDelta * lines, 0, std::max(0, GetCount() - VisibleRows()));
    Invalidate();
    return true;
}

void ListBox::OnKeyDown(const KeyEvent& key) {
    int page = VisibleRows();
    int target = selection;
    switch (key.key) {
    case Key::Up:
        target = selection < 0 ? 0 : selection - 1;
        break;
    case Key::Down:
        target = selection + 1;
        break;
    case Key::PageUp:
        target = selection - page;
        break;
    case Key::PageDown:
        target = selection + page;
        break;
    case Key::Home:
        target = 0;
        break;
    case Key::End:
        target = GetCount() - 1;
        break;
    default:
        if (key.key >= 'A' && key.key <= 'Z' && !ControlHeld() && !AltHeld()) {
            // A letter goes to the next entry that starts with it.
            Choose(FindByLetter(items, selection, key.key));
            return;
        }
        Widget::OnKeyDown(key);
        return;
    }
    // Targets may lie beyond either end, as PageUp from row 3 with a page of 5 gives -2, which is
    // clamped to 0. An empty list must be skipped, since clamp needs a lower bound no greater than
    // the upper one.
    if (GetCount() > 0) {
        Choose(std::clamp(target, 0, GetCount() - 1));
    }
}

void ListBox::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, IsEnabled() ? Theme::Field : Theme::Face);
    if (!hoverSelects) {
        Theme::DrawFieldFrame(canvas, r, HasFocus());
    } else {
        canvas.Draw3dRect(r, Theme::DarkShadow, Theme::DarkShadow);
    }
    canvas.SetFont(Theme::FontOf(*this));
    canvas.Save();
    // Keeps a partly visible last row from painting over the frame.
    canvas.IntersectClip(r.Inflate(-1, -1));
    int height = GetItemHeight();
    int scrollWidth = GetCount() > VisibleRows() ? 6 : 0;
    for (int i = top; i < GetCount(); ++i) {
        int y = 1 + (i - top) * height;
        if (y >= r.bottom) {
            break;
        }
        Rect row{1, y, r.right - 1 - scrollWidth, y + height};
        bool selected = i == selection;
        if (selected) {
            // The popup never has the focus, so hoverSelects stands in for it; otherwise its
            // highlight would look inactive.
            canvas.FillSolid(row, HasFocus() || hoverSelects ? Theme::Highlight : Theme::InactiveHighlight);
        }
        uint32_t colour = !IsEnabled()                               ? Theme::DisabledText
                          : selected && (HasFocus() || hoverSelects) ? Theme::HighlightText
                                                                     : Theme::Text;
        Rect textRect{row.left + 3, row.top, row.right - 2, row.bottom};
        canvas.SetTextColour(colour);
        canvas.SetBackMode(BackMode::Transparent);
        canvas.DrawText(items[size_t(i)], textRect,
                        TextFormat::VCenter | TextFormat::SingleLine | TextFormat::EndEllipsis);
    }
    if (scrollWidth) {
        Rect track{r.right - 1 - scrollWidth, 1, r.right - 1, r.bottom - 1};
        canvas.FillSolid(track, 0xEBEBEB);
        int visible = VisibleRows();
        // The thumb's share of the track is the visible share of the entries, but at least 8
        // pixels. With a 75-pixel track and 5 of 15 rows visible it is 25 high; at the last top,
        // 10, it starts at 1 + 50 * 10 / 10 = 51 and ends exactly at the track's bottom, 76.
        int thumb = std::max(8, track.Height() * visible / GetCount());
        int y = track.top + (track.Height() - thumb) * top / std::max(1, GetCount() - visible);
        canvas.FillSolid({track.left + 1, y, track.right - 1, y + thumb}, Theme::Shadow);
    }
    canvas.Restore();
}

// The open list of a combo box: a frameless top-level window under the combo box that never takes the
// activation; the combo box keeps the focus and hands it the keys.
class ComboBox::DropList : public ListBox {
public:
    explicit DropList(ComboBox& owner) : combo(owner) { hoverSelects = true; }
    void Pick() { combo.Choose(GetSelection()); }
    void MoveBy(int step) {
        if (GetCount() > 0) {
            SetSelection(std::clamp(GetSelection() + step, 0, GetCount() - 1));
        }
    }

protected:
    // Replaces the base handler entirely, so the popup takes no focus and starts no drag. The
    // press only highlights; the release picks.
    void OnLButtonDown(const MouseEvent& e) override {
        if (!GetClientRect().Contains(e.point)) {
            combo.ShowDropDown(false); // a click elsewhere closes the list
            return;
        }
        int row = HitTest(e.point);
        if (row >= 0) {
            SetSelection(row);
        }
    }
    void OnLButtonUp(const MouseEvent& e) override {
        // The release of the click that opened the list falls on the combo box, outside this area,
        // so the list stays open.
        if (GetClientRect().Contains(e.point) && HitTest(e.point) >= 0) {
            Pick();
        }
    }

private:
    ComboBox& combo;
};

// Defined here because unique_ptr needs the complete DropList, which the header only declares.
ComboBox::ComboBox() = default;
// Must run while the object is still a ComboBox: a virtual call made from a base destructor would
// no longer reach OnDestroy.
ComboBox::~ComboBox() { Destroy(); }

int ComboBox::AddString(std::string text) {
    int index = int(items.size());
    if (GetStyle() & ControlStyle::Sorted) {
        index = SortedPlace(items, text);
    }
    items.insert(items.begin() + index, std::move(text));
    if (selection >= index) {
        ++selection;
    }
    return index;
}

void ComboBox::Clear() {
    items.clear();
    SetSelection(-1);
}

const std::string& ComboBox::GetString(int index) const {
    return index >= 0 && index < GetCount() ? items[size_t(index)] : s_empty;
}

void ComboBox::SetSelection(int index) {
    selection = index >= 0 && index < GetCount() ? index : -1;
    SetText(GetString(selection));
    Invalidate();
}

// Closes the list even when the index is invalid, so Pick with nothing highlighted just closes it.
// CloseUp reaches the parent before SelectionChanged.
void ComboBox::Choose(int index) {
    ShowDropDown(false);
    if (index < 0 || index >= GetCount()) {
        return;
    }
    bool changed = index != selection;
    SetSelection(index);
    if (changed) {
        NotifyParent(Notify::SelectionChanged);
    }
}

bool ComboBox::IsDroppedDown() const { return drop && drop->IsCreated() && drop->IsVisible(); }

void ComboBox::ShowDropDown(bool show) {
    // Makes a repeated request harmless: closing a closed list sends no second CloseUp.
    if (show == IsDroppedDown()) {
        return;
    }
    if (!show) {
        if (drop) {
            if (GetCapture() == drop.get()) {
                ReleaseCapture();
            }
            // Hidden, not destroyed: the list may be the window whose handler closes it.
            drop->Show(ShowMode::Hide);
        }
        NotifyParent(Notify::CloseUp);
        Invalidate();
        return;
    }
    // Sent before the entries are counted and copied, so a handler that fills the combo box here
    // still has its entries shown.
    NotifyParent(Notify::DropDown);
    Rect screen = GetWindowRect();
    Font* font = Theme::FontOf(*this);
    int rowHeight = (font ? font->GetMetrics().height : 13) + 2;
    // Between 1 and 10 rows: 30 entries in 15-pixel rows give a popup 10 * 15 + 2 = 152 high. The
    // row height must match GetItemHeight of the list, or the last row would be cut.
    int rows = std::clamp(GetCount(), 1, 10);
    Rect rect{screen.left, screen.bottom, screen.right, screen.bottom + rows * rowHeight + 2};
    if (!drop) {
        drop = std::make_unique<DropList>(*this);
        if (!drop->CreateTopLevel(GetTopLevel(), rect, WindowStyle::Popup | WindowStyle::Menu)) {
            drop.reset();
            return;
        }
        Theme::SetWindowFont(*drop, GetFont(), false);
    } else {
        drop->Move(rect);
    }
    drop->Clear();
    for (const std::string& item : items) {
        drop->AddString(item);
    }
    // Has to follow both the sizing and the filling: the index is checked against the entries, and
    // scrolling it into view depends on the height.
    drop->SetSelection(selection);
    // Activating the popup would take the focus from the combo box, and OnKillFocus would close
    // the list at once.
    drop->Show(ShowMode::ShowNoActivate);
    // The list holds the mouse, so that a click anywhere else closes it.
    drop->SetCapture();
    Invalidate();
}

void ComboBox::OnDestroy() {
    if (drop) {
        drop->Destroy();
    }
}

void ComboBox::OnLButtonDown(const MouseEvent&) {
    SetFocus();
    ShowDropDown(!IsDroppedDown());
}

// Losing the focus closes the list without picking, so the highlighted row is dropped.
void ComboBox::OnKillFocus(WindowId other) {
    ShowDropDown(false);
    Widget::OnKillFocus(other);
}

int32_t ComboBox::OnGetDialogCode() {
    // While open, Enter and Escape belong to the list.
    return DialogCode::WantArrows | DialogCode::WantChars | (IsDroppedDown() ? DialogCode::WantAllKeys : 0);
}

bool ComboBox::OnCommand(int32_t, int32_t, WindowId) { return false; }

void ComboBox::OnKeyDown(const KeyEvent& key) {
    if (IsDroppedDown()) {
        switch (key.key) {
        case Key::Up:
            // While open, the arrows move only the popup's highlight; the combo box keeps its
            // selection until Enter or Tab picks, and Escape leaves it unchanged.
            drop->MoveBy(-1);
            return;
        case Key::Down:
            drop->MoveBy(1);
            return;
        case Key::PageUp:
            drop->MoveBy(-10);
            return;
        case Key::PageDown:
            drop->MoveBy(10);
            return;
        case Key::Enter:
            drop->Pick();
            return;
        case Key::Escape:
            ShowDropDown(false);
            return;
        case Key::Tab:
            drop->Pick();
            // Tab picks and then goes on to Widget::OnKeyDown, unlike Enter, which ends here.
            break;
        default:
            return;
        }
    }
    // Tested before the plain Down key below, which would change the selection instead of opening
    // the list.
    if ((key.key == Key::Down && AltHeld()) || key.key == Key::F1 + 3) {
        ShowDropDown(true);
        return;
    }
    int count = GetCount();
    switch (key.key) {
    case Key::Up:
        if (count) {
            // With the list closed each step is committed at once and the parent told. At either
            // end the index stays the same, so Choose sends nothing.
            Choose(std::max(0, selection - 1));
        }
        return;
    case Key::Down:
        if (count) {
            Choose(std::min(count - 1, selection + 1));
        }
        return;
    case Key::Home:
        if (count) {
            Choose(0);
        }
        return;
    case Key::End:
        if (count) {
            Choose(count - 1);
        }
        return;
    default:
        break;
    }
    if (key.key >= 'A' && key.key <= 'Z' && !ControlHeld() && !AltHeld()) {
        Choose(FindByLetter(items, selection, key.key));
        return;
    }
    Widget::OnKeyDown(key);
}

void ComboBox::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, Theme::Face);
    Theme::DrawButtonFace(canvas, r, IsDroppedDown(), false);
    canvas.SetFont(Theme::FontOf(*this));
    Rect textRect{r.left + 4, r.top + 2, r.right - 20, r.bottom - 2};
    // The highlight shows the focus only while closed; once open, the popup carries it.
    if (HasFocus() && !IsDroppedDown()) {
        canvas.FillSolid(textRect, Theme::Highlight);
    }
    canvas.SetBackMode(BackMode::Transparent);
    canvas.SetTextColour(!IsEnabled()                     ? Theme::DisabledText
                         : HasFocus() && !IsDroppedDown() ? Theme::HighlightText
                                                          : Theme::Text);
    Rect inner = textRect.Offset(2, 0);
    canvas.DrawText(GetText(), inner, TextFormat::VCenter | TextFormat::SingleLine | TextFormat::EndEllipsis);
    Rect arrow{r.right - 18, r.top, r.right - 2, r.bottom};
    Theme::DrawArrow(canvas, arrow, Theme::ArrowDirection::Down, IsEnabled() ? Theme::Text : Theme::Shadow);
}

} // namespace Platform
