/*
 * Copies the front buffer into a texture in system memory and rewrites it as the rows of a movie
 * frame. Create makes the texture once at the movie's size, and each CaptureFrame reuses it:
 * capture, lock, convert, unlock. The caller owns the frame buffer, which has to fit that size
 * exactly.
 */
#include "render/MovieCapture.h"

#include "core/App.h"
#include "render/Device.h"
#include "render/TextureStore.h"

#include <algorithm>
#include <cstring>

void ConvertMovieRows(const uint8_t* image, uint32_t pitch, int32_t width, int32_t height, int32_t blankTopRows,
                      uint8_t* rows) {
    const size_t rowBytes = size_t(width) * 3;
    const int32_t blank = std::clamp(blankTopRows, 0, height);
    for (int32_t i = 0; i < height; ++i) {
        uint8_t* out = rows + size_t(i) * rowBytes;
        const int32_t sourceRow = height - 1 - i;
        // With height 480 and 16 blank rows, output row 0 takes image row 479, and output rows 464
        // to 479 come out black.
        if (sourceRow < blank) {
            std::memset(out, 0, rowBytes);
            continue;
        }
        // A8R8G8B8 lies in memory as blue, green, red, alpha: the first three bytes are the movie's.
        const uint8_t* in = image + size_t(sourceRow) * pitch;
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

std::unique_ptr<MovieCapture> MovieCapture::Create(Device* device, int32_t width, int32_t height) {
    std::unique_ptr<TextureImage> texture =
        TextureImage::Create(width, height, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::SystemMemory);
    if (device == nullptr || texture == nullptr) {
        App::Get().Log("MovieCapture::Create: no capture texture of %d x %d", int(width), int(height));
        return nullptr;
    }
    return std::unique_ptr<MovieCapture>(new MovieCapture(device, std::move(texture)));
}

MovieCapture::MovieCapture(Device* owner, std::unique_ptr<TextureImage> texture)
    : device(owner), captureTexture(std::move(texture)) {}

// Defined here because the header only declares TextureImage, and deleting it needs the full type.
MovieCapture::~MovieCapture() = default;

bool MovieCapture::CaptureFrame(std::span<uint8_t> frame) {
    const int32_t width = captureTexture->GetWidth();
    const int32_t height = captureTexture->GetHeight();
    // The size is checked first, so a frame of the wrong length costs no capture and is never
    // written to.
    if (frame.size() != size_t(width) * 3 * size_t(height) || !device->CaptureFrontBuffer(*captureTexture)) {
        return false;
    }
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    if (Failed(captureTexture->LockLevel(0, true, &bits, &pitch))) {
        App::Get().Log("MovieCapture::CaptureFrame: the captured frame cannot be locked");
        return false;
    }
    ConvertMovieRows(bits, pitch, width, height, Device::OverlayFontHeight, frame.data());
    // The bits are valid only while the level is locked, so the rows are converted before this.
    captureTexture->UnlockLevel(0);
    return true;
}
