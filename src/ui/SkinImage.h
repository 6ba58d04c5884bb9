// A shading mask of the skin: a grey picture whose green byte says how much to darken (below 128) or
// lighten (above 128) the pixels it is laid over. Frames, wells and the slider track are masks, so
// that they look right over any part of the background texture.
#pragma once

#include "platform/window/Bitmap.h"

#include <cstdint>
#include <vector>

class SkinImage {
public:
    // Reads the bitmap resource once; a missing resource gives an empty mask (logged by the lookup).
    explicit SkinImage(int resourceId);
    // A mask from pixels already in memory (32-bit, rows top down).
    SkinImage(int resourceId, const Platform::Bitmap& pixels);

    int GetResourceId() const { return resourceId; }
    int Width() const { return width; }
    int Height() const { return height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    const uint32_t* GetPixels() const { return pixels.data(); }
    // The shade at a pixel of the mask: its green byte.
    int GetShade(int x, int y) const { return int(pixels[size_t(y) * size_t(width) + size_t(x)] >> 8) & 0xFF; }

private:
    int resourceId = 0;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// The colour channel c under a mask shade n: n below 128 scales it by n / 128 (64 halves it, 0 gives
// black); from 128 up, with m = n - 128, it becomes ((255 - m) * c >> 8) + 2m, at most 255.
constexpr int ShadeChannel(int c, int n) {
    if (n < 128) {
        return (c * n) >> 7;
    }
    int m = n - 128;
    int v = (((255 - m) * c) >> 8) + 2 * m;
    return v > 255 ? 255 : v;
}

// Applies the mask to the bitmap with its top-left corner at (x, y). Only the part of the mask that
// lies on the bitmap is applied. Written pixels are opaque.
void TintBitmap(Platform::Bitmap& target, const SkinImage& image, int x, int y);
