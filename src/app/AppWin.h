// The main window: the program's top-level frame. It hosts the View and its viewport, lays them out,
// paints the skin's background without flicker, keeps the App's active flag and the sizing state, and
// saves its placement when it closes. The menus, bars and the property panel take their places in the
// layout as they are added.
#pragma once

#include "app/core/App.h"
#include "platform/Bitmap.h"
#include "platform/Window.h"
#include "ui/Viewport.h"

#include <memory>

class Device;
class View;

class AppWin final : public Platform::Window, public Viewport::MainWindowLink, public App::FrameHost {
public:
    // The device the viewport makes goes into deviceOwner, which outlives the window.
    explicit AppWin(std::unique_ptr<Device>& deviceOwner);
    ~AppWin() override;

    // The program's main window while it exists, else null.
    static AppWin* Get();

    // Makes the window (hidden) with its View and viewport; false when the window or the view cannot
    // be made.
    bool CreateFrame();
    // Shows the window as the stored placement says, maximised when there is none.
    void ShowAtStoredPlacement();
    void Layout();

    View* GetView() const { return view; }
    Viewport* GetViewport() const { return viewport.get(); }
    // The client rectangle of the view (the viewport) inside the main window.
    Platform::Rect GetViewRect() const { return viewRect; }

    // Viewport::MainWindowLink
    bool IsSizingOrMoving() const override { return movingOrSizing; }
    void SelectViewTab(int32_t commandId) override { (void)commandId; }
    void UpdateUI() override;

    // App::FrameHost
    bool CanRunFrame() const override;
    bool RenderIfDirty() override;

    // The window's own caption, the product's full name.
    static constexpr int CaptionString = 1107;
    // The main window may not be dragged smaller than this.
    static constexpr int MinimumSize = 600;
    // The gap of skin background around every panel.
    static constexpr int PanelGap = 8;

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(Platform::Size size) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnActivate(bool active, Platform::WindowId other) override;
    void OnSetFocus(Platform::WindowId previous) override;
    void OnEnterSizeMove() override;
    void OnExitSizeMove() override;
    void OnCaptureChanged(Platform::WindowId holder) override;
    void OnClose() override;
    void OnSystemCommand(Platform::SystemCommand command) override;

private:
    void PaintBackground();
    void EndSizeMove();

    std::unique_ptr<Device>& deviceOwner;
    bool movingOrSizing = false;
    bool backgroundStale = true;
    Platform::Bitmap background;
    View* view = nullptr; // an engine object, owned by the App's table
    std::unique_ptr<Viewport> viewport;
    Platform::Rect viewRect;
};
