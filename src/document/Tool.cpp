// The tool base: the camera drags on the middle and right buttons and on both buttons together, wheel
// zoom, arrow-key scrolling, the context menu of a right click, the mouse capture and the cursor.
#include "document/Tool.h"

#include "document/Scene.h"
#include "document/View.h"
#include "platform/window/Input.h"

namespace {

ToolWindow s_standInWindow;
ToolWindow* s_window = &s_standInWindow;

// A wheel line zooms like a vertical drag of this many pixels.
constexpr int32_t WheelLinePixels = 12;
// Arrow-key scrolling aims this far beyond the client edge.
constexpr int32_t KeyScrollReach = 100;

void RequestRedraw() {
    if (Scene* scene = Scene::Get()) {
        scene->SetRedraw();
    }
}

} // namespace

Rect ToolWindow::GetDeviceViewport() const {
    const View* view = View::Get();
    return view != nullptr ? view->GetClientRect() : Rect{};
}

Tool::~Tool() {
    if (Captured) {
        s_window->ReleaseCapture();
        Captured = false;
        RequestRedraw();
    }
}

void Tool::SetWindow(ToolWindow* window) { s_window = window != nullptr ? window : &s_standInWindow; }

ToolWindow& Tool::GetWindow() { return *s_window; }

void Tool::ShowCursor(int32_t index) { s_window->SetToolCursor(index); }

void Tool::BeginCapture() {
    if (Captured) {
        return;
    }
    s_window->SetCapture();
    DragStart = MousePos;
    Captured = true;
}

void Tool::EndCapture() {
    if (!Captured) {
        return;
    }
    s_window->ReleaseCapture();
    Captured = false;
    cameraCapture = false;
    RequestRedraw();
}

void Tool::SaveCamera() {
    if (!Captured) {
        BeginCapture();
        cameraCapture = true;
    }
    if (const View* view = View::Get()) {
        SavedEye = view->GetCurrentCamera().eye;
        SavedAt = view->GetCurrentCamera().at;
    }
}

void Tool::Update() {
    if (Captured) {
        RequestRedraw();
    }
    if (KeyScroll()) {
        const CursorPoint point = MousePos;
        OnMouseMove(&point);
    }
}

bool Tool::OnLButtonDown(const CursorPoint* point) {
    MousePos = *point;
    return CameraDrag != CameraDragKind::None;
}

bool Tool::OnLButtonUp(const CursorPoint* point) {
    MousePos = *point;
    return CameraDrag != CameraDragKind::None;
}

Tool::LeftRelease Tool::ReleaseLeftDrag(const CursorPoint* point) {
    MousePos = *point;
    if (CameraDrag != CameraDragKind::None) {
        return LeftRelease::CameraDrag;
    }
    if (!Captured) {
        return LeftRelease::NoCapture;
    }
    EndCapture();
    return LeftRelease::Ended;
}

bool Tool::OnMButtonDown(const CursorPoint* point) {
    MousePos = *point;
    const bool otherDrag = CameraDrag != CameraDragKind::None && CameraDrag != CameraDragKind::RightPressed;
    if (otherDrag || (Captured && CameraDrag == CameraDragKind::None)) {
        return false;
    }
    // A pending right press becomes the pan.
    SaveCamera();
    CameraDrag = CameraDragKind::Pan;
    ShowCursor(PanCursor);
    return true;
}

bool Tool::OnRButtonDown(const CursorPoint* point) {
    MousePos = *point;
    if (CameraDrag == CameraDragKind::RightPressed) {
        return true;
    }
    if (Captured || CameraDrag != CameraDragKind::None) {
        return false;
    }
    SaveCamera();
    CameraDrag = CameraDragKind::RightPressed;
    return true;
}

bool Tool::EndCameraDrag(const CursorPoint* point) {
    MousePos = *point;
    if (Captured && CameraDrag != CameraDragKind::None) {
        EndCapture();
        CameraDrag = CameraDragKind::None;
        SetCursor();
        return true;
    }
    if (!Captured && CameraDrag != CameraDragKind::None) {
        // The tool gave the capture up itself while the right button was still pending.
        CameraDrag = CameraDragKind::None;
        return true;
    }
    if (Captured && cameraCapture) {
        // Both buttons abandoned a pending right press: the capture it took must not outlive the
        // buttons, or the viewport would keep every mouse message.
        EndCapture();
        SetCursor();
        return true;
    }
    return !Captured;
}

bool Tool::OnMButtonUp(const CursorPoint* point) { return EndCameraDrag(point); }

bool Tool::OnRButtonUp(const CursorPoint* point) {
    const bool wasPending = CameraDrag == CameraDragKind::RightPressed;
    const bool handled = EndCameraDrag(point);
    if (!wasPending) {
        return handled;
    }
    if (!CanShowContextMenu()) {
        // The tool may treat the right click itself.
        return false;
    }
    s_window->ShowContextMenu(*point);
    SetCursor();
    return true;
}

bool Tool::OnMouseMove(const CursorPoint* point) {
    MousePos = *point;
    const CursorPoint p = *point;
    if (CameraDrag != CameraDragKind::Zoom && s_window->IsKeyDown(Platform::Key::LeftButton) &&
        s_window->IsKeyDown(Platform::Key::RightButton)) {
        if (CameraDrag == CameraDragKind::RightPressed) {
            CameraDrag = CameraDragKind::None;
        }
        // The tool abandons what either button was doing before the zoom takes them over.
        OnLButtonUp(&p);
        OnRButtonUp(&p);
        MousePos = p;
        if (CameraDrag == CameraDragKind::None && !Captured) {
            SaveCamera();
            CameraDrag = CameraDragKind::Zoom;
            ShowCursor(ZoomCursor);
        }
    }
    View* view = View::Get();
    switch (CameraDrag) {
    case CameraDragKind::None:
        return false;
    case CameraDragKind::Pan:
        if (view != nullptr) {
            view->PanByDrag(p, DragStart, SavedEye, SavedAt);
        }
        return true;
    case CameraDragKind::RightPressed:
        // No orbit in the top-down view: the press stays pending and its release still opens the menu.
        if (view == nullptr || view->IsTopDown()) {
            return true;
        }
        SaveCamera();
        CameraDrag = CameraDragKind::Orbit;
        ShowCursor(OrbitCursor);
        view->OrbitByDrag(p, DragStart, SavedEye);
        return true;
    case CameraDragKind::Orbit:
        if (view != nullptr) {
            view->OrbitByDrag(p, DragStart, SavedEye);
        }
        return true;
    case CameraDragKind::Zoom:
        if (view != nullptr) {
            view->ZoomByDrag(p, DragStart, SavedEye);
        }
        return true;
    }
    return false;
}

bool Tool::OnMouseWheel(int32_t lines) {
    View* view = View::Get();
    if (CameraDrag != CameraDragKind::None || view == nullptr) {
        return false;
    }
    SavedEye = view->GetCurrentCamera().eye;
    view->ZoomByWheel(lines * WheelLinePixels);
    return true;
}

bool Tool::SetScrollKey(int32_t key, bool down) {
    switch (key) {
    case Platform::Key::Left:
        ScrollLeft = down;
        return true;
    case Platform::Key::Right:
        ScrollRight = down;
        return true;
    case Platform::Key::Up:
        ScrollUp = down;
        return true;
    case Platform::Key::Down:
        ScrollDown = down;
        return true;
    default:
        return false;
    }
}

bool Tool::OnKeyDown(int32_t key) { return SetScrollKey(key, true); }

bool Tool::OnKeyUp(int32_t key) { return SetScrollKey(key, false); }

bool Tool::KeyScroll() {
    const Rect viewport = s_window->GetDeviceViewport();
    const int32_t w = viewport.GetWidth();
    const int32_t h = viewport.GetHeight();
    CursorPoint target{w / 2, h / 2};
    // On one axis the later test wins: right over left, down over up.
    if (ScrollLeft) {
        target.x = -KeyScrollReach;
    }
    if (ScrollRight) {
        target.x = w + KeyScrollReach;
    }
    if (ScrollUp) {
        target.y = -KeyScrollReach;
    }
    if (ScrollDown) {
        target.y = h + KeyScrollReach;
    }
    if (!ScrollLeft && !ScrollRight && !ScrollUp && !ScrollDown) {
        return false;
    }
    if (CameraDrag != CameraDragKind::None) {
        return true;
    }
    View* view = View::Get();
    return view != nullptr && view->EdgeScroll(target);
}
