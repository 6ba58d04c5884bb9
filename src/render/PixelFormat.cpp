/*
 * Translates single pixels between their stored layouts and 0xAARRGGBB words, and answers
 * questions about the formats. Reading widens narrow channels and writing cuts them down again, so
 * a colour written to a 16-bit format comes back only approximately. Unknown is harmless
 * throughout: it has 0 bytes, reads as 0 and writes nothing.
 */
#include "render/PixelFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int BytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8G8B8:
        return 3;
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::X8B8G8R8:
        return 4;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
        return 2;
    case PixelFormat::Unknown:
        break;
    }
    return 0;
}

// The X formats have the bits of a fourth channel but do not count: ReadPixel ignores what is
// stored there.
bool HasAlphaChannel(PixelFormat format) {
    return format == PixelFormat::A8R8G8B8 || format == PixelFormat::A1R5G5B5 || format == PixelFormat::A4R4G4B4 ||
           format == PixelFormat::A8B8G8R8;
}

namespace {

// Widens a channel of the given bit count to 8 bits by repeating its high bits.
uint32_t Widen(uint32_t value, int bits) {
    // Five bits 0x10 become 0x80, then 0x80 | 0x04 = 0x84. One repeat fills the byte only for
    // channels of at least 4 bits.
    uint32_t wide = value << (8 - bits);
    return wide | (wide >> bits);
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

} // namespace

uint32_t ReadPixel(PixelFormat format, const uint8_t* pixel) {
    uint32_t word = 0;
    uint16_t half = 0;
    switch (format) {
    case PixelFormat::R8G8B8:
        return Pack(0xFF, pixel[2], pixel[1], pixel[0]);
    case PixelFormat::A8R8G8B8:
        // Copied rather than read through a cast pointer, since the address need not be aligned
        // for a 32-bit word.
        std::memcpy(&word, pixel, 4);
        return word;
    case PixelFormat::X8R8G8B8:
        std::memcpy(&word, pixel, 4);
        return word | 0xFF000000u;
    case PixelFormat::A8B8G8R8:
        return Pack(pixel[3], pixel[0], pixel[1], pixel[2]);
    case PixelFormat::X8B8G8R8:
        return Pack(0xFF, pixel[0], pixel[1], pixel[2]);
    case PixelFormat::R5G6B5:
        std::memcpy(&half, pixel, 2);
        return Pack(0xFF, Widen(half >> 11, 5), Widen((half >> 5) & 0x3F, 6), Widen(half & 0x1F, 5));
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
        std::memcpy(&half, pixel, 2);
        // The || binds before the ?:, so X1R5G5B5 is opaque whatever its top bit holds, while
        // A1R5G5B5 gives 0xFF or 0 by that bit.
        return Pack(format == PixelFormat::X1R5G5B5 || (half & 0x8000) ? 0xFF : 0, Widen((half >> 10) & 0x1F, 5),
                    Widen((half >> 5) & 0x1F, 5), Widen(half & 0x1F, 5));
    case PixelFormat::A4R4G4B4:
        std::memcpy(&half, pixel, 2);
        return Pack(Widen(half >> 12, 4), Widen((half >> 8) & 0xF, 4), Widen((half >> 4) & 0xF, 4),
                    Widen(half & 0xF, 4));
    case PixelFormat::Unknown:
        break;
    }
    return 0;
}

void WritePixel(PixelFormat format, uint8_t* pixel, uint32_t argb) {
    uint32_t a = argb >> 24;
    uint32_t r = (argb >> 16) & 0xFF;
    uint32_t g = (argb >> 8) & 0xFF;
    uint32_t b = argb & 0xFF;
    uint16_t half = 0;
    switch (format) {
    case PixelFormat::R8G8B8:
        pixel[0] = uint8_t(b);
        pixel[1] = uint8_t(g);
        pixel[2] = uint8_t(r);
        return;
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
        // X8R8G8B8 keeps the given alpha in its unused byte; ReadPixel puts 0xFF over it.
        std::memcpy(pixel, &argb, 4);
        return;
    case PixelFormat::A8B8G8R8:
    case PixelFormat::X8B8G8R8:
        pixel[0] = uint8_t(r);
        pixel[1] = uint8_t(g);
        pixel[2] = uint8_t(b);
        pixel[3] = uint8_t(a);
        return;
    case PixelFormat::R5G6B5:
        // Red 0x80, green 0x40 and blue 0xC0 give 0x8000 | 0x0200 | 0x18 = 0x8218.
        half = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        break;
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
        // One bit of alpha remains, the highest: 0x80 and above store 1, anything lower 0.
        half = uint16_t(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case PixelFormat::A4R4G4B4:
        half = uint16_t(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    case PixelFormat::Unknown:
        return;
    }
    // Reached by the 16-bit formats only; the others have returned by now.
    std::memcpy(pixel, &half, 2);
}

std::string D3DFormatName(PixelFormat format) {
    switch (format) {
    case PixelFormat::R8G8B8:
        return "R8G8B8";
    case PixelFormat::A8R8G8B8:
        return "A R8 G8 B8";
    case PixelFormat::X8R8G8B8:
        return "X R8 G8 B8";
    case PixelFormat::R5G6B5:
        return "R5 G6 B5";
    case PixelFormat::A8B8G8R8:
        return "A B8 G8 R8";
    case PixelFormat::X8B8G8R8:
        return "X B8 G8 R8";
    default:
        break;
    }
    char number[16];
    // The number is the enumerator's own value, so X1R5G5B5 gives "5H". Eight digits, the "H" and
    // the terminator fit the buffer.
    std::snprintf(number, sizeof(number), "%XH", static_cast<unsigned>(format));
    return number;
}

// The count is in 32-bit words, not bytes; 0 writes nothing.
uint32_t FillDwords(uint32_t* destination, uint32_t value, size_t count) {
    std::fill(destination, destination + count, value);
    return value;
}
