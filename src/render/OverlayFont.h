// The font with which the device writes overlay text over a finished frame. The back ends make it from
// the window system's fonts; it draws unclipped at a pixel position of the render target.
#pragma once

#include <cstdint>

class OverlayFont {
public:
    virtual ~OverlayFont() = default;
    // colour is 0xAARRGGBB.
    virtual void DrawText(int32_t x, int32_t y, const char* text, uint32_t color) = 0;
};
