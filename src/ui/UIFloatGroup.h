// The number row: a label, a slider and a small edit on one line. The user types a value (shown with
// units, committed on Enter, Tab or leaving the edit) or drags the slider (the objects follow the drag
// and the release makes one undo step). What the user enters is kept inside the row's hard limits; the
// objects' own value is shown as it is. Values are shown through the unit formatter and reported upwards
// as plain "%f" text: the edit's number, not the slider's position, is the row's value.
#pragma once

#include "core/Units.h"
#include "ui/SkinEdit.h"
#include "ui/SkinSlider.h"
#include "ui/UIControl.h"
#include "ui/UIRowWindow.h"

#include <cstdint>
#include <string>

class UINumberEdit : public SkinEdit, public UIControl {
public:
    UINumberEdit(UIControl* owner, int32_t id, Platform::Window& parent, const Platform::Rect& rect,
                 const std::string& value, float minimum, float maximum, int32_t precision, UnitKind unit);
    ~UINumberEdit() override;

    // "%f" of the value, or the empty text while the edit is empty.
    std::string GetValue() override;
    // Formats and shows the number as it is (an empty text empties the edit); with notify it reports
    // GetValue to the owner.
    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    bool CanFocus() const override { return true; }
    void SetFocus() override { Platform::Window::SetFocus(); }

    // Reads the typed text; a text other than the one shown becomes the value, held to the limits, as a
    // final change.
    void Commit();
    // A number held to the hard limits (a maximum below the minimum makes every number the maximum).
    float Clamp(float v) const;
    float GetNumber() const { return value; }
    const std::string& GetShownText() const { return shownText; }

protected:
    void OnChar(uint32_t codePoint) override;
    void OnKillFocus(Platform::WindowId other) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    int32_t OnGetDialogCode() override;

private:
    UnitKind unit;
    std::string shownText;
    float value = 0.0f;
    float minimum;
    float maximum;
    int32_t precision;
};

// The slider of a number row: 0 to 100 without clamping, each position a step of the slider range;
// every change goes through the edit, which then takes the focus.
class UIValueSlider : public SkinSlider, public UIControl {
public:
    UIValueSlider(UIControl* owner, int32_t id, Platform::Window& parent, const Platform::Rect& rect,
                  UINumberEdit& edit, float sliderMinimum, float sliderMaximum);
    ~UIValueSlider() override;

    // Sets the position for a value text (0 for the empty text); never reports.
    void SetValue(const std::string& text, bool final, bool notify) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override { Platform::Window::Enable(enable); }
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }
    float GetStep() const { return step; }
    float GetBase() const { return base; }

protected:
    void Notify(int32_t position, bool notFinal) override;

private:
    UINumberEdit& edit;
    float step = 1.0f;
    float base = 0.0f;
};

class UIFloatGroup : public UIRowWindow, public UIControl {
public:
    UIFloatGroup(UIControl* owner, int32_t id, const Platform::Rect& rect, const std::string& value, float hardMinimum,
                 float hardMaximum, float sliderMinimum, float sliderMaximum, int32_t precision,
                 const std::string& label, UnitKind unit);
    ~UIFloatGroup() override;

    // Without notify: the edit and the slider show the value. With notify: nothing (the row's own
    // edit reports).
    void SetValue(const std::string& text, bool final, bool notify) override;
    void OnControl(int32_t childId, const std::string& text, bool final) override;
    Platform::Window* GetWnd() override { return this; }
    void Enable(bool enable) override;
    bool IsEnabled() override { return Platform::Window::IsEnabled(); }

    UINumberEdit& GetEdit() { return *edit; }
    UIValueSlider& GetSlider() { return *slider; }

    static constexpr int32_t EditId = 100;
    static constexpr int32_t SliderId = 101;

private:
    SkinStatic label{SkinStatic::Layout::CentredLine};
    std::unique_ptr<UINumberEdit> edit;
    std::unique_ptr<UIValueSlider> slider;
};
