// Pixel formats of textures, surfaces and display modes, and the reading and writing of single pixels
// as 0xAARRGGBB words. Formats without alpha read as opaque.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PixelFormat : int32_t {
    Unknown,
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
    A8B8G8R8,
    X8B8G8R8,
};

// Bytes of one pixel; 0 for Unknown.
int BytesPerPixel(PixelFormat format);
bool HasAlphaChannel(PixelFormat format);

// The name of a display format for the log: the alpha or unused channel as "A" or "X" alone, then the
// colour channels with their bits ("X R8 G8 B8"); the packed 24-bit format is "R8G8B8", a format that
// is not a display format its number in hexadecimal with "H".
std::string D3DFormatName(PixelFormat format);

// Writes count copies of the 32-bit value (a clear colour, a pixel word) and returns the value.
uint32_t FillDwords(uint32_t* destination, uint32_t value, size_t count);

// One pixel at the address, as 0xAARRGGBB; channels narrower than 8 bits are widened by repeating their
// high bits, so that full intensity stays 0xFF.
uint32_t ReadPixel(PixelFormat format, const uint8_t* pixel);
// Stores the 0xAARRGGBB word at the address, dropping the low bits of narrow channels.
void WritePixel(PixelFormat format, uint8_t* pixel, uint32_t argb);
