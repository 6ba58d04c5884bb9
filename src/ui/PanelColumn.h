// The column that holds the property panel beside the view. The panel is as tall as its rows need;
// when its sections are taller than the column, the column scrolls it (the wheel, a skinned scroll bar
// at the right, and the Tab key bringing the focused row into view), so that every row can be reached
// in a small window.
#pragma once

#include "platform/window/Window.h"
#include "ui/Forward.h"
#include "ui/SkinScrollBar.h"

#include <cstdint>
#include <memory>

class PanelColumn : public Platform::Window {
public:
    PanelColumn();
    ~PanelColumn() override;

    // A visible child of the main window.
    bool Create(Platform::Window& parent);
    // The panel shown (borrowed; its window is a child of the column), or null.
    void SetPanel(PropDlg* panel);
    PropDlg* GetPanel() const { return panel; }

    int32_t GetScrollPos() const { return scrollPos; }
    int32_t GetScrollRange() const;
    // Scrolls the panel to a position, limited to the range.
    void ScrollTo(int32_t position);
    bool IsScrollBarShown() const;

    static constexpr int32_t ScrollBarWidth = SkinScrollBar::Width;
    static constexpr int32_t WheelStep = 40;

protected:
    void OnSize(Platform::Size size) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    bool OnMouseWheel(int32_t delta, const Platform::MouseEvent& e) override;
    int64_t OnMessage(const Platform::Message& message) override;

private:
    void Update();

    PropDlg* panel = nullptr;
    int32_t contentHeight = 0;
    int32_t scrollPos = 0;
    std::unique_ptr<SkinScrollBar> bar;
};

// Sent by a panel to its parent when a control takes the focus: param1 and param2 are the control's
// top and bottom in the panel's client coordinates.
constexpr Platform::MessageKind PanelRevealMessage = Platform::UserMessage(0x202);
