// The edit control: single-line (caret, selection by keys and mouse, clipboard, undo of the last change,
// horizontal auto-scroll, read-only mode, a length limit) and multi-line (Enter makes a new line, vertical
// scrolling, word wrap). Positions are byte offsets of the UTF-8 text, always on code point boundaries.
// The parent hears Notify::Changed after every change the user makes. An input method's composition shows
// at the caret, underlined, until the method types it; it is no part of the text meanwhile.
#pragma once

#include "platform/widgets/Widget.h"

#include <string>
#include <vector>

namespace Platform {

class Edit : public Widget {
public:
    // Replaces the text as a program change: the selection goes to the end, the undo is forgotten and no
    // change is notified.
    void SetEditText(std::string_view text);
    // The selection from start to end (start <= end); the caret sits at the end that was moved last.
    void SetSelection(size_t anchor, size_t caret);
    void SelectAll() { SetSelection(0, GetText().size()); }
    size_t GetSelectionStart() const;
    size_t GetSelectionEnd() const;
    size_t GetCaret() const { return caret; }
    std::string GetSelectedText() const;
    // Replaces the selection as the user would type it (read-only mode and the limit apply).
    void ReplaceSelection(std::string_view text);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    bool IsMultiLine() const;
    // The longest text in bytes (0: no limit besides the default of 32767).
    void SetLimit(size_t bytes) { limit = bytes; }
    bool CanUndo() const { return canUndo; }
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    // The first visible pixel column and the first visible line.
    int GetScrollX() const { return scrollX; }
    int GetFirstVisibleLine() const { return firstLine; }
    int GetLineCount();
    // The input method's composition shown at the caret; empty when none is going on.
    const std::string& GetComposition() const { return composition; }

protected:
    bool OnCreate() override;
    void OnSize(Size) override;
    void OnPaint(Canvas& canvas) override;
    void OnKeyDown(const KeyEvent& key) override;
    void OnChar(uint32_t codePoint) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnLButtonDoubleClick(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnLButtonUp(const MouseEvent& e) override;
    bool OnMouseWheel(int32_t delta, const MouseEvent& e) override;
    bool OnSetCursor(WindowId) override;
    void OnSetFocus(WindowId other) override;
    void OnKillFocus(WindowId other) override;
    void OnComposition(const std::string& text, size_t cursor) override;
    int32_t OnGetDialogCode() override;

private:
    struct Line {
        size_t start = 0;
        size_t end = 0; // before the line break, if any
    };
    Rect TextArea() const;
    void Layout();
    int LineOf(size_t pos);
    int XOf(size_t pos);
    size_t PositionAt(Point client);
    size_t PositionInLine(int line, int x);
    void MoveCaret(size_t pos, bool extend);
    void ScrollToCaret();
    void Edited(std::string text, size_t caret);
    size_t Clamp(size_t pos) const;
    // The caret's rectangle in client coordinates, told to the input method when it moved.
    void PlaceInputArea(const Rect& caretRect);
    // The composition's width up to a byte of it, in pixels.
    int CompositionWidth(size_t upTo);
    bool IsWordChar(size_t pos) const;

    size_t caret = 0;
    size_t anchor = 0;
    int scrollX = 0;
    int firstLine = 0;
    int goalX = -1; // where up and down keep the caret
    size_t limit = 0;
    bool dragging = false;
    bool layoutValid = false;
    std::string laidOut; // the text the lines were made for
    std::vector<Line> lines;
    std::string composition;
    size_t compositionCursor = 0;
    bool canUndo = false;
    std::string undoText;
    size_t undoCaret = 0;
};

} // namespace Platform
