// Edit control: text layout into lines, caret and selection, keys, mouse, clipboard and undo.
#include "platform/widgets/Edit.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/system/Utf8.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <cctype>

namespace Platform {

namespace {
// Keeps a UTF-8 text with a caret and an anchor, both byte offsets, and turns keys, mouse and
// clipboard into changes of these. Typed, pasted and deleted text goes through ReplaceSelection,
// which filters and limits it and hands the result to Edited; Undo calls Edited directly. Edited
// stores the undo state, sets the text and notifies the parent. Layout cuts the text into byte
// ranges, and the functions that map between offsets, lines and pixels call it first, so the lines
// are rebuilt on demand. Moves of the caret end in ScrollToCaret, which adjusts the scroll offsets
// that painting and hit testing share.
constexpr size_t s_defaultLimit = 32767;
constexpr int s_margin = 3;
constexpr int s_scrollBarWidth = 6;
} // namespace

bool Edit::OnCreate() {
    ModifyStyle(0, WindowStyle::DoubleClicks); // a double-click selects a word
    caret = anchor = 0;
    return true;
}

bool Edit::IsMultiLine() const { return GetStyle() & ControlStyle::MultiLine; }
bool Edit::IsReadOnly() const { return GetStyle() & ControlStyle::ReadOnly; }

void Edit::SetReadOnly(bool readOnly) {
    // The first argument holds the style bits to remove, the second those to add, so exactly one
    // of them carries the flag.
    ModifyStyle(readOnly ? 0 : ControlStyle::ReadOnly, readOnly ? ControlStyle::ReadOnly : 0);
    Invalidate();
}

// A position inside a code point moves back to its start.
size_t Edit::Clamp(size_t pos) const { return Utf8::CutLength(GetText(), pos); }

// The offsets are clamped on reading because SetText belongs to the base class and leaves caret
// and anchor alone, so a shorter text can leave them beyond its end. The anchor may lie on either
// side of the caret, hence the minimum here and the maximum below.
size_t Edit::GetSelectionStart() const { return std::min(Clamp(caret), Clamp(anchor)); }
size_t Edit::GetSelectionEnd() const { return std::max(Clamp(caret), Clamp(anchor)); }

std::string Edit::GetSelectedText() const {
    return GetText().substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

void Edit::SetEditText(std::string_view text) {
    SetText(text);
    caret = anchor = GetText().size();
    // Without this an Undo would bring back text from before the program's own replacement. The
    // limit and the read-only style are not consulted on this path.
    canUndo = false;
    layoutValid = false;
    scrollX = 0;
    firstLine = 0;
    ScrollToCaret();
    Invalidate();
}

void Edit::SetSelection(size_t from, size_t to) {
    anchor = Clamp(from);
    caret = Clamp(to);
    // A negative goalX means that no column is remembered; the next vertical key takes it afresh
    // from the caret.
    goalX = -1;
    ScrollToCaret();
    Invalidate();
}

// The area inside the frame where text is drawn and hit. One pixel goes to the frame and two more
// to the margin on the left and right, so a client width of 100 leaves 94; a multi-line edit gives
// up another 6 for the scroll bar and leaves 88. Layout wraps to this width, so painting and
// wrapping must both take it from here.
Rect Edit::TextArea() const {
    Rect r = GetClientRect().Inflate(-1, -1);
    r.left += s_margin - 1;
    r.right -= s_margin - 1;
    if (IsMultiLine()) {
        r.top += 1;
        r.right -= s_scrollBarWidth;
    }
    return r;
}

void Edit::Layout() {
    // The text is compared as well as the flag, since a SetText made outside this class does not
    // clear layoutValid. What changes the lines without changing the text, such as a new size, has
    // to clear the flag itself.
    if (layoutValid && laidOut == GetText()) {
        return;
    }
    laidOut = GetText();
    layoutValid = true;
    lines.clear();
    const std::string& text = laidOut;
    if (!IsMultiLine()) {
        // There is at least one line after Layout, even for an empty text, and callers index the
        // vector relying on that.
        lines.push_back({0, text.size()});
        return;
    }
    Font* font = Theme::FontOf(*this);
    int width = TextArea().Width();
    // Without a font or a positive width nothing can be measured, so only the line breaks in the
    // text divide it.
    bool wrap = (GetStyle() & ControlStyle::WordWrap) && font && width > 0;
    size_t start = 0;
    while (true) {
        size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        if (!wrap) {
            lines.push_back({start, lineEnd});
        } else {
            // Breaks after the last space that fits; a word longer than the line breaks where it must.
            size_t lineStart = start;
            while (true) {
                int x = 0;
                size_t pos = lineStart;
                size_t lastSpace = std::string::npos;
                while (pos < lineEnd) {
                    size_t next = Utf8::NextBoundary(text, pos);
                    int w = font->MeasureText(std::string_view(text).substr(pos, next - pos)).width;
                    // The first character of a line is taken even if it is wider than the area.
                    // Without that condition a very narrow edit would produce empty lines forever.
                    if (x + w > width && pos > lineStart) {
                        break;
                    }
                    if (text[pos] == ' ') {
                        lastSpace = pos;
                    }
                    x += w;
                    pos = next;
                }
                if (pos >= lineEnd) {
                    lines.push_back({lineStart, lineEnd});
                    break;
                }
                // The space stays at the end of the upper line. With room for four equal
                // characters, "ab cd" stops at offset 4 with lastSpace 2, giving the ranges 0 to 3
                // and 3 to 5. Neighbouring wrapped lines therefore share an offset, while lines
                // parted by a line break are one byte apart; LineOf and PositionInLine tell the
                // two cases apart by this.
                size_t breakAt = lastSpace != std::string::npos ? lastSpace + 1 : pos;
                lines.push_back({lineStart, breakAt});
                lineStart = breakAt;
            }
        }
        // A text ending in a line break gets one more, empty line: "a\n" gives 0 to 1 and 2 to 2,
        // so the caret can stand after the break.
        if (lineEnd >= text.size()) {
            break;
        }
        start = lineEnd + 1;
    }
}

int Edit::GetLineCount() {
    Layout();
    return int(lines.size());
}

int Edit::LineOf(size_t pos) {
    Layout();
    // A position at a wrap point belongs to the next line, the one it starts.
    for (size_t i = 0; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        if (pos < lines[i].end || (pos == lines[i].end && (last || lines[i + 1].start != pos))) {
            return int(i);
        }
    }
    return int(lines.size()) - 1;
}

// The distance in pixels from the start of the line that holds the offset, before scrolling. An
// offset at a wrap point gives 0, since it counts as the start of the next line.
int Edit::XOf(size_t pos) {
    Font* font = Theme::FontOf(*this);
    if (!font) {
        return 0;
    }
    const Line& line = lines[size_t(LineOf(pos))];
    std::string_view text = GetText();
    // One star stands for each code point, not each byte, as in OnPaint; a two-byte letter thus
    // moves the caret by a single star.
    if (GetStyle() & ControlStyle::Password) {
        size_t count = 0;
        for (size_t i = line.start; i < pos; i = Utf8::NextBoundary(text, i)) {
            ++count;
        }
        return int(count) * font->MeasureText("*").width;
    }
    return font->MeasureText(text.substr(line.start, pos - line.start)).width;
}

size_t Edit::PositionInLine(int lineIndex, int x) {
    Layout();
    // Callers may pass lines outside the text, such as the one above the first when Up is pressed
    // there; they end up on the nearest existing line.
    lineIndex = std::clamp(lineIndex, 0, int(lines.size()) - 1);
    const Line& line = lines[size_t(lineIndex)];
    Font* font = Theme::FontOf(*this);
    if (!font) {
        return line.start;
    }
    std::string_view text = GetText();
    size_t pos = line.start;
    int left = 0;
    while (pos < line.end) {
        size_t next = Utf8::NextBoundary(text, pos);
        int w = (GetStyle() & ControlStyle::Password) ? font->MeasureText("*").width
                                                      : font->MeasureText(text.substr(pos, next - pos)).width;
        // The nearer edge of a character wins. With characters 8 pixels wide, x = 11 is left of
        // the second one's middle at 12 and gives its start, while x = 12 gives the position after
        // it.
        if (x < left + w / 2) {
            return pos;
        }
        left += w;
        pos = next;
    }
    // A wrapped line ends before the first character of the next one.
    bool wrapped = size_t(lineIndex) + 1 < lines.size() && lines[size_t(lineIndex) + 1].start == line.end;
    // The end offset of a wrapped line would be shown at the start of the next line, so the result
    // steps back one code point to stay on the line that was asked for.
    return wrapped && line.end > line.start ? Utf8::PreviousBoundary(text, line.end) : line.end;
}

size_t Edit::PositionAt(Point client) {
    Layout();
    Rect area = TextArea();
    int lineHeight = std::max(1, Theme::FontOf(*this) ? Theme::FontOf(*this)->GetMetrics().height : 1);
    // Integer division rounds towards zero, so a point just above the area would still count as
    // the first visible line. With a line height of 16, a point 5 pixels above gives 0, and the
    // subtraction makes it the line before; this lets a drag upwards scroll.
    int line = IsMultiLine() ? firstLine + (client.y - area.top) / lineHeight - (client.y < area.top ? 1 : 0) : 0;
    return PositionInLine(line, client.x - area.left + scrollX);
}

void Edit::ScrollToCaret() {
    // Before the window exists there is no area to scroll in; the caret and the text are set all
    // the same.
    if (!IsCreated()) {
        return;
    }
    Layout();
    Rect area = TextArea();
    // The composition is not in the text, so its width up to the input method's cursor is added to
    // keep that spot in view.
    int x = XOf(Clamp(caret)) + CompositionWidth(compositionCursor);
    // Horizontal: keep the caret in view, jumping a third of the width so typing does not scroll on
    // every character.
    if (x < scrollX) {
        scrollX = std::max(0, x - area.Width() / 3);
    } else if (x > scrollX + area.Width() - 1) {
        // With an area 90 wide and the caret at 200, scrollX becomes 140 and the caret shows at
        // 60, leaving a third of the width free for typing.
        scrollX = x - area.Width() + area.Width() / 3;
    }
    if (IsMultiLine()) {
        Font* font = Theme::FontOf(*this);
        int lineHeight = std::max(1, font ? font->GetMetrics().height : 1);
        int visible = std::max(1, area.Height() / lineHeight);
        int line = LineOf(Clamp(caret));
        if (line < firstLine) {
            firstLine = line;
        } else if (line >= firstLine + visible) {
            firstLine = line - visible + 1;
        }
        firstLine = std::clamp(firstLine, 0, std::max(0, int(lines.size()) - 1));
    }
}

// Moves the caret and, unless the selection is to be extended, drags the anchor along. It leaves
// goalX to its callers: horizontal moves and clicks reset it, vertical ones keep it.
void Edit::MoveCaret(size_t pos, bool extend) {
    caret = Clamp(pos);
    if (!extend) {
        anchor = caret;
    }
    ScrollToCaret();
    Invalidate();
}

void Edit::Edited(std::string text, size_t newCaret) {
    // The old text and caret must be stored before SetText overwrites the one and the lines below
    // the other. There is a single step of undo, so each change replaces the one stored before.
    undoText = GetText();
    undoCaret = Clamp(caret);
    canUndo = true;
    SetText(text);
    layoutValid = false;
    caret = anchor = Clamp(newCaret);
    goalX = -1;
    ScrollToCaret();
    Invalidate();
    // The parent is told last, when text, caret and scrolling already agree, so a handler that
    // reads the edit sees the finished state.
    NotifyParent(Notify::Changed);
}

// Replaces the selection, or inserts at the caret if there is none, in this order: drop characters
// the style forbids, cut to the limit, check the width, then hand over to Edited. A call that
// changes nothing stores no undo and sends no Changed.
void Edit::ReplaceSelection(std::string_view insert) {
    if (IsReadOnly()) {
        return;
    }
    std::string accepted;
    for (size_t i = 0; i < insert.size();) {
        size_t next = Utf8::NextBoundary(insert, i);
        char c = insert[i];
        bool keep = true;
        if (c == '\r') {
            keep = false;
        } else if (c == '\n' && !IsMultiLine()) {
            keep = false; // a pasted line break ends a single-line text
        } else if ((GetStyle() & ControlStyle::Number) && !std::isdigit(static_cast<unsigned char>(c))) {
            keep = false;
        }
        if (c == '\n' && !IsMultiLine()) {
            break;
        }
        if (keep) {
            accepted.append(insert.substr(i, next - i));
        }
        i = next;
    }
    size_t start = GetSelectionStart(), end = GetSelectionEnd();
    const std::string& text = GetText();
    size_t maxLength = limit ? limit : s_defaultLimit;
    // The selected bytes are about to go, so they do not count. With a limit of 10, 8 bytes of
    // text and 3 selected, there is room for 5. The comparison comes first because the subtraction
    // is unsigned and would wrap around if the text already exceeds the limit.
    size_t room = maxLength > text.size() - (end - start) ? maxLength - (text.size() - (end - start)) : 0;
    bool cut = false;
    if (accepted.size() > room) {
        // Cut at the last code point that still fits.
        accepted.resize(Utf8::CutLength(accepted, room));
        cut = true;
    }
    // An empty insertion over a selection goes on, as this is how Cut, Backspace and Delete remove
    // text.
    if (accepted.empty() && start == end) {
        if (cut) {
            NotifyParent(Notify::MaxText);
        }
        return;
    }
    std::string result = text.substr(0, start) + accepted + text.substr(end);
    // Without automatic scrolling a single-line edit takes only what fits its width.
    if (!IsMultiLine() && !(GetStyle() & ControlStyle::AutoHScroll)) {
        Font* font = Theme::FontOf(*this);
        if (font && font->MeasureText(result).width > TextArea().Width() - 1) {
            NotifyParent(Notify::MaxText);
            return;
        }
    }
    Edited(std::move(result), start + accepted.size());
    // MaxText follows Changed here, as the part that fitted has already been put in.
    if (cut) {
        NotifyParent(Notify::MaxText);
    }
}

void Edit::Undo() {
    if (!canUndo || IsReadOnly()) {
        return;
    }
    // Undo undoes itself: the text before the undo becomes the one to go back to.
    std::string previous = undoText;
    size_t caretBefore = undoCaret;
    Edited(std::move(previous), caretBefore);
}

void Edit::Copy() {
    if (GetSelectionStart() != GetSelectionEnd() && !(GetStyle() & ControlStyle::Password)) {
        SetClipboardText(GetSelectedText());
    }
}

void Edit::Cut() {
    // Copy does nothing for a password, so going on here would delete the selection without
    // leaving it on the clipboard.
    if (IsReadOnly() || (GetStyle() & ControlStyle::Password)) {
        return;
    }
    Copy();
    ReplaceSelection({});
}

void Edit::Paste() {
    std::string text = GetClipboardText();
    if (!text.empty()) {
        ReplaceSelection(text);
    }
}

bool Edit::IsWordChar(size_t pos) const {
    const std::string& text = GetText();
    if (pos >= text.size()) {
        return false;
    }
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // Each byte of a multi-byte code point is 0x80 or more, so anything outside ASCII counts as
    // part of a word, its punctuation included.
    return c >= 0x80 || std::isalnum(c) || c == '_';
}

void Edit::OnKeyDown(const KeyEvent& key) {
    const std::string& text = GetText();
    bool shift = ShiftHeld();
    bool ctrl = ControlHeld();
    size_t at = Clamp(caret);
    bool hasSelection = GetSelectionStart() != GetSelectionEnd();
    Layout();
    switch (key.key) {
    case Key::Left:
        // With a selection the plain arrow only collapses it to its left edge and does not move
        // further; Right does the same with the right edge.
        if (!shift && hasSelection) {
            MoveCaret(GetSelectionStart(), false);
        } else if (ctrl) {
            // Steps back over separators, then to the start of the word before them. In "one two"
            // the caret goes from 7 to 4 and from there to 0.
            size_t pos = Utf8::PreviousBoundary(text, at);
            while (pos > 0 && !IsWordChar(pos)) {
                pos = Utf8::PreviousBoundary(text, pos);
            }
            while (pos > 0 && IsWordChar(Utf8::PreviousBoundary(text, pos))) {
                pos = Utf8::PreviousBoundary(text, pos);
            }
            MoveCaret(pos, shift);
        } else {
            MoveCaret(Utf8::PreviousBoundary(text, at), shift);
        }
        goalX = -1;
        return;
    case Key::Right:
        if (!shift && hasSelection) {
            MoveCaret(GetSelectionEnd(), false);
        } else if (ctrl) {
            // Skips the rest of the word and the separators after it, landing on the next word: in
            // "one two" from 0 to 4.
            size_t pos = at;
            while (pos < text.size() && IsWordChar(pos)) {
                pos = Utf8::NextBoundary(text, pos);
            }
            while (pos < text.size() && !IsWordChar(pos)) {
                pos = Utf8::NextBoundary(text, pos);
            }
            MoveCaret(pos, shift);
        } else {
            MoveCaret(Utf8::NextBoundary(text, at), shift);
        }
        goalX = -1;
        return;
    case Key::Home:
        MoveCaret(ctrl ? 0 : lines[size_t(LineOf(at))].start, shift);
        goalX = -1;
        return;
    case Key::End:
        // The huge x lies beyond any line, so PositionInLine returns the line's end, or the place
        // before the last character of a wrapped line.
        MoveCaret(ctrl ? text.size() : PositionInLine(LineOf(at), 1 << 30), shift);
        goalX = -1;
        return;
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown: {
        if (!IsMultiLine()) {
            break;
        }
        Font* font = Theme::FontOf(*this);
        int lineHeight = std::max(1, font ? font->GetMetrics().height : 1);
        int page = std::max(1, TextArea().Height() / lineHeight);
        int step = key.key == Key::Up ? -1 : key.key == Key::Down ? 1 : key.key == Key::PageUp ? -page : page;
        // The column is taken at the first vertical step and kept through the following ones. From
        // x = 80 across a line only 30 wide the caret stops at that line's end, yet returns to 80
        // on the next long one.
        if (goalX < 0) {
            goalX = XOf(at);
        }
        int goal = goalX;
        MoveCaret(PositionInLine(LineOf(at) + step, goal), shift);
        goalX = goal;
        return;
    }
    case Key::Backspace:
        if (IsReadOnly()) {
            return;
        }
        if (!hasSelection) {
            // Deleting one character selects it first. The anchor moves and the caret stays, so
            // Edited records the caret where it was before the key and Undo puts it back there.
            anchor = Utf8::PreviousBoundary(text, at);
        }
        ReplaceSelection({});
        return;
    case Key::Delete:
        if (shift) {
            Cut();
            return;
        }
        if (IsReadOnly()) {
            return;
        }
        if (!hasSelection) {
            anchor = Utf8::NextBoundary(text, at);
        }
        ReplaceSelection({});
        return;
    case Key::Insert:
        if (ctrl) {
            Copy();
        } else if (shift) {
            Paste();
        }
        return;
    case Key::Enter:
        if (IsMultiLine() && !ctrl) {
            ReplaceSelection("\n");
            return;
        }
        // Enter in a single-line edit, or with Ctrl held, is not used here and goes on to the base
        // class.
        break;
    default:
        if (ctrl && !AltHeld()) {
            switch (key.key) {
            case 'A':
                SelectAll();
                return;
            case 'C':
                Copy();
                return;
            case 'X':
                Cut();
                return;
            case 'V':
                Paste();
                return;
            case 'Z':
                Undo();
                return;
            default:
                break;
            }
        }
        break;
    }
    Widget::OnKeyDown(key);
}

void Edit::OnChar(uint32_t codePoint) {
    // Keys such as Backspace are handled in OnKeyDown; their control characters would otherwise be
    // inserted into the text as well.
    if (codePoint < 0x20 || codePoint == 0x7F || ControlHeld()) {
        return; // editing keys arrive as key messages
    }
    char bytes[4];
    ReplaceSelection(std::string_view(bytes, Utf8::Encode(codePoint, bytes)));
}

void Edit::OnLButtonDown(const MouseEvent& e) {
    // Focus comes first, because OnSetFocus may select the whole text; the caret set by the click
    // then has the last word. The capture keeps the moves coming when the pointer leaves the edit.
    SetFocus();
    MoveCaret(PositionAt(e.point), (e.keys & MouseKeys::Shift) != 0);
    goalX = -1;
    dragging = true;
    SetCapture();
}

void Edit::OnLButtonDoubleClick(const MouseEvent& e) {
    size_t pos = PositionAt(e.point);
    const std::string& text = GetText();
    size_t start = pos, end = pos;
    // Grows from the clicked offset in both directions. In "say hello" offset 5 selects 4 to 9,
    // and offset 3, right after the first word, selects 0 to 3. Between two separators the
    // selection is empty.
    while (start > 0 && IsWordChar(Utf8::PreviousBoundary(text, start))) {
        start = Utf8::PreviousBoundary(text, start);
    }
    while (end < text.size() && IsWordChar(end)) {
        end = Utf8::NextBoundary(text, end);
    }
    SetSelection(start, end);
}

void Edit::OnMouseMove(const MouseEvent& e) {
    if (dragging) {
        // Dragging beyond the edges scrolls, since the caret follows the point and stays in view.
        MoveCaret(PositionAt(e.point), true);
    }
}

void Edit::OnLButtonUp(const MouseEvent&) {
    if (dragging) {
        dragging = false;
        ReleaseCapture();
    }
}

bool Edit::OnMouseWheel(int32_t delta, const MouseEvent&) {
    if (!IsMultiLine()) {
        return false;
    }
    // A negative setting stands for no line count and is replaced by 10 lines. A positive delta
    // scrolls towards the start: one WheelDelta at 3 lines takes firstLine from 10 to 7. The caret
    // stays where it is and may leave the view until its next move.
    int step = GetWheelScrollLines() < 0 ? 10 : GetWheelScrollLines();
    firstLine = std::clamp(firstLine - delta / WheelDelta * step, 0, std::max(0, GetLineCount() - 1));
    Invalidate();
    return true;
}

bool Edit::OnSetCursor(WindowId) {
    SetCursor(Cursor::GetSystem(SystemCursor::IBeam));
    return true;
}

void Edit::OnComposition(const std::string& text, size_t cursor) {
    if (IsReadOnly() || (GetStyle() & ControlStyle::Password)) {
        return; // nothing is typed there (and a password is never shown)
    }
    // Only the start of a composition removes the selection; later updates find composition filled
    // and just replace it. The removal is an ordinary edit, with undo and a notification.
    if (!text.empty() && composition.empty() && GetSelectionStart() != GetSelectionEnd()) {
        // What is composed takes the selection's place, as typing does.
        ReplaceSelection({});
    }
    composition = text;
    compositionCursor = std::min(cursor, composition.size());
    ScrollToCaret();
    Invalidate();
}

void Edit::OnKillFocus(WindowId other) {
    // A composition left unfinished goes with the focus; the input method forgets it too.
    if (!composition.empty()) {
        composition.clear();
        Invalidate();
    }
    Widget::OnKillFocus(other);
}

int Edit::CompositionWidth(size_t upTo) {
    Font* font = Theme::FontOf(*this);
    if (composition.empty() || font == nullptr) {
        return 0;
    }
    return font->MeasureText(std::string_view(composition).substr(0, std::min(upTo, composition.size()))).width;
}

void Edit::PlaceInputArea(const Rect& caretRect) {
    if (HasFocus()) {
        SetTextInputArea(*this, caretRect);
    }
}

void Edit::OnSetFocus(WindowId other) {
    // Tabbing into a single-line field selects its text, so that typing replaces it.
    if (!IsMultiLine() && !IsKeyDown(Key::LeftButton)) {
        anchor = 0;
        caret = GetText().size();
        ScrollToCaret();
    }
    Widget::OnSetFocus(other);
}

int32_t Edit::OnGetDialogCode() {
    int32_t code = DialogCode::WantChars | DialogCode::WantArrows;
    // A multi-line edit asks for all keys since Enter puts a line break into its text.
    return IsMultiLine() ? code | DialogCode::WantAllKeys : code;
}

void Edit::OnSize(Size) {
    // The width decides where lines wrap, and the text comparison in Layout would not notice a new
    // size.
    layoutValid = false;
    ScrollToCaret();
}

// Draws the background, then the visible lines with selection and composition, then the caret, all
// clipped to the text area, and last the scroll bar. Each Save needs its Restore, or the clip
// would stay on the canvas.
void Edit::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    bool enabled = IsEnabled();
    canvas.FillSolid(r, enabled && !IsReadOnly() ? Theme::Field : Theme::Face);
    Theme::DrawFieldFrame(canvas, r, HasFocus());
    Font* font = Theme::FontOf(*this);
    if (!font) {
        return;
    }
    Layout();
    canvas.SetFont(font);
    Rect area = TextArea();
    int lineHeight = std::max(1, font->GetMetrics().height);
    canvas.Save();
    canvas.IntersectClip(area);
    size_t selStart = GetSelectionStart(), selEnd = GetSelectionEnd();
    bool focused = HasFocus();
    std::string_view text = GetText();
    // A single line is centred: 20 pixels of height and a line of 16 put it 2 pixels below the
    // top.
    int top = IsMultiLine() ? area.top : area.top + (area.Height() - lineHeight) / 2;
    // The composition stands in the caret's line at the caret, pushing the rest of the line along.
    const size_t caretAt = Clamp(caret);
    const int caretLine = LineOf(caretAt);
    const bool composing = !composition.empty() && focused;
    for (int i = firstLine; i < int(lines.size()); ++i) {
        int y = top + (i - firstLine) * lineHeight;
        if (y >= area.bottom) {
            break;
        }
        const Line& line = lines[size_t(i)];
        std::string shown(text.substr(line.start, line.end - line.start));
        if (GetStyle() & ControlStyle::Password) {
            size_t count = 0;
            for (size_t p = 0; p < shown.size(); p = Utf8::NextBoundary(shown, p)) {
                ++count;
            }
            shown.assign(count, '*');
        }
        int x = area.left - scrollX;
        canvas.SetBackMode(BackMode::Transparent);
        canvas.SetTextColour(enabled ? Theme::Text : Theme::DisabledText);
        if (composing && i == caretLine) {
            const size_t split = caretAt - line.start;
            shown.insert(split, composition);
            canvas.TextOut({x, y}, shown);
            const int from = x + font->MeasureText(std::string_view(shown).substr(0, split)).width;
            const int to = from + font->MeasureText(composition).width;
            canvas.FillSolid({from, y + lineHeight - 1, to, y + lineHeight}, Theme::Text);
            // The line with the composition skips the highlight below, whose positions are
            // measured without the inserted text.
            continue;
        }
        canvas.TextOut({x, y}, shown);
        // The selected part is drawn again over its highlight.
        size_t from = std::max(selStart, line.start), to = std::min(selEnd, line.end);
        if (from < to) {
            // Measured within this line, so that a selection ending at a wrap point stays on it.
            int x0 = area.left - scrollX + (from == line.start ? 0 : XOf(from));
            int x1 = area.left - scrollX + (to == line.end ? font->MeasureText(shown).width : XOf(to));
            Rect highlight{x0, y, x1, y + lineHeight};
            canvas.FillSolid(highlight, focused ? Theme::Highlight : Theme::InactiveHighlight);
            canvas.Save();
            canvas.IntersectClip(highlight);
            canvas.SetTextColour(focused ? Theme::HighlightText : Theme::Text);
            canvas.TextOut({x, y}, shown);
            canvas.Restore();
        }
    }
    if (focused) {
        int x = area.left - scrollX + XOf(caretAt) + CompositionWidth(compositionCursor);
        int y = top + (caretLine - firstLine) * lineHeight;
        const Rect caretRect{x, y, x + 1, y + lineHeight};
        // A selection hides the caret, but the input method is still told where it stands.
        if (selStart == selEnd) {
            canvas.FillSolid(caretRect, Theme::Text);
        }
        PlaceInputArea(caretRect);
    }
    // The bar lies to the right of the text area, so the clip has to be lifted before it is drawn.
    canvas.Restore();
    if (IsMultiLine()) {
        // A slim bar shows which part of the text is in view.
        Rect track{area.right + 1, r.top + 2, r.right - 2, r.bottom - 2};
        int visible = std::max(1, area.Height() / lineHeight);
        int total = std::max(int(lines.size()), visible);
        canvas.FillSolid(track, 0xEBEBEB);
        if (total > visible) {
            // With a track of 100, 10 visible lines and 40 in all, the thumb is 25 high; at
            // firstLine 15 it starts at 75 * 15 / 30 = 37. The minimum of 8 keeps it visible in
            // long texts.
            int height = std::max(8, track.Height() * visible / total);
            int y = track.top + (track.Height() - height) * firstLine / std::max(1, total - visible);
            canvas.FillSolid({track.left, y, track.right, y + height}, Theme::Shadow);
        }
    }
}

} // namespace Platform
