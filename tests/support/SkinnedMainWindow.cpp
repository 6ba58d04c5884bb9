// The skinned main window of the interface tests.
#include "SkinnedMainWindow.h"

#include "platform/window/TestDriver.h"
#include "ui/InterfaceText.h"

#include <cstdlib>

// Brings up the windowing, the skin, the interface font and the window in that order, and takes
// the last three down in reverse. A failure part way leaves none of them behind.
bool SkinnedMainWindow::Open(Platform::Window& main, const Platform::Rect& area) {
    Close();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!Platform::InitWindowing()) {
        return false;
    }
    skin = std::make_unique<UISkin>();
    font = Platform::Font::Create("MS Shell Dlg", 8);
    if (font == nullptr) {
        skin.reset();
        return false;
    }
    SetInterfaceFont(font.get());
    if (!main.CreateTopLevel(nullptr, area, Platform::WindowStyle::Popup | Platform::WindowStyle::Visible)) {
        Close();
        return false;
    }
    // Remembered only once it exists: when creation fails, Close finds no window and clears just
    // the font and the skin.
    window = &main;
    skin->SetMainWindow(window);
    return true;
}

void SkinnedMainWindow::Close() {
    if (window != nullptr) {
        skin->SetMainWindow(nullptr);
        window->Destroy();
        window = nullptr;
        Platform::TestDriver::Pump();
    }
    if (font != nullptr) {
        SetInterfaceFont(nullptr);
        font.reset();
    }
    skin.reset();
}
