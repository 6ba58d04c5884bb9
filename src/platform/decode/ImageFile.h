// Decoding image files from memory into a 32-bit `Image`: PNG and JPEG through their libraries, TGA,
// BMP and DDS by our own readers, and one entry point that picks the reader by the file's signature
// or, for TGA which has none, by its name. Every reader refuses a damaged file with a logged reason
// and leaves the image empty; none reads outside the bytes it is given.
#pragma once

#include "platform/decode/Image.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// No side of a decoded image may exceed this many pixels.
constexpr int MaxImageSide = 16384;

enum class ImageFileType { Unknown, Png, Jpeg, Tga, Bmp, Dds };

// The type a file name's extension names (".png", ".jpg" / ".jpeg", ".tga", ".bmp", ".dds", any case).
ImageFileType ImageFileTypeFromName(std::string_view name);

// The type the bytes' signature shows. TGA files are recognised only by the footer of version 2 files.
ImageFileType ImageFileTypeFromBytes(std::span<const uint8_t> data);

// Decodes by the signature, falling back on the name's extension; the name is also what the log shows.
// For a DDS file the image is its first face's top level.
bool DecodeImage(std::span<const uint8_t> data, std::string_view name, Image& out);

// The readers of single formats. Each returns false with a logged reason and an empty image on failure.
// `hasAlpha` is set when the file carries an alpha channel: PNG (alpha or transparency chunk), TGA
// (32-bit colours, unless the fourth byte is 0 throughout and the descriptor counts no alpha bits;
// 16-bit colours whose descriptor counts one), DDS formats with alpha and DXT1 images with transparent
// texels. BMP and JPEG pixels are always opaque.
bool DecodePng(std::span<const uint8_t> data, Image& out, const char* name = nullptr);
bool DecodeJpeg(std::span<const uint8_t> data, Image& out, const char* name = nullptr);
bool DecodeTga(std::span<const uint8_t> data, Image& out, const char* name = nullptr);
bool DecodeBmp(std::span<const uint8_t> data, Image& out, const char* name = nullptr);

// Which row of the pixels comes first.
enum class JpegRows { TopFirst, BottomFirst };

// Compresses a picture of rows of blue, green and red bytes, without padding, into a baseline JPEG
// (JFIF) at a quality of 1 (smallest) to 100 (best). False with the reason.
bool EncodeJpeg(std::span<const uint8_t> bgr, int width, int height, JpegRows order, int quality,
                std::vector<uint8_t>& out, std::string& reason);

} // namespace Platform
