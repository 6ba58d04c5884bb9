// The borderless window the render device presents into while the walkthrough runs full screen. The
// viewport makes it once, hidden, and hands it to the device, which shows it over the whole screen when
// it goes full screen and hides it again when it leaves. While shown it hides the cursor and passes mouse
// and key input to the App as the viewport does. A system key (Alt, not AltGr, held with another key)
// leaves full screen and minimises the program; switching away from it is the focus loss the main window
// handles, which hears this window's activation as its own.
#pragma once

#include "platform/window/Window.h"

class RealtimeWin : public Platform::Window {
public:
    // Makes the hidden window, owned by the owner's top-level window; a failure ends the program with
    // "Error creating realtime window".
    void Create(Platform::Window* owner);

protected:
    void OnLButtonDown(const Platform::MouseEvent& event) override;
    void OnLButtonDoubleClick(const Platform::MouseEvent& event) override;
    void OnLButtonUp(const Platform::MouseEvent& event) override;
    void OnMButtonDown(const Platform::MouseEvent& event) override;
    void OnMButtonUp(const Platform::MouseEvent& event) override;
    void OnRButtonDown(const Platform::MouseEvent& event) override;
    void OnRButtonUp(const Platform::MouseEvent& event) override;
    void OnMouseMove(const Platform::MouseEvent& event) override;
    bool OnMouseWheel(int32_t delta, const Platform::MouseEvent& event) override;
    void OnKeyDown(const Platform::KeyEvent& event) override;
    void OnKeyUp(const Platform::KeyEvent& event) override;
    void OnActivate(bool active, Platform::WindowId other) override;
    bool OnSetCursor(Platform::WindowId under) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    void OnClose() override;

private:
    // Leaves full screen and minimises the program, as after a system key.
    void Minimize();
};
