// Pixel access and row views of Bitmap.
#include "platform/Bitmap.h"

#include <algorithm>
#include <utility>

namespace Platform {

// A negative width or height is clamped to zero, so a size of -5 by 3 asks for an image of 0 by 3.
Bitmap::Bitmap(int width, int height, uint32_t fill) : m_image(std::max(width, 0), std::max(height, 0), fill) {}

Bitmap::Bitmap(Image image) : m_image(std::move(image)) {}

// Outside the image the answer is 0, which a caller cannot tell from a stored pixel of 0.
uint32_t Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height) {
        return 0;
    }
    return m_image.At(x, y);
}

void Bitmap::SetPixel(int x, int y, uint32_t pixel) {
    if (x >= 0 && y >= 0 && x < m_image.width && y < m_image.height) {
        m_image.At(x, y) = pixel;
    }
}

BitmapView Bitmap::TopDown() { return {Pixels(), ptrdiff_t(m_image.width), m_image.width, m_image.height}; }

BitmapView Bitmap::BottomUp() {
    if (IsEmpty()) {
        return {};
    }
    // Starts at the last row and steps backwards: a 4 x 3 bitmap gives row 2 and a stride of -4.
    return {Row(m_image.height - 1), -ptrdiff_t(m_image.width), m_image.width, m_image.height};
}

// Nothing of the old picture is carried over; views must be taken again afterwards.
void Bitmap::Resize(int width, int height, uint32_t fill) {
    m_image = Image(std::max(width, 0), std::max(height, 0), fill);
}

void Bitmap::Fill(uint32_t pixel) { std::fill(m_image.pixels.begin(), m_image.pixels.end(), pixel); }

} // namespace Platform
