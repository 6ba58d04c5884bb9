// The list box (a scrolling list of texts with one selected entry) and the drop-list combo box (the
// selected text with an arrow that opens a list below it).
#pragma once

#include "platform/widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform {

class ListBox : public Widget {
public:
    // Adds an entry (in sorted place for a sorted list) and returns its index.
    int AddString(std::string text);
    void InsertString(int index, std::string text);
    void Clear();
    int GetCount() const { return int(items.size()); }
    const std::string& GetString(int index) const;
    // The selected entry, -1 for none; setting it scrolls it into view without notifying.
    int GetSelection() const { return selection; }
    void SetSelection(int index);
    int GetItemHeight() const;
    int GetTopIndex() const { return top; }
    // The row under a client point, or -1.
    int HitTest(Point client) const;

protected:
    bool OnCreate() override {
        ModifyStyle(0, WindowStyle::DoubleClicks); // a double-click opens an entry
        return true;
    }
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnLButtonDoubleClick(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnLButtonUp(const MouseEvent& e) override;
    bool OnMouseWheel(int32_t delta, const MouseEvent& e) override;
    void OnKeyDown(const KeyEvent& key) override;
    int32_t OnGetDialogCode() override { return DialogCode::WantArrows | DialogCode::WantChars; }
    // The selection the user made: stored, shown and told to the parent.
    void Choose(int index);
    int VisibleRows() const;
    void ScrollIntoView(int index);
    // The drop-down of a combo box draws without a frame and tracks the hover.
    bool hoverSelects = false;

private:
    std::vector<std::string> items;
    int selection = -1;
    int top = 0;
    bool dragging = false;
};

class ComboBox : public Widget {
public:
    ComboBox();
    ~ComboBox() override;
    int AddString(std::string text);
    void Clear();
    int GetCount() const { return int(items.size()); }
    const std::string& GetString(int index) const;
    int GetSelection() const { return selection; }
    // Sets the selection and the shown text without notifying.
    void SetSelection(int index);
    void ShowDropDown(bool show);
    bool IsDroppedDown() const;

protected:
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnKeyDown(const KeyEvent& key) override;
    void OnKillFocus(WindowId other) override;
    void OnDestroy() override;
    int32_t OnGetDialogCode() override;
    bool OnCommand(int32_t id, int32_t code, WindowId source) override;

private:
    class DropList;
    void Choose(int index);
    std::vector<std::string> items;
    int selection = -1;
    std::unique_ptr<DropList> drop;
};

} // namespace Platform
