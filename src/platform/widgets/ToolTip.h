// Tool tips: a small text window that appears after the mouse has rested on a tool (a rectangle of a
// window) for a delay, and goes when the mouse leaves the tool or a button is pressed. The windows that
// have tools relay their mouse messages with RelayEvent.
#pragma once

#include "platform/window/Message.h"
#include "platform/window/Window.h"

#include <string>
#include <vector>

namespace Platform {

class ToolTip : public Window {
public:
    // Makes the (hidden) tip window, owned by a top-level window.
    bool Create(Window& owner);
    // A tool: a rectangle of a window's client area (an empty one means the whole window).
    void AddTool(Window& window, const Rect& rect, std::string text, int32_t toolId = 0);
    void RemoveTools(Window& window);
    void SetDelay(uint32_t milliseconds) { delay = milliseconds; }
    // Mouse messages of a window with tools (moves, presses, the wheel, leaving).
    void RelayEvent(const Message& message);
    // Hides the tip.
    void Pop();
    bool IsShown() const { return IsCreated() && IsVisible(); }
    bool IsWaiting() const { return waiting >= 0; }
    const std::string& GetShownText() const { return GetText(); }

protected:
    void OnTimer(uint32_t id) override;
    void OnPaint(Canvas& canvas) override;
    bool OnEraseBackground(Canvas&) override { return true; }

private:
    struct Tool {
        WindowId window = 0;
        Rect rect;
        std::string text;
        int32_t id = 0;
    };
    int FindTool(WindowId window, Point client) const;
    void ShowTip(int tool);

    std::vector<Tool> tools;
    uint32_t delay = 500;
    int current = -1;        // the tool under the mouse
    int waiting = -1;        // the tool whose delay runs
    bool suppressed = false; // a press hid the tip; it stays away until the mouse leaves the tool
    Point lastScreen;
};

} // namespace Platform
