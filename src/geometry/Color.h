// A colour as four floats from 0 to 1, and its packing to and from the 32-bit 0xAARRGGBB words that documents,
// panels and vertices carry.
#pragma once

#include <cstdint>

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    static Color FromArgb(std::uint32_t argb);
    // Each channel times 255, truncated toward zero and limited to 0..255, so only a full 1.0 packs to 255.
    std::uint32_t ToArgb() const;
    // All four channels, alpha included, times s.
    void Scale(float s);

    bool operator==(const Color&) const = default;
};

// The perceived brightness of a colour: 0.3 r + 0.59 g + 0.11 b.
float Luminance(const Color& color);
