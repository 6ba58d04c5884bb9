// The list view in report mode: a header of columns (each with a title, a width and an optional image),
// rows of texts by column with an image in the first column, one selected row, and with
// ControlStyle::CheckBoxes a check box in front of every row. The parent hears Notify::SelectionChanged
// when the selection moves and Notify::Changed when a row's check box is toggled (GetChangedRow says
// which).
#pragma once

#include "platform/widgets/Widget.h"
#include "platform/window/Bitmap.h"

#include <string>
#include <vector>

namespace Platform {

// How a column's title and cells lie in their width.
enum class ColumnAlign { Left, Right };

class ListView : public Widget {
public:
    // Images of rows and columns are indices into this list; -1 shows none.
    void SetImageList(std::vector<Bitmap> images);
    int AddColumn(std::string title, int width, int image = -1, ColumnAlign align = ColumnAlign::Left);
    int GetColumnCount() const { return int(columns.size()); }
    int GetColumnWidth(int column) const;

    int AddRow(std::string text, int image = -1);
    void SetCell(int row, int column, std::string text);
    const std::string& GetCell(int row, int column) const;
    void Clear();
    int GetRowCount() const { return int(rows.size()); }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // Associates a value of the caller's with a row.
    void SetRowData(int row, int64_t data);
    int64_t GetRowData(int row) const;
    int GetSelection() const { return selection; }
    void SetSelection(int row);
    int GetChangedRow() const { return changedRow; }
    int GetHeaderHeight() const;
    int GetRowHeight() const;
    // The row under a client point (-1 for none) and whether the point is on its check box.
    int HitTest(Point client, bool* onCheckBox = nullptr) const;
    Rect GetCheckBoxRect(int row) const;

protected:
    bool OnCreate() override {
        ModifyStyle(0, WindowStyle::DoubleClicks); // a double-click opens an entry
        return true;
    }
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnLButtonDoubleClick(const MouseEvent& e) override;
    bool OnMouseWheel(int32_t delta, const MouseEvent& e) override;
    void OnKeyDown(const KeyEvent& key) override;
    int32_t OnGetDialogCode() override { return DialogCode::WantArrows | DialogCode::WantChars; }

private:
    struct Column {
        std::string title;
        int width = 0;
        int image = -1;
        ColumnAlign align = ColumnAlign::Left;
    };
    struct Row {
        std::vector<std::string> cells;
        int image = -1;
        bool checked = false;
        int64_t data = 0;
    };
    bool HasCheckBoxes() const;
    int VisibleRows() const;
    void ScrollIntoView(int row);
    void Toggle(int row);
    void Choose(int row);

    std::vector<Bitmap> images;
    std::vector<Column> columns;
    std::vector<Row> rows;
    int selection = -1;
    int top = 0;
    int changedRow = -1;
};

} // namespace Platform
