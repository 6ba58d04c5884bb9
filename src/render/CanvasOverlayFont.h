// Overlay text drawn with the window layer's fonts straight into a frame held in processor memory: the
// software device's back buffer, or the frame the hardware device has read back.
#pragma once

#include "platform/font/Font.h"
#include "platform/window/Bitmap.h"
#include "render/OverlayFont.h"

#include <memory>

// Rows of a frame, from top up to but not including bottom; none while top >= bottom.
struct FrameRows {
    int32_t top = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return top >= bottom; }
    void Add(int32_t from, int32_t to);
};

class CanvasOverlayFont : public OverlayFont {
public:
    // With drawnRows, every text adds the rows it may have drawn on to it.
    CanvasOverlayFont(std::unique_ptr<Platform::Font> overlayFont, Platform::Bitmap& frame,
                      FrameRows* drawnRows = nullptr)
        : font(std::move(overlayFont)), target(frame), rows(drawnRows) {}

    // Draws only on the rows RowsOf(y) names, so that those are all a text can change.
    void DrawText(int32_t x, int32_t y, const char* text, uint32_t color) override;
    // The rows a text drawn at y may draw on: its cell from y down, with a cell's height to spare above and
    // below for accents and descenders that reach outside it. Empty without a font.
    FrameRows RowsOf(int32_t y) const;

private:
    std::unique_ptr<Platform::Font> font;
    Platform::Bitmap& target;
    FrameRows* rows;
};

// The font whose cell (ascent and descent) is at most the height in pixels, as large as that allows.
std::unique_ptr<Platform::Font> OpenFontOfHeight(const char* face, int32_t height);
