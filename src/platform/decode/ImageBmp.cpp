// Our BMP reader (24- and 32-bit uncompressed, bottom-up or top-down) and writer (24-bit).
#include "platform/decode/ImageBmp.h"

#include "platform/decode/DecodeLocal.h"
#include "platform/decode/ImageFile.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/SafeFile.h"

#include <string>

namespace Platform {

namespace {

#pragma pack(push, 1)
// Without the packing the compiler would align `fileSize` to four bytes, leaving a gap after
// `type`, and the bytes copied from the file would land in the wrong fields.
struct BmpFileHeader {
    uint16_t type;
    uint32_t fileSize;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t pixelOffset;
};
struct BmpInfoHeader {
    uint32_t size;
    int32_t width;
    // A negative height means that the rows are stored top first; its magnitude is the real
    // height.
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMeter;
    int32_t yPixelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(sizeof(BmpInfoHeader) == 40);

constexpr uint16_t BmpType = 0x4D42; // "BM"
constexpr uint32_t BmpUncompressed = 0;
constexpr uint32_t BmpBitFields = 3;
constexpr uint32_t BmpHeadersSize = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader);

constexpr const char* Func = "DecodeBmp";

// Rounds a row up to whole 32-bit words and gives the result in bytes. Five pixels of 24 bits are
// 120 bits, (120 + 31) / 32 = 4 words, so 16 bytes hold 15 bytes of pixels and one of padding.
uint64_t RowStride(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// 32-bit files may describe their channels with masks; only the usual X8R8G8B8 layout is read.
bool HasStandardMasks(ByteReader& reader) {
    // This moves the caller's reader. DecodeBmp seeks to the pixel offset afterwards, so the
    // position left here does not matter.
    uint32_t masks[3] = {};
    // The masks follow a 40-byte header and are part of the longer headers, at the same place.
    if (!reader.Seek(BmpHeadersSize) || !reader.Read(masks)) {
        return false;
    }
    return masks[0] == 0x00FF0000u && masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu;
}

} // namespace

// `out` is emptied first and filled only after the last check, so a refused file leaves an empty
// image.
bool DecodeBmp(std::span<const uint8_t> data, Image& out, const char* name) {
    out = Image();
    ByteReader reader(data);
    BmpFileHeader file{};
    BmpInfoHeader info{};
    if (!reader.Read(file) || file.type != BmpType) {
        return Refuse(Func, name, "not a BMP file");
    }
    if (!reader.Read(info) || info.size < sizeof(BmpInfoHeader)) {
        return Refuse(Func, name, "the information header is missing or shorter than 40 bytes");
    }
    if (info.planes != 1 || (info.bitCount != 24 && info.bitCount != 32)) {
        return Refuse(Func, name, "%d-bit images of %d planes are not supported (24 and 32 bits are)", info.bitCount,
                      info.planes);
    }
    // The masks are looked at only for 32-bit files that declare them; a 24-bit file with masks is
    // refused as an unsupported compression.
    bool plain = info.compression == BmpUncompressed ||
                 (info.compression == BmpBitFields && info.bitCount == 32 && HasStandardMasks(reader));
    if (!plain) {
        return Refuse(Func, name, "compression %u is not supported", info.compression);
    }
    const bool topDown = info.height < 0;
    const int64_t width = info.width;
    // The value is widened before it is negated, because the negative of -2147483648 does not fit
    // in 32 bits.
    const int64_t height = topDown ? -int64_t(info.height) : int64_t(info.height);
    if (!CheckImageSize(Func, name, width, height)) {
        return false;
    }
    const uint64_t stride = RowStride(uint64_t(width), info.bitCount);
    const size_t pixelBytes = info.bitCount / 8;
    // Checking all rows at once, the padding of the last one included, means that Take in the loop
    // below cannot return null.
    if (!reader.Seek(file.pixelOffset) || reader.Remaining() < stride * uint64_t(height)) {
        return Refuse(Func, name, "the pixel data of %lld x %lld pixels runs past the end of the file",
                      (long long)width, (long long)height);
    }
    Image image{int(width), int(height)};
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* p = reader.Take(size_t(stride));
        // The first stored row of a bottom-up file is the lowest one: with a height of 3, stored
        // rows 0, 1, 2 go to image rows 2, 1, 0.
        uint32_t* target = &image.At(0, int(topDown ? row : height - 1 - row));
        for (int64_t x = 0; x < width; ++x, p += pixelBytes) {
            // The file holds blue, green, red. The fourth byte of a 32-bit pixel is ignored and
            // every pixel is made opaque, so `hasAlpha` stays false.
            target[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    out = std::move(image);
    return true;
}

bool EncodeBmp(const Image& image, std::vector<uint8_t>& out) {
    out.clear();
    // The fields of Image can be changed separately and At does not check its index, so the pixel
    // count must match the sides before any pixel is read.
    if (image.IsEmpty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        return false;
    }
    const uint64_t stride = RowStride(uint64_t(image.width), 24);
    const uint64_t pixelBytes = stride * uint64_t(image.height);
    // Tested in 64 bits, before the casts below would cut the sizes to 32.
    if (pixelBytes + BmpHeadersSize > UINT32_MAX) {
        return false;
    }
    BmpFileHeader file{BmpType, uint32_t(pixelBytes + BmpHeadersSize), 0, 0, BmpHeadersSize};
    // The image-size field counts the padded rows, as the pixel data really is that long.
    BmpInfoHeader info{
        sizeof(BmpInfoHeader), image.width, image.height, 1, 24, BmpUncompressed, uint32_t(pixelBytes), 0, 0, 0, 0};
    out.resize(size_t(pixelBytes + BmpHeadersSize));
    std::memcpy(out.data(), &file, sizeof file);
    std::memcpy(out.data() + sizeof file, &info, sizeof info);
    uint8_t* row = out.data() + BmpHeadersSize;
    // Each row starts again from `row`, not from where `p` stopped, so the padding bytes are
    // skipped and keep the zeros that resize gave them.
    for (int y = image.height - 1; y >= 0; --y, row += stride) {
        uint8_t* p = row;
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.At(x, y);
            *p++ = uint8_t(c);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c >> 16);
        }
    }
    return true;
}

bool WriteBmpFile(const char* path, const Image& image, std::string* reason) {
    std::vector<uint8_t> bytes;
    std::string failure;
    // Each step runs only if the one before it succeeded, and the first failure supplies the
    // sentence that is logged and handed back.
    if (!path || !*path) {
        failure = "There is no file name.";
    } else if (!EncodeBmp(image, bytes)) {
        failure = "The picture is empty or too large for a bitmap file.";
    } else if (ReplaceFile(path, bytes.data(), bytes.size(), &failure)) {
        return true;
    }
    Logf("Error writing %s: %s", path ? path : "(no path)", failure.c_str());
    if (reason != nullptr) {
        *reason = failure;
    }
    return false;
}

} // namespace Platform
