// Our TGA reader: colour-mapped, true-colour and grey images, uncompressed or run-length encoded, at
// 8, 15, 16, 24 and 32 bits, with either origin, alpha kept.
#include "platform/decode/DecodeLocal.h"
#include "platform/decode/ImageFile.h"

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

#pragma pack(push, 1)
struct TgaHeader {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint16_t mapFirst;
    uint16_t mapLength;
    uint8_t mapEntryBits;
    uint16_t originX;
    uint16_t originY;
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t descriptor;
};
#pragma pack(pop)
static_assert(sizeof(TgaHeader) == 18);

constexpr uint8_t TgaMapped = 1;
constexpr uint8_t TgaTrueColor = 2;
constexpr uint8_t TgaGrey = 3;
constexpr uint8_t TgaRle = 8; // added to the three types above
constexpr uint8_t TgaAlphaBitsMask = 0x0F;
constexpr uint8_t TgaRightToLeft = 0x10;
constexpr uint8_t TgaTopToBottom = 0x20;

constexpr const char* Func = "DecodeTga";

uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

// One stored colour (a pixel or a colour-map entry) of 15, 16, 24 or 32 bits to 0xAARRGGBB.
uint32_t ColorFromBytes(const uint8_t* p, int bits, bool withAlpha) {
    switch (bits) {
    case 15:
    case 16: {
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        uint32_t a = withAlpha && bits == 16 ? ((v & 0x8000) ? 0xFFu : 0u) : 0xFFu;
        return a << 24 | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
    }
    case 24:
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case 32:
        return (withAlpha ? uint32_t(p[3]) : 0xFFu) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    default:
        return 0xFF000000u;
    }
}

struct TgaLayout {
    uint8_t baseType = 0;
    int pixelBytes = 0;
    bool withAlpha = false;
    std::vector<uint32_t> palette;
    int mapFirst = 0;
};

// Turns `count` stored pixels into colours, choosing the layout once for the whole span; false for an
// index outside the colour map.
bool ConvertPixels(const TgaHeader& header, const TgaLayout& layout, const uint8_t* p, size_t count, uint32_t* out) {
    switch (layout.baseType) {
    case TgaMapped: {
        const size_t step = size_t(layout.pixelBytes);
        const uint32_t* palette = layout.palette.data();
        for (size_t i = 0; i < count; ++i, p += step) {
            int index = (step == 1 ? int(p[0]) : int(p[0]) | int(p[1]) << 8) - layout.mapFirst;
            if (index < 0 || size_t(index) >= layout.palette.size()) {
                return false;
            }
            out[i] = palette[index];
        }
        return true;
    }
    case TgaGrey:
        for (size_t i = 0; i < count; ++i) {
            out[i] = 0xFF000000u | uint32_t(p[i]) * 0x010101u;
        }
        return true;
    default:
        break;
    }
    switch (header.pixelBits) {
    case 24:
        for (size_t i = 0; i < count; ++i, p += 3) {
            out[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        return true;
    case 32: {
        const uint32_t opaque = layout.withAlpha ? 0 : 0xFF000000u;
        for (size_t i = 0; i < count; ++i, p += 4) {
            uint32_t c;
            std::memcpy(&c, p, 4);
            out[i] = c | opaque;
        }
        return true;
    }
    default:
        for (size_t i = 0; i < count; ++i, p += 2) {
            out[i] = ColorFromBytes(p, header.pixelBits, layout.withAlpha);
        }
        return true;
    }
}

bool ReadColorMap(ByteReader& reader, const TgaHeader& header, TgaLayout& layout, const char* name) {
    if (header.colorMapType == 0) {
        return true;
    }
    if (header.colorMapType != 1) {
        return Refuse(Func, name, "colour map type %d is not defined", header.colorMapType);
    }
    int bits = header.mapEntryBits;
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) {
        return Refuse(Func, name, "colour map entries of %d bits are not supported", bits);
    }
    size_t entryBytes = size_t(bits + 7) / 8;
    const uint8_t* entries = reader.Take(entryBytes * header.mapLength);
    if (!entries) {
        return Refuse(Func, name, "the colour map of %d entries runs past the end of the file", header.mapLength);
    }
    if (layout.baseType != TgaMapped) {
        return true; // a true-colour or grey image may carry a map it does not use
    }
    layout.palette.resize(header.mapLength);
    for (size_t i = 0; i < layout.palette.size(); ++i) {
        layout.palette[i] = ColorFromBytes(entries + i * entryBytes, bits, layout.withAlpha);
    }
    layout.mapFirst = header.mapFirst;
    return true;
}

bool CheckPixelFormat(const TgaHeader& header, TgaLayout& layout, const char* name) {
    int bits = header.pixelBits;
    bool supported = false;
    switch (layout.baseType) {
    case TgaMapped:
        supported = bits == 8 || bits == 16;
        break;
    case TgaTrueColor:
        supported = bits == 15 || bits == 16 || bits == 24 || bits == 32;
        break;
    case TgaGrey:
        supported = bits == 8;
        break;
    default:
        break;
    }
    if (!supported) {
        return Refuse(Func, name, "%d-bit pixels are not supported for image type %d", bits, header.imageType);
    }
    layout.pixelBytes = (bits + 7) / 8;
    // A 32-bit colour always keeps its fourth byte as alpha, as many writers leave the descriptor's
    // alpha bit count at 0 in files that do have alpha (DecodeTga undoes it for files whose fourth
    // byte is unused). The top bit of a 16-bit colour is alpha only when the descriptor says so.
    int sourceBits = layout.baseType == TgaMapped ? header.mapEntryBits : bits;
    layout.withAlpha = layout.baseType != TgaGrey &&
                       (sourceBits == 32 || (sourceBits == 16 && (header.descriptor & TgaAlphaBitsMask) != 0));
    return true;
}

// Reads `count` pixels in file order, raw or run-length encoded.
bool ReadPixels(ByteReader& reader, const TgaHeader& header, const TgaLayout& layout, bool rle,
                std::vector<uint32_t>& pixels, const char* name) {
    const size_t count = pixels.size();
    const size_t pixelBytes = size_t(layout.pixelBytes);
    size_t done = 0;
    auto badIndex = [&] { return Refuse(Func, name, "a pixel's colour index lies outside the colour map"); };
    if (!rle) {
        const uint8_t* p = reader.Take(count * pixelBytes);
        if (!p) {
            return Refuse(Func, name, "the pixel data is truncated");
        }
        return ConvertPixels(header, layout, p, count, pixels.data()) || badIndex();
    }
    while (done < count) {
        uint8_t packet = 0;
        if (!reader.Read(packet)) {
            return Refuse(Func, name, "the run-length data is truncated");
        }
        size_t length = size_t(packet & 0x7F) + 1;
        bool run = (packet & 0x80) != 0;
        const uint8_t* p = reader.Take(run ? pixelBytes : length * pixelBytes);
        if (!p) {
            return Refuse(Func, name, "the run-length data is truncated");
        }
        // A packet that reaches past the last pixel is cut off there.
        size_t take = std::min(length, count - done);
        uint32_t* target = pixels.data() + done;
        if (!ConvertPixels(header, layout, p, run ? 1 : take, target)) {
            return badIndex();
        }
        if (run) {
            std::fill(target + 1, target + take, target[0]);
        }
        done += take;
    }
    return true;
}

} // namespace

bool DecodeTga(std::span<const uint8_t> data, Image& out, const char* name) {
    out = Image();
    ByteReader reader(data);
    TgaHeader header{};
    if (!reader.Read(header)) {
        return Refuse(Func, name, "the file is shorter than the 18-byte header");
    }
    TgaLayout layout;
    layout.baseType = header.imageType & ~TgaRle;
    const bool rle = (header.imageType & TgaRle) != 0;
    if (header.imageType > (TgaRle | TgaGrey) || layout.baseType < TgaMapped || layout.baseType > TgaGrey) {
        return Refuse(Func, name, "image type %d is not supported", header.imageType);
    }
    if (layout.baseType == TgaMapped && header.colorMapType != 1) {
        return Refuse(Func, name, "a colour-mapped image has no colour map");
    }
    if (!CheckImageSize(Func, name, header.width, header.height) || !CheckPixelFormat(header, layout, name)) {
        return false;
    }
    if (!reader.Skip(header.idLength)) {
        return Refuse(Func, name, "the image identification field runs past the end of the file");
    }
    if (!ReadColorMap(reader, header, layout, name)) {
        return false;
    }
    const size_t width = header.width;
    const size_t height = header.height;
    const size_t count = width * height;
    // Even at its best the run-length code needs one packet of one pixel for every 128 pixels; a file
    // too short for that is refused before the image is allocated.
    size_t leastBytes = rle ? (count + 127) / 128 * (1 + size_t(layout.pixelBytes)) : count * size_t(layout.pixelBytes);
    if (reader.Remaining() < leastBytes) {
        return Refuse(Func, name, "%zu bytes of pixel data cannot hold %zu x %zu pixels", reader.Remaining(), width,
                      height);
    }
    Image image{int(width), int(height)};
    if (!ReadPixels(reader, header, layout, rle, image.pixels, name)) {
        return false;
    }
    // The pixels were read in file order; turn the rows and columns to top-down, left to right.
    uint32_t* pixels = image.pixels.data();
    if ((header.descriptor & TgaTopToBottom) == 0) {
        for (size_t row = 0; row < height / 2; ++row) {
            std::swap_ranges(pixels + row * width, pixels + (row + 1) * width, pixels + (height - 1 - row) * width);
        }
    }
    if ((header.descriptor & TgaRightToLeft) != 0) {
        for (size_t row = 0; row < height; ++row) {
            std::reverse(pixels + row * width, pixels + (row + 1) * width);
        }
    }
    image.hasAlpha = layout.withAlpha;
    // A descriptor without alpha bits and a fourth byte of 0 everywhere: the byte is unused padding,
    // not an image that is transparent throughout.
    if (image.hasAlpha && (header.descriptor & TgaAlphaBitsMask) == 0 &&
        std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t c) { return c >> 24 == 0; })) {
        for (uint32_t& c : image.pixels) {
            c |= 0xFF000000u;
        }
        image.hasAlpha = false;
    }
    out = std::move(image);
    return true;
}

} // namespace Platform
