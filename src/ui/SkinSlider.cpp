// The skinned slider: the value from the thumb's position, dragging with the capture, the arrows'
// hover and repeat timers, and drawing.
#include "ui/SkinSlider.h"

#include "platform/resource/ControlStyle.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "platform/window/Input.h"
#include "ui/SkinControlsLocal.h"
#include "ui/UIClock.h"

#include <algorithm>
#include <cmath>

using Platform::Canvas;
using Platform::MouseEvent;
using Platform::Point;
using Platform::Rect;

namespace {

constexpr uint32_t ArrowTimerId = 1;
// The thumb's centre runs from CapWidth to width - CapWidth - 1.
constexpr int CapWidth = 16;
// Stands in for the width of the thumb picture when that has none.
constexpr int ThumbSize = 16;

} // namespace

// ---- SkinSliderArrow ----

SkinSliderArrow::SkinSliderArrow(int normalImageId, int pressedImageId)
    : normalImage(normalImageId, std::string(), 0), pressedImage(pressedImageId, std::string(), 0) {}

SkinSliderArrow::~SkinSliderArrow() { Destroy(); }

// The owner is stored before the window exists, because painting and stepping go through it. No
// Visible style is given: the slider's hover timer shows the arrow. The arrow id later tells Step
// the direction.
bool SkinSliderArrow::Create(SkinSlider& owner, const Rect& rect, int32_t arrowId) {
    slider = &owner;
    return CreateChild(owner, rect, arrowId, 0);
}

void SkinSliderArrow::OnDestroy() { KillTimer(ArrowTimerId); }

// The press itself does not step. Steps come from the timer while the button is held, and one more
// from Release.
void SkinSliderArrow::OnLButtonDown(const MouseEvent&) {
    pressed = true;
    lastStepTime = UIClockMs();
    SetCapture();
    KillTimer(ArrowTimerId);
    SetTimer(ArrowTimerId, TimerIntervalMs);
    Invalidate();
}

void SkinSliderArrow::OnTimer(uint32_t timerId) {
    if (timerId != ArrowTimerId || !pressed) {
        return;
    }
    const int64_t now = UIClockMs();
    if (now - lastStepTime > FirstRepeatMs) {
        // The next step follows one timer interval later.
        lastStepTime = now - (FirstRepeatMs - TimerIntervalMs);
        slider->Step(GetControlId(), true);
    }
}

// Clearing pressed and setting releasing before the capture is given up keeps an OnCaptureChanged
// caused by ReleaseCapture from entering here again and stepping twice. The closing step is also
// taken after a long hold that has already repeated.
void SkinSliderArrow::Release() {
    pressed = false;
    releasing = true;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    releasing = false;
    KillTimer(ArrowTimerId);
    // A short click steps exactly once, here.
    slider->Step(GetControlId(), false);
    Invalidate();
}

void SkinSliderArrow::OnLButtonUp(const MouseEvent&) {
    if (pressed) {
        Release();
    }
}

// Another window taking the capture counts as letting go of the button, closing step included.
void SkinSliderArrow::OnCaptureChanged(Platform::WindowId holder) {
    if (pressed && !releasing && holder != GetId()) {
        Release();
    }
}

void SkinSliderArrow::OnPaint(Canvas& target) {
    const Rect client = GetClientRect();
    if (client.IsEmpty() || slider == nullptr) {
        return;
    }
    // The slider's own picture under the arrow, then the arrow over it.
    const Platform::Bitmap under = slider->Compose();
    // The arrow's place within the slider selects the part of the slider's picture that it covers,
    // so the background continues under it.
    const Rect place = GetRectInParent();
    Platform::Bitmap image(client.Width(), client.Height(), 0xFF000000);
    Canvas canvas(image);
    canvas.Copy({0, 0}, under, place);
    (pressed ? pressedImage : normalImage).DrawTransparent(canvas, {client.left, client.top + 3});
    target.Copy({0, 0}, image, image.GetBounds());
}

// ---- SkinSlider ----

SkinSlider::SkinSlider()
    : thumb(SkinBitmapId::SliderThumb, std::string(), 0),
      rightArrow(SkinBitmapId::RightArrow, SkinBitmapId::RightArrowPressed),
      leftArrow(SkinBitmapId::LeftArrow, SkinBitmapId::LeftArrowPressed) {}

SkinSlider::~SkinSlider() { Destroy(); }

// The clamp flag decides whether SetValue and Step keep the value within 0 to maximum. Values
// taken from the pointer, and the drawn thumb, are limited either way.
bool SkinSlider::Create(Platform::Window& parent, const Rect& rect, int32_t id, bool clampValues) {
    clamp = clampValues;
    namespace Style = Platform::ControlStyle;
    return CreateChild(parent, rect, id, Platform::WindowStyle::Visible | Style::Notify | Style::OwnerDraw);
}

// Fails without touching the dialog when the placeholder is missing. The placeholder must give up
// its id before Create runs, or two children would share it and a lookup could find the hidden
// one.
bool SkinSlider::CreateInPlaceOf(Platform::Dialog& dialog, int32_t placeholderId, int32_t maximumValue) {
    Platform::Window* placeholder = dialog.GetItem(placeholderId);
    if (placeholder == nullptr) {
        return false;
    }
    const Rect rect = placeholder->GetRectInParent();
    placeholder->Show(Platform::ShowMode::Hide);
    placeholder->Enable(false);
    // The placeholder keeps a place in the dialog under an id of its own; the slider takes the id it had.
    placeholder->SetControlId(placeholderId + 1000);
    const bool created = Create(dialog, rect, placeholderId, true);
    SetMaximum(std::max(maximumValue, 0));
    return created;
}

bool SkinSlider::OnCreate() {
    namespace Style = Platform::ControlStyle;
    ModifyStyle(0, Style::Notify | Style::OwnerDraw);
    const Rect client = GetClientRect();
    // The ids are a contract with Step: 2 counts up, 1 counts down.
    if (!leftArrow.Create(*this, {0, 0, ArrowWidth, client.bottom}, 1) ||
        !rightArrow.Create(*this, {client.right - ArrowWidth, 0, client.right, client.bottom}, 2)) {
        return false;
    }
    SetTimer(HoverTimerId, HoverIntervalMs);
    return true;
}

void SkinSlider::OnDestroy() { KillTimer(HoverTimerId); }

int32_t SkinSlider::Limit(int32_t v) const { return std::clamp(v, 0, std::max(maximum, 0)); }

// Redraws but does not notify the parent, so code can set a value without getting a message back.
// Without clamping the stored value may lie outside the range.
void SkinSlider::SetValue(int32_t v) {
    if (clamp) {
        v = Limit(v);
    }
    if (v != value) {
        value = v;
        Invalidate();
    }
}

void SkinSlider::SetMaximum(int32_t m) {
    maximum = std::max(m, 0);
    // Applies the new limit to the current value: a clamping slider at 80 whose maximum drops to
    // 50 goes to 50.
    SetValue(value);
}

void SkinSlider::Step(int32_t arrowId, bool repeating) {
    int32_t v = arrowId == 2 ? value + 1 : value - 1;
    if (clamp) {
        v = Limit(v);
    }
    if (v != value) {
        value = v;
        Invalidate();
    }
    // Sent even when the value did not change, as when a clamping slider is stepped up at its
    // maximum.
    Notify(value, repeating);
}

// The message carries only the control id, above the low 16 bits, and the tracking code; the
// parent has to ask the slider for the value.
void SkinSlider::Notify(int32_t, bool) {
    if (Platform::Window* parent = GetParent()) {
        parent->Post(SliderMessage, (int64_t(GetControlId()) << 16) | SliderTracking, 0, GetId());
    }
}

int32_t SkinSlider::ValueAt(int32_t x) const {
    const int32_t span = GetClientRect().Width() - (2 * CapWidth + 1);
    if (span <= 0) {
        // Too narrow for a track: every point stands for 0.
        return 0;
    }
    // In a slider 133 wide the span is 100. With maximum 50, x = 16 gives 0, x = 66 gives 25 and x
    // = 116 gives 50.
    const double v = std::round(double(maximum * (x - CapWidth)) / double(span));
    // The double is bounded before the cast, which is undefined for values an int32_t cannot hold;
    // Limit then brings it into the slider's range.
    return Limit(int32_t(std::clamp(v, -1.0e9, 1.0e9)));
}

void SkinSlider::ApplyPoint(int32_t x) {
    int32_t v = ValueAt(x);
    // Moves within the same step neither redraw nor notify.
    if (v == value) {
        return;
    }
    if (clamp) {
        v = Limit(v);
    }
    value = v;
    movedInPress = true;
    Invalidate();
    Notify(value, dragging);
}

void SkinSlider::OnLButtonDown(const MouseEvent& e) {
    SetCapture();
    dragging = true;
    // Must be reset before ApplyPoint, which sets it when the press itself moves the thumb.
    movedInPress = false;
    ApplyPoint(e.point.x);
}

void SkinSlider::OnMouseMove(const MouseEvent& e) {
    if (dragging) {
        ApplyPoint(e.point.x);
    }
}

// Reached from the button release and from a lost capture. The releasing flag keeps an
// OnCaptureChanged caused by ReleaseCapture from ending the drag a second time.
void SkinSlider::EndDrag() {
    dragging = false;
    releasing = true;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    releasing = false;
    // A press that did not move the thumb has nothing to report: its value is the one shown before.
    if (movedInPress) {
        movedInPress = false;
        Notify(value, false);
    }
}

void SkinSlider::OnLButtonUp(const MouseEvent&) {
    if (dragging) {
        EndDrag();
    }
}

void SkinSlider::OnCaptureChanged(Platform::WindowId holder) {
    if (dragging && !releasing && holder != GetId()) {
        EndDrag();
    }
}

void SkinSlider::OnTimer(uint32_t timerId) {
    // Nothing changes while a window holds the capture, so a pressed arrow is not hidden when the
    // pointer strays off the slider.
    if (timerId != HoverTimerId || GetCapture() != nullptr || dragging) {
        return;
    }
    // The pointer is polled against the whole client area, which includes the arrows, so moving
    // onto an arrow does not count as leaving.
    const bool over = IsVisible() && GetClientRect().Contains(ScreenToClient(Platform::GetCursorPos()));
    if (over != arrowsShown) {
        arrowsShown = over;
        const Platform::ShowMode mode = over ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide;
        leftArrow.Show(mode);
        rightArrow.Show(mode);
    }
}

// Used by OnPaint and by the arrows for their background, so both show the same track and thumb.
Platform::Bitmap SkinSlider::Compose() {
    const Rect client = GetClientRect();
    Platform::Bitmap picture(std::max(client.Width(), 0), std::max(client.Height(), 0), 0xFF000000);
    if (picture.IsEmpty()) {
        return picture;
    }
    Canvas canvas(picture);
    SkinControlsLocal::FillBackground(canvas, client, ClientToScreen(Point{}));
    if (const UISkin* skin = UISkin::Get()) {
        skin->DrawTrack(canvas, client);
    }
    // A disabled slider shows its track without a thumb.
    if (IsEnabled()) {
        const int32_t v = Limit(value);
        const int span = client.Width() - (2 * CapWidth + 1);
        // The counterpart of ValueAt: at width 133, value 25 of 50 gives offset 50, and a thumb 16
        // wide is drawn from 58, centred on x = 66.
        const int offset = maximum > 0 ? int(float(v) / float(maximum) * float(span)) : 0;
        const int width = thumb.Width() > 0 ? thumb.Width() : ThumbSize;
        thumb.DrawTransparent(canvas, {offset + client.left + CapWidth - width / 2, 0});
    }
    return picture;
}

void SkinSlider::OnPaint(Canvas& target) {
    const Platform::Bitmap picture = Compose();
    target.Copy({0, 0}, picture, picture.GetBounds());
}

void DDX_SkinSlider(Platform::DataExchange& dx, int32_t id, int& v) {
    auto* slider = dynamic_cast<SkinSlider*>(dx.Item(id));
    // An item that is missing or of another type leaves v as it was.
    if (slider == nullptr) {
        return;
    }
    if (dx.IsSaving()) {
        v = slider->GetValue();
    } else {
        slider->SetValue(v);
    }
}
