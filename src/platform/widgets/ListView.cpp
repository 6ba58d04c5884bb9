// The report-mode list view with its header and check boxes.
#include "platform/widgets/ListView.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"

#include <algorithm>

namespace Platform {

namespace {
// Keeps a table of rows and columns, paints it, and turns mouse and keyboard input into a
// selection and check marks. Painting, hit testing and scrolling share one geometry: a one-pixel
// frame, then the header, then rows of equal height starting with the row index in top. User input
// goes through Choose and Toggle, which notify the parent, while the public setters change the
// same state silently. Row and column indices are checked on entry, so -1 can stand for no row
// throughout.
const std::string s_empty;
constexpr int s_checkWidth = 18;

// Cells stay on one line and are cut with an ellipsis when the column is too narrow; only the
// horizontal side depends on the column.
uint32_t AlignFormat(ColumnAlign align) {
    return TextFormat::VCenter | TextFormat::SingleLine | TextFormat::EndEllipsis |
           (align == ColumnAlign::Right ? TextFormat::Right : TextFormat::Left);
}
} // namespace

// Stores premultiplied copies, the form that OnPaint hands to Theme::DrawImage. The row height
// follows the tallest image, so a new list can move every row.
void ListView::SetImageList(std::vector<Bitmap> source) {
    images.clear();
    for (const Bitmap& image : source) {
        images.push_back(Theme::Premultiplied(image));
    }
    Invalidate();
}

// A negative width becomes 0, so the running sums of widths in OnPaint never go backwards. Returns
// the index of the new column.
int ListView::AddColumn(std::string title, int width, int image, ColumnAlign align) {
    columns.push_back({std::move(title), std::max(0, width), image, align});
    Invalidate();
    return int(columns.size()) - 1;
}

int ListView::GetColumnWidth(int column) const {
    return column >= 0 && column < GetColumnCount() ? columns[size_t(column)].width : 0;
}

// The text becomes cell 0, so a row starts with one cell however many columns there are; SetCell
// adds the others on demand.
int ListView::AddRow(std::string text, int image) {
    Row row;
    row.cells.push_back(std::move(text));
    row.image = image;
    rows.push_back(std::move(row));
    Invalidate();
    return int(rows.size()) - 1;
}

// The column is not compared with the number of columns: a cell may be set before its column is
// added, and OnPaint shows it once the column exists.
void ListView::SetCell(int row, int column, std::string text) {
    if (row < 0 || row >= GetRowCount() || column < 0) {
        return;
    }
    auto& cells = rows[size_t(row)].cells;
    // Fills the gap with empty texts: setting column 3 of a row with one cell leaves cells 1 and 2
    // empty.
    if (size_t(column) >= cells.size()) {
        cells.resize(size_t(column) + 1);
    }
    cells[size_t(column)] = std::move(text);
    Invalidate();
}

// Returns a reference, which is why a cell that does not exist yields the file's constant empty
// string and not a temporary. A reference to a real cell lasts only until the rows or that row's
// cells change.
const std::string& ListView::GetCell(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || size_t(column) >= rows[size_t(row)].cells.size()) {
        return s_empty;
    }
    return rows[size_t(row)].cells[size_t(column)];
}

// Columns and images stay. The selection and scroll position must go with the rows, since both are
// row indices.
void ListView::Clear() {
    rows.clear();
    selection = -1;
    top = 0;
    Invalidate();
}

bool ListView::IsChecked(int row) const { return row >= 0 && row < GetRowCount() && rows[size_t(row)].checked; }

// Unlike Toggle, this neither notifies the parent nor sets changedRow, so a parent can fill in the
// boxes without hearing its own changes.
void ListView::SetChecked(int row, bool checked) {
    if (row >= 0 && row < GetRowCount()) {
        rows[size_t(row)].checked = checked;
        Invalidate();
    }
}

void ListView::SetRowData(int row, int64_t data) {
    if (row >= 0 && row < GetRowCount()) {
        rows[size_t(row)].data = data;
    }
}

int64_t ListView::GetRowData(int row) const { return row >= 0 && row < GetRowCount() ? rows[size_t(row)].data : 0; }

bool ListView::HasCheckBoxes() const { return GetStyle() & ControlStyle::CheckBoxes; }

// Every vertical position of a row is offset by this value, so with NoHeader the 0 moves painting,
// hit testing and the page size together.
int ListView::GetHeaderHeight() const {
    if (GetStyle() & ControlStyle::NoHeader) {
        return 0;
    }
    Font* font = Theme::FontOf(*this);
    return (font ? font->GetMetrics().height : 13) + 8;
}

int ListView::GetRowHeight() const {
    Font* font = Theme::FontOf(*this);
    int height = (font ? font->GetMetrics().height : 13) + 4;
    // All images of the list count, whether or not a row uses them, because rows share one height.
    // A 20-pixel image gives at least 22.
    for (const Bitmap& image : images) {
        height = std::max(height, image.Height() + 2);
    }
    // 17 leaves two pixels above and below the 13-pixel check box.
    return std::max(height, HasCheckBoxes() ? 17 : 0);
}

// Counts whole rows only: a client height of 200, a header of 21 and rows of 17 give (200 - 2 -
// 21) / 17 = 10. The minimum of 1 matters to ScrollIntoView, which with 0 would put top one past
// the wanted row.
int ListView::VisibleRows() const {
    return std::max(1, (GetClientRect().Height() - 2 - GetHeaderHeight()) / GetRowHeight());
}

// Scrolls by the least amount that shows the row whole. With top 0 and 10 visible rows, row 12
// sets top to 3, which shows rows 3 to 12.
void ListView::ScrollIntoView(int row) {
    if (row < 0) {
        return;
    }
    if (row < top) {
        top = row;
    } else if (row >= top + VisibleRows()) {
        top = row - VisibleRows() + 1;
    }
}

// An index out of range clears the selection. The parent is not told; Choose does that for user
// input.
void ListView::SetSelection(int row) {
    selection = row >= 0 && row < GetRowCount() ? row : -1;
    ScrollIntoView(selection);
    Invalidate();
}

void ListView::Choose(int row) {
    if (row < 0 || row >= GetRowCount()) {
        return;
    }
    // Compared before SetSelection overwrites the old value. SetSelection runs even for the same
    // row, as that scrolls it back into view.
    bool changed = row != selection;
    SetSelection(row);
    if (changed) {
        NotifyParent(Notify::SelectionChanged);
    }
}

void ListView::Toggle(int row) {
    if (!HasCheckBoxes() || row < 0 || row >= GetRowCount()) {
        return;
    }
    rows[size_t(row)].checked = !rows[size_t(row)].checked;
    // Set before the notification, so that the parent can ask GetChangedRow while handling it.
    changedRow = row;
    Invalidate();
    NotifyParent(Notify::Changed);
}

int ListView::HitTest(Point client, bool* onCheckBox) const {
    if (onCheckBox) {
        *onCheckBox = false;
    }
    // Points on the frame's top line or on the header belong to no row. Testing this first also
    // keeps the division below from working on a negative distance.
    int listTop = 1 + GetHeaderHeight();
    if (client.y < listTop || !GetClientRect().Contains(client)) {
        return -1;
    }
    // With a header of 21, listTop is 22; in rows of 17, y = 60 gives (60 - 22) / 17 = 2, the
    // third row shown.
    int row = top + (client.y - listTop) / GetRowHeight();
    if (row >= GetRowCount()) {
        return -1;
    }
    if (onCheckBox && HasCheckBoxes()) {
        *onCheckBox = GetCheckBoxRect(row).Inflate(2, 2).Contains(client);
    }
    return row;
}

// In client coordinates and relative to top, so the result is valid only until the list scrolls.
// Both OnPaint and HitTest use it, which keeps the drawn box and the clickable one together.
Rect ListView::GetCheckBoxRect(int row) const {
    int y = 1 + GetHeaderHeight() + (row - top) * GetRowHeight() + (GetRowHeight() - 13) / 2;
    return {4, y, 17, y + 13};
}

void ListView::OnLButtonDown(const MouseEvent& e) {
    SetFocus();
    bool onCheckBox = false;
    int row = HitTest(e.point, &onCheckBox);
    if (row < 0) {
        return;
    }
    // The row is selected before its box is toggled, so the parent hears of the selection first.
    // Toggle checks the row again, which covers a parent that removes rows in its handler.
    Choose(row);
    if (onCheckBox) {
        Toggle(row);
    }
}

void ListView::OnLButtonDoubleClick(const MouseEvent& e) {
    bool onCheckBox = false;
    int row = HitTest(e.point, &onCheckBox);
    if (row >= 0 && onCheckBox) {
        Toggle(row); // the second click of a double-click on the box toggles again, as a click would
    } else if (row >= 0) {
        NotifyParent(Notify::DoubleClicked, true);
    }
}

bool ListView::OnMouseWheel(int32_t delta, const MouseEvent&) {
    // A negative setting scrolls by a page per notch.
    int lines = GetWheelScrollLines() < 0 ? VisibleRows() : GetWheelScrollLines();
    // A positive delta moves towards the first row. The upper limit keeps the last page full: 25
    // rows with 10 visible stop at top 15, and a list shorter than a page stays at 0.
    top = std::clamp(top - delta / WheelDelta * lines, 0, std::max(0, GetRowCount() - VisibleRows()));
    Invalidate();
    return true;
}

void ListView::OnKeyDown(const KeyEvent& key) {
    // The cases may leave the target out of range, since it is clamped below. With nothing
    // selected (-1), both Up and Down end at row 0.
    int target = selection;
    switch (key.key) {
    case Key::Up:
        target = selection - 1;
        break;
    case Key::Down:
        target = selection + 1;
        break;
    case Key::PageUp:
        target = selection - VisibleRows();
        break;
    case Key::PageDown:
        target = selection + VisibleRows();
        break;
    case Key::Home:
        target = 0;
        break;
    case Key::End:
        target = GetRowCount() - 1;
        break;
    case Key::Space:
        Toggle(selection);
        return;
    default:
        Widget::OnKeyDown(key);
        return;
    }
    // An empty list has no valid range to clamp to: the upper bound would be -1, below the lower
    // one.
    if (GetRowCount() > 0) {
        Choose(std::clamp(target, 0, GetRowCount() - 1));
    }
}

void ListView::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, Theme::Field);
    Theme::DrawFieldFrame(canvas, r, HasFocus());
    canvas.SetFont(Theme::FontOf(*this));
    canvas.SetBackMode(BackMode::Transparent);
    canvas.Save();
    // Keeps rows and header off the frame drawn above. Restore at the end undoes this clip.
    canvas.IntersectClip(r.Inflate(-1, -1));
    int headerHeight = GetHeaderHeight();
    // Returns how far the text has to move right: the image's width plus a gap of 4, or 0 when the
    // index names no image.
    auto drawImage = [&](int index, int x, const Rect& cell) {
        if (index < 0 || index >= int(images.size())) {
            return 0;
        }
        const Bitmap& image = images[size_t(index)];
        int y = cell.top + (cell.Height() - image.Height()) / 2;
        Theme::DrawImage(canvas, {x, y}, image);
        return image.Width() + 4;
    };
    if (headerHeight > 0) {
        int x = 1;
        for (const Column& column : columns) {
            Rect cell{x, 1, x + column.width, 1 + headerHeight};
            canvas.FillSolid(cell, 0xF7F7F7);
            canvas.FillSolid({cell.left, cell.bottom - 1, cell.right, cell.bottom}, 0xD5D5D5);
            canvas.FillSolid({cell.right - 1, cell.top + 3, cell.right, cell.bottom - 4}, 0xD5D5D5);
            int textLeft = cell.left + 6;
            textLeft += drawImage(column.image, textLeft, cell);
            Rect textRect{textLeft, cell.top, cell.right - 4, cell.bottom};
            canvas.SetTextColour(Theme::Text);
            canvas.DrawText(column.title, textRect, AlignFormat(column.align));
            x += column.width;
        }
        // Carries the header's background and bottom line on from the last column to the frame.
        if (x < r.right - 1) {
            canvas.FillSolid({x, 1, r.right - 1, 1 + headerHeight}, 0xF7F7F7);
            canvas.FillSolid({x, headerHeight, r.right - 1, 1 + headerHeight}, 0xD5D5D5);
        }
    }
    int rowHeight = GetRowHeight();
    int total = 0;
    for (const Column& column : columns) {
        total += column.width;
    }
    for (int i = top; i < GetRowCount(); ++i) {
        int y = 1 + headerHeight + (i - top) * rowHeight;
        // Tested on the row's top edge, so a last row that fits only in part is still painted.
        if (y >= r.bottom) {
            break;
        }
        const Row& row = rows[size_t(i)];
        bool selected = i == selection;
        // Spans all columns or the client width, whichever is wider, so the highlight reaches the
        // right edge behind narrow columns.
        Rect rowRect{1, y, std::max(total + 1, r.right - 1), y + rowHeight};
        int x = 1;
        if (HasCheckBoxes()) {
            Rect box = GetCheckBoxRect(i);
            Theme::DrawCheckBox(canvas, box.TopLeft(), row.checked, !IsEnabled());
            // The highlight and the first cell start right of the check box, which takes its space
            // from the first column.
            x += s_checkWidth;
        }
        if (selected) {
            Rect highlight{x, rowRect.top, rowRect.right, rowRect.bottom};
            canvas.FillSolid(highlight, HasFocus() ? Theme::Highlight : Theme::InactiveHighlight);
        }
        uint32_t colour = !IsEnabled()             ? Theme::DisabledText
                          : selected && HasFocus() ? Theme::HighlightText
                                                   : Theme::Text;
        canvas.SetTextColour(colour);
        int columnLeft = 1;
        for (size_t c = 0; c < columns.size(); ++c) {
            // With check boxes x is 19, so a first column of 100 has its cell from 19 to 101,
            // while the next column still starts at 101, under its title.
            Rect cell{std::max(columnLeft, x), y, columnLeft + columns[c].width, y + rowHeight};
            int textLeft = cell.left + 4;
            if (c == 0) {
                textLeft += drawImage(row.image, textLeft, cell);
            }
            Rect textRect{textLeft, cell.top, cell.right - 4, cell.bottom};
            // A row may have fewer cells than there are columns, and a narrow column may have no
            // room left for text.
            if (c < row.cells.size() && textRect.right > textRect.left) {
                canvas.DrawText(row.cells[c], textRect, AlignFormat(columns[c].align));
            }
            columnLeft += columns[c].width;
        }
        if (selected && HasFocus()) {
            Theme::DrawFocusRect(canvas, {x, rowRect.top, rowRect.right, rowRect.bottom});
        }
    }
    canvas.Restore();
}

} // namespace Platform
