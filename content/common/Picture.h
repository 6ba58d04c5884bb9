// A picture being painted by a generator: straight (not premultiplied) RGBA in floats 0..1, top row
// first. Generators paint in floats and quantise once, at the end, to the 32-bit image the writers take.
#pragma once

#include <cstddef> // before the image header, which uses size_t

#include "platform/decode/Image.h"

#include <cstdint>
#include <vector>

namespace Content {

struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

// An opaque colour from 0..255 channel values, the way colours are usually picked.
constexpr Rgba Rgb8(int r, int g, int b, int a = 255) {
    return Rgba{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
}

// Linear mix of all four channels: t = 0 gives a, t = 1 gives b.
Rgba Mix(const Rgba& a, const Rgba& b, float t);
// The colour with red, green and blue multiplied by k (alpha kept).
Rgba Scale(const Rgba& c, float k);
// Source over destination with straight alpha. Where the result is fully transparent the colour of
// the source is kept, so that filtering at the edge of a shape does not bleed black into it.
Rgba Over(const Rgba& src, const Rgba& dst);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float x);

class Picture {
public:
    Picture(int w, int h, Rgba fill = Rgba{});

    int Width() const { return width; }
    int Height() const { return height; }
    Rgba& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Coordinates taken modulo the size, for seamless work.
    const Rgba& Wrapped(int x, int y) const;

    // Each channel clamped to 0..1 and rounded to 8 bits; hasAlpha tells whether the alpha is kept
    // (it is forced opaque otherwise).
    Platform::Image ToImage(bool hasAlpha) const;

private:
    int width;
    int height;
    std::vector<Rgba> pixels;
};

} // namespace Content
