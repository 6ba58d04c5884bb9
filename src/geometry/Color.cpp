/*
 * Converts between float channels and packed words with alpha in the top byte, then red, green and
 * blue. Channel and Byte handle one channel each way, and only Byte limits its range.
 */
#include "geometry/Color.h"

namespace {

constexpr float ByteToChannel = 0.003921569f; // 1 / 255

float Channel(std::uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) * ByteToChannel; }

std::uint32_t Byte(float channel) {
    float scaled = channel * 255.0f;
    // A channel below 0 packs to 0 rather than wrapping into the neighbouring bytes.
    if (!(scaled > 0.0f)) {
        // The negated test also catches NaN, whose conversion to an integer would be undefined.
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    // Truncates: 0.5 gives 127.5 and packs to 127.
    return static_cast<std::uint32_t>(scaled);
}

} // namespace

Color Color::FromArgb(std::uint32_t argb) {
    return Color(Channel(argb, 16), Channel(argb, 8), Channel(argb, 0), Channel(argb, 24));
}

std::uint32_t Color::ToArgb() const { return Byte(a) << 24 | Byte(r) << 16 | Byte(g) << 8 | Byte(b); }

void Color::Scale(float s) {
    r *= s;
    g *= s;
    b *= s;
    a *= s;
}

float Luminance(const Color& color) { return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b; }
