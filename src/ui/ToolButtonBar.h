// A row or column of skinned icon buttons, one per command, with tool tips. A button posts its command
// to the parent when the left button is released over it after being pressed on it; buttons show a
// hover look (followed by a timer as well as by mouse moves), a pressed look, and a checked or disabled
// state that the main window sets.
#pragma once

#include "platform/widgets/Forward.h"
#include "platform/window/Window.h"
#include "ui/SkinBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One cell of a tool-button bar: a command and its icon in the icon strip; a negative icon index leaves
// the cell empty.
struct ToolButtonItem {
    int32_t commandId;
    int32_t iconIndex;
};

class ToolButtonBar : public Platform::Window {
public:
    // Button states set by the main window.
    static constexpr int32_t Checked = 1;
    static constexpr int32_t Normal = 0;
    static constexpr int32_t Disabled = -1;

    // The face strip holds four frames of the cell width (normal, hover, pressed, disabled), the icon
    // strip two per icon (normal, disabled); each with a mask of its layout. The bar is created hidden
    // with its top-left corner at the position in the parent; a bar that cannot be made ends the program.
    ToolButtonBar(Platform::Window& parent, const std::vector<ToolButtonItem>& items, SkinBitmap& face,
                  SkinBitmap& faceMask, SkinBitmap& icons, SkinBitmap& iconMask, int32_t cellWidth, bool vertical,
                  Platform::Point position);
    ~ToolButtonBar() override;

    // Gives the first button of the command the state (Checked, Normal or Disabled) and repaints.
    void SetChecked(int32_t commandId, int32_t state);
    // Every checked or disabled button becomes normal; repaints when one changed.
    void ClearChecked();

    // For the layout and for tests.
    int32_t GetButtonCount() const { return int32_t(buttons.size()); }
    Platform::Rect GetButtonRect(int32_t index) const;
    int32_t GetButtonCommand(int32_t index) const;
    // The state of the first button of the command; Normal when there is none.
    int32_t GetState(int32_t commandId) const;
    int32_t GetHoverIndex() const { return hover; }
    int32_t GetPressedIndex() const { return pressed; }
    bool HasToolTips() const { return toolTip != nullptr; }
    const Platform::ToolTip* GetToolTip() const { return toolTip.get(); }

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(Platform::Size size) override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId newHolder) override;
    void OnTimer(uint32_t timerId) override;

private:
    struct ToolButton {
        int32_t commandId = 0;
        std::array<std::unique_ptr<SkinBitmap>, 4> images; // normal, hover, pressed or checked, disabled
        Platform::Rect cell;
        int32_t state = Normal;
    };
    int32_t HitTest(Platform::Point p) const;
    void RelayToToolTip(Platform::MessageKind kind, const Platform::MouseEvent& e);
    void SetHover(int32_t index);

    int32_t pressed = -1;
    bool inside = false;
    int32_t hover = -1;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    std::vector<ToolButton> buttons;
    bool vertical = false;
    std::unique_ptr<Platform::ToolTip> toolTip;
};
