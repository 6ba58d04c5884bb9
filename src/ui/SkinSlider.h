// The skinned slider: a track with a thumb for an integer value from 0 to a maximum (100 unless set),
// dragged with the mouse, and two small arrow buttons at its ends that appear while the cursor is
// over the slider and step the value by one, repeating while held.
//
// The owner hears of every change through SkinSlider::Notify: by default a posted slider message to
// the parent (the control id in the high half of the first parameter, 5 in the low half), after which
// the parent reads the value. Subclasses replace Notify with their own reaction. The flag is true while
// the thumb is dragged and for the repeated steps of a held arrow: the change is not final yet.
#pragma once

#include "platform/widgets/Forward.h"
#include "platform/widgets/Static.h"
#include "platform/window/Message.h"
#include "ui/SkinBitmap.h"

#include <cstdint>
#include <memory>

class SkinSlider;

// The slider's message to its parent: param1 = (control id << 16) | SliderTracking.
constexpr Platform::MessageKind SliderMessage = Platform::UserMessage(0x114);
constexpr int32_t SliderTracking = 5;

class SkinSliderArrow : public Platform::Window {
public:
    SkinSliderArrow(int normalImageId, int pressedImageId);
    ~SkinSliderArrow() override;

    // A hidden child of the slider with the arrow id as control id (1 left, 2 right).
    bool Create(SkinSlider& slider, const Platform::Rect& rect, int32_t arrowId);
    bool IsPressed() const { return pressed; }

    // The repeat: the first step after this long held, then one per timer tick.
    static constexpr uint32_t TimerIntervalMs = 30;
    static constexpr int64_t FirstRepeatMs = 200;

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& e) override { OnLButtonDown(e); }
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    void Release();

    SkinSlider* slider = nullptr;
    bool pressed = false;
    bool releasing = false;
    int64_t lastStepTime = 0;
    SkinBitmap normalImage;
    SkinBitmap pressedImage;
};

class SkinSlider : public Platform::Static {
public:
    SkinSlider();
    ~SkinSlider() override;

    // A visible child that reports clicks and draws itself; clamp limits values to 0 .. maximum.
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, bool clamp);
    // Takes the place of a dialog's placeholder control: the placeholder is hidden, disabled and given
    // id + 1000, and the clamped slider takes its rectangle and its id, with the given maximum (0 when
    // negative). False when the dialog has no such control.
    bool CreateInPlaceOf(Platform::Dialog& dialog, int32_t placeholderId, int32_t maximum);
    // Limited to 0 .. maximum when clamping; repaints when it changed. No notification.
    void SetValue(int32_t value);
    int32_t GetValue() const { return value; }
    // The largest value (100 at first); the value is limited to it again.
    void SetMaximum(int32_t maximum);
    int32_t GetMaximum() const { return maximum; }
    bool IsClamped() const { return clamp; }
    bool IsDragging() const { return dragging; }
    bool AreArrowsShown() const { return arrowsShown; }
    SkinSliderArrow& GetArrow(int32_t arrowId) { return arrowId == 2 ? rightArrow : leftArrow; }

    // One step down (any arrow id but 2) or up (arrow id 2); then Notify in any case.
    void Step(int32_t arrowId, bool repeating);
    // The value a point of the client area stands for, limited to 0 .. maximum.
    int32_t ValueAt(int32_t x) const;
    // The slider's picture at its client size: the background, the track and (enabled) the thumb.
    Platform::Bitmap Compose();

    static constexpr uint32_t HoverTimerId = 1;
    static constexpr uint32_t HoverIntervalMs = 100;
    static constexpr int ArrowWidth = 11;

protected:
    virtual void Notify(int32_t value, bool notFinal);

    bool OnCreate() override;
    void OnDestroy() override;
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& e) override { OnLButtonDown(e); }
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;
    void OnTimer(uint32_t timerId) override;

private:
    void ApplyPoint(int32_t x);
    void EndDrag();
    int32_t Limit(int32_t v) const;

    int32_t value = 0;
    int32_t maximum = 100;
    bool dragging = false;
    // Whether the value moved during the press that is held: a press that moved nothing reports
    // nothing when it ends.
    bool movedInPress = false;
    bool releasing = false;
    SkinBitmap thumb;
    SkinSliderArrow rightArrow;
    SkinSliderArrow leftArrow;
    bool clamp = true;
    bool arrowsShown = false;
};

// Data exchange of a slider: saving, its value; loading, the value limited as SetValue does.
void DDX_SkinSlider(Platform::DataExchange& dx, int32_t id, int& value);
