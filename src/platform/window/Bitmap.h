// A 32-bit bitmap with direct pixel access: the drawing layer's off-screen buffer, the pixels of a window
// surface and the source of pattern brushes and cursors. It stores its pixels as a Platform::Image
// (0xAARRGGBB, top row first) and hands out views that walk the rows top-down or bottom-up.
#pragma once

#include "platform/decode/Image.h"
#include "platform/Rect.h"

#include <cstddef>
#include <cstdint>

namespace Platform {

// A colour without alpha, 0x00RRGGBB: the same layout as a pixel, so colours and pixels compare directly.
constexpr uint32_t MakeRgb(int red, int green, int blue) {
    return (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) | uint32_t(blue & 0xFF);
}
constexpr int RedOf(uint32_t colour) { return int(colour >> 16) & 0xFF; }
constexpr int GreenOf(uint32_t colour) { return int(colour >> 8) & 0xFF; }
constexpr int BlueOf(uint32_t colour) { return int(colour) & 0xFF; }
constexpr uint32_t RgbMask = 0x00FFFFFF;

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, uint32_t fill = 0);
    explicit Bitmap(Image image);

    int Width() const { return image.width; }
    int Height() const { return image.height; }
    Size GetSize() const { return {image.width, image.height}; }
    Rect GetBounds() const { return {0, 0, image.width, image.height}; }
    bool IsEmpty() const { return image.IsEmpty(); }

    uint32_t* Pixels() { return image.pixels.data(); }
    const uint32_t* Pixels() const { return image.pixels.data(); }
    uint32_t* Row(int y) { return Pixels() + size_t(y) * size_t(image.width); }
    const uint32_t* Row(int y) const { return Pixels() + size_t(y) * size_t(image.width); }
    // The pixel at (x, y), or 0 outside the bitmap.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t pixel);

    // Changes the size; the pixels become the fill value.
    void Resize(int width, int height, uint32_t fill = 0);
    void Fill(uint32_t pixel);

    const Image& GetImage() const { return image; }
    Image& GetImage() { return image; }

private:
    Image image;
};

} // namespace Platform
