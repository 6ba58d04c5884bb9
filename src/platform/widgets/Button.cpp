// Push buttons, check boxes, radio buttons and group boxes.
#include "platform/widgets/Button.h"

#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"

namespace Platform {

// Implements the button kinds as one class whose look and behaviour follow the kind bits of its
// style. Mouse handlers feed the press and key handlers the space flag; a completed press or space
// release ends in Click. Click changes the check state through a SetCheck message, which arrives
// in OnSetCheck, and then notifies the parent. OnPaint draws from the same press, space and check
// state, so a handler that changes one of them must also invalidate.
uint32_t Button::GetKind() const { return GetStyle() & ControlStyle::ButtonKindMask & ~ControlStyle::OwnerDraw; }

bool Button::IsPushButton() const {
    uint32_t kind = GetKind();
    return kind == ControlStyle::PushButton || kind == ControlStyle::DefaultButton;
}

void Button::SetDefault(bool isDefault) {
    // Other kinds are left alone, because writing the kind bits below would turn a check box or
    // radio button into a push button.
    if (!IsPushButton() || (GetKind() == ControlStyle::DefaultButton) == isDefault) {
        return;
    }
    // OwnerDraw is kept out of the mask so that an owner-drawn button stays owner-drawn when the
    // default moves.
    ModifyStyle(ControlStyle::ButtonKindMask & ~ControlStyle::OwnerDraw,
                isDefault ? ControlStyle::DefaultButton : ControlStyle::PushButton);
    Invalidate();
}

void Button::Click(Delivery delivery) {
    if (!IsEnabled()) {
        return;
    }
    uint32_t kind = GetKind();
    if (kind == ControlStyle::CheckBox) {
        // An indeterminate box becomes checked, and from then on clicks alternate between checked
        // and unchecked; a click never brings back the indeterminate state.
        SetCheck(check == Checked ? Unchecked : Checked);
    } else if (kind == ControlStyle::RadioButton) {
        SetCheck(Checked);
    }
    // The check state is set first, so the parent finds the new state when it handles the
    // notification. A radio button that was already checked still notifies.
    NotifyParent(Notify::Clicked, delivery == Delivery::Post);
}

std::vector<Window*> GetGroupMembers(Window& member) {
    Window* first = &member;
    // Without a group style on the way back, the walk ends at the first sibling. For siblings A
    // (group), B, C, D (group), starting at C goes back to A and the result is A, B, C.
    while (!(first->GetStyle() & WindowStyle::Group) && first->GetPreviousSibling()) {
        first = first->GetPreviousSibling();
    }
    std::vector<Window*> group;
    for (Window* w = first; w; w = w->GetNextSibling()) {
        // The first window normally carries the group style itself; without the exception the list
        // would come out empty.
        if (w != first && (w->GetStyle() & WindowStyle::Group)) {
            break;
        }
        group.push_back(w);
    }
    return group;
}

std::vector<Window*> GetRadioGroup(Window& member) {
    std::vector<Window*> group = GetGroupMembers(member);
    // Each window is asked by message, not by its class, so the list depends on the dialog code it
    // answers.
    std::erase_if(group, [](Window* w) { return !(w->Send(MessageKind::GetDialogCode) & DialogCode::RadioButton); });
    return group;
}

void Button::UncheckGroupSiblings() {
    for (Window* w : GetRadioGroup(*this)) {
        // Skipping this button keeps the check that OnSetCheck has just stored.
        if (w != this) {
            w->Send(MessageKind::SetCheck, Unchecked);
        }
    }
}

void Button::OnSetCheck(int32_t state) {
    if (state != Checked && state != Indeterminate) {
        state = Unchecked;
    }
    // An unchanged state costs no repaint and does not go through the group again.
    if (state == check) {
        return;
    }
    check = state;
    Invalidate();
    // Only checking spreads to the group. The siblings receive Unchecked, which does not pass this
    // test, so the messages stop there.
    if (GetKind() == ControlStyle::RadioButton && state == Checked) {
        UncheckGroupSiblings();
    }
}

int32_t Button::OnGetDialogCode() {
    switch (GetKind()) {
    case ControlStyle::DefaultButton:
        return DialogCode::Button | DialogCode::DefaultPushButton;
    case ControlStyle::PushButton:
        return DialogCode::Button | DialogCode::PushButton;
    case ControlStyle::RadioButton:
        return DialogCode::Button | DialogCode::RadioButton;
    case ControlStyle::GroupBox:
        return DialogCode::Static;
    default:
        return DialogCode::Button;
    }
}

void Button::OnLButtonDown(const MouseEvent&) {
    // A mouse press is ignored while space is held, as OnKeyDown ignores space during a mouse
    // press, so the two never overlap into two clicks.
    if (GetKind() == ControlStyle::GroupBox || spaceDown) {
        return;
    }
    press.OnDown(*this);
    // A radio button takes the focus even without the tab stop style.
    if (GetStyle() & WindowStyle::TabStop || GetKind() == ControlStyle::RadioButton) {
        SetFocus();
    }
    Invalidate();
}

void Button::OnMouseMove(const MouseEvent& e) {
    if (press.OnMove(*this, e.point)) {
        Invalidate();
    }
}

void Button::OnLButtonUp(const MouseEvent& e) {
    bool clicked = false;
    if (press.OnUp(*this, e.point, clicked)) {
        Invalidate();
        if (clicked) {
            Click();
        }
    }
}

void Button::OnCaptureChanged(WindowId holder) {
    // Capture that goes to this button itself is not a loss and must not cancel the press.
    if (holder != GetId() && press.OnCaptureLost()) {
        Invalidate();
    }
}

void Button::OnKeyDown(const KeyEvent& key) {
    if (key.key == Key::Space && GetKind() != ControlStyle::GroupBox) {
        // Auto-repeat neither starts a press nor repaints, but the key is still consumed by the
        // return below.
        if (!key.repeat && !press.IsHeld()) {
            spaceDown = true;
            Invalidate();
        }
        return;
    }
    Widget::OnKeyDown(key);
}

void Button::OnKeyUp(const KeyEvent& key) {
    // A space that went down elsewhere and is released here does not click.
    if (key.key == Key::Space && spaceDown) {
        // Cleared before Click, since the parent's handler can run inside it and the button should
        // no longer look pressed by then.
        spaceDown = false;
        Invalidate();
        Click(Delivery::Send);
    }
}

void Button::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    if (GetStyle() & ControlStyle::OwnerDraw) {
        DrawItem item = MakeDrawItem(canvas, r);
        item.selected = LooksPressed();
        // A subclass draws its own face; a plain owner-drawn button asks its parent.
        OnDrawItem(item);
        return;
    }
    canvas.SetFont(Theme::FontOf(*this));
    uint32_t textColour = IsEnabled() ? Theme::Text : Theme::DisabledText;
    uint32_t kind = GetKind();
    if (kind == ControlStyle::GroupBox) {
        canvas.FillSolid(r, Theme::Face);
        int lineHeight = canvas.GetTextMetrics().height;
        int top = lineHeight / 2;
        // The frame starts half a text line down, so that it runs through the middle of the title;
        // a line height of 16 puts it at 8. The light rectangle one pixel further in makes the
        // line look etched.
        canvas.Draw3dRect({r.left, r.top + top, r.right, r.bottom}, Theme::Shadow, Theme::Shadow);
        canvas.Draw3dRect({r.left + 1, r.top + top + 1, r.right - 1, r.bottom - 1}, Theme::Light, Theme::Light);
        if (!GetText().empty()) {
            std::string title = Theme::StripMnemonic(GetText());
            int width = canvas.GetTextExtent(title).width;
            Rect titleRect{r.left + 6, r.top, r.left + 6 + width + 4, r.top + lineHeight};
            // Blanks the frame behind the title with 2 pixels to spare on each side: a title 40
            // wide clears from 6 to 50.
            canvas.FillSolid(titleRect, Theme::Face);
            Theme::DrawLabel(canvas, GetText(), titleRect.Offset(2, 0), TextFormat::SingleLine, textColour);
        }
        return;
    }
    canvas.FillSolid(r, Theme::Face);
    if (IsPushButton()) {
        bool emphasised = kind == ControlStyle::DefaultButton || HasFocus();
        Theme::DrawButtonFace(canvas, r, LooksPressed(), emphasised && IsEnabled());
        Rect textRect = r;
        if (LooksPressed()) {
            textRect = textRect.Offset(1, 1);
        }
        Theme::DrawLabel(canvas, GetText(), textRect, TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine,
                         textColour);
        if (HasFocus()) {
            Theme::DrawFocusRect(canvas, r.Inflate(-3, -3));
        }
        return;
    }
    // Check boxes and radio buttons: the box at the left, vertically centred, the text beside it.
    Point box{r.left, r.top + (r.Height() - 13) / 2};
    bool pressed = LooksPressed();
    if (kind == ControlStyle::RadioButton) {
        Theme::DrawRadio(canvas, box, check == Checked, !IsEnabled(), pressed);
    } else {
        Theme::DrawCheckBox(canvas, box, check != Unchecked, !IsEnabled(), pressed);
        // The box was drawn as checked; this 7 by 7 square covers its middle, leaving 3 pixels on
        // each side of the 13.
        if (check == Indeterminate) {
            canvas.FillSolid({box.x + 3, box.y + 3, box.x + 10, box.y + 10}, Theme::Shadow);
        }
    }
    Rect textRect{r.left + 17, r.top, r.right, r.bottom};
    Theme::DrawLabel(canvas, GetText(), textRect, TextFormat::VCenter | TextFormat::SingleLine, textColour);
    if (HasFocus()) {
        Rect measure = textRect;
        // CalcRect only measures, so that the focus frame fits the text and not the whole control.
        // With a height of 20 and text 14 high, top is 3 and the frame spans 2 to 18.
        canvas.DrawText(Theme::StripMnemonic(GetText()), measure, TextFormat::SingleLine | TextFormat::CalcRect);
        int height = measure.Height();
        int top = r.top + (r.Height() - height) / 2;
        Theme::DrawFocusRect(canvas,
                             {textRect.left - 2, top - 1, std::min(measure.right + 2, r.right), top + height + 1});
    }
}

void Button::OnDrawItem(DrawItem& item) { AskParentToDraw(item); }

} // namespace Platform
