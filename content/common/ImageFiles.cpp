// Image file encoders. Headers are put field by field in little-endian order (see ByteWriter).
#include "common/ImageFiles.h"

#include "common/ByteWriter.h"
#include "common/JpegError.h"

#include <cstdlib>
#include <png.h>

namespace Content {

static void PutBgra(ByteWriter& out, uint32_t argb) {
    out.U32(argb); // 0xAARRGGBB little-endian is B, G, R, A
}

// The header of an uncompressed TGA without colour map or image id.
static void PutTgaHeader(ByteWriter& out, const Platform::Image& image, uint32_t type, uint32_t bits,
                         uint32_t descriptor) {
    out.U8(0);    // no image id
    out.U8(0);    // no colour map
    out.U8(type); // 2: true colour, 3: grey
    out.Zeros(5); // colour map fields (no colour map)
    out.U16(0);   // x origin
    out.U16(0);   // y origin
    out.U16(uint32_t(image.width));
    out.U16(uint32_t(image.height));
    out.U8(bits);
    out.U8(descriptor); // alpha bits; bit 5: the first row stored is the top row
}

std::vector<uint8_t> EncodeTga(const Platform::Image& image) {
    // The header stores width and height in 16 bits, so a larger image would be written with
    // truncated sizes; it yields an empty result instead.
    if (image.IsEmpty() || image.width > 0xFFFF || image.height > 0xFFFF) {
        return {};
    }
    ByteWriter out;
    // 0x28 is 0x20, top row first, plus 8 alpha bits. It lets the pixels go out in the order they
    // are stored.
    PutTgaHeader(out, image, 2, 32, 0x28);
    for (uint32_t p : image.pixels) {
        PutBgra(out, p);
    }
    // A member of a local is not moved implicitly on return; without std::move the whole file
    // would be copied.
    return std::move(out.bytes);
}

// Takes the red channel as the grey value and ignores the other three: 0xFF336699 is stored as
// 0x33. Callers should pass an image whose red already holds the grey.
std::vector<uint8_t> EncodeGreyTga(const Platform::Image& image) {
    if (image.IsEmpty() || image.width > 0xFFFF || image.height > 0xFFFF) {
        return {};
    }
    ByteWriter out;
    PutTgaHeader(out, image, 3, 8, 0x20);
    for (uint32_t p : image.pixels) {
        out.U8((p >> 16) & 0xFF);
    }
    return std::move(out.bytes);
}

// Writes 24-bit pixels, so alpha is lost.
std::vector<uint8_t> EncodeBmp(const Platform::Image& image) {
    if (image.IsEmpty()) {
        return {};
    }
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and takes (15 +
    // 3) & ~3 = 16; a width of 4 needs 12 and gets no padding.
    uint32_t rowBytes = (uint32_t(image.width) * 3 + 3) & ~3u;
    uint32_t dataBytes = rowBytes * uint32_t(image.height);
    constexpr uint32_t kHeaders = 14 + 40;
    ByteWriter out;
    // File header.
    out.Text("BM");
    out.U32(kHeaders + dataBytes);
    out.U32(0); // reserved
    out.U32(kHeaders);
    // Information header (the 40-byte version).
    out.U32(40);
    out.U32(uint32_t(image.width));
    out.U32(uint32_t(image.height)); // positive: rows bottom-up
    out.U16(1);                      // planes
    out.U16(24);                     // bits per pixel
    out.U32(0);                      // no compression
    out.U32(dataBytes);
    // The field counts pixels per metre: 72 / 0.0254 = 2834.6, rounded up.
    out.U32(2835); // 72 dots per inch, horizontally and vertically
    out.U32(2835);
    out.U32(0); // colours used
    out.U32(0); // important colours
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.At(x, y);
            // U8 keeps the low byte, so the shifts put out blue, green, red.
            out.U8(p);
            out.U8(p >> 8);
            out.U8(p >> 16);
        }
        out.Zeros(rowBytes - uint32_t(image.width) * 3);
    }
    return std::move(out.bytes);
}

namespace {

// libpng calls this with each piece of output. The io pointer is the vector that CompressPng
// handed to png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// Memory needs no flushing, but the function must exist: given null, libpng falls back to its own
// flush, which treats the io pointer as a FILE.
void FlushPng(png_structp) {}

// The libpng part of the encoder, kept free of objects with destructors because of the long jump that
// libpng takes on an error.
bool CompressPng(const Platform::Image& image, const std::vector<uint8_t>& rgba, std::vector<uint8_t>* bytes) {
    // With null handlers libpng uses its default error handling, which jumps to png_jmpbuf.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // An error in any later libpng call comes back here with a nonzero value, so this must stand
    // before the first call that writes. Neither png nor info is changed after it, so both are
    // still valid for the cleanup, which also accepts a null info.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, AppendPngBytes, FlushPng);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, rgba.data() + size_t(y) * size_t(image.width) * 4);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// The rows are read by width and height, so a pixel count that disagrees would run past the
// buffer; such an image gives an empty result. Pixels are unpacked to R, G, B, A bytes: 0x80FF4020
// becomes FF, 40, 20, 80.
std::vector<uint8_t> EncodePng(const Platform::Image& image) {
    if (image.IsEmpty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        return {};
    }
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (uint32_t p : image.pixels) {
        rgba.push_back(uint8_t(p >> 16));
        rgba.push_back(uint8_t(p >> 8));
        rgba.push_back(uint8_t(p));
        rgba.push_back(uint8_t(p >> 24));
    }
    std::vector<uint8_t> bytes;
    // After an error the vector may hold the beginning of a file; it is dropped so that callers
    // see either a whole PNG or nothing.
    if (!CompressPng(image, rgba, &bytes)) {
        return {};
    }
    return bytes;
}

namespace {

// Replaces libjpeg's default, which ends the process. The cast from the manager to the JpegError
// around it holds only while the manager is that struct's first member.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Silences warnings and trace output. The default handler also counts warnings, so num_warnings
// stays zero with this one.
void OnJpegMessage(j_common_ptr, int) {}

} // namespace

// The standard handlers go in first, since jpeg_std_error would overwrite the two replacements.
// The error object must outlive the codec that uses it, and the caller must have called setjmp on
// its jump buffer before libjpeg can report an error.
jpeg_error_mgr* InstallJpegError(JpegError& error) {
    jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    return &error.manager;
}

namespace {

// The libjpeg part of the encoder, kept free of objects with destructors because of the long jump.
bool CompressJpeg(const Platform::Image& image, const std::vector<uint8_t>& rgb, int quality, unsigned char** buffer,
                  unsigned long* size) {
    jpeg_compress_struct info;
    JpegError error;
    // Set before jpeg_create_compress, which can itself report an error.
    info.err = InstallJpegError(error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and resets the parameters, so quality, transform and
    // coding have to be chosen after it.
    jpeg_set_defaults(&info);
    // TRUE holds the quantisation values to the 8-bit baseline range, which keeps low qualities
    // readable by baseline decoders.
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW; // the exact integer transform, the same on every machine
    // Builds Huffman tables fitted to this image: a smaller file for an extra pass.
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * size_t(image.width) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last data and stores the final buffer and size in the caller's variables.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

// Drops alpha without blending, so transparent pixels keep their stored colour. As in EncodePng, a
// pixel count that does not match the size gives an empty result.
std::vector<uint8_t> EncodeJpeg(const Platform::Image& image, int quality) {
    if (image.IsEmpty() || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        return {};
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (uint32_t p : image.pixels) {
        rgb.push_back(uint8_t(p >> 16));
        rgb.push_back(uint8_t(p >> 8));
        rgb.push_back(uint8_t(p));
    }
    // Null and zero make libjpeg's memory destination allocate the buffer itself with malloc,
    // hence the std::free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = CompressJpeg(image, rgb, quality, &buffer, &size);
    std::vector<uint8_t> bytes;
    if (ok && buffer) {
        bytes.assign(buffer, buffer + size);
    }
    std::free(buffer);
    return bytes;
}

// Averages blocks of 2 x 2 pixels. An axis of length 1 stays at 1 and is sampled once, and an odd
// last column or row is left out: a width of 5 gives 2 columns, from pixels 0 to 3. Channels are
// averaged separately, so colour is not weighted by alpha. The image must have at least one pixel.
Platform::Image HalveImage(const Platform::Image& image) {
    int w = image.width > 1 ? image.width / 2 : 1;
    int h = image.height > 1 ? image.height / 2 : 1;
    int sx = image.width > 1 ? 2 : 1;
    int sy = image.height > 1 ? 2 : 1;
    Platform::Image half(w, h);
    half.hasAlpha = image.hasAlpha;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t sum[4] = {};
            for (int dy = 0; dy < sy; ++dy) {
                for (int dx = 0; dx < sx; ++dx) {
                    uint32_t p = image.At(x * sx + dx, y * sy + dy);
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                }
            }
            uint32_t n = uint32_t(sx * sy);
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                // Adding n / 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give (7 + 2) / 4 = 2,
                // not 1. Four times 255 gives 1022 / 4 = 255, so no channel spills into the next.
                p |= ((sum[c] + n / 2) / n) << (8 * c);
            }
            half.At(x, y) = p;
        }
    }
    return half;
}

// Level 0 is a copy of the image and the last level is 1 x 1. An 8 x 2 image gives 8 x 2, 4 x 1, 2
// x 1 and 1 x 1.
std::vector<Platform::Image> MipChain(const Platform::Image& image) {
    std::vector<Platform::Image> levels{image};
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(HalveImage(levels.back()));
    }
    return levels;
}

namespace {

// Three separate flag sets: kDds goes into the header's flags, kDdpf into the pixel format's
// flags, kCaps and kCaps2 into the two caps fields.
constexpr uint32_t kDdsCaps = 0x1;
constexpr uint32_t kDdsHeight = 0x2;
constexpr uint32_t kDdsWidth = 0x4;
constexpr uint32_t kDdsPitch = 0x8;
constexpr uint32_t kDdsPixelFormat = 0x1000;
constexpr uint32_t kDdsMipMapCount = 0x20000;
constexpr uint32_t kDdpfAlphaPixels = 0x1;
constexpr uint32_t kDdpfRgb = 0x40;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeAllFaces = 0x200 | 0xFC00; // cube map flag and the six face flags

// The magic and the 124-byte header of an A8R8G8B8 surface.
void PutDdsHeader(ByteWriter& out, int width, int height, size_t levels, bool cube) {
    out.Text("DDS ");
    // The size leaves out the magic: 28 bytes up to the level count, 44 reserved, 32 of pixel
    // format and 20 of caps.
    out.U32(124);
    out.U32(kDdsCaps | kDdsHeight | kDdsWidth | kDdsPitch | kDdsPixelFormat | kDdsMipMapCount);
    out.U32(uint32_t(height));
    out.U32(uint32_t(width));
    out.U32(uint32_t(width) * 4); // pitch of level 0
    out.U32(0);                   // depth
    out.U32(uint32_t(levels));
    out.Zeros(11 * 4);
    // Pixel format.
    out.U32(32);
    out.U32(kDdpfRgb | kDdpfAlphaPixels);
    out.U32(0); // no four-character code
    out.U32(32);
    // Masks for red, green, blue and alpha; they must agree with the byte order that PutBgra
    // writes.
    out.U32(0x00FF0000);
    out.U32(0x0000FF00);
    out.U32(0x000000FF);
    out.U32(0xFF000000);
    out.U32(kCapsTexture | kCapsComplex | kCapsMipMap);
    out.U32(cube ? kCaps2CubeAllFaces : 0);
    out.Zeros(3 * 4); // caps 3, caps 4, reserved
}

// Largest level first with nothing between levels, as DDS readers find each level by adding up the
// sizes before it.
void PutLevels(ByteWriter& out, const std::vector<Platform::Image>& levels) {
    for (const Platform::Image& level : levels) {
        for (uint32_t p : level.pixels) {
            PutBgra(out, p);
        }
    }
}

} // namespace

std::vector<uint8_t> EncodeDds(const Platform::Image& image) {
    if (image.IsEmpty()) {
        return {};
    }
    std::vector<Platform::Image> levels = MipChain(image);
    ByteWriter out;
    PutDdsHeader(out, image.width, image.height, levels.size(), false);
    PutLevels(out, levels);
    return std::move(out.bytes);
}

// The first face sets the size; the others must match it and be square, or the result is empty.
// The format expects the faces in the order +X, -X, +Y, -Y, +Z, -Z, and they are written as given.
std::vector<uint8_t> EncodeDdsCube(const CubeFaces& faces) {
    int size = faces[0].width;
    for (const Platform::Image& face : faces) {
        if (size <= 0 || face.width != size || face.height != size) {
            return {};
        }
    }
    ByteWriter out;
    // One level count serves the whole cube, which holds because the check above made the faces
    // equal in size.
    PutDdsHeader(out, size, size, MipChain(faces[0]).size(), true);
    for (const Platform::Image& face : faces) {
        // A face's complete chain goes out before the next face begins.
        PutLevels(out, MipChain(face));
    }
    return std::move(out.bytes);
}

} // namespace Content
