// A decoded image in memory: 32-bit pixels 0xAARRGGBB (byte order B, G, R, A), top row first, with no
// padding between rows. The image readers decode into it, the texture loader and the 2D drawing layer
// start from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // the file carried an alpha channel
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

} // namespace Platform
