// List boxes and drop-list combo boxes.
#include "platform/widgets/ListBox.h"

#include "platform/Canvas.h"
#include "platform/ControlStyle.h"
#include "platform/Font.h"
#include "platform/Input.h"
#include "platform/widgets/Theme.h"

#include <algorithm>
#include <cctype>

namespace Platform {

namespace {

bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

const std::string s_empty;

// The place where a sorted list takes a new entry.
int SortedPlace(const std::vector<std::string>& items, const std::string& text) {
    return int(std::upper_bound(items.begin(), items.end(), text, LessNoCase) - items.begin());
}

// The next entry after the selection that starts with a letter key, or -1.
int FindByLetter(const std::vector<std::string>& items, int selection, int32_t key) {
    int count = int(items.size());
    for (int i = 1; i <= count; ++i) {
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
    int index = int(m_items.size());
    if (GetStyle() & ControlStyle::Sorted) {
        index = SortedPlace(m_items, text);
    }
    InsertString(index, std::move(text));
    return index;
}

void ListBox::InsertString(int index, std::string text) {
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, std::move(text));
    if (m_selection >= index) {
        ++m_selection;
    }
    Invalidate();
}

void ListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    m_items.erase(m_items.begin() + index);
    if (m_selection == index) {
        m_selection = -1;
    } else if (m_selection > index) {
        --m_selection;
    }
    m_top = std::clamp(m_top, 0, std::max(0, GetCount() - VisibleRows()));
    Invalidate();
}

void ListBox::Clear() {
    m_items.clear();
    m_selection = -1;
    m_top = 0;
    Invalidate();
}

const std::string& ListBox::GetString(int index) const {
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : s_empty;
}

int ListBox::FindString(std::string_view text) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (EqualNoCase(m_items[size_t(i)], text)) {
            return i;
        }
    }
    return -1;
}

int ListBox::GetItemHeight() const {
    Font* font = Theme::FontOf(*this);
    return (font ? font->GetMetrics().height : 13) + 2;
}

int ListBox::VisibleRows() const { return std::max(1, (GetClientRect().Height() - 2) / GetItemHeight()); }

void ListBox::ScrollIntoView(int index) {
    if (index < 0) {
        return;
    }
    if (index < m_top) {
        m_top = index;
    } else if (index >= m_top + VisibleRows()) {
        m_top = index - VisibleRows() + 1;
    }
}

void ListBox::SetSelection(int index) {
    m_selection = index >= 0 && index < GetCount() ? index : -1;
    ScrollIntoView(m_selection);
    Invalidate();
}

void ListBox::Choose(int index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    bool changed = index != m_selection;
    SetSelection(index);
    if (changed) {
        NotifyParent(Notify::SelectionChanged);
    }
}

int ListBox::HitTest(Point client) const {
    int row = m_top + (client.y - 1) / GetItemHeight();
    return client.y >= 1 && row < GetCount() && GetClientRect().Contains(client) ? row : -1;
}

void ListBox::OnLButtonDown(const MouseEvent& e) {
    SetFocus();
    int row = HitTest(e.point);
    if (row >= 0) {
        Choose(row);
    }
    m_dragging = true;
    SetCapture();
}

void ListBox::OnLButtonDoubleClick(const MouseEvent& e) {
    if (HitTest(e.point) >= 0) {
        NotifyParent(Notify::DoubleClicked, true);
    }
}

void ListBox::OnMouseMove(const MouseEvent& e) {
    if (m_dragging || m_hoverSelects) {
        // Dragging past the ends scrolls one row at a time.
        if (m_dragging && e.point.y < 0 && m_top > 0) {
            Choose(m_top - 1);
        } else if (m_dragging && e.point.y >= GetClientRect().Height() && m_top + VisibleRows() < GetCount()) {
            Choose(m_top + VisibleRows());
        } else if (int row = HitTest(e.point); row >= 0 && row != m_selection) {
            if (m_hoverSelects) {
                SetSelection(row);
            } else {
                Choose(row);
            }
        }
    }
}

void ListBox::OnLButtonUp(const MouseEvent&) {
    if (m_dragging) {
        m_dragging = false;
        ReleaseCapture();
    }
}

bool ListBox::OnMouseWheel(int32_t delta, const MouseEvent&) {
    int lines = GetWheelScrollLines() < 0 ? VisibleRows() : GetWheelScrollLines();
    m_top = std::clamp(m_top - delta / WheelDelta * lines, 0, std::max(0, GetCount() - VisibleRows()));
    Invalidate();
    return true;
}

void ListBox::OnKeyDown(const KeyEvent& key) {
    int page = VisibleRows();
    int target = m_selection;
    switch (key.key) {
    case Key::Up:
        target = m_selection < 0 ? 0 : m_selection - 1;
        break;
    case Key::Down:
        target = m_selection + 1;
        break;
    case Key::PageUp:
        target = m_selection - page;
        break;
    case Key::PageDown:
        target = m_selection + page;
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
            Choose(FindByLetter(m_items, m_selection, key.key));
            return;
        }
        Widget::OnKeyDown(key);
        return;
    }
    if (GetCount() > 0) {
        Choose(std::clamp(target, 0, GetCount() - 1));
    }
}

void ListBox::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, IsEnabled() ? Theme::Field : Theme::Face);
    if (!m_hoverSelects) {
        Theme::DrawFieldFrame(canvas, r, HasFocus());
    } else {
        canvas.Draw3dRect(r, Theme::DarkShadow, Theme::DarkShadow);
    }
    canvas.SetFont(Theme::FontOf(*this));
    canvas.Save();
    canvas.IntersectClip(r.Inflate(-1, -1));
    int height = GetItemHeight();
    int scrollWidth = GetCount() > VisibleRows() ? 6 : 0;
    for (int i = m_top; i < GetCount(); ++i) {
        int y = 1 + (i - m_top) * height;
        if (y >= r.bottom) {
            break;
        }
        Rect row{1, y, r.right - 1 - scrollWidth, y + height};
        bool selected = i == m_selection;
        if (selected) {
            canvas.FillSolid(row, HasFocus() || m_hoverSelects ? Theme::Highlight : Theme::InactiveHighlight);
        }
        uint32_t colour = !IsEnabled()                                 ? Theme::DisabledText
                          : selected && (HasFocus() || m_hoverSelects) ? Theme::HighlightText
                                                                       : Theme::Text;
        Rect textRect{row.left + 3, row.top, row.right - 2, row.bottom};
        canvas.SetTextColour(colour);
        canvas.SetBackMode(BackMode::Transparent);
        canvas.DrawText(m_items[size_t(i)], textRect,
                        TextFormat::VCenter | TextFormat::SingleLine | TextFormat::EndEllipsis);
    }
    if (scrollWidth) {
        Rect track{r.right - 1 - scrollWidth, 1, r.right - 1, r.bottom - 1};
        canvas.FillSolid(track, 0xEBEBEB);
        int visible = VisibleRows();
        int thumb = std::max(8, track.Height() * visible / GetCount());
        int y = track.top + (track.Height() - thumb) * m_top / std::max(1, GetCount() - visible);
        canvas.FillSolid({track.left + 1, y, track.right - 1, y + thumb}, Theme::Shadow);
    }
    canvas.Restore();
}

// The open list of a combo box: a frameless top-level window under the combo box that never takes the
// activation; the combo box keeps the focus and hands it the keys.
class ComboBox::DropList : public ListBox {
public:
    explicit DropList(ComboBox& combo) : m_combo(combo) { m_hoverSelects = true; }
    void Pick() { m_combo.Choose(GetSelection()); }
    void MoveBy(int step) {
        if (GetCount() > 0) {
            SetSelection(std::clamp(GetSelection() + step, 0, GetCount() - 1));
        }
    }

protected:
    void OnLButtonDown(const MouseEvent& e) override {
        if (!GetClientRect().Contains(e.point)) {
            m_combo.ShowDropDown(false); // a click elsewhere closes the list
            return;
        }
        int row = HitTest(e.point);
        if (row >= 0) {
            SetSelection(row);
        }
    }
    void OnLButtonUp(const MouseEvent& e) override {
        if (GetClientRect().Contains(e.point) && HitTest(e.point) >= 0) {
            Pick();
        }
    }

private:
    ComboBox& m_combo;
};

ComboBox::ComboBox() = default;
ComboBox::~ComboBox() { Destroy(); }

int ComboBox::AddString(std::string text) {
    int index = int(m_items.size());
    if (GetStyle() & ControlStyle::Sorted) {
        index = SortedPlace(m_items, text);
    }
    m_items.insert(m_items.begin() + index, std::move(text));
    if (m_selection >= index) {
        ++m_selection;
    }
    return index;
}

void ComboBox::Clear() {
    m_items.clear();
    SetSelection(-1);
}

const std::string& ComboBox::GetString(int index) const {
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : s_empty;
}

void ComboBox::SetSelection(int index) {
    m_selection = index >= 0 && index < GetCount() ? index : -1;
    SetText(GetString(m_selection));
    Invalidate();
}

void ComboBox::Choose(int index) {
    ShowDropDown(false);
    if (index < 0 || index >= GetCount()) {
        return;
    }
    bool changed = index != m_selection;
    SetSelection(index);
    if (changed) {
        NotifyParent(Notify::SelectionChanged);
    }
}

bool ComboBox::IsDroppedDown() const { return m_drop && m_drop->IsCreated() && m_drop->IsVisible(); }

void ComboBox::ShowDropDown(bool show) {
    if (show == IsDroppedDown()) {
        return;
    }
    if (!show) {
        if (m_drop) {
            if (GetCapture() == m_drop.get()) {
                ReleaseCapture();
            }
            // Hidden, not destroyed: the list may be the window whose handler closes it.
            m_drop->Show(ShowMode::Hide);
        }
        NotifyParent(Notify::CloseUp);
        Invalidate();
        return;
    }
    NotifyParent(Notify::DropDown);
    Rect screen = GetWindowRect();
    Font* font = Theme::FontOf(*this);
    int rowHeight = (font ? font->GetMetrics().height : 13) + 2;
    int rows = std::clamp(GetCount(), 1, 10);
    Rect rect{screen.left, screen.bottom, screen.right, screen.bottom + rows * rowHeight + 2};
    if (!m_drop) {
        m_drop = std::make_unique<DropList>(*this);
        if (!m_drop->CreateTopLevel(GetTopLevel(), rect, WindowStyle::Popup | WindowStyle::Menu)) {
            m_drop.reset();
            return;
        }
        Theme::SetWindowFont(*m_drop, GetFont(), false);
    } else {
        m_drop->Move(rect);
    }
    m_drop->Clear();
    for (const std::string& item : m_items) {
        m_drop->AddString(item);
    }
    m_drop->SetSelection(m_selection);
    m_drop->Show(ShowMode::ShowNoActivate);
    // The list holds the mouse, so that a click anywhere else closes it.
    m_drop->SetCapture();
    Invalidate();
}

void ComboBox::OnDestroy() {
    if (m_drop) {
        m_drop->Destroy();
    }
}

void ComboBox::OnLButtonDown(const MouseEvent&) {
    SetFocus();
    ShowDropDown(!IsDroppedDown());
}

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
            m_drop->MoveBy(-1);
            return;
        case Key::Down:
            m_drop->MoveBy(1);
            return;
        case Key::PageUp:
            m_drop->MoveBy(-10);
            return;
        case Key::PageDown:
            m_drop->MoveBy(10);
            return;
        case Key::Enter:
            m_drop->Pick();
            return;
        case Key::Escape:
            ShowDropDown(false);
            return;
        case Key::Tab:
            m_drop->Pick();
            break;
        default:
            return;
        }
    }
    if ((key.key == Key::Down && AltHeld()) || key.key == Key::F1 + 3) {
        ShowDropDown(true);
        return;
    }
    int count = GetCount();
    switch (key.key) {
    case Key::Up:
        if (count)
            Choose(std::max(0, m_selection - 1));
        return;
    case Key::Down:
        if (count)
            Choose(std::min(count - 1, m_selection + 1));
        return;
    case Key::Home:
        if (count)
            Choose(0);
        return;
    case Key::End:
        if (count)
            Choose(count - 1);
        return;
    default:
        break;
    }
    if (key.key >= 'A' && key.key <= 'Z' && !ControlHeld() && !AltHeld()) {
        Choose(FindByLetter(m_items, m_selection, key.key));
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
