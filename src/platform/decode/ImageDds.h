// DDS files: 2D textures and cube maps with their mip levels, uncompressed (the RGB layouts the pixel
// masks describe) or block-compressed (DXT1, DXT3, DXT5). The surfaces are kept as the file stores
// them, so that a texture can take compressed blocks as they are, and any surface can be expanded to
// a 32-bit image.
#pragma once

#include "platform/decode/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Platform {

enum class DdsFormat { A8R8G8B8, X8R8G8B8, R8G8B8, A4R4G4B4, R5G6B5, A1R5G5B5, X1R5G5B5, Dxt1, Dxt3, Dxt5 };

bool IsBlockCompressed(DdsFormat format);
// Bytes of one surface of that size: 4 x 4 blocks of 8 or 16 bytes, or rows of whole pixels.
size_t DdsSurfaceBytes(DdsFormat format, int width, int height);

struct DdsSurface {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes; // blocks or pixels in file order, top row first, rows unpadded
};

struct DdsImage {
    DdsFormat format = DdsFormat::A8R8G8B8;
    int width = 0;  // of level 0
    int height = 0; // of level 0
    int levelCount = 0;
    int faceCount = 0;                // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
    std::vector<DdsSurface> surfaces; // face by face, each face's levels from the largest

    bool IsCube() const { return faceCount == 6; }
    // The format has an alpha channel. DXT1 has none, though its blocks may make texels transparent;
    // Decompress sets the image's `hasAlpha` when they do.
    bool HasAlpha() const;
    // Null when the face or the level does not exist.
    const DdsSurface* GetSurface(int face, int level) const;
    // Expands one surface to 0xAARRGGBB pixels; false for a face or level that does not exist.
    bool Decompress(int face, int level, Image& out) const;
};

// Reads the whole file; false with a logged reason for a damaged or unsupported one (volume
// textures, partial cube maps, extended headers, pixel layouts outside DdsFormat).
bool ReadDds(std::span<const uint8_t> data, DdsImage& out, const char* name = nullptr);

// The top level of the first face as an image.
bool DecodeDds(std::span<const uint8_t> data, Image& out, const char* name = nullptr);

} // namespace Platform
