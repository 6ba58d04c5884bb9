// A window opened as the skinned program's main window, for the tests that show bars, panels and dialogs
// in it: the windowing started (headless unless the test run names a video driver), the skin, the
// interface font, and the window made visible where asked and handed to the skin. A fixture opens it in
// SetUp and closes it in TearDown, before it clears the resources the skin was read from.
#pragma once

#include "platform/font/Font.h"
#include "platform/window/Window.h"
#include "ui/UISkin.h"

#include <memory>

class SkinnedMainWindow {
public:
    SkinnedMainWindow() = default;
    SkinnedMainWindow(const SkinnedMainWindow&) = delete;
    SkinnedMainWindow& operator=(const SkinnedMainWindow&) = delete;
    ~SkinnedMainWindow() { Close(); }

    // False when the windowing, the font or the window could not be made.
    bool Open(Platform::Window& window, const Platform::Rect& area);
    // The skin lets go of the window, which goes; then the font and the skin. Nothing when not open.
    void Close();

    UISkin* GetSkin() const { return skin.get(); }
    Platform::Font* GetFont() const { return font.get(); }

private:
    Platform::Window* window = nullptr;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<Platform::Font> font;
};
