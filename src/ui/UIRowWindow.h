// The window of a property panel's row group: a child window that paints the skin background (aligned
// to the main window) behind its controls, answers their colour requests with the skin, and hands the
// notifications of its controls back to them or to itself.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <string_view>

class UIControl;

class UIRowWindow : public Platform::Window {
public:
    // A visible child of the parent; the row's message (App::FatalError) when it cannot be made.
    bool CreateRow(Platform::Window& parent, const Platform::Rect& rect, int32_t id, const char* failure,
                   uint32_t style = 0);

protected:
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    bool OnControlColour(Platform::ControlColour& request) override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    // A notification of one of the row's own controls.
    virtual bool OnChildCommand(int32_t id, int32_t code) {
        (void)id;
        (void)code;
        return false;
    }
};

// Hands a notification back to the control whose window sent it, when that window is a control of the
// panel (a button row is its own button); true when the control took it.
bool ReflectCommand(Platform::WindowId source, int32_t code);
