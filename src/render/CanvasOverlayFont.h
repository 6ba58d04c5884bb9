// Overlay text drawn with the window layer's fonts straight into a frame held in processor memory: the
// software device's back buffer, or the frame the hardware device has read back.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "render/OverlayFont.h"

#include <memory>

class CanvasOverlayFont : public OverlayFont {
public:
    CanvasOverlayFont(std::unique_ptr<Platform::Font> overlayFont, Platform::Bitmap& frame)
        : font(std::move(overlayFont)), target(frame) {}

    void DrawText(int32_t x, int32_t y, const char* text, uint32_t color) override;

private:
    std::unique_ptr<Platform::Font> font;
    Platform::Bitmap& target;
};

// The font whose cell (ascent and descent) is at most the height in pixels, as large as that allows.
std::unique_ptr<Platform::Font> OpenFontOfHeight(const char* face, int32_t height);
