// The number row: its edit with clamping, units and commits, its slider mapped onto the slider range,
// and the row that holds both.
#include "ui/UIFloatGroup.h"

#include "core/TextFormat.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Input.h"
#include "ui/InterfaceText.h"
#include "ui/UIGroups.h"
#include "ui/UIPanelLocal.h"

#include <cmath>

using Platform::Rect;

// ---- UINumberEdit ----

UINumberEdit::UINumberEdit(UIControl* ownerControl, int32_t editId, Platform::Window& parent, const Rect& rect,
                           const std::string& text, float low, float high, int32_t digits, UnitKind kind)
    : UIControl(ownerControl, editId), unit(kind), minimum(low), maximum(high), precision(digits) {
    Create(parent, rect, editId, text);
    SetValue(text, true, true);
    if (owner != nullptr) {
        owner->RegisterFocusable(this);
    }
}

UINumberEdit::~UINumberEdit() { Destroy(); }

float UINumberEdit::Clamp(float v) const {
    // What is no number at all keeps the value the row has.
    if (std::isnan(v)) {
        return value;
    }
    // A hard maximum below the minimum makes every value the maximum.
    if (std::max(v, minimum) >= maximum) {
        return maximum;
    }
    if (v <= minimum) {
        return minimum;
    }
    return v;
}

std::string UINumberEdit::GetValue() { return shownText.empty() ? std::string() : FormatFloat(value); }

void UINumberEdit::SetValue(const std::string& text, bool final, bool notify) {
    if (text.empty()) {
        shownText.clear();
        SetEditText({});
        Invalidate();
        return;
    }
    // The value is shown as it comes: one read from the objects may lie outside the limits (a default
    // above the row's maximum), and showing the limit instead would show a value the objects do not
    // have. What the user types or drags is held to the limits before it arrives here.
    value = ParseFloat(text);
    shownText = FormatMeasurement(unit, value, precision);
    SetEditText(shownText);
    SelectAll();
    Invalidate();
    Update();
    if (owner != nullptr && notify) {
        owner->OnControl(id, GetValue(), final);
    }
}

void UINumberEdit::Commit() {
    const std::string typed = GetText();
    if (EqualNoCase(typed, shownText)) {
        return;
    }
    const float parsed = ParseValue(unit, typed.c_str());
    if (std::isnan(parsed)) {
        // What is no number at all changes nothing: the row shows its value again.
        SetEditText(shownText);
        SelectAll();
        Invalidate();
        return;
    }
    SetValue(FormatFloat(Clamp(parsed)), true, true);
}

void UINumberEdit::OnChar(uint32_t codePoint) {
    if (codePoint == uint32_t(Platform::Key::Enter) || codePoint == uint32_t(Platform::Key::Tab)) {
        Commit();
        if (owner != nullptr) {
            owner->FocusNext(this);
        }
        return;
    }
    SkinEdit::OnChar(codePoint);
}

void UINumberEdit::OnKillFocus(Platform::WindowId other) {
    SkinEdit::OnKillFocus(other);
    Commit();
}

void UINumberEdit::OnLButtonDown(const Platform::MouseEvent& e) {
    SkinEdit::OnLButtonDown(e);
    SelectAll();
}

int32_t UINumberEdit::OnGetDialogCode() {
    return Platform::DialogCode::WantAllKeys | Platform::DialogCode::WantChars | Platform::DialogCode::WantTab;
}

// ---- UIValueSlider ----

UIValueSlider::UIValueSlider(UIControl* ownerControl, int32_t sliderId, Platform::Window& parent, const Rect& rect,
                             UINumberEdit& numberEdit, float sliderMinimum, float sliderMaximum)
    : UIControl(ownerControl, sliderId), edit(numberEdit) {
    Create(parent, rect, sliderId, false);
    base = sliderMinimum;
    step = (sliderMaximum - sliderMinimum) * 0.01f;
    if (std::fabs(step) < 0.000001f) {
        step = 1.0f;
    }
    SetValue(edit.GetValue(), true, false);
}

UIValueSlider::~UIValueSlider() { Destroy(); }

void UIValueSlider::SetValue(const std::string& text, bool, bool) {
    if (text.empty()) {
        SkinSlider::SetValue(0);
        return;
    }
    const double q = (double(ParseFloat(text)) - double(base)) / double(step);
    SkinSlider::SetValue(int32_t(q > 0 ? q + 0.5 : q - 0.5));
}

void UIValueSlider::Notify(int32_t position, bool notFinal) {
    const float v = edit.Clamp(float(double(position) * double(step) + double(base)));
    edit.SetValue(UIPanelLocal::FloatText(double(v)), !notFinal, true);
    edit.SetFocus();
}

// ---- UIFloatGroup ----

UIFloatGroup::UIFloatGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& text, float low,
                           float high, float sliderLow, float sliderHigh, int32_t digits, const std::string& labelText,
                           UnitKind unit)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    if (parent == nullptr || !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 16}, rowId,
                                        "Error creating float group window")) {
        return;
    }
    // A label longer than its column pushes the slider's left end, never under the text.
    const int sliderLeft = UIPanelLocal::ControlLeft(labelText, 172 - 40);
    label.Create(*this, {0, 0, sliderLeft, 16}, 0, labelText);
    edit = std::make_unique<UINumberEdit>(this, EditId, *this, Rect{175, 0, 215, 16}, text, low, high, digits, unit);
    slider = std::make_unique<UIValueSlider>(this, SliderId, *this, Rect{sliderLeft, 0, 172, 16}, *edit, sliderLow,
                                             sliderHigh);
}

UIFloatGroup::~UIFloatGroup() {
    // The edit and the slider are children of this window: the window goes first.
    Destroy();
}

void UIFloatGroup::SetValue(const std::string& text, bool final, bool notify) {
    if (notify) {
        return;
    }
    if (edit) {
        edit->SetValue(text, final, false);
    }
    if (slider) {
        slider->SetValue(text, final, false);
    }
    UIControl::SetValue(text, final, false);
}

void UIFloatGroup::OnControl(int32_t childId, const std::string& text, bool final) {
    if (childId == EditId) {
        UIControl::SetValue(text, final, true);
    }
}

void UIFloatGroup::Enable(bool enable) {
    Platform::Window::Enable(enable);
    label.Enable(enable);
    if (edit) {
        edit->Enable(enable);
    }
    if (slider) {
        slider->Enable(enable);
    }
}
