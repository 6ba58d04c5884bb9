// Overlay text through the canvas.
#include "render/CanvasOverlayFont.h"

#include "platform/window/Canvas.h"

#include <algorithm>
#include <string>

void CanvasOverlayFont::DrawText(int32_t x, int32_t y, const char* text, uint32_t color) {
    if (text == nullptr || target.IsEmpty()) {
        return;
    }
    const FrameRows drawn = RowsOf(y);
    Platform::Canvas canvas(target);
    // Clipping to the same rows that are recorded below ensures that no text lands outside the
    // range the frame knows about.
    canvas.IntersectClip({0, drawn.top, target.Width(), drawn.bottom});
    canvas.SetFont(font.get());
    canvas.SetTextColour(color & Platform::RgbMask);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.TextOut({x, y}, text);
    if (rows != nullptr) {
        rows->Add(drawn.top, drawn.bottom);
    }
}

FrameRows CanvasOverlayFont::RowsOf(int32_t y) const {
    if (font == nullptr) {
        return {};
    }
    const int32_t cell = std::max(1, font->GetMetrics().height);
    // Leaves one cell above the text and one below: a height of 16 at y = 100 gives rows 84 to
    // 132.
    return {y - cell, y + 2 * cell};
}

void FrameRows::Add(int32_t from, int32_t to) {
    if (from >= to) {
        return;
    }
    // An empty range has no bounds worth merging, so the first rows replace it.
    if (IsEmpty()) {
        top = from;
        bottom = to;
        return;
    }
    // One range covers everything, gaps included: 10 to 20 and 50 to 60 become 10 to 60.
    top = std::min(top, from);
    bottom = std::max(bottom, to);
}

std::unique_ptr<Platform::Font> OpenFontOfHeight(const char* face, int32_t height) {
    const std::string path = Platform::Font::FindFontFile(face);
    if (path.empty() || height <= 0) {
        return nullptr;
    }
    // A font's cell can be taller than its em size, so the em shrinks until the cell fits. If 16
    // gives 19 rows, 15 is tried next; an em of 1 is accepted at any height.
    for (int32_t em = height; em > 0; --em) {
        std::unique_ptr<Platform::Font> font = Platform::Font::CreateFromFile(path, em);
        if (font == nullptr) {
            return nullptr;
        }
        if (font->GetMetrics().height <= height || em == 1) {
            return font;
        }
    }
    return nullptr;
}
