// Encoders for the image files the program loads: TGA (32-bit with alpha), BMP (24-bit), JPEG and DDS
// (uncompressed A8R8G8B8, 2D and cube maps, with full mip chains), and PNG for the desktop's icons. Each gives the
// file's bytes, the same bytes for the same image on every build: no time stamps, no comments, no uninitialised
// padding.
#pragma once

#include <cstddef> // before the image header, which uses size_t

#include "platform/decode/Image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Content {

// Uncompressed true-colour TGA, 32 bits with 8 alpha bits, rows stored top row first. Every encoder
// gives an empty result for an empty image.
std::vector<uint8_t> EncodeTga(const Platform::Image& image);
// Uncompressed 8-bit grey TGA of the image's red channel, rows stored top row first: height images.
std::vector<uint8_t> EncodeGreyTga(const Platform::Image& image);
// Uncompressed 24-bit BMP (alpha dropped), rows bottom-up and padded to four bytes as the format wants.
std::vector<uint8_t> EncodeBmp(const Platform::Image& image);

// 8-bit RGBA PNG (alpha kept whatever hasAlpha says), without time or text chunks.
std::vector<uint8_t> EncodePng(const Platform::Image& image);

// Baseline JPEG (alpha dropped). Quality 1..100; the defaults use one fixed value so that the files
// do not change between builds.
constexpr int kJpegQuality = 90;
// Empty when the encoder fails (an empty image, or the library refuses).
std::vector<uint8_t> EncodeJpeg(const Platform::Image& image, int quality = kJpegQuality);

// The next mip level: each side halved (down to 1), each texel the rounded mean of the 2 x 2 (or
// 2 x 1) block it covers.
Platform::Image HalveImage(const Platform::Image& image);
// Level 0 and every smaller level down to 1 x 1.
std::vector<Platform::Image> MipChain(const Platform::Image& image);

// A 2D texture with its full mip chain.
std::vector<uint8_t> EncodeDds(const Platform::Image& image);

// Cube faces in the order +X, -X, +Y, -Y, +Z, -Z, each seen from the centre of the cube with the
// usual cube-map orientation; all six square and of one size. Empty when they are not.
using CubeFaces = std::array<Platform::Image, 6>;
std::vector<uint8_t> EncodeDdsCube(const CubeFaces& faces);

} // namespace Content
