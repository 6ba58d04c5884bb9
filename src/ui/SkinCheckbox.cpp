// Skinned check boxes and radio buttons: their states, mouse tracking, radio groups, data exchange and
// drawing.
#include "ui/SkinCheckbox.h"

#include "platform/resource/ControlStyle.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Widget.h"
#include "platform/window/Input.h"
#include "ui/SkinControlsLocal.h"

using Platform::Canvas;
using Platform::MouseEvent;
using Platform::Point;
using Platform::Rect;
namespace Style = Platform::ControlStyle;

namespace {

// The images are matched by position: checked, unchecked, indeterminate, disabled, well.
// Reordering the fields of SkinCheckImages would silently swap pictures here and in the radio set.
constexpr SkinCheckImages CheckboxImages{SkinBitmapId::CheckBoxChecked, SkinBitmapId::CheckBoxUnchecked,
                                         SkinBitmapId::CheckBoxIndeterminate, SkinBitmapId::CheckBoxDisabled,
                                         SkinBitmapId::CheckWell};
constexpr SkinCheckImages RadioImages{SkinBitmapId::RadioChecked, SkinBitmapId::RadioUnchecked,
                                      SkinBitmapId::RadioIndeterminate, SkinBitmapId::RadioDisabled,
                                      SkinBitmapId::RadioWell};

std::unique_ptr<SkinBitmap> LoadImage(int id) { return std::make_unique<SkinBitmap>(id, std::string(), 0); }

// The window is asked by message what it is, so the test needs no cast to SkinRadio and can be put
// to any sibling in the dialog.
bool IsRadio(Platform::Window& window) {
    return (window.Send(Platform::MessageKind::GetDialogCode) & Platform::DialogCode::RadioButton) != 0;
}

} // namespace

// The kind is remembered because both Create and OnCreate put it into the window style. The four
// images belong to this control and are loaded before it has a window.
SkinCheckControl::SkinCheckControl(const SkinCheckImages& images, uint32_t buttonKind)
    : kind(buttonKind), wellId(images.well), checkedImage(LoadImage(images.checked)),
      uncheckedImage(LoadImage(images.unchecked)), indeterminateImage(LoadImage(images.indeterminate)),
      disabledImage(LoadImage(images.disabled)) {}

// The window is destroyed here, while the images and tracking flags that the message handlers use
// still exist.
SkinCheckControl::~SkinCheckControl() { Destroy(); }

bool SkinCheckControl::Create(Platform::Window& parent, const Rect& rect, int32_t id, std::string_view text) {
    if (!CreateChild(parent, rect, id, Platform::WindowStyle::Visible | Style::OwnerDraw | kind, text)) {
        return false;
    }
    Platform::Theme::SetWindowFont(*this, GetInterfaceFont(), false);
    return true;
}

bool SkinCheckControl::OnCreate() {
    // The kind stays, so that the dialog manager knows a check box or a radio button; the control
    // draws itself.
    ModifyStyle(Style::ButtonKindMask, kind | Style::OwnerDraw);
    return true;
}

void SkinCheckControl::SetCheck(int32_t value) {
    if (value != state) {
        state = value;
        Invalidate();
    }
}

// The two encodings swap checked and unchecked: a checked control holds 0 and answers 1, an
// unchecked one holds 1 and answers 0. Returning the state as it is would report the opposite. Any
// unknown state answers unchecked.
int32_t SkinCheckControl::OnGetCheck() {
    switch (state) {
    case SkinCheck::Checked:
        return Platform::Checked;
    case SkinCheck::Indeterminate:
        return Platform::Indeterminate;
    default:
        return Platform::Unchecked;
    }
}

// SetCheck is virtual, so a radio button told to check itself by message also clears the rest of
// its group, while an uncheck touches that button alone.
void SkinCheckControl::OnSetCheck(int32_t platformState) {
    if (platformState == Platform::Checked) {
        SetCheck(SkinCheck::Checked);
    } else if (platformState == Platform::Indeterminate) {
        SetCheck(SkinCheck::Indeterminate);
    } else {
        SetCheck(SkinCheck::Unchecked);
    }
}

// The press leaves the state alone; it starts the tracking, and the paint code shows the checked
// image while the press is held. The state changes in OnLButtonUp.
void SkinCheckControl::OnLButtonDown(const MouseEvent&) {
    tracking = inside = true;
    SetCapture();
    if (GetStyle() & Platform::WindowStyle::TabStop) {
        SetFocus();
    }
    Invalidate();
}

void SkinCheckControl::OnMouseMove(const MouseEvent& e) {
    if (tracking) {
        inside = GetClientRect().Contains(e.point);
    }
}

void SkinCheckControl::OnLButtonUp(const MouseEvent&) {
    if (!tracking) {
        return;
    }
    // Tracking ends before the capture is released, so the capture change this causes cannot clear
    // inside, which the test below still needs.
    tracking = false;
    releasing = true;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    releasing = false;
    if (inside) {
        inside = false;
        // The new state is stored before the parent hears of the click, so a handler that reads
        // the control gets the result of the click.
        OnRelease();
        Invalidate();
        NotifyParent(Platform::Notify::Clicked, true);
    } else {
        Invalidate();
    }
}

// Losing the capture in mid-press cancels it: the state stays, the parent is not told, and the
// later button release is ignored because tracking is false.
void SkinCheckControl::OnCaptureChanged(Platform::WindowId holder) {
    if (holder != GetId() && !releasing && tracking) {
        tracking = inside = false;
        Invalidate();
    }
}

void SkinCheckControl::OnKeyUp(const Platform::KeyEvent& key) {
    // Space acts as a click of the mouse on the control.
    if (key.key == Platform::Key::Space && IsEnabled()) {
        // The same order as for the mouse: the state first, then the notification. No capture or
        // tracking is involved.
        OnRelease();
        Invalidate();
        NotifyParent(Platform::Notify::Clicked, false);
        return;
    }
    Button::OnKeyUp(key);
}

void SkinCheckControl::OnPaint(Canvas& target) {
    const UISkin* skin = UISkin::Get();
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point origin) {
        // With a height of 24 the 16-pixel tick starts at (24 - 16) / 2 = 4; with a height of 12
        // the result of -2 is raised to 0, so the top of the tick is not cut off.
        const Rect r = GetClientRect();
        // The tick sits at the left, centred on a control taller than it.
        const Point at{0, std::max(0, (r.Height() - ImageSize) / 2)};
        // Without a skin, or without its well bitmap, just the well is left out; the tick and the
        // caption are still drawn.
        if (skin != nullptr) {
            if (const SkinImage* well = skin->FindBitmap(wellId)) {
                skin->DrawImage(canvas, *well, at, origin + at);
            }
        }
        const SkinBitmap* image = uncheckedImage.get();
        // The disabled image hides which state the control holds. A held press shows the checked
        // image whatever the state, and indeterminate shows when neither applies.
        if (!IsEnabled()) {
            image = disabledImage.get();
        } else if (state == SkinCheck::Checked || (tracking && inside)) {
            image = checkedImage.get();
        } else if (state == SkinCheck::Indeterminate) {
            image = indeterminateImage.get();
        }
        image->DrawTransparent(canvas, at);
        // The caption starts 4 pixels after the image. An image that reports no width counts as 16
        // wide, which puts the text at 20.
        const int textLeft = (image->Width() > 0 ? image->Width() : ImageSize) + 4;
        SkinControlsLocal::DrawLine(canvas, SkinControlsLocal::Caption(*this, CaptionCapacity),
                                    {textLeft, r.top, r.right, r.bottom}, SkinControlsLocal::TextColour(*this));
        if (GetFocus() == this) {
            // CalcRect measures the caption instead of drawing it, so the focus frame fits the
            // text and not the whole control. In a control 24 high, a text 13 high gives top = 11
            // / 2 = 5 and a frame from 4 to 19; its right edge stops at the control's.
            Rect measure{textLeft, r.top, r.right, r.bottom};
            canvas.DrawText(SkinControlsLocal::Caption(*this, CaptionCapacity), measure,
                            Platform::TextFormat::SingleLine | Platform::TextFormat::CalcRect);
            const int top = (r.Height() - measure.Height()) / 2;
            Platform::Theme::DrawFocusRect(
                canvas, {textLeft - 2, top - 1, std::min(measure.right + 2, r.right), top + measure.Height() + 1});
        }
    });
}

// ---- SkinCheckbox ----

SkinCheckbox::SkinCheckbox() : SkinCheckControl(CheckboxImages, Style::CheckBox) {}

SkinCheckbox::~SkinCheckbox() = default;

// A click never produces the indeterminate state; that has to be set through SetCheck or the
// platform's set-check message.
void SkinCheckbox::OnRelease() { SetCheck(state == SkinCheck::Checked ? SkinCheck::Unchecked : SkinCheck::Checked); }

// ---- SkinRadio ----

SkinRadio::SkinRadio() : SkinCheckControl(RadioImages, Style::RadioButton) {}

SkinRadio::~SkinRadio() = default;

void SkinRadio::SetCheck(int32_t value) {
    // Unchecking, or checking a button already checked, concerns this button alone. This also ends
    // the exchange below: the other buttons are sent Unchecked, take this path and send nothing
    // further.
    if (value != SkinCheck::Checked || state == SkinCheck::Checked) {
        SkinCheckControl::SetCheck(value);
        return;
    }
    state = SkinCheck::Checked;
    Invalidate();
    // The others are reached by message in the platform's encoding, so they need not be SkinRadio
    // objects.
    for (Platform::Window* other : GatherRadioGroup(*this)) {
        if (other != this) {
            other->Send(Platform::MessageKind::SetCheck, Platform::Unchecked);
        }
    }
}

std::vector<Platform::Window*> GatherRadioGroup(Platform::Window& button) {
    Platform::Window* first = &button;
    // For siblings A (group), B, C, D (group), E, all radio buttons, a call on C walks back to A,
    // then lists A, B and C and stops at D.
    while (!(first->GetStyle() & Platform::WindowStyle::Group) && first->GetPreviousSibling() != nullptr) {
        first = first->GetPreviousSibling();
    }
    std::vector<Platform::Window*> group;
    // The window reached belongs to the group whatever it is; only radio buttons are listed, so that a
    // check box or a label that starts the group is never unchecked with the radio buttons.
    if (IsRadio(*first)) {
        group.push_back(first);
    }
    for (Platform::Window* w = first->GetNextSibling(); w != nullptr; w = w->GetNextSibling()) {
        // This test comes before the group test, so a label or check box that carries the group
        // style in the middle is skipped and does not end the group.
        if (!IsRadio(*w)) {
            continue;
        }
        if (w->GetStyle() & Platform::WindowStyle::Group) {
            break;
        }
        group.push_back(w);
    }
    return group;
}

void DDX_SkinCheckbox(Platform::DataExchange& dx, int32_t id, bool& value) {
    // A missing item or a control of another type leaves the value unchanged in both directions.
    // An indeterminate box is saved as false.
    auto* box = dynamic_cast<SkinCheckControl*>(dx.Item(id));
    if (box == nullptr) {
        return;
    }
    if (dx.IsSaving()) {
        value = box->GetCheckState() == SkinCheck::Checked;
    } else {
        box->SetCheck(value ? SkinCheck::Checked : SkinCheck::Unchecked);
    }
}

void DDX_SkinRadio(Platform::DataExchange& dx, int32_t firstId, int& index) {
    Platform::Window* first = dx.Item(firstId);
    if (first == nullptr) {
        return;
    }
    // The index is a position in this list, not a control id, and it counts from the start of the
    // group even when firstId names a later button.
    const std::vector<Platform::Window*> group = GatherRadioGroup(*first);
    if (dx.IsSaving()) {
        index = 0;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->Send(Platform::MessageKind::GetCheck) == Platform::Checked) {
                index = int(i);
                break;
            }
        }
    } else if (index >= 0 && size_t(index) < group.size()) {
        // The checked button clears the others itself. An index outside the group, such as -1,
        // sends nothing and leaves the buttons as they are.
        group[size_t(index)]->Send(Platform::MessageKind::SetCheck, Platform::Checked);
    }
}
