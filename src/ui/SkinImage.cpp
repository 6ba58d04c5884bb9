// Shading masks and the tint that applies them.
#include "ui/SkinImage.h"

#include "ui/SkinBitmap.h"

#include <algorithm>

SkinImage::SkinImage(int id) : resourceId(id) {
    // The mask is read through a temporary skin bitmap, which goes once its pixels are copied.
    SkinBitmap source(id, {}, 0);
    // An empty source leaves width and height at 0, and TintBitmap then has no pixels to visit.
    if (!source.IsEmpty()) {
        pixels.assign(source.Pixels(), source.Pixels() + size_t(source.Width()) * size_t(source.Height()));
        width = source.Width();
        height = source.Height();
    }
}

SkinImage::SkinImage(int id, const Platform::Bitmap& bitmap)
    : resourceId(id), pixels(bitmap.GetImage().pixels), width(bitmap.Width()), height(bitmap.Height()) {}

void TintBitmap(Platform::Bitmap& target, const SkinImage& image, int x, int y) {
    // Clips the mask to the target: a mask 10 wide at x = -3 covers target columns 0 to 6 and is
    // read from its column 3 on.
    int x0 = std::max(x, 0);
    int y0 = std::max(y, 0);
    int x1 = std::min(x + image.Width(), target.Width());
    int y1 = std::min(y + image.Height(), target.Height());
    for (int ty = y0; ty < y1; ++ty) {
        uint32_t* row = target.Row(ty);
        for (int tx = x0; tx < x1; ++tx) {
            int n = image.GetShade(tx - x, ty - y);
            uint32_t c = row[tx];
            // A channel of 200 becomes 100 under shade 64; under shade 192 it comes to 149 + 128 =
            // 277 and is held at 255.
            row[tx] = 0xFF000000 | uint32_t(ShadeChannel(int(c >> 16) & 0xFF, n)) << 16 |
                      uint32_t(ShadeChannel(int(c >> 8) & 0xFF, n)) << 8 | uint32_t(ShadeChannel(int(c) & 0xFF, n));
        }
    }
}
