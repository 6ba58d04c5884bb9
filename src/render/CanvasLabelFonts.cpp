/*
 * Measures and draws label text with fonts created once in the constructor. Both operations look
 * their font up by index and give up if it or the text is missing. Drawing goes through a
 * temporary bitmap, whose pixels then replace the whole target.
 */
#include "render/CanvasLabelFonts.h"

#include "platform/font/Font.h"
#include "platform/window/Canvas.h"

CanvasLabelFonts::CanvasLabelFonts() {
    for (auto& font : fonts) {
        font = Platform::Font::Create("Arial", PointSize);
    }
}

CanvasLabelFonts::~CanvasLabelFonts() = default;

Platform::Font* CanvasLabelFonts::GetFont(int32_t fontIndex) const {
    return fontIndex >= 0 && size_t(fontIndex) < fonts.size() ? fonts[size_t(fontIndex)].get() : nullptr;
}

bool CanvasLabelFonts::MeasureText(int32_t fontIndex, const char* text, int32_t& width, int32_t& height) {
    Platform::Font* font = GetFont(fontIndex);
    if (font == nullptr || text == nullptr) {
        return false;
    }
    Platform::Size size = font->MeasureText(text);
    // Written only on success; after false the caller's values are unchanged.
    width = size.width;
    height = size.height;
    return true;
}

void CanvasLabelFonts::DrawText(int32_t fontIndex, const char* text, Surface& target) {
    Platform::Font* font = GetFont(fontIndex);
    if (font == nullptr || text == nullptr || target.width <= 0 || target.height <= 0) {
        return;
    }
    Platform::Bitmap bitmap(target.width, target.height, 0xFF000000);
    {
        Platform::Canvas canvas(bitmap);
        canvas.SetFont(font);
        canvas.SetTextColour(0xFFFFFF);
        canvas.SetBackColour(0x000000);
        canvas.SetBackMode(Platform::BackMode::Transparent);
        canvas.TextOut({0, 0}, text);
    }
    for (int32_t y = 0; y < target.height; ++y) {
        for (int32_t x = 0; x < target.width; ++x) {
            // The top byte is forced to full for each pixel, whatever the canvas left there, so
            // the label is white on solid black.
            target.SetPixel(x, y, bitmap.GetPixel(x, y) | 0xFF000000u);
        }
    }
}
