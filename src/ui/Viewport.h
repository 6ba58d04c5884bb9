// The viewport: the child window that shows the 3D view and owns the render device. It makes the device
// when it is created, hands every mouse and key message to the App's active controls, renders a frame
// when something asked for a redraw, and resets the device after it was lost. The View reaches it only
// through the ViewWindow interface, which the viewport's link supplies.
#pragma once

#include "core/Forward.h"
#include "document/ViewHost.h"
#include "platform/Forward.h"
#include "platform/window/Window.h"
#include "render/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RealtimeWin;

class Viewport : public Platform::Window {
public:
    // The window the main window asks for while it is in a sizing or moving loop, and the view-tab and
    // bar refresh that the bars will answer; any may stay empty.
    struct MainWindowLink {
        virtual ~MainWindowLink() = default;
        virtual bool IsSizingOrMoving() const = 0;
        virtual void SelectViewTab(int32_t commandId) = 0;
        virtual void UpdateUI() = 0;
        // Asks for the walkthrough's settings before it starts; true to start it.
        virtual bool ShowRealtimeSettings() { return false; }
        // Opens a file dropped on the view as the garden, as a document handed to the program is opened.
        virtual void OpenDroppedFile(const std::string& path) { (void)path; }
    };

    // Creates the window inside the parent at the rectangle, the hidden full-screen window beside it and
    // the render device into deviceOwner (which outlives the window): the hardware device unless the App's
    // "software" switch is on or it cannot be made, else the software device. A window or device that
    // cannot be made ends the program.
    // The device is made at once from the back ends the program hands in (hardware unless software is forced).
    Viewport(Platform::Window& parent, const Platform::Rect& rect, const DeviceFactories& factories,
             std::unique_ptr<Device>& deviceOwner);
    ~Viewport() override;

    // The document whose Render draws the scene, and what the view asks of it. Borrowed; null for none.
    void SetScene(Control* scene, ViewDocument* document);
    void SetMainWindowLink(MainWindowLink* link) { mainWindow = link; }

    // The View's side of the viewport.
    ViewWindow& GetViewWindow();

    // Renders one frame when a redraw was asked for, at most once per frame counter value and not while
    // the device is lost; true when it rendered.
    bool RenderIfDirty();
    // Renders the scene with the camera matrices and presents it.
    void RenderView(const Transform& viewTransform, const Matrix& projection);
    // Resets a lost device once the window system allows it.
    virtual void OnDeviceCheck();

    // Cursor and capture for the tools, in client coordinates of the viewport.
    Platform::Rect GetClientRectAtLeast8() const;
    CursorPoint GetCursorPos() const;
    void SetCursorPos(const CursorPoint& point);
    CursorPoint WrapCursor(CursorPoint& point);
    const Platform::Cursor* SetToolCursor(const Platform::Cursor* cursor);

    Device* GetDevice() const { return device; }
    // The window the device presents into while full screen.
    RealtimeWin* GetRealtimeWindow() const { return realtimeWindow.get(); }
    bool IsRealtime() const;

    // Every part of the program that changes what the view shows sets it; a completed render clears it.
    bool redrawRequested = true;

protected:
    void OnLButtonDown(const Platform::MouseEvent& event) override;
    void OnLButtonUp(const Platform::MouseEvent& event) override;
    void OnMButtonDown(const Platform::MouseEvent& event) override;
    void OnMButtonUp(const Platform::MouseEvent& event) override;
    void OnRButtonDown(const Platform::MouseEvent& event) override;
    void OnRButtonUp(const Platform::MouseEvent& event) override;
    void OnMouseMove(const Platform::MouseEvent& event) override;
    bool OnMouseWheel(int32_t delta, const Platform::MouseEvent& event) override;
    void OnKeyDown(const Platform::KeyEvent& event) override;
    void OnKeyUp(const Platform::KeyEvent& event) override;
    void OnSize(Platform::Size size) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnSetCursor(Platform::WindowId under) override;
    void OnClose() override;
    // The first of the files dropped on the view opens as the garden while the walkthrough is not running.
    void OnDropFiles(const std::vector<std::string>& paths) override;

private:
    // Paints and shows what else of the main window waits, before a slow device step.
    void ShowWaitingPaints();
    class ViewLink;

    bool IsSizingOrMoving() const { return mainWindow != nullptr && mainWindow->IsSizingOrMoving(); }
    void CreateDevice(const DeviceFactories& factories, std::unique_ptr<Device>& deviceOwner);

    const Platform::Cursor* cursor = nullptr;
    int32_t lastRenderedFrame = -1;
    // The frame time of the last render, and whether the device may still keep room for the next frames.
    uint32_t lastRenderTime = 0;
    bool roomKept = false;
    Device* device = nullptr;
    Control* scene = nullptr;
    ViewDocument* document = nullptr;
    MainWindowLink* mainWindow = nullptr;
    std::unique_ptr<ViewLink> viewLink;
    std::unique_ptr<RealtimeWin> realtimeWindow;
};

// The wheel notches of a wheel message as the tools get them: lines per notch times the delta over one
// notch, truncated; ten per notch when the system scrolls a page per notch. 0 passes nothing on.
int32_t WheelSteps(int32_t scrollLines, int32_t delta);
