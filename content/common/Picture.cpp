// Colour arithmetic and the float picture.
#include "common/Picture.h"

#include <cmath>

namespace Content {

// Mixes, scales and layers straight-alpha colours, and keeps a picture as one array of them, row
// after row. Mix, Scale and Over do not clamp, so values may lie outside 0..1 until ToImage limits
// them while packing.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Scale(const Rgba& c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

Rgba Over(const Rgba& src, const Rgba& dst) {
    float a = src.a + dst.a * (1.0f - src.a);
    if (a <= 0.0f) {
        return Rgba{src.r, src.g, src.b, 0.0f};
    }
    // The shares of the two colours add up to 1: source and destination alpha both 0.5 give a =
    // 0.75, ks = 2/3 and kd = 1/3.
    float ks = src.a / a;
    float kd = dst.a * (1.0f - src.a) / a;
    return Rgba{src.r * ks + dst.r * kd, src.g * ks + dst.g * kd, src.b * ks + dst.b * kd, a};
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float SmoothStep(float edge0, float edge1, float x) {
    // The edges must differ, as their distance is the divisor; with edge0 above edge1 the curve
    // falls instead of rising.
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

Picture::Picture(int w, int h, Rgba fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

const Rgba& Picture::Wrapped(int x, int y) const {
    x %= width;
    y %= height;
    return At(x < 0 ? x + width : x, y < 0 ? y + height : y);
}

static uint32_t Quantise(float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); }

Platform::Image Picture::ToImage(bool hasAlpha) const {
    Platform::Image image(width, height);
    image.hasAlpha = hasAlpha;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgba& c = pixels[i];
        uint32_t a = hasAlpha ? Quantise(c.a) : 255u;
        image.pixels[i] = (a << 24) | (Quantise(c.r) << 16) | (Quantise(c.g) << 8) | Quantise(c.b);
    }
    return image;
}

} // namespace Content
