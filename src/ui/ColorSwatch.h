// The colour swatch: a shading well with the colour inside it, reporting clicks to its parent at once;
// and the conversions of the colour texts of documents and panels ("%u" of 0xAARRGGBB) to and from
// the colour values of the swatch, the canvas and the colour chooser.
#pragma once

#include "platform/widgets/Static.h"

#include <cstdint>
#include <string>
#include <string_view>

// A colour text read as the unsigned 32-bit value it writes (0xAARRGGBB); text that is not a number
// reads as 0.
uint32_t ParseColorText(std::string_view text);
// "%u" of the value.
std::string FormatColorText(uint32_t argb);
// The red, green and blue of a colour value as the canvas and the colour chooser take them
// (0x00RRGGBB).
constexpr uint32_t ColorToRgb(uint32_t argb) { return argb & 0x00FFFFFFu; }
// A chosen colour (0x00RRGGBB) as the opaque value that rows report (0xFFRRGGBB).
constexpr uint32_t RgbToOpaqueColor(uint32_t rgb) { return 0xFF000000u | (rgb & 0x00FFFFFFu); }

class ColorSwatch : public Platform::Static {
public:
    ~ColorSwatch() override;

    // A visible swatch that reports clicks, with the colour (0xAARRGGBB; 0 is "no colour").
    bool Create(Platform::Window& parent, const Platform::Rect& rect, int32_t id, uint32_t colour);
    // Stores the colour and repaints.
    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return colour; }

    // The well's size and the part of it the colour fills.
    static constexpr int WellWidth = 86;
    static constexpr int WellHeight = 30;
    static constexpr Platform::Rect FillRect{5, 5, 81, 25};

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    void OnLButtonDown(const Platform::MouseEvent& e) override;

private:
    uint32_t colour = 0;
};
