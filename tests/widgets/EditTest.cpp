// The edit control driven by keys and the mouse through the test driver: editing keys, selection,
// the clipboard, undo, read-only mode, the limit, auto-scroll and the multi-line behaviour.
#include "platform/widgets/Edit.h"

#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Screenshot.h"
#include "support/ScratchFolder.h"
#include "WidgetTestSupport.h"

using namespace Platform;
using namespace WidgetTest;

namespace {

class EditTest : public WidgetFixture {
protected:
    void MakeEdit(uint32_t style, Rect rect = {10, 10, 210, 32}) {
        Make(edit, rect, style | WindowStyle::TabStop);
        edit.SetFocus();
        TestDriver::Pump();
    }
    int Changes() const {
        int n = 0;
        for (const CommandRecord& c : host.commands) {
            n += c.code == Notify::Changed;
        }
        return n;
    }
    Edit edit;
};

TEST_F(EditTest, TypingAndEditingKeys) {
    MakeEdit(ControlStyle::AutoHScroll);
    TestDriver::TypeText("hello world");
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "hello world");
    EXPECT_EQ(edit.GetCaret(), 11u);
    EXPECT_EQ(Changes(), 11);

    Key(Key::Backspace);
    EXPECT_EQ(edit.GetText(), "hello worl");
    Key(Key::Home);
    Key(Key::Delete);
    EXPECT_EQ(edit.GetText(), "ello worl");
    Chord({Key::Control}, Key::Right); // to the start of the next word
    EXPECT_EQ(edit.GetCaret(), 5u);
    TestDriver::TypeText("\xC3\xA9"); // a two-byte character
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "ello \xC3\xA9worl");
    Key(Key::Left);
    EXPECT_EQ(edit.GetCaret(), 5u); // one step back over the whole character
    Key(Key::End);
    EXPECT_EQ(edit.GetCaret(), edit.GetText().size());
    // A character message that names no character (a surrogate, a value past U+10FFFF) types the
    // replacement mark, so the text stays well-formed.
    edit.SetEditText("");
    edit.Send(MessageKind::Char, 0xD800);
    edit.Send(MessageKind::Char, 0x110000);
    EXPECT_EQ(edit.GetText(), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(EditTest, SelectionClipboardAndUndo) {
    MakeEdit(ControlStyle::AutoHScroll);
    edit.SetEditText("garden pond");
    Key(Key::Home);
    for (int i = 0; i < 6; ++i) {
        Chord({Key::Shift}, Key::Right);
    }
    EXPECT_EQ(edit.GetSelectedText(), "garden");
    Chord({Key::Control}, 'C');
    EXPECT_EQ(GetClipboardText(), "garden");
    Chord({Key::Control}, 'X');
    EXPECT_EQ(edit.GetText(), " pond");
    Key(Key::End);
    Chord({Key::Control}, 'V');
    EXPECT_EQ(edit.GetText(), " pondgarden");
    Chord({Key::Control}, 'Z'); // undoes the paste only
    EXPECT_EQ(edit.GetText(), " pond");
    Chord({Key::Control}, 'Z'); // and an undo undoes itself
    EXPECT_EQ(edit.GetText(), " pondgarden");
    Chord({Key::Control}, 'A');
    TestDriver::TypeText("x");
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "x");

    // A private clipboard object is not text to paste.
    ASSERT_TRUE(SetClipboardData("Objects", {1, 2, 3}));
    Chord({Key::Control}, 'V');
    EXPECT_EQ(edit.GetText(), "x");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(GetClipboardData("Objects", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(EditTest, MouseSelectsByDragging) {
    MakeEdit(ControlStyle::AutoHScroll);
    edit.SetEditText("stepping stones");
    TestDriver::Pump();
    Point start{4, 10};
    TestDriver::MouseMove(edit, start);
    TestDriver::MouseDown(edit, start);
    TestDriver::Pump();
    EXPECT_EQ(edit.GetCaret(), 0u);
    TestDriver::MouseMove(edit, {190, 10});
    TestDriver::MouseUp(edit, {190, 10});
    TestDriver::Pump();
    EXPECT_EQ(edit.GetSelectedText(), "stepping stones");
    // A shift-click extends from the anchor.
    Key(Key::Home);
    TestDriver::KeyDown(Key::Shift);
    TestDriver::Click(edit, {190, 10});
    TestDriver::KeyUp(Key::Shift);
    TestDriver::Pump();
    EXPECT_EQ(edit.GetSelectionStart(), 0u);
    EXPECT_EQ(edit.GetSelectionEnd(), 15u);
}

TEST_F(EditTest, ReadOnlyLimitAndNumbers) {
    MakeEdit(ControlStyle::AutoHScroll | ControlStyle::ReadOnly);
    edit.SetEditText("fixed");
    TestDriver::TypeText("abc");
    Key(Key::Backspace);
    Chord({Key::Control}, 'X');
    EXPECT_EQ(edit.GetText(), "fixed");
    Chord({Key::Control}, 'A');
    Chord({Key::Control}, 'C');
    EXPECT_EQ(GetClipboardText(), "fixed"); // copying still works
    EXPECT_EQ(Changes(), 0);

    edit.SetReadOnly(false);
    edit.SetLimit(8);
    edit.SetEditText("");
    TestDriver::TypeText("0123456789");
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "01234567");
    bool maxText = false;
    for (const CommandRecord& c : host.commands) {
        maxText |= c.code == Notify::MaxText;
    }
    EXPECT_TRUE(maxText);

    edit.SetLimit(0);
    edit.ModifyStyle(0, ControlStyle::Number);
    edit.SetEditText("");
    TestDriver::TypeText("4a2.");
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "42");
}

TEST_F(EditTest, ScrollsToKeepTheCaretInView) {
    MakeEdit(ControlStyle::AutoHScroll, {10, 10, 80, 32});
    TestDriver::TypeText("a rather long line of text for a small field");
    TestDriver::Pump();
    EXPECT_GT(edit.GetScrollX(), 0);
    Key(Key::Home);
    EXPECT_EQ(edit.GetScrollX(), 0);

    // Without auto-scroll a single-line field takes only what fits.
    Edit narrow;
    Make(narrow, {10, 40, 80, 62}, WindowStyle::TabStop, {}, 101);
    narrow.SetFocus();
    TestDriver::TypeText("a rather long line of text for a small field");
    TestDriver::Pump();
    EXPECT_LT(narrow.GetText().size(), 40u);
    EXPECT_FALSE(narrow.GetText().empty());
}

TEST_F(EditTest, MultiLineEnterWrapAndScroll) {
    MakeEdit(ControlStyle::MultiLine | ControlStyle::WordWrap, {10, 10, 150, 60});
    TestDriver::TypeText("first");
    Key(Key::Enter);
    TestDriver::TypeText("second");
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "first\nsecond");
    EXPECT_EQ(edit.GetLineCount(), 2);
    Key(Key::Up);
    EXPECT_LE(edit.GetCaret(), 5u);

    edit.SetEditText("water lilies float on the still surface of the pond while fish swim below among the reeds");
    EXPECT_GT(edit.GetLineCount(), 2); // wrapped at spaces
    TestDriver::Pump();
    Chord({Key::Control}, Key::End);
    EXPECT_GT(edit.GetFirstVisibleLine(), 0); // scrolled down to the caret
    Chord({Key::Control}, Key::Home);
    EXPECT_EQ(edit.GetFirstVisibleLine(), 0);
}

} // namespace

namespace {

// The rows in which two pictures of the same size differ.
std::vector<int> DifferingRows(const Bitmap& a, const Bitmap& b) {
    std::vector<int> rows;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(EditTest, AnInputMethodsCompositionShowsAtTheCaretUntilItIsTyped) {
    MakeEdit(ControlStyle::AutoHScroll);
    TestDriver::TypeText("koi pond");
    TestDriver::Pump();
    for (int i = 0; i < 4; ++i) {
        Key(Key::Left);
    }
    const Rect atCaret = TestDriver::TextInputArea();
    const Rect edge = edit.ClientToScreen(edit.GetClientRect()).Offset(Point{} - host.GetWindowRect().TopLeft());
    EXPECT_TRUE(edge.Contains(atCaret.TopLeft())) << atCaret.left << "," << atCaret.top;

    // Composing types nothing yet: the composition stands at the caret, and the input method's list of
    // candidates goes after it.
    TestDriver::Compose("ch\xC3\xAD", 3);
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "koi pond");
    EXPECT_EQ(edit.GetComposition(), "ch\xC3\xAD");
    EXPECT_EQ(Changes(), 8);
    const Rect composing = TestDriver::TextInputArea();
    EXPECT_GT(composing.left, atCaret.left + 8);
    EXPECT_EQ(composing.top, atCaret.top);
    const Bitmap shown = TestDriver::ReadPixels(edit);
    // A picture of the field as the user sees it (kept with QM_KEEP_SCRATCH).
    const ScratchFolder scratch;
    EXPECT_TRUE(SaveScreenshot(host, scratch.File("composition.png")));

    // The method types what it composed: the text takes it and looks the same, but for the underline.
    TestDriver::TypeText("ch\xC3\xAD");
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "koi ch\xC3\xADpond");
    EXPECT_EQ(edit.GetComposition(), "");
    EXPECT_EQ(TestDriver::TextInputArea(), composing);
    const Bitmap typed = TestDriver::ReadPixels(edit);
    EXPECT_EQ(DifferingRows(shown, typed).size(), 1u);

    // A composition the method ends without typing leaves nothing behind; nor does one that the focus
    // takes away. What is composed over a selection takes the selection's place.
    TestDriver::Compose("x", 1);
    TestDriver::Pump();
    TestDriver::Compose("", 0);
    TestDriver::Pump();
    EXPECT_TRUE(DifferingRows(TestDriver::ReadPixels(edit), typed).empty());
    TestDriver::Compose("x", 1);
    TestDriver::Pump();
    host.SetFocus();
    TestDriver::Pump();
    EXPECT_EQ(edit.GetComposition(), "");
    edit.SetFocus();
    TestDriver::Pump();
    edit.SetSelection(0, 4);
    TestDriver::Compose("y", 1);
    TestDriver::Pump();
    EXPECT_EQ(edit.GetText(), "ch\xC3\xADpond");
}

TEST_F(EditTest, PasswordsAndReadOnlyFieldsShowNoComposition) {
    for (uint32_t style : {ControlStyle::Password, ControlStyle::ReadOnly}) {
        Edit field;
        Make(field, {10, 40, 210, 62}, style | ControlStyle::AutoHScroll | WindowStyle::TabStop);
        field.SetFocus();
        TestDriver::Pump();
        TestDriver::Compose("secret", 6);
        TestDriver::Pump();
        EXPECT_EQ(field.GetComposition(), "") << style;
    }
}

} // namespace
