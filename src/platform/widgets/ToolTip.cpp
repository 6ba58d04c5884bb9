// Tool tips.
#include "platform/widgets/ToolTip.h"

#include "platform/font/Font.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"

namespace Platform {

namespace {
// Turns relayed mouse messages into a delayed tip. RelayEvent looks up the tool under the mouse
// and starts the show timer; OnTimer then calls ShowTip, which places the window and starts the
// hide timer, and Pop undoes either stage. The fields current and waiting are indexes into tools,
// with -1 for none. Create must come first, since events are ignored until the window exists.
constexpr uint32_t s_showTimer = 1;
constexpr uint32_t s_hideTimer = 2;
constexpr uint32_t s_visibleMs = 10000;
} // namespace

bool ToolTip::Create(Window& owner) {
    Window* top = owner.GetTopLevel();
    // The size is only a placeholder; ShowTip sets the real one before the window is shown.
    return CreateTopLevel(top ? top : &owner, {0, 0, 10, 10}, WindowStyle::Popup | WindowStyle::Tooltip);
}

void ToolTip::AddTool(Window& window, const Rect& rect, std::string text, int32_t toolId) {
    tools.push_back({window.GetId(), rect, std::move(text), toolId});
}

void ToolTip::RemoveTools(Window& window) {
    // Erasing shifts the indexes held in waiting and current, so both are reset around it.
    Pop();
    std::erase_if(tools, [&](const Tool& tool) { return tool.window == window.GetId(); });
    current = -1;
}

int ToolTip::FindTool(WindowId window, Point client) const {
    Window* w = Window::FromId(window);
    for (size_t i = 0; i < tools.size(); ++i) {
        const Tool& tool = tools[i];
        if (tool.window != window) {
            continue;
        }
        // An empty rectangle is resolved at each lookup, so such a tool follows its window's size.
        // Where tools overlap, the one added first wins.
        Rect rect = tool.rect.IsEmpty() && w ? w->GetClientRect() : tool.rect;
        if (rect.Contains(client)) {
            return int(i);
        }
    }
    return -1;
}

void ToolTip::Pop() {
    if (!IsCreated()) {
        return;
    }
    KillTimer(s_showTimer);
    KillTimer(s_hideTimer);
    // current is left alone on purpose: while the mouse stays on the same tool, RelayEvent returns
    // early and a tip that timed out does not come back.
    waiting = -1;
    if (IsVisible()) {
        Show(ShowMode::Hide);
    }
}

void ToolTip::RelayEvent(const Message& message) {
    if (!IsCreated()) {
        return;
    }
    switch (message.kind) {
    case MessageKind::MouseMove: {
        Window* w = Window::FromId(message.window);
        if (w) {
            // Updated even when the tool is unchanged, so the tip appears where the mouse came to
            // rest, not where it entered.
            lastScreen = w->ClientToScreen(message.point);
        }
        int tool = FindTool(message.window, message.point);
        if (tool == current) {
            return;
        }
        // Moving from one tool to the next while a tip shows swaps it at once.
        bool wasShown = IsShown();
        // Pop hides the window, so wasShown has to be read before it.
        Pop();
        current = tool;
        suppressed = false;
        if (tool < 0 || tools[size_t(tool)].text.empty()) {
            return;
        }
        if (wasShown) {
            ShowTip(tool);
        } else {
            waiting = tool;
            SetTimer(s_showTimer, delay);
        }
        return;
    }
    case MessageKind::LButtonDown:
    case MessageKind::RButtonDown:
    case MessageKind::MButtonDown:
    case MessageKind::MouseWheel:
        Pop();
        suppressed = true;
        return;
    case MessageKind::MouseLeave:
        Pop();
        current = -1;
        suppressed = false;
        return;
    default:
        return;
    }
}

void ToolTip::OnTimer(uint32_t id) {
    // Stopping the timer first makes each one fire once per SetTimer.
    KillTimer(id);
    if (id == s_showTimer && waiting >= 0 && !suppressed) {
        int tool = waiting;
        waiting = -1;
        ShowTip(tool);
    } else if (id == s_hideTimer) {
        Pop();
    }
}

void ToolTip::ShowTip(int tool) {
    if (tool < 0 || size_t(tool) >= tools.size()) {
        return;
    }
    const std::string& text = tools[size_t(tool)].text;
    SetText(text);
    Font* font = Theme::GetDialogFont();
    // Without a font the size is estimated at 8 pixels per byte and 13 high.
    Size size = font ? font->MeasureText(text) : Size{8 * int(text.size()), 13};
    Rect screen = GetScreenRect();
    // Below and right of the cursor, kept on the screen.
    Point at{lastScreen.x, lastScreen.y + 20};
    // The extra 10 and 6 are the margins that OnPaint takes off again as 5 and 3 on each side.
    Rect rect = Rect::FromSize(at, {size.width + 10, size.height + 6});
    if (rect.right > screen.right) {
        rect = rect.Offset(screen.right - rect.right, 0);
    }
    if (rect.bottom > screen.bottom) {
        // Flips the tip above the cursor, its bottom 4 pixels over it. With the cursor at 590, a
        // height of 19 and a screen bottom of 600, the tip moves from 610..629 to 567..586, clear
        // of the mouse.
        rect = rect.Offset(0, -(rect.Height() + 24));
    }
    Move(rect);
    Show(ShowMode::ShowNoActivate);
    Invalidate();
    SetTimer(s_hideTimer, s_visibleMs);
}

void ToolTip::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, Theme::TooltipBack);
    canvas.Draw3dRect(r, Theme::DarkShadow, Theme::DarkShadow);
    canvas.SetFont(Theme::GetDialogFont());
    canvas.SetBackMode(BackMode::Transparent);
    canvas.SetTextColour(Theme::Text);
    Rect textRect = r.Inflate(-5, -3);
    canvas.DrawText(GetText(), textRect, TextFormat::SingleLine | TextFormat::VCenter);
}

} // namespace Platform
