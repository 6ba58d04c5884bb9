// The text, check box, radio, choice, colour and camera rows of the property panel.
#include "ui/UIValueRows.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "platform/resource/ControlStyle.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/ColourDialog.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Input.h"
#include "ui/InterfaceText.h"
#include "ui/SkinControlsLocal.h"
#include "ui/TextDlg.h"
#include "ui/UIGroups.h"
#include "ui/UIHost.h"
#include "ui/UIPanelLocal.h"
#include "ui/UIStrings.h"

#include <algorithm>

using Platform::Rect;

namespace {

// Builds each row as a window inside its owner's window and keeps its child controls and its value
// text in step. A row whose owner has no window, or whose own window cannot be made, is left
// without its children. Most values come in through SetValue, which updates the display and, when
// notify is set, passes the text to the owner's OnControl. Clicks, selections and committed edits
// turn into a final, notifying report by way of OnChildCommand, OnReflectedCommand or Commit. The
// camera row is the exception and only displays.
Platform::Window* ParentOf(UIControl* owner) { return owner != nullptr ? owner->GetWnd() : nullptr; }

} // namespace

int32_t CheckStateOfText(const std::string& text) {
    if (text.empty()) {
        return SkinCheck::Indeterminate;
    }
    return ParseInt(text) > 0 ? SkinCheck::Checked : SkinCheck::Unchecked;
}

// Together with CheckStateOfText this normalises what is reported: a value of "5" gives Checked
// and goes out as "1", while the mixed state goes out as the empty text.
std::string TextOfCheckState(int32_t state) {
    switch (state) {
    case SkinCheck::Checked:
        return "1";
    case SkinCheck::Unchecked:
        return "0";
    default:
        return {};
    }
}

// ---- UIStringEdit and UIStringGroup ----

UIStringEdit::UIStringEdit(UIControl* ownerControl, int32_t editId, Platform::Window& parent, const Rect& rect,
                           const std::string& value)
    : UIControl(ownerControl, editId) {
    Create(parent, rect, editId, value);
    // The limit and the value need the window that Create has just made. A value that is not empty
    // is reported to the owner from inside this constructor.
    SetLimit(TextRowLimit);
    SetValue(value, true, true);
}

// Destroying the window in this body, as the other rows do too, means that any callback made
// meanwhile still finds this class's members and overrides alive.
UIStringEdit::~UIStringEdit() { Destroy(); }

void UIStringEdit::SetValue(const std::string& text, bool final, bool notify) {
    // The capped text is what gets remembered, so Commit compares the edit with what it was really
    // given and not with a longer original.
    shownText = std::string(SkinControlsLocal::Capped(text, TextRowLimit));
    // After a Commit the edit already holds this text and is not written again.
    if (GetText() != shownText) {
        SetEditText(shownText);
    }
    Invalidate();
    // An emptied edit is still remembered in shownText although the owner hears nothing. With
    // "abc" shown and then deleted, the first Commit stores the empty text and the next one finds
    // no difference.
    if (owner != nullptr && !shownText.empty() && notify) {
        owner->OnControl(id, shownText, final);
    }
}

void UIStringEdit::Commit() {
    // Only a text the user changed is a change: leaving the edit as it was reports nothing.
    if (GetText() != shownText) {
        SetValue(GetText(), true, true);
    }
}

void UIStringEdit::OnChar(uint32_t codePoint) {
    // Enter and Tab end the edit here and never reach SkinEdit as characters. The focus loss that
    // may follow finds shownText equal to the edit's text, so the change is reported once.
    if (codePoint == uint32_t(Platform::Key::Enter) || codePoint == uint32_t(Platform::Key::Tab)) {
        Commit();
        return;
    }
    SkinEdit::OnChar(codePoint);
}

void UIStringEdit::OnKillFocus(Platform::WindowId other) {
    SkinEdit::OnKillFocus(other);
    Commit();
}

int32_t UIStringEdit::OnGetDialogCode() {
    // OnChar can commit on Enter and Tab only if the dialog navigation leaves those keys to this
    // edit.
    return Platform::DialogCode::WantAllKeys | Platform::DialogCode::WantChars | Platform::DialogCode::WantTab;
}

UIStringGroup::UIStringGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& value,
                             const std::string& labelText)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    // The null test must come first, because CreateRow takes the dereferenced parent. On this
    // early return edit stays null, which is why the methods below test it; GetEdit does not and
    // needs a row that was created.
    if (parent == nullptr ||
        !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 2 * UIPanelLocal::CharHeight()}, rowId,
                   "Error creating string group window")) {
        return;
    }
    const int left = UIPanelLocal::ControlLeft(labelText, 170 - 50);
    label.Create(*this, {0, 0, left, 16}, 0, labelText);
    // The edit reports a non-empty starting value to OnControl before make_unique has returned, so
    // OnControl must not use the edit member.
    edit = std::make_unique<UIStringEdit>(this, EditId, *this, Rect{left, 0, 170, 16}, value);
}

UIStringGroup::~UIStringGroup() { Destroy(); }

void UIStringGroup::SetValue(const std::string& text, bool final, bool notify) {
    // Only silent updates from above are applied here. The user's changes travel the other way,
    // through OnControl.
    if (notify) {
        return;
    }
    if (edit) {
        // Passing false keeps a value set from above from coming back as if the user had typed it.
        edit->SetValue(text, final, false);
    }
    SetText(text);
}

void UIStringGroup::OnControl(int32_t childId, const std::string& text, bool final) {
    if (childId == EditId) {
        // The base class is named on purpose: an unqualified call would reach the override above,
        // which returns at once when notify is true.
        UIControl::SetValue(text, final, true);
    }
}

void UIStringGroup::Enable(bool enable) {
    Platform::Window::Enable(enable);
    label.Enable(enable);
    if (edit) {
        edit->Enable(enable);
    }
}

// ---- UITextGroup ----

UITextGroup::UITextGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& value)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    if (parent == nullptr ||
        !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 22}, 0, "Error creating text group window")) {
        return;
    }
    label.Create(*this, {0, 0, 181, 22}, LabelId, {});
    // With this style the label sends clicks as well, so OnChildCommand opens the editor from the
    // text and from the button alike.
    label.ModifyStyle(0, Platform::ControlStyle::Notify);
    button.Create(*this, {184, 0, 215, 22}, ButtonId, "...");
    // This row reports its starting value while being built, even an empty one; the check box,
    // radio and choice rows start silently.
    SetValue(value, true, true);
}

UITextGroup::~UITextGroup() { Destroy(); }

std::string UITextGroup::ShownText(const std::string& value) {
    // The cap is applied before the search, so a line break beyond it adds no dots. "one\r\ntwo"
    // shows as "one...", and a text that begins with a line break shows as "..." alone.
    std::string shown(SkinControlsLocal::Capped(value, SkinLabel::TextCapacity));
    if (const size_t lineEnd = shown.find_first_of("\r\n"); lineEnd != std::string::npos) {
        shown = shown.substr(0, lineEnd) + "...";
    }
    return shown;
}

void UITextGroup::SetValue(const std::string& value, bool final, bool notify) {
    // The comparison has to precede the assignment. It covers the full text, so a change in a
    // later line repaints the label even when the shown line stays the same.
    const bool changed = value != text;
    text = value;
    label.SetText(ShownText(text));
    if (changed) {
        label.Invalidate();
    }
    if (owner != nullptr && notify) {
        owner->OnControl(id, text, final);
    }
}

void UITextGroup::EditText() {
    // The dialog starts from the full text, not the label's shortened one. OK reports the result
    // even if nothing was changed, and any other result leaves the row alone.
    TextDlg dialog(GetUIHost().GetMainWindow(), text);
    if (dialog.RunModal() == Platform::DialogResult::Ok) {
        SetValue(dialog.GetText(), true, true);
    }
}

bool UITextGroup::OnChildCommand(int32_t childId, int32_t code) {
    if (code == Platform::Notify::Clicked && (childId == ButtonId || childId == LabelId)) {
        EditText();
        return true;
    }
    return false;
}

void UITextGroup::Enable(bool enable) {
    label.Enable(enable);
    button.Enable(enable);
}

// ---- UICheckbox ----

UICheckbox::UICheckbox(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& value,
                       const std::string& labelText)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    const Rect r{rect.left, rect.top, rect.right - 2 * UIPanelLocal::CharWidth(), rect.top + 16};
    if (parent == nullptr || !CreateRow(*parent, r, rowId, "Error creating checkbox window")) {
        return;
    }
    box.Create(*this, {0, 0, r.Width(), r.Height()}, BoxId, labelText);
    SetValue(value, true, false);
}

UICheckbox::~UICheckbox() { Destroy(); }

void UICheckbox::SetValue(const std::string& text, bool final, bool notify) {
    const int32_t state = CheckStateOfText(text);
    box.SetCheck(state);
    // The row's window text keeps the value as it was given, for Enable to read back, while the
    // owner receives the normalised "1", "0" or empty text.
    SetText(text);
    if (owner != nullptr && notify) {
        owner->OnControl(id, TextOfCheckState(state), final);
    }
}

bool UICheckbox::OnChildCommand(int32_t childId, int32_t code) {
    if (childId != BoxId || code != Platform::Notify::Clicked) {
        return false;
    }
    // The box has turned itself over already: on reports "1", off (or mixed) "0".
    SetValue(box.GetCheckState() == SkinCheck::Checked ? "1" : "0", true, true);
    // OnButton follows the value report, so the owner has already been told the new state when it
    // hears of the click.
    if (owner != nullptr) {
        owner->OnButton(id);
    }
    return true;
}

void UICheckbox::Enable(bool enable) {
    box.Enable(enable);
    if (enable) {
        // The box is set again from the value text stored by the last SetValue, without telling
        // the owner.
        SetValue(Platform::Window::GetText(), true, false);
    }
}

// ---- UIRadioGroup ----

namespace {
constexpr SkinCheckImages RadioRowImages{SkinBitmapId::RadioChecked, SkinBitmapId::RadioUnchecked,
                                         SkinBitmapId::RadioIndeterminate, SkinBitmapId::RadioDisabled,
                                         SkinBitmapId::RadioWell};
}

UIRadioGroup::UIRadioGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& value,
                           const std::string& caption)
    : SkinCheckControl(RadioRowImages, Platform::ControlStyle::RadioButton), UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    const Rect r{rect.left, rect.top, rect.right - 2 * UIPanelLocal::CharWidth(),
                 rect.top + 14 * UIPanelLocal::CharHeight() / 8};
    if (parent != nullptr && Create(*parent, r, rowId, "UIRadio")) {
        SetText(caption);
    }
    SetValue(value, true, false);
}

UIRadioGroup::~UIRadioGroup() { Destroy(); }

void UIRadioGroup::SetValue(const std::string& text, bool final, bool notify) {
    const int32_t checkState = CheckStateOfText(text);
    // The value is not stored as window text here, unlike in the other rows, because that text is
    // the button's caption.
    SetCheck(checkState);
    if (owner != nullptr && notify) {
        owner->OnControl(id, TextOfCheckState(checkState), final);
    }
}

bool UIRadioGroup::OnReflectedCommand(int32_t code) {
    if (code != Platform::Notify::Clicked) {
        return false;
    }
    // OnRelease leaves the state untouched, so the new one is worked out from the old: checked
    // gives "0", unchecked or mixed gives "1". The check box row differs, as its box has already
    // turned.
    SetValue(state != SkinCheck::Checked ? "1" : "0", true, true);
    if (owner != nullptr) {
        owner->OnButton(id);
    }
    return true;
}

// ---- UIListboxGroup ----

UIListboxGroup::UIListboxGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& value,
                               const std::string& labelText, const std::vector<std::string>& options)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    if (parent == nullptr || !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 21}, rowId,
                                        "Error creating listbox group window")) {
        return;
    }
    const int left = UIPanelLocal::ControlLeft(labelText, 215 - 80);
    label.Create(*this, {0, 0, left, 16}, 0, labelText);
    if (list.CreateChild(*this, {left, 0, 215, 21}, ListId,
                         Platform::WindowStyle::Visible | Platform::WindowStyle::TabStop)) {
        Platform::Theme::SetWindowFont(list, GetInterfaceFont(), false);
    }
    // Options go in before the value so that an index beyond them survives: "7" with three options
    // leaves current at 7 and nothing selected, whereas a later SetOptions would cut it to 2.
    SetOptions(options);
    SetValue(value, true, false);
}

UIListboxGroup::~UIListboxGroup() { Destroy(); }

void UIListboxGroup::SetOptions(const std::vector<std::string>& options) {
    list.Clear();
    for (const std::string& option : options) {
        list.AddString(option);
    }
    // An index of 4 with three new options becomes 2, and an empty list gives -1, which is no
    // selection. The cut is lasting: a longer list set later does not bring 4 back.
    current = std::min(current, int32_t(options.size()) - 1);
    list.SetSelection(current);
}

void UIListboxGroup::SetValue(const std::string& text, bool final, bool notify) {
    current = text.empty() ? -1 : ParseInt(text);
    // An index the list does not have shows no selection (until the options come again).
    list.SetSelection(current >= 0 && current < list.GetCount() ? current : -1);
    SetText(text);
    if (owner != nullptr && notify) {
        // The index itself is reported, even one the list cannot show; a negative one goes out as
        // the empty text.
        owner->OnControl(id, current >= 0 ? FormatInt(current) : std::string(), final);
    }
}

bool UIListboxGroup::OnChildCommand(int32_t childId, int32_t code) {
    if (childId != ListId || code != Platform::Notify::SelectionChanged) {
        return false;
    }
    SetValue(FormatInt(list.GetSelection()), true, true);
    return true;
}

// ---- UIColorGroup ----

UIColorGroup::UIColorGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, uint32_t colour,
                           const std::string& labelText)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    if (parent == nullptr || !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 30}, rowId,
                                        "Error creating color group window")) {
        return;
    }
    const int left = UIPanelLocal::ControlLeft(labelText, 215 - 86);
    label.Create(*this, {0, 0, left, 30}, 0, labelText);
    // The starting colour goes straight to the swatch, so nothing is reported and the row's window
    // text is not set until the first SetValue.
    swatch.Create(*this, {left, 0, left + 86, 30}, SwatchId, colour);
}

UIColorGroup::~UIColorGroup() { Destroy(); }

void UIColorGroup::SetValue(const std::string& text, bool final, bool notify) {
    swatch.SetColor(ParseColorText(text));
    SetText(text);
    if (owner != nullptr && notify) {
        owner->OnControl(id, text, final);
    }
}

void UIColorGroup::ChooseColour() {
    uint32_t rgb = ColorToRgb(swatch.GetColor());
    // The chooser changes rgb in place, and a refusal leaves the row as it was. The qualifier is
    // needed because this method's own name hides the platform function.
    if (Platform::ChooseColour(GetUIHost().GetMainWindow(), rgb)) {
        SetValue(FormatColorText(RgbToOpaqueColor(rgb)), true, true);
    }
}

bool UIColorGroup::OnChildCommand(int32_t childId, int32_t code) {
    if (childId != SwatchId || code != Platform::Notify::Clicked) {
        return false;
    }
    ChooseColour();
    return true;
}

// ---- UICameraGroup ----

UICameraGroup::UICameraGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ParentOf(ownerControl);
    // The row has a fixed size and ignores the right edge of rect: a label 16 high, a gap of 1 and
    // a picture of 214 by 160.
    if (parent == nullptr || !CreateRow(*parent, {rect.left, rect.top, rect.left + 214, rect.top + 177}, 0,
                                        "Error creating camera group window")) {
        return;
    }
    label.Create(*this, {0, 0, 214, 16}, 0, UIString(StringId::ViewFromViewpoint));
    view.Create(*this, {0, 17, 214, 177}, 0);
}

UICameraGroup::~UICameraGroup() { Destroy(); }

void UICameraGroup::SetValue(const std::string& text, bool, bool) {
    float numbers[5] = {};
    // The count must be exactly five, since a shorter text would leave zeros in the remaining
    // numbers and show a view nobody asked for.
    if (!text.empty() && ScanFloats(text, numbers, 5) == 5) {
        view.SetCamera(Vec3(numbers[0], numbers[1], numbers[2]), numbers[3], numbers[4]);
    } else {
        view.ClearCamera();
    }
    view.Invalidate();
}

void UICameraGroup::Enable(bool enable) {
    label.Enable(enable);
    view.Enable(enable);
}
