// A row of skinned tabs, one per command: the main window's view tabs and its object-category tabs. A
// click on a tab selects it and posts the tab's command to the parent, also when it was selected already.
#pragma once

#include "platform/window/Window.h"
#include "ui/SkinBitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TabBar : public Platform::Window {
public:
    // Loads the three faces, makes one tab for each command from the first on, captioned with the first
    // line of the command's string, and creates the window hidden at its natural size; the parent shows
    // and places it. With textOffset the selected tab's caption sits 2 pixels lower, without it every
    // other tab's does.
    TabBar(Platform::Window& parent, int32_t firstCommandId, int32_t count, int32_t normalFaceId,
           int32_t selectedFaceId, int32_t hoverFaceId, bool textOffset);
    ~TabBar() override;

    // The height of the normal face.
    int32_t GetHeight() const;
    // Selects the tab of that command and repaints; nothing when it is selected already or no tab has it.
    void SelectTab(int32_t commandId);
    int32_t GetSelectedId() const;

    // For the layout and for tests.
    int32_t GetTabCount() const { return int32_t(tabs.size()); }
    Platform::Rect GetTabRect(int32_t index) const;
    const std::string& GetTabCaption(int32_t index) const;
    int32_t GetHoverIndex() const { return hover; }

protected:
    void OnSize(Platform::Size size) override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId newHolder) override;

private:
    struct Tab {
        int32_t commandId = 0;
        std::string caption;
        Platform::Rect rect;
    };
    int32_t HitTest(Platform::Point p) const;
    void DrawTab(Platform::Canvas& canvas, int32_t index) const;

    int32_t selected = 0;
    int32_t hover = -1;
    std::unique_ptr<SkinBitmap> normalFace;
    std::unique_ptr<SkinBitmap> selectedFace;
    std::unique_ptr<SkinBitmap> hoverFace;
    std::vector<Tab> tabs;
    bool textOffset = false;
};
