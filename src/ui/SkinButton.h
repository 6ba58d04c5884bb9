// Skinned push buttons and toggles: buttons that paint themselves with the skin's button bars.
//
// SkinButton holds the mouse while the cursor hovers over it or while it is pressed: the capture tells
// it when the cursor leaves. A press counts as a click only when the button is released over it;
// the click reaches the parent as a posted command message (the control id, notification 0). Enter,
// Space and the dialog keys work as on any push button.
//
// SkinToggle flips its checked state on the press itself and tells the parent at once; its owner
// reads the state (or sets it) directly.
#pragma once

#include "platform/widgets/Button.h"

#include <cstdint>
#include <string_view>

class SkinButton : public Platform::Button {
public:
    // The colour behind the button's rounded corners (0x00RRGGBB); 0 shows the skin background.
    explicit SkinButton(uint32_t backgroundColour = 0);
    ~SkinButton() override;

    // A visible child window of the parent with the text; false when the window cannot be made.
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, std::string_view text);

    bool IsTracking() const { return tracking; }
    bool IsPressed() const { return pressed; }
    bool IsInside() const { return inside; }

    // The longest caption drawn, in bytes.
    static constexpr size_t CaptionCapacity = 99;

protected:
    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& e) override { OnLButtonDown(e); }
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;

private:
    void ReleaseOwnCapture();

    uint32_t backgroundColour = 0;
    bool tracking = false;
    bool pressed = false;
    bool inside = false;
    bool releasing = false;
};

class SkinToggle : public Platform::Button {
public:
    SkinToggle() = default;
    ~SkinToggle() override;

    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, std::string_view text);
    // Stores the state and repaints when it changed.
    void SetChecked(bool checked);
    bool IsChecked() const { return checked; }
    bool IsHover() const { return hover; }

protected:
    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& e) override { OnLButtonDown(e); }
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent&) override {}
    void OnCaptureChanged(Platform::WindowId holder) override;
    void OnKeyUp(const Platform::KeyEvent& key) override;

private:
    bool hover = false;
    bool checked = false;
    bool releasing = false;
};
