// PNG decoding through libpng. Every colour type and bit depth is expanded to 8-bit BGRA (palettes,
// grey, transparency chunks, 16-bit channels scaled, interlaced images assembled); stored gamma is
// left alone, as every other image format's values are taken as they stand. libpng reports errors by
// a jump back to the decoder, which frees the library's state and refuses the file.
#include "platform/decode/DecodeLocal.h"
#include "platform/decode/ImageFile.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <png.h>

namespace Platform {

namespace {

constexpr const char* Func = "DecodePng";
constexpr uint64_t MaxDeflateRatio = 1032;

// Everything that is used after a jump lives here, out of the frame of the jump point.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const uint8_t> data;
    size_t offset = 0;
    const char* reason = nullptr;
    char message[256] = {};
    std::vector<png_bytep> rows;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
    state->reason = state->message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep target, size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (count > state->data.size() - state->offset) {
        png_error(png, "the data ends before the image is complete");
    }
    std::memcpy(target, state->data.data() + state->offset, count);
    state->offset += count;
}

// Returns false with the reason in the state; library errors arrive as a jump instead.
bool ReadImage(PngState& state, Image& image) {
    png_structp png = state.png;
    png_infop info = state.info;
    png_set_read_fn(png, &state, ReadPngBytes);
    png_set_user_limits(png, MaxImageSide, MaxImageSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width < 1 || height < 1 || width > png_uint_32(MaxImageSide) || height > png_uint_32(MaxImageSide)) {
        state.reason = "image size is outside the allowed range";
        return false;
    }
    if (!WithinDecodeBudget(width, height)) {
        state.reason = DecodeBudgetReason;
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // Deflate packs at most 1032 bytes into one, so a file much shorter than its rows cannot hold
    // them; it is refused before the pixels are allocated.
    const uint64_t storedRow = (uint64_t(width) * png_get_channels(png, info) * png_get_bit_depth(png, info) + 7) / 8;
    if ((storedRow + 1) * height > uint64_t(state.data.size()) * MaxDeflateRatio) {
        state.reason = "the file is too short to hold its image";
        return false;
    }
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png); // bytes B, G, R, A: 0xAARRGGBB words on this little-endian machine
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        state.reason = "the pixel layout could not be expanded to 32 bits";
        return false;
    }
    if (interlaced) {
        // The passes fill rows all over the image, so all of it is needed at once.
        image = Image(int(width), int(height));
        state.rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) {
            state.rows[y] = reinterpret_cast<png_bytep>(&image.At(0, int(y)));
        }
        png_read_image(png, state.rows.data());
    } else {
        // Rows are added as they are decoded, so that a damaged file that stops early never costs the
        // memory of the whole image it claims to be.
        image.pixels.reserve(size_t(width) * height);
        for (png_uint_32 y = 0; y < height; ++y) {
            image.pixels.resize(size_t(y + 1) * width);
            png_read_row(png, reinterpret_cast<png_bytep>(image.pixels.data() + size_t(y) * width), nullptr);
        }
        image.width = int(width);
        image.height = int(height);
    }
    image.hasAlpha = hasAlpha;
    return true;
}

} // namespace

bool DecodePng(std::span<const uint8_t> data, Image& out, const char* name) {
    out = Image();
    auto state = std::make_unique<PngState>();
    state->data = data;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), OnPngError, OnPngWarning);
    state->info = state->png ? png_create_info_struct(state->png) : nullptr;
    if (!state->info) {
        png_destroy_read_struct(&state->png, nullptr, nullptr);
        return Refuse(Func, name, "libpng could not be set up");
    }
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(state->png)) == 0) {
        ok = ReadImage(*state, out);
    }
    png_destroy_read_struct(&state->png, &state->info, nullptr);
    if (!ok) {
        out = Image();
        return Refuse(Func, name, "%s", state->reason ? state->reason : "decoding failed");
    }
    return true;
}

} // namespace Platform
