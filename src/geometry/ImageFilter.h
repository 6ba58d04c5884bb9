// Small operations on raw pixel arrays: bleeding opaque colours into the texels no surface covers, blurring and
// spreading alpha, and colour tables. 32-bit pixels are 0xAARRGGBB words, 16-bit ones A4R4G4B4.
#pragma once

#include "geometry/Rect.h"
#include "platform/window/BitmapFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Texels that nothing has lit yet hold this value (alpha 0, each colour 127); only all 32 bits match.
constexpr uint32_t BleedKeyColor = 0x007F7F7F;

// One destination pixel (row + column) from the 3 x 3 block of the source that the row offsets (previous,
// current, next, in pixels) and the columns (left, centre, right) name: the average colour of the block's pixels
// that are not the key, opaque; the key itself when all nine are the key.
void BleedColorKey(uint32_t* destination, const uint32_t* source, size_t row, size_t previousRow, size_t nextRow,
                   size_t column, size_t leftColumn, size_t rightColumn, uint32_t key);

// BleedColorKey over every pixel of the rectangle (right and bottom open) of images with the given row stride.
// Neighbours beyond its edges are those of the opposite edge when that axis wraps, else the pixel's own row or
// column.
void BleedColorKeyBorder(uint32_t* destination, const uint32_t* source, int stride, const Rect& rect, bool wrapX,
                         bool wrapY);
// BleedColorKey over the rectangle shrunk by one pixel on each side, where every neighbour lies inside it.
void BleedColorKeyInner(uint32_t* destination, const uint32_t* source, int stride, const Rect& rect);

// Which pixels a ring of bleeding writes: every pixel of the rectangle, or only the key pixels, so that what
// was lit keeps its own value (and a shadow its edge).
enum class BleedTexels { All, KeyOnly };

// One ring of bleeding over the rectangle of an image of stride x height pixels: every key pixel next to an
// opaque one takes their average, and (unless only key pixels are written) every other pixel the average of
// itself and its non-key neighbours. With wrap x the first column then repeats the last, with wrap y the first
// row the last, so the rectangle tiles. The scratch array (grown as needed) may be kept by a caller that bleeds
// many times.
void BleedColorKeyRect(uint32_t* pixels, int stride, int height, const Rect& rect, bool wrapX, bool wrapY,
                       std::vector<uint32_t>* scratch = nullptr, BleedTexels written = BleedTexels::All);

// Passes of the 3 x 3 kernel over the alpha of the inner pixels whose alpha is at least the threshold; colours,
// border pixels and pixels below the threshold keep their alpha.
void BlurAlpha32(uint32_t* pixels, int width, int height, int passes, int threshold);
// The same on the 4-bit alpha of A4R4G4B4 pixels (threshold 0 to 15); the low 12 bits stay.
void BlurAlpha16(uint16_t* pixels, int width, int height, int passes, int threshold);

// Per pass, every inner pixel whose alpha is at most the threshold sets the alpha of its eight neighbours to the
// value; each pass reads the result of the one before.
void SpreadAlpha(uint32_t* pixels, int width, int height, int passes, int threshold, uint8_t value);

// Every pixel becomes opaque with each colour byte looked up in the 256-entry table (the BMP writer's
// table, shared with the platform layer).
using Platform::ApplyColorTable;
