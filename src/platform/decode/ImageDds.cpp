// Our DDS reader and the expansion of its surfaces, block-compressed ones included, to 32-bit pixels.
#include "platform/decode/ImageDds.h"

#include "platform/decode/DecodeLocal.h"
#include "platform/decode/ImageFile.h"

#include <algorithm>

namespace Platform {

namespace {

// This block holds its own size, 32, in its first field, and ReadDds checks it.
struct DdsPixelFormat {
    uint32_t size;
    uint32_t flags;
    uint32_t fourCC;
    uint32_t rgbBitCount;
    uint32_t rMask;
    uint32_t gMask;
    uint32_t bMask;
    uint32_t aMask;
};
// All fields are 32 bits wide or arrays of such, so the struct has no gaps and needs no packing.
// It includes the four magic bytes, which the `size` field does not count: 128 bytes here against
// 124 in the file.
struct DdsHeader {
    uint32_t magic;
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    DdsPixelFormat pixelFormat;
    uint32_t caps;
    uint32_t caps2;
    uint32_t caps3;
    uint32_t caps4;
    uint32_t reserved2;
};
static_assert(sizeof(DdsPixelFormat) == 32);
static_assert(sizeof(DdsHeader) == 128);

// The first character goes into the lowest byte, which matches four characters read from the file
// as a little-endian word. The casts through uint8_t keep a negative char from setting the higher
// bits.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t DdsMagic = FourCC('D', 'D', 'S', ' ');
constexpr uint32_t DdsHeaderSize = 124;
constexpr uint32_t DdsFlagMipMapCount = 0x20000;
constexpr uint32_t DdsPixelAlpha = 0x1;
constexpr uint32_t DdsPixelFourCC = 0x4;
constexpr uint32_t DdsPixelRgb = 0x40;
constexpr uint32_t DdsCaps2Cube = 0x200;
constexpr uint32_t DdsCaps2AllFaces = 0xFC00;
constexpr uint32_t DdsCaps2Volume = 0x200000;

constexpr const char* Func = "ReadDds";

struct MaskedFormat {
    DdsFormat format;
    uint32_t bits;
    uint32_t r, g, b, a; // a is 0 for the formats without alpha
};

// A layout must match in bit count and in all four masks. Some pairs, such as A1R5G5B5 and
// X1R5G5B5, differ in the alpha mask alone.
constexpr MaskedFormat MaskedFormats[] = {
    {DdsFormat::A8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {DdsFormat::X8R8G8B8, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {DdsFormat::R8G8B8, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {DdsFormat::A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {DdsFormat::R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
    {DdsFormat::A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {DdsFormat::X1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0},
};

// A four-character code takes precedence over the masks: when its flag is set the masks are not
// looked at, even if the code is unknown. On false `format` is left unchanged.
bool FormatFromPixelFormat(const DdsPixelFormat& pf, DdsFormat& format) {
    if (pf.flags & DdsPixelFourCC) {
        switch (pf.fourCC) {
        case FourCC('D', 'X', 'T', '1'):
            format = DdsFormat::Dxt1;
            return true;
        case FourCC('D', 'X', 'T', '3'):
            format = DdsFormat::Dxt3;
            return true;
        case FourCC('D', 'X', 'T', '5'):
            format = DdsFormat::Dxt5;
            return true;
        default:
            return false;
        }
    }
    if (!(pf.flags & DdsPixelRgb)) {
        return false;
    }
    // The alpha mask counts only when the flag announces it. A 32-bit file with mask FF000000 but
    // no alpha flag is therefore read as X8R8G8B8 and comes out opaque.
    uint32_t alphaMask = (pf.flags & DdsPixelAlpha) ? pf.aMask : 0;
    for (const MaskedFormat& m : MaskedFormats) {
        if (m.bits == pf.rgbBitCount && m.r == pf.rMask && m.g == pf.gMask && m.b == pf.bMask && m.a == alphaMask) {
            format = m.format;
            return true;
        }
    }
    return false;
}

// The default stands for the 16-bit layouts. It would also answer 2 for the block-compressed
// formats, so callers must sort those out with IsBlockCompressed first.
int BytesPerPixel(DdsFormat format) {
    switch (format) {
    case DdsFormat::A8R8G8B8:
    case DdsFormat::X8R8G8B8:
        return 4;
    case DdsFormat::R8G8B8:
        return 3;
    default:
        return 2;
    }
}

// Multiplying by 17 repeats the four bits in both halves of the byte: 8 becomes 0x88 and 15
// becomes 255.
uint32_t Expand4(uint32_t v) { return v * 17; }
// The top bits are repeated in the freed low ones, so that the range reaches both ends: 0 stays 0,
// 16 becomes 128 | 4 = 132 and 31 becomes 248 | 7 = 255. Expand6 does the same with two bits.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// The red part is not masked, so `v` must not exceed 16 bits. The alpha byte of the result is 0
// and callers set it.
uint32_t Rgb565(uint32_t v) { return Expand5(v >> 11) << 16 | Expand6((v >> 5) & 63) << 8 | Expand5(v & 31); }

uint32_t PixelFromBytes(DdsFormat format, const uint8_t* p) {
    // Reading two bytes up front is within the pixel for each layout, as the smallest takes two.
    uint32_t v16 = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    switch (format) {
    case DdsFormat::A8R8G8B8:
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    case DdsFormat::X8R8G8B8:
    case DdsFormat::R8G8B8:
        return 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case DdsFormat::A4R4G4B4:
        return Expand4(v16 >> 12) << 24 | Expand4((v16 >> 8) & 15) << 16 | Expand4((v16 >> 4) & 15) << 8 |
               Expand4(v16 & 15);
    case DdsFormat::R5G6B5:
        return 0xFF000000u | Rgb565(v16);
    case DdsFormat::A1R5G5B5:
    case DdsFormat::X1R5G5B5: {
        // One bit of alpha becomes fully opaque or fully transparent; for X1R5G5B5 the top bit is
        // ignored.
        uint32_t a = format == DdsFormat::X1R5G5B5 || (v16 & 0x8000) ? 0xFFu : 0u;
        return a << 24 | Expand5((v16 >> 10) & 31) << 16 | Expand5((v16 >> 5) & 31) << 8 | Expand5(v16 & 31);
    }
    default:
        return 0;
    }
}

// The layouts that are plain words get loops of their own; the others go pixel by pixel.
void ExpandPixels(DdsFormat format, const uint8_t* p, std::vector<uint32_t>& pixels) {
    // The number of pixels comes from the target, and the source is not checked here. Decompress
    // has already compared its size with what the format needs.
    const size_t count = pixels.size();
    uint32_t* out = pixels.data();
    if (format == DdsFormat::A8R8G8B8 || format == DdsFormat::X8R8G8B8) {
        // For A8R8G8B8 this is 0, so the OR leaves the file's alpha alone; for X8R8G8B8 it
        // overwrites the unused byte with 255.
        const uint32_t opaque = format == DdsFormat::X8R8G8B8 ? 0xFF000000u : 0;
        for (size_t i = 0; i < count; ++i, p += 4) {
            uint32_t c;
            std::memcpy(&c, p, 4);
            out[i] = c | opaque;
        }
        return;
    }
    const size_t step = size_t(BytesPerPixel(format));
    for (size_t i = 0; i < count; ++i, p += step) {
        out[i] = PixelFromBytes(format, p);
    }
}

// Weighted mean of the three colour channels, rounded down; the alpha byte stays 0 for the caller
// to fill. The weights must add up to `sum`, or a channel could spill into the next. Mixing 255
// and 0 with weights 2, 1 and sum 3 gives 510 / 3 = 170.
uint32_t Mix(uint32_t c0, uint32_t c1, uint32_t w0, uint32_t w1, uint32_t sum) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v = (((c0 >> shift) & 0xFF) * w0 + ((c1 >> shift) & 0xFF) * w1) / sum;
        out |= v << shift;
    }
    return out;
}

// The 16 colours of a DXT colour block, in rows of four. DXT1 blocks whose first colour is not above
// the second use three colours and transparent black; DXT3 and DXT5 always use four.
void DecodeColorBlock(const uint8_t* block, bool dxt1, uint32_t colors[16]) {
    uint32_t v0 = uint32_t(block[0]) | uint32_t(block[1]) << 8;
    uint32_t v1 = uint32_t(block[2]) | uint32_t(block[3]) << 8;
    uint32_t palette[4];
    palette[0] = 0xFF000000u | Rgb565(v0);
    palette[1] = 0xFF000000u | Rgb565(v1);
    // The order of the two raw 16-bit values selects the mode, so they are compared as stored and
    // not after expansion.
    if (v0 > v1 || !dxt1) {
        palette[2] = 0xFF000000u | Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = 0xFF000000u | Mix(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = 0xFF000000u | Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0;
    }
    // Two bits for each texel, lowest bits first: texel 5, the second of the second row, uses bits
    // 10 and 11.
    uint32_t indices =
        uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        colors[i] = palette[(indices >> (2 * i)) & 3];
    }
}

// Replaces the alpha that DecodeColorBlock wrote and keeps the colour. Each texel has four bits,
// the low half of a byte first: texel 5 is the high half of byte 2.
void DecodeExplicitAlpha(const uint8_t* block, uint32_t colors[16]) {
    for (int i = 0; i < 16; ++i) {
        uint32_t a = (block[i / 2] >> ((i & 1) * 4)) & 15;
        colors[i] = (colors[i] & 0x00FFFFFFu) | Expand4(a) << 24;
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t colors[16]) {
    uint32_t a0 = block[0];
    uint32_t a1 = block[1];
    uint32_t alphas[8] = {a0, a1};
    // With a0 above a1 six steps lie between them: for 255 and 0, alphas[2] is 6 * 255 / 7 = 218.
    // Otherwise there are four steps, and the last two entries are fixed at 0 and 255: for 0 and
    // 255, alphas[2] is 255 / 5 = 51.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) {
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (uint32_t i = 1; i < 5; ++i) {
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Sixteen indices of three bits make 48 bits, so they are gathered into a 64-bit value. Texel
    // 10 uses bits 30 to 32 and would be split between two 32-bit words.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i) {
        indices |= uint64_t(block[2 + i]) << (8 * i);
    }
    for (int i = 0; i < 16; ++i) {
        colors[i] = (colors[i] & 0x00FFFFFFu) | alphas[(indices >> (3 * i)) & 7] << 24;
    }
}

// Walks the blocks in file order, left to right and top to bottom, without checking the source
// size. The surface must hold DdsSurfaceBytes bytes, which Decompress makes sure of, and the image
// must have the surface's sides.
void DecompressBlocks(const DdsSurface& surface, DdsFormat format, Image& image) {
    const int blockBytes = format == DdsFormat::Dxt1 ? 8 : 16;
    const uint8_t* block = surface.bytes.data();
    for (int by = 0; by < surface.height; by += 4) {
        for (int bx = 0; bx < surface.width; bx += 4, block += blockBytes) {
            uint32_t colors[16];
            if (format == DdsFormat::Dxt1) {
                DecodeColorBlock(block, true, colors);
            } else {
                // A 16-byte block has its alpha in the first half and its colours in the second.
                // The colours are decoded first because the alpha step changes entries that must
                // already be filled.
                DecodeColorBlock(block + 8, false, colors);
                if (format == DdsFormat::Dxt3) {
                    DecodeExplicitAlpha(block, colors);
                } else {
                    DecodeInterpolatedAlpha(block, colors);
                }
            }
            // Blocks at the right and bottom edges of a small level hold texels outside the image.
            for (int y = 0; y < 4 && by + y < surface.height; ++y) {
                for (int x = 0; x < 4 && bx + x < surface.width; ++x) {
                    image.At(bx + x, by + y) = colors[y * 4 + x];
                }
            }
        }
    }
}

// Counts the levels down to 1 x 1 by halving the longer side: 256 x 64 passes through 128, 64 and
// so on to 1, which makes 9 levels.
int FullChainLength(uint32_t width, uint32_t height) {
    int levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) {
        ++levels;
    }
    return levels;
}

} // namespace

bool IsBlockCompressed(DdsFormat format) {
    return format == DdsFormat::Dxt1 || format == DdsFormat::Dxt3 || format == DdsFormat::Dxt5;
}

// Partial blocks are stored whole, so the sides are rounded up to multiples of four. A 5 x 5 Dxt1
// surface has 2 x 2 blocks, 32 bytes, and a 1 x 1 one still takes 8.
size_t DdsSurfaceBytes(DdsFormat format, int width, int height) {
    if (IsBlockCompressed(format)) {
        size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
        return blocks * (format == DdsFormat::Dxt1 ? 8 : 16);
    }
    return size_t(width) * size_t(height) * size_t(BytesPerPixel(format));
}

// Judges by the format alone. For Dxt1 it says false, while Decompress looks at the decoded texels
// and may still set `hasAlpha`.
bool DdsImage::HasAlpha() const {
    switch (format) {
    case DdsFormat::A8R8G8B8:
    case DdsFormat::A4R4G4B4:
    case DdsFormat::A1R5G5B5:
    case DdsFormat::Dxt3:
    case DdsFormat::Dxt5:
        return true;
    default:
        return false;
    }
}

const DdsSurface* DdsImage::GetSurface(int face, int level) const {
    if (face < 0 || face >= faceCount || level < 0 || level >= levelCount) {
        return nullptr;
    }
    // The surfaces are ordered by face and then by level, as ReadDds stores them: with 4 levels,
    // face 2 level 1 is index 2 * 4 + 1 = 9. The pointer handed out is good only while `surfaces`
    // is not changed.
    size_t index = size_t(face) * size_t(levelCount) + size_t(level);
    return index < surfaces.size() ? &surfaces[index] : nullptr;
}

bool DdsImage::Decompress(int face, int level, Image& out) const {
    out = Image();
    const DdsSurface* surface = GetSurface(face, level);
    // The decoding functions below read without bounds checks and rely on this exact size.
    if (!surface || surface->bytes.size() != DdsSurfaceBytes(format, surface->width, surface->height)) {
        return false;
    }
    Image image(surface->width, surface->height);
    if (IsBlockCompressed(format)) {
        DecompressBlocks(*surface, format, image);
    } else {
        ExpandPixels(format, surface->bytes.data(), image.pixels);
    }
    image.hasAlpha = HasAlpha();
    if (format == DdsFormat::Dxt1) {
        // DXT1 has no alpha channel, but its three-colour blocks can leave texels transparent.
        image.hasAlpha =
            std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t c) { return c < 0xFF000000u; });
    }
    out = std::move(image);
    return true;
}

// The header is checked completely, and the total size of the surfaces compared with the file,
// before memory is taken for them. `out` is emptied at the start and set only at the end, so a
// refused file leaves it empty.
bool ReadDds(std::span<const uint8_t> data, DdsImage& out, const char* name) {
    out = DdsImage();
    ByteReader reader(data);
    DdsHeader header{};
    if (!reader.Read(header) || header.magic != DdsMagic) {
        return Refuse(Func, name, "not a DDS file or its header is truncated");
    }
    if (header.size != DdsHeaderSize || header.pixelFormat.size != sizeof(DdsPixelFormat)) {
        return Refuse(Func, name, "header size %u is not %u", header.size, DdsHeaderSize);
    }
    if (header.caps2 & DdsCaps2Volume) {
        return Refuse(Func, name, "volume textures are not supported");
    }
    DdsFormat format{};
    if (!FormatFromPixelFormat(header.pixelFormat, format)) {
        const DdsPixelFormat& pf = header.pixelFormat;
        if (pf.flags & DdsPixelFourCC) {
            char code[5] = {char(pf.fourCC), char(pf.fourCC >> 8), char(pf.fourCC >> 16), char(pf.fourCC >> 24), 0};
            for (char& c : code) {
                // Makes the code fit for the log: unprintable characters become question marks,
                // while a zero is kept and ends the text there.
                c = c && (c < 32 || c > 126) ? '?' : c;
            }
            return Refuse(Func, name, "compression \"%s\" is not supported", code);
        }
        return Refuse(Func, name, "pixel layout of %u bits with masks %08X %08X %08X %08X is not supported",
                      pf.rgbBitCount, pf.rMask, pf.gMask, pf.bMask, pf.aMask);
    }
    // Must come before the sides are cast to int and before the level sizes are computed from
    // them.
    if (!CheckImageSize(Func, name, header.width, header.height)) {
        return false;
    }
    int faces = 1;
    if (header.caps2 & DdsCaps2Cube) {
        if ((header.caps2 & DdsCaps2AllFaces) != DdsCaps2AllFaces) {
            return Refuse(Func, name, "a cube map without all six faces is not supported");
        }
        if (header.width != header.height) {
            return Refuse(Func, name, "cube map faces of %u x %u are not square", header.width, header.height);
        }
        faces = 6;
    }
    const int chain = FullChainLength(header.width, header.height);
    int levels = 1;
    // A missing flag or a count of 0 or 1 means the main level only. Limiting the count to the
    // full chain also keeps the shifts by `level` below the width of the type.
    if ((header.flags & DdsFlagMipMapCount) && header.mipMapCount > 1) {
        if (header.mipMapCount > uint32_t(chain)) {
            return Refuse(Func, name, "%u mip levels are more than the %d of a %u x %u image", header.mipMapCount,
                          chain, header.width, header.height);
        }
        levels = int(header.mipMapCount);
    }
    // All surfaces must be present before any is copied.
    size_t needed = 0;
    // Adds up one face; the faces are all alike, so the total is this times their number. The
    // shorter side stops at 1 while the longer goes on halving: 8 x 2 is followed by 4 x 1, 2 x 1
    // and 1 x 1.
    for (int level = 0; level < levels; ++level) {
        needed +=
            DdsSurfaceBytes(format, std::max(1, int(header.width >> level)), std::max(1, int(header.height >> level)));
    }
    if (needed * size_t(faces) > reader.Remaining()) {
        return Refuse(Func, name, "%zu bytes of surfaces are needed but only %zu follow the header",
                      needed * size_t(faces), reader.Remaining());
    }
    DdsImage image;
    image.format = format;
    image.width = int(header.width);
    image.height = int(header.height);
    image.levelCount = levels;
    image.faceCount = faces;
    image.surfaces.reserve(size_t(faces * levels));
    // The file holds all levels of one face, largest first, before the next face. GetSurface
    // computes its index from this order, so the loops cannot be swapped.
    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < levels; ++level) {
            DdsSurface surface;
            surface.width = std::max(1, image.width >> level);
            surface.height = std::max(1, image.height >> level);
            size_t bytes = DdsSurfaceBytes(format, surface.width, surface.height);
            // Not null, since the total was compared with the remaining bytes above and the sizes
            // here are worked out in the same way.
            const uint8_t* p = reader.Take(bytes);
            surface.bytes.assign(p, p + bytes);
            image.surfaces.push_back(std::move(surface));
        }
    }
    out = std::move(image);
    return true;
}

// Gives only the largest level of the first face, so a cube map yields one of its six sides.
// ReadDds still needs and copies the other surfaces, and a file that lacks them is refused even
// though they are not used here.
bool DecodeDds(std::span<const uint8_t> data, Image& out, const char* name) {
    out = Image();
    DdsImage dds;
    return ReadDds(data, dds, name) && dds.Decompress(0, 0, out);
}

} // namespace Platform
