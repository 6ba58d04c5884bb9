// Pixel access and row views of Bitmap.
#include "platform/window/Bitmap.h"

#include <algorithm>
#include <utility>

namespace Platform {

// Wraps an Image with bounds-checked single-pixel access, while negative sizes count as 0.
// Out-of-range reads give 0 and out-of-range writes are dropped.
Bitmap::Bitmap(int width, int height, uint32_t fill) : image(std::max(width, 0), std::max(height, 0), fill) {}

Bitmap::Bitmap(Image pixels) : image(std::move(pixels)) {}

uint32_t Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return 0;
    }
    return image.At(x, y);
}

void Bitmap::SetPixel(int x, int y, uint32_t pixel) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
        image.At(x, y) = pixel;
    }
}

void Bitmap::Resize(int width, int height, uint32_t fill) {
    // The old pixels are replaced, so pointers taken earlier from Pixels or Row must not be used
    // again.
    image = Image(std::max(width, 0), std::max(height, 0), fill);
}

void Bitmap::Fill(uint32_t pixel) { std::fill(image.pixels.begin(), image.pixels.end(), pixel); }

} // namespace Platform
