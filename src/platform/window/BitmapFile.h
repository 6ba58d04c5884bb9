// Bitmaps to and from BMP files and frames: the preview bitmaps of the art browser, the printed frame and
// screenshots. A bitmap here is the drawing layer's 32-bit Bitmap; files hold 24-bit pixels (the codec is
// ImageBmp.h and DecodeBmp in ImageFile.h).
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/window/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

// A 24- or 32-bit uncompressed BMP file (the path may use backslashes); null when the file is missing, is not
// such a BMP or is shorter than its headers say.
std::unique_ptr<Bitmap> LoadBitmapFile(const std::string& path);

// Writes the bitmap as a 24-bit BMP file, each colour byte first looked up in the 256-entry table when one is
// given. An existing file is replaced only once the new one is complete. Logs "Error writing %s" and returns
// false on any failure.
bool SaveBitmapFile(const std::string& path, const Bitmap& bitmap, const uint8_t* table = nullptr);

// An opaque bitmap of the frame's pixels (32-bit, stride in pixels, top row first). The frame's first row
// becomes the bitmap's bottom row, as a bottom-up bitmap stores it; with flip the frame's rows keep their order.
// Null for an empty frame.
std::unique_ptr<Bitmap> RenderTargetToDib(const uint32_t* pixels, int stride, int width, int height, bool flip);

// Draws the source rectangle of the bitmap at (x, y), leaving the pixels of the transparent colour (0x00RRGGBB)
// unpainted.
void TransparentBlt(Canvas& destination, const Bitmap& bitmap, int x, int y, const Rect& source,
                    uint32_t transparentColour);

// Every pixel becomes opaque with each colour byte looked up in the 256-entry table. The stride is in pixels.
void ApplyColorTable(uint32_t* pixels, int stride, int width, int height, const uint8_t* table);

} // namespace Platform
