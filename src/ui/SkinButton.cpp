// Skinned push buttons and toggles: mouse tracking with the capture, and the button bar of each look.
#include "ui/SkinButton.h"

#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Input.h"
#include "ui/SkinControlsLocal.h"

using Platform::Canvas;
using Platform::MouseEvent;
using Platform::Point;
using Platform::Rect;
namespace Style = Platform::ControlStyle;

namespace {

// Made in code, a button is a visible owner-drawn push button; the window first carries a placeholder
// caption and then takes its text.
bool CreateButtonWindow(Platform::Button& button, Platform::Window& parent, const Rect& rect, int32_t id,
                        std::string_view text) {
    if (!button.CreateChild(parent, rect, id, Platform::WindowStyle::Visible | Style::OwnerDraw, "Button")) {
        return false;
    }
    // The caption is set after the window exists and has the interface font; a failed creation
    // returns before either step, so the caller sees false and no text is stored.
    Platform::Theme::SetWindowFont(button, GetInterfaceFont(), false);
    button.SetText(text);
    return true;
}

// A push button keeps its default-button bit (Enter presses it) and draws itself.
void MakeOwnerDrawnPushButton(Platform::Button& button) {
    const uint32_t kind = button.GetStyle() & Style::ButtonKindMask & ~Style::OwnerDraw;
    // Just the default kind survives. A plain push button, or any other kind found in the style,
    // comes out as PushButton.
    const uint32_t keep = kind == Style::DefaultButton ? Style::DefaultButton : Style::PushButton;
    // The whole kind mask is cleared before the new bits go in, so that no bits of the old kind
    // mix with the owner-draw kind.
    button.ModifyStyle(Style::ButtonKindMask, keep | Style::OwnerDraw);
}

} // namespace

// ---- SkinButton ----

SkinButton::SkinButton(uint32_t colour) : backgroundColour(colour) {}

// The window goes while this object is still a SkinButton: a message sent during the teardown
// still finds the overrides and flags of this class.
SkinButton::~SkinButton() { Destroy(); }

bool SkinButton::Create(Platform::Window& parent, const Rect& rect, int32_t id, std::string_view text) {
    return CreateButtonWindow(*this, parent, rect, id, text);
}

bool SkinButton::OnCreate() {
    MakeOwnerDrawnPushButton(*this);
    return true;
}

// Giving up the mouse raises a capture change of its own. The releasing flag makes
// OnCaptureChanged ignore it, so the flags the caller has just set are not wiped. The capture is
// let go only when this button holds it, so another window's capture stays untouched.
void SkinButton::ReleaseOwnCapture() {
    releasing = true;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    releasing = false;
}

void SkinButton::OnLButtonDown(const MouseEvent&) {
    // A double click also lands here, so the second press of a quick pair counts as a full press.
    tracking = pressed = inside = true;
    SetCapture();
    // A button without the tab-stop style takes the press but leaves the focus where it was.
    if (GetStyle() & Platform::WindowStyle::TabStop) {
        SetFocus();
    }
    Invalidate();
}

void SkinButton::OnMouseMove(const MouseEvent& e) {
    if (!tracking) {
        // The cursor has just come over the button: hold the mouse to learn when it leaves.
        SetCapture();
        tracking = inside = true;
        Invalidate();
        return;
    }
    // The capture also delivers moves made outside the button, which is why leaving shows up here
    // as a point outside the client area.
    const bool now = GetClientRect().Contains(e.point);
    const bool changed = now != inside;
    inside = now;
    // A press keeps the mouse even when the cursor is dragged off, so that coming back restores
    // the pressed look. Press, drag out, drag in gives inside true, false, true, with a repaint at
    // each change. Without a press, leaving falls through and ends the tracking.
    if (pressed || inside) {
        if (changed) {
            Invalidate();
        }
        return;
    }
    // The hover has ended.
    tracking = false;
    ReleaseOwnCapture();
    Invalidate();
}

void SkinButton::OnLButtonUp(const MouseEvent& e) {
    // After a lost capture the tracking is already cleared, so the late release of that press does
    // nothing.
    if (!tracking) {
        return;
    }
    // The click is decided before pressed is cleared, and from the point of the release itself.
    // The flags and the capture are then given up first, so that whatever Click sets off finds the
    // button no longer pressed.
    const bool click = pressed && GetClientRect().Contains(e.point);
    pressed = tracking = false;
    ReleaseOwnCapture();
    if (click) {
        Click();
    }
    Invalidate();
}

void SkinButton::OnCaptureChanged(Platform::WindowId holder) {
    // Whoever took the mouse, the button no longer follows it: a press that lost the capture must not
    // leave the button looking (or acting) pressed.
    if (holder != GetId() && !releasing) {
        tracking = pressed = inside = false;
        Invalidate();
    }
}

void SkinButton::OnPaint(Canvas& target) {
    const UISkin* skin = UISkin::Get();
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point origin) {
        if (skin == nullptr) {
            return;
        }
        const Rect r = GetClientRect();
        const std::string text = SkinControlsLocal::Caption(*this, CaptionCapacity);
        // The order matters: disabled wins over the mouse states. A press dragged off the button
        // matches neither of the next two cases and gets the normal look.
        if (!IsEnabled()) {
            skin->DrawButtonDisabled(canvas, r, text, backgroundColour, origin);
        } else if (pressed && inside) {
            skin->DrawButtonPressed(canvas, r, text, backgroundColour, origin);
        } else if (!pressed && inside) {
            skin->DrawButtonHover(canvas, r, text, backgroundColour, origin);
        } else {
            skin->DrawButtonNormal(canvas, r, text, backgroundColour, origin);
        }
        if (GetFocus() == this && GetDialog() != nullptr) {
            Platform::Theme::DrawFocusRect(canvas, r.Inflate(-4, -4));
        }
    });
}

// ---- SkinToggle ----

SkinToggle::~SkinToggle() { Destroy(); }

bool SkinToggle::Create(Platform::Window& parent, const Rect& rect, int32_t id, std::string_view text) {
    return CreateButtonWindow(*this, parent, rect, id, text);
}

bool SkinToggle::OnCreate() {
    MakeOwnerDrawnPushButton(*this);
    return true;
}

// The parent is not notified here, unlike after a press, so an owner can set the state from its
// own click handler without starting another round.
void SkinToggle::SetChecked(bool value) {
    if (checked != value) {
        checked = value;
        Invalidate();
    }
}

void SkinToggle::OnLButtonDown(const MouseEvent&) {
    // The state turns over before the parent is told, so an owner that reads IsChecked in answer
    // to the notification gets the new value.
    checked = !checked;
    NotifyParent(Platform::Notify::Clicked, true);
    Invalidate();
}

void SkinToggle::OnKeyUp(const Platform::KeyEvent& key) {
    // Space presses the toggle as a click does.
    if (key.key == Platform::Key::Space) {
        // An empty event will do, because OnLButtonDown does not look at it.
        OnLButtonDown({});
        return;
    }
    Button::OnKeyUp(key);
}

// The capture here serves the hover alone: it is taken on the first move over the toggle and given
// back on the first move outside it. A press neither takes nor releases it.
void SkinToggle::OnMouseMove(const MouseEvent& e) {
    if (!hover) {
        SetCapture();
        hover = true;
        Invalidate();
    } else if (!GetClientRect().Contains(e.point)) {
        hover = false;
        releasing = true;
        if (GetCapture() == this) {
            ReleaseCapture();
        }
        releasing = false;
        Invalidate();
    }
}

void SkinToggle::OnCaptureChanged(Platform::WindowId holder) {
    // Losing the mouse to another window ends the hover but leaves the checked state as it is.
    if (holder != GetId() && !releasing && hover) {
        hover = false;
        Invalidate();
    }
}

void SkinToggle::OnPaint(Canvas& target) {
    const UISkin* skin = UISkin::Get();
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point origin) {
        if (skin == nullptr) {
            return;
        }
        const Rect r = GetClientRect();
        const std::string text = SkinControlsLocal::Caption(*this, SkinButton::CaptionCapacity);
        if (!IsEnabled()) {
            // A checked toggle keeps the checked look under the cursor, since checked is tested
            // before hover; disabled comes before both.
            skin->DrawButtonDisabled(canvas, r, text, 0, origin);
        } else if (checked) {
            skin->DrawButtonChecked(canvas, r, text, 0, origin);
        } else if (hover) {
            skin->DrawButtonHover(canvas, r, text, 0, origin);
        } else {
            skin->DrawButtonNormal(canvas, r, text, 0, origin);
        }
    });
}
