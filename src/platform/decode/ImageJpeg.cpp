// JPEG decoding and encoding through libjpeg. The library reports errors through a routine that must not return;
// ours jumps back to the decoder, which frees the library's state and refuses the file. A file that
// ends early is refused too, rather than handed out with its missing part filled grey.
#include "platform/decode/DecodeLocal.h"
#include "platform/decode/ImageFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace Platform {

namespace {

constexpr const char* Func = "DecodeJpeg";

// The most working memory the library may take for one image (progressive files keep all
// coefficients): enough for the largest allowed side in colour, never more.
constexpr long MaxJpegWorkingMemory = 1536L * 1024 * 1024;

struct JpegErrors {
    jpeg_error_mgr manager; // first, so that the library's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (info->err->msg_code == JERR_NO_BACKING_STORE) {
        // What the library says when the working-memory limit is reached.
        std::snprintf(errors->message, sizeof errors->message, "the image needs more working memory than allowed");
    } else {
        (*info->err->format_message)(info, errors->message);
    }
    std::longjmp(errors->jump, 1);
}

// Warnings are not printed. The two that say the compressed data ran out, at the end of the file or at
// a marker, before the image was complete mark it incomplete.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER) {
            errors->truncated = true;
        }
        info->err->num_warnings++;
    }
}

// Called as the library works through the data. A progressive file is read whole before the first row
// comes out; stopping here once the data has run out keeps a short file from costing the time and
// memory of the whole image it claims.
void OnJpegProgress(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (errors->truncated) {
        std::snprintf(errors->message, sizeof errors->message, "the data ends before the image is complete");
        std::longjmp(errors->jump, 1);
    }
}

// Everything that is set up before the jump point and used after a jump lives here, out of the
// decoding frame, so that no local variable's value is lost by the jump.
struct JpegState {
    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    bool created = false;
    const char* reason = nullptr; // why DecodeRows refused, when no library error jumped
};

// Returns false with the reason in the state; any library error arrives as a jump to the caller's
// jump point instead.
bool DecodeRows(JpegState& state, std::span<const uint8_t> data, Image& image) {
    jpeg_decompress_struct& info = state.info;
    jpeg_create_decompress(&info);
    state.created = true;
    jpeg_mem_src(&info, data.data(), (unsigned long)data.size());
    state.progress.progress_monitor = OnJpegProgress;
    info.progress = &state.progress;
    jpeg_read_header(&info, TRUE);
    if (info.image_width < 1 || info.image_height < 1 || info.image_width > unsigned(MaxImageSide) ||
        info.image_height > unsigned(MaxImageSide)) {
        state.reason = "image size is outside the allowed range";
        return false;
    }
    if (!WithinDecodeBudget(info.image_width, info.image_height)) {
        state.reason = DecodeBudgetReason;
        return false;
    }
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        state.reason = "only grey and colour (YCbCr or RGB) images are supported";
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA; // bytes B, G, R, A: 0xAARRGGBB words, alpha 0xFF
    info.mem->max_memory_to_use = MaxJpegWorkingMemory;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width;
    // Rows are added as they are decoded, so that a damaged file that stops early never costs the
    // memory of the whole image it claims to be.
    while (info.output_scanline < info.output_height) {
        size_t row = info.output_scanline;
        image.pixels.resize((row + 1) * width);
        JSAMPROW target = reinterpret_cast<JSAMPROW>(image.pixels.data() + row * width);
        jpeg_read_scanlines(&info, &target, 1);
        if (state.errors.truncated) {
            state.reason = "the data ends before the image is complete";
            return false;
        }
    }
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    jpeg_finish_decompress(&info);
    if (state.errors.truncated) {
        state.reason = "the data ends before the image is complete";
        return false;
    }
    return true;
}

} // namespace

bool DecodeJpeg(std::span<const uint8_t> data, Image& out, const char* name) {
    out = Image();
    // The state sits on the heap so that the frame with the jump point has nothing that a jump could
    // leave stale.
    auto state = std::make_unique<JpegState>();
    state->info.err = jpeg_std_error(&state->errors.manager);
    state->errors.manager.error_exit = OnJpegError;
    state->errors.manager.emit_message = OnJpegMessage;
    state->errors.truncated = false;
    state->errors.message[0] = 0;
    volatile bool ok = false;
    if (setjmp(state->errors.jump) == 0) {
        ok = DecodeRows(*state, data, out);
    } else {
        state->reason = state->errors.message;
    }
    if (state->created) {
        jpeg_destroy_decompress(&state->info);
    }
    if (!ok) {
        out = Image();
        return Refuse(Func, name, "%s", state->reason ? state->reason : "decoding failed");
    }
    return true;
}

namespace {

struct JpegEncodeState {
    jpeg_compress_struct info;
    JpegErrors errors;
    unsigned char* buffer = nullptr; // the library's output, freed with free()
    unsigned long size = 0;
    bool created = false;
};

void EncodeRows(JpegEncodeState& state, std::span<const uint8_t> bgr, int width, int height, JpegRows order,
                int quality) {
    jpeg_compress_struct& info = state.info;
    jpeg_create_compress(&info);
    state.created = true;
    jpeg_mem_dest(&info, &state.buffer, &state.size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(width) * 3;
    while (info.next_scanline < info.image_height) {
        const size_t row =
            order == JpegRows::BottomFirst ? size_t(height) - 1 - info.next_scanline : size_t(info.next_scanline);
        // The library only reads the rows it is given.
        JSAMPROW source = const_cast<JSAMPROW>(bgr.data() + row * stride);
        jpeg_write_scanlines(&info, &source, 1);
    }
    jpeg_finish_compress(&info);
}

} // namespace

namespace {

// The frame with the jump point holds nothing but the state, so that a jump leaves nothing stale in it.
bool CompressWithJump(JpegEncodeState& state, std::span<const uint8_t> bgr, int width, int height, JpegRows order,
                      int quality) {
    if (setjmp(state.errors.jump) != 0) {
        return false;
    }
    EncodeRows(state, bgr, width, height, order, quality);
    return true;
}

} // namespace

bool EncodeJpeg(std::span<const uint8_t> bgr, int width, int height, JpegRows order, int quality,
                std::vector<uint8_t>& out, std::string& reason) {
    out.clear();
    if (width < 1 || height < 1 || width > MaxImageSide || height > MaxImageSide ||
        bgr.size() != size_t(width) * size_t(height) * 3) {
        reason = "the picture to compress is not of its size";
        return false;
    }
    auto state = std::make_unique<JpegEncodeState>();
    state->info.err = jpeg_std_error(&state->errors.manager);
    state->errors.manager.error_exit = OnJpegError;
    state->errors.manager.emit_message = OnJpegMessage;
    state->errors.truncated = false;
    state->errors.message[0] = 0;
    const bool ok = CompressWithJump(*state, bgr, width, height, order, std::clamp(quality, 1, 100));
    if (ok) {
        out.assign(state->buffer, state->buffer + state->size);
    } else {
        reason = std::string("the picture could not be compressed: ") + state->errors.message;
    }
    if (state->created) {
        jpeg_destroy_compress(&state->info);
    }
    std::free(state->buffer);
    return ok;
}

} // namespace Platform
