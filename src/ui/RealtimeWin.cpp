#include "ui/RealtimeWin.h"

#include "core/App.h"
#include "document/Scene.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "render/Device.h"
#include "ui/Viewport.h"

namespace {

CursorPoint ToCursorPoint(Platform::Point point) { return {point.x, point.y}; }

} // namespace

void RealtimeWin::Create(Platform::Window* owner) {
    using namespace Platform::WindowStyle;
    Platform::Window* top = owner != nullptr ? owner->GetTopLevel() : nullptr;
    if (!CreateTopLevel(top, {0, 0, 100, 100}, Popup)) {
        App::Get().FatalError("Error creating realtime window");
    }
    SetDesktopState(DesktopState::FullScreen);
}

void RealtimeWin::OnLButtonDown(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnLButtonDown(&point);
}

// A double click counts as a press.
void RealtimeWin::OnLButtonDoubleClick(const Platform::MouseEvent& event) { OnLButtonDown(event); }

void RealtimeWin::OnLButtonUp(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnLButtonUp(&point);
}

void RealtimeWin::OnMButtonDown(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnMButtonDown(&point);
}

void RealtimeWin::OnMButtonUp(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnMButtonUp(&point);
}

void RealtimeWin::OnRButtonDown(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnRButtonDown(&point);
}

void RealtimeWin::OnRButtonUp(const Platform::MouseEvent& event) {
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnRButtonUp(&point);
}

void RealtimeWin::OnMouseMove(const Platform::MouseEvent& event) {
    // Moves that come while another program is active would turn the view behind the user's back.
    if (!App::Get().IsAppActive()) {
        return;
    }
    const CursorPoint point = ToCursorPoint(event.point);
    App::Get().OnMouseMove(&point);
}

bool RealtimeWin::OnMouseWheel(int32_t delta, const Platform::MouseEvent&) {
    const int32_t steps = WheelSteps(Platform::GetWheelScrollLines(), delta);
    if (steps != 0) {
        App::Get().OnMouseWheel(steps);
    }
    return true;
}

void RealtimeWin::OnKeyDown(const Platform::KeyEvent& event) {
    // Alt held with another key is a system key. AltGr is not Alt: it types characters.
    if (event.key != Platform::Key::Alt && Platform::IsKeyDown(Platform::Key::Alt)) {
        App::Get().Log("RealtimeWin: Sys key %u pressed. Minimizing app", unsigned(event.key));
        Minimize();
        return;
    }
    App::Get().OnKeyDown(event.key);
}

void RealtimeWin::OnKeyUp(const Platform::KeyEvent& event) { App::Get().OnKeyUp(event.key); }

void RealtimeWin::OnActivate(bool active, Platform::WindowId other) {
    // The program is active while this window or its owner is: the owner hears this window's activation
    // as its own, and so learns when the user switches away from the full screen.
    if (Platform::Window* owner = GetOwner()) {
        owner->Send(Platform::MessageKind::Activate, active ? 1 : 0, 0, other);
    }
}

bool RealtimeWin::OnSetCursor(Platform::WindowId) {
    Platform::SetCursor(nullptr);
    return true;
}

// The device paints every pixel.
bool RealtimeWin::OnEraseBackground(Platform::Canvas&) { return true; }

void RealtimeWin::OnClose() {
    // The window stays; closing it ends the walkthrough.
    if (Scene* scene = Scene::Get(); scene != nullptr && scene->IsRealtime()) {
        scene->StopRealtime();
    }
}

void RealtimeWin::Minimize() {
    if (Device* device = Device::GetCurrent()) {
        device->SetFullscreen(false);
    }
    if (Platform::Window* owner = GetOwner()) {
        owner->Show(Platform::ShowMode::Minimize);
    }
}
