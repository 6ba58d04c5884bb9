// Row windows of the property panel.
#include "ui/UIRowWindow.h"

#include "core/App.h"
#include "ui/SkinControlsLocal.h"
#include "ui/UIControl.h"

// Child window that paints the skin behind its controls and routes commands: a notification goes
// first to the control that sent it, and reaches OnChildCommand when that control does not take
// it.
bool UIRowWindow::CreateRow(Platform::Window& parent, const Platform::Rect& rect, int32_t id, const char* failure,
                            uint32_t style) {
    if (!CreateChild(parent, rect, id, Platform::WindowStyle::Visible | style)) {
        App::Get().FatalError("%s", failure);
        return false;
    }
    return true;
}

bool UIRowWindow::OnEraseBackground(Platform::Canvas& canvas) {
    SkinControlsLocal::FillBackground(canvas, GetClientRect(), ClientToScreen(Platform::Point{}));
    return true;
}

bool UIRowWindow::OnControlColour(Platform::ControlColour& request) {
    const UISkin* skin = UISkin::Get();
    if (skin == nullptr || request.canvas == nullptr) {
        return false;
    }
    request.brush = skin->OnCtlColor(*request.canvas, Platform::Window::FromId(request.control), request.kind);
    return true;
}

bool UIRowWindow::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    // The id test keeps a notification that names this window as its source from being reflected
    // to itself.
    if (source != GetId() && ReflectCommand(source, code)) {
        return true;
    }
    return OnChildCommand(id, code);
}

bool ReflectCommand(Platform::WindowId source, int32_t code) {
    // A null pointer and a window that is no UIControl both give null here, so either returns
    // false.
    auto* control = dynamic_cast<UIControl*>(Platform::Window::FromId(source));
    return control != nullptr && control->OnReflectedCommand(code);
}
