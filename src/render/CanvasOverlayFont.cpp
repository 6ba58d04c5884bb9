// Overlay text through the canvas.
#include "render/CanvasOverlayFont.h"

#include "platform/Canvas.h"

#include <string>

void CanvasOverlayFont::DrawText(int32_t x, int32_t y, const char* text, uint32_t color) {
    if (text == nullptr || target.IsEmpty()) {
        return;
    }
    Platform::Canvas canvas(target);
    canvas.SetFont(font.get());
    canvas.SetTextColour(color & Platform::RgbMask);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.TextOut({x, y}, text);
}

std::unique_ptr<Platform::Font> OpenFontOfHeight(const char* face, int32_t height) {
    const std::string path = Platform::Font::FindFontFile(face);
    if (path.empty() || height <= 0) {
        return nullptr;
    }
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
