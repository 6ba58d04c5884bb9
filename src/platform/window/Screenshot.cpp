// PNG output of window images through libpng.
#include "platform/window/Screenshot.h"

#include "platform/decode/ImageBmp.h"
#include "platform/system/Diagnostics.h"
#include "platform/window/Window.h"

#include <png.h>

#include <vector>

namespace Platform {

// Turns what a window shows, or a bitmap handed in, into a picture file. SaveScreenshot reads the
// window's pixels and lets the ending of the file name choose between the BMP writer and WritePng.
// WritePng builds the complete PNG in memory first and only then passes the bytes to ReplaceFile,
// so a picture that cannot be encoded never reaches the file step. An empty picture is refused on
// both paths, with a log line and false.
bool SaveScreenshot(Window& window, const std::string& path) {
    Bitmap pixels = window.ReadPixels();
    if (pixels.IsEmpty()) {
        Logf("SaveScreenshot: the window shows nothing");
        return false;
    }
    // The length is tested first because size() - 4 would wrap for a shorter name and compare
    // would throw. "a.bmp" has 5 characters and is compared from position 1.
    bool bmp = path.size() >= 4 &&
               (path.compare(path.size() - 4, 4, ".bmp") == 0 || path.compare(path.size() - 4, 4, ".BMP") == 0);
    return bmp ? WriteBmpFile(path.c_str(), pixels.GetImage()) : WritePng(pixels, path);
}

namespace {

// libpng hands the encoded bytes here, to be written as one file once the picture is whole.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

// Given no flush function, libpng would fall back to its own, which treats the I/O pointer as a
// FILE; here that pointer is a vector.
void FlushNothing(png_structp) {}

// The bitmap as the bytes of a PNG file; false when libpng failed.
bool EncodePng(const Bitmap& bitmap, std::vector<uint8_t>& bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
        png_set_IHDR(png, info, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Three bytes for each pixel: a row 100 pixels wide takes 300 bytes, and pixel 2 fills
        // bytes 6 to 8.
        std::vector<png_byte> row(size_t(bitmap.Width()) * 3);
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint32_t* src = bitmap.Row(y);
            for (int x = 0; x < bitmap.Width(); ++x) {
                row[size_t(x) * 3 + 0] = png_byte(RedOf(src[x]));
                row[size_t(x) * 3 + 1] = png_byte(GreenOf(src[x]));
                row[size_t(x) * 3 + 2] = png_byte(BlueOf(src[x]));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

} // namespace

bool WritePng(const Bitmap& bitmap, const std::string& path, const ReplaceOptions& options) {
    std::vector<uint8_t> bytes;
    std::string reason = "The picture cannot be encoded.";
    // The order matters: the preset reason stands for an empty or unencodable bitmap, and
    // ReplaceFile, reached only with finished bytes, can put its own reason there.
    if (bitmap.IsEmpty() || !EncodePng(bitmap, bytes) ||
        !ReplaceFile(path, bytes.data(), bytes.size(), options, &reason)) {
        Logf("WritePng: writing %s failed: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

} // namespace Platform
