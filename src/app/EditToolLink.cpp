// The tools' window answers over the main window and its viewport, looked up at every call so that
// they hold nothing across the main window's life.
#include "app/EditToolLink.h"

#include "app/AppWin.h"
#include "core/App.h"
#include "document/Tool.h"
#include "edittools/EditToolClasses.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "render/Device.h"
#include "ui/RealtimeWin.h"
#include "ui/Viewport.h"

namespace {

// Carries the editing tools' requests to the main window's viewport: capture, cursor, context
// menu, drawing rectangles and pixel copies. A stateless object of static lifetime is handed to
// Tool by InstallEditTools, and its methods fetch the viewport through GetViewport when they need
// it. Points arrive in the viewport's client coordinates and are turned into screen coordinates
// where the receiver wants those. With no main window, commands that need the viewport do nothing
// and queries fall back to an empty or base-class answer.
class MainWindowToolWindow final : public ToolWindow {
public:
    void SetCapture() override {
        if (Viewport* viewport = GetViewport()) {
            viewport->SetCapture();
        }
    }
    // Needs no viewport, so capture can be let go even when the main window is already gone.
    void ReleaseCapture() override { Platform::Window::ReleaseCapture(); }
    void SetToolCursor(int32_t index) override {
        if (Viewport* viewport = GetViewport()) {
            viewport->SetToolCursor(App::Get().GetCursor(index));
        }
    }
    void ShowContextMenu(const CursorPoint& point) override {
        AppWin* window = AppWin::Get();
        Viewport* viewport = GetViewport();
        if (window != nullptr && viewport != nullptr) {
            window->ShowContextMenu(viewport->ClientToScreen(Platform::Point{point.x, point.y}));
        }
    }
    bool IsKeyDown(int32_t button) const override { return Platform::IsKeyDown(button); }
    bool IsKeyDownNow(int32_t key) const override { return Platform::IsKeyDownAsync(key); }
    void SetCursorPos(const CursorPoint& point) override {
        Viewport* viewport = GetViewport();
        if (viewport == nullptr) {
            return;
        }
        const Device* device = viewport->GetDevice();
        RealtimeWin* fullScreen = viewport->GetRealtimeWindow();
        // While the device is full screen and its window is visible, the point counts from that
        // window's client corner, not the viewport's. If any of these conditions fails, the
        // viewport places the cursor itself.
        if (device != nullptr && device->IsFullscreen() && fullScreen != nullptr && fullScreen->IsVisible()) {
            Platform::SetCursorPos(fullScreen->ClientToScreen(Platform::Point{point.x, point.y}));
        } else {
            viewport->SetCursorPos(point);
        }
    }
    CursorPoint WrapCursor(const CursorPoint& point) override {
        CursorPoint moved = point;
        Viewport* viewport = GetViewport();
        return viewport != nullptr ? viewport->WrapCursor(moved) : CursorPoint{};
    }
    Rect GetDeviceViewport() const override {
        const Viewport* viewport = GetViewport();
        if (viewport == nullptr || viewport->GetDevice() == nullptr) {
            return ToolWindow::GetDeviceViewport();
        }
        return viewport->GetDevice()->GetViewportRect();
    }

    Rect GetClientRect() const override {
        const Viewport* viewport = GetViewport();
        if (viewport == nullptr) {
            return {};
        }
        const Platform::Rect client = viewport->GetClientRect();
        return {client.left, client.top, client.right, client.bottom};
    }
    // Here area is the source on the viewport and x, y the top left corner in the bitmap;
    // WriteSurface reverses these roles.
    void ReadSurface(const Rect& area, Platform::Bitmap& into, int32_t x, int32_t y) override {
        if (Viewport* viewport = GetViewport()) {
            const Platform::Canvas surface(*viewport);
            Platform::Canvas(into).Copy({x, y}, surface, ToPlatform(area));
        }
    }
    void WriteSurface(const Rect& area, const Platform::Bitmap& from, int32_t x, int32_t y) override {
        if (Viewport* viewport = GetViewport()) {
            // The source rectangle takes its size from area, so nothing is stretched: an area from
            // 10,20 to 50,60 with x = 5 and y = 5 copies the bitmap's 5,5 to 45,45 onto 10,20.
            Platform::Canvas(*viewport).Copy({area.left, area.top}, from,
                                             Platform::Rect{x, y, x + area.GetWidth(), y + area.GetHeight()});
        }
    }
    void FillSurface(const Rect& area, uint32_t colour) override {
        if (Viewport* viewport = GetViewport()) {
            Platform::Canvas(*viewport).FillSolid(ToPlatform(area), colour);
        }
    }

private:
    static Platform::Rect ToPlatform(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
    // Null without a main window, so callers test the result before use.
    static Viewport* GetViewport() { return AppWin::Get() != nullptr ? AppWin::Get()->GetViewport() : nullptr; }
};

// Tool is given this object's address, so it has to have static storage.
MainWindowToolWindow s_toolWindow;

} // namespace

void InstallEditTools() {
    RegisterEditToolClasses();
    Tool::SetWindow(&s_toolWindow);
}
