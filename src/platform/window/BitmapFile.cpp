// BMP files of bitmaps, over the platform layer's BMP reader and writer, and frames copied into bitmaps.
#include "platform/window/BitmapFile.h"

#include "platform/decode/ImageBmp.h"
#include "platform/decode/ImageFile.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/window/Canvas.h"

#include <cstdio>
#include <vector>

namespace Platform {

std::unique_ptr<Bitmap> LoadBitmapFile(const std::string& path) {
    const std::string hostPath = HostPath(path);
    // A file the user named may be anything: only a regular file is read, without waiting on a pipe.
    std::string text;
    if (!ReadRegularFile(hostPath, text)) {
        return nullptr;
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    Image image;
    if (!DecodeBmp(bytes, image, hostPath.c_str())) {
        return nullptr;
    }
    return std::make_unique<Bitmap>(std::move(image));
}

bool SaveBitmapFile(const std::string& path, const Bitmap& bitmap, const uint8_t* table) {
    const std::string hostPath = HostPath(path);
    if (!table) {
        return WriteBmpFile(hostPath.c_str(), bitmap.GetImage());
    }
    // The table is applied to a separate image, so the caller's bitmap keeps its own colours.
    Image image = bitmap.GetImage();
    // An empty image skips the lookup, which would only log about missing pixels; WriteBmpFile
    // still decides the result.
    if (!image.IsEmpty()) {
        ApplyColorTable(image.pixels.data(), image.width, image.width, image.height, table);
    }
    return WriteBmpFile(hostPath.c_str(), image);
}

std::unique_ptr<Bitmap> RenderTargetToDib(const uint32_t* pixels, int stride, int width, int height, bool flip) {
    // A stride below the width would make neighbouring rows overlap, so it is refused along with
    // an empty frame.
    if (!pixels || width <= 0 || height <= 0 || stride < width) {
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = pixels + size_t(y) * size_t(stride);
        // With height 3 and no flip, frame rows 0, 1, 2 land in bitmap rows 2, 1, 0.
        uint32_t* to = bitmap->Row(flip ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // The frame's own top byte is dropped: 0x40123456 is stored as 0xFF123456.
            to[x] = 0xFF000000u | (from[x] & 0x00FFFFFFu);
        }
    }
    return bitmap;
}

void TransparentBlt(Canvas& destination, const Bitmap& bitmap, int x, int y, const Rect& source,
                    uint32_t transparentColour) {
    // The target takes the source rectangle's size, so the pixels are copied one to one, without
    // scaling.
    destination.TransparentCopy(Rect::FromSize({x, y}, source.GetSize()), bitmap, source, transparentColour);
}

void ApplyColorTable(uint32_t* pixels, int stride, int width, int height, const uint8_t* table) {
    if (!pixels || width <= 0 || height <= 0) {
        Logf("ApplyColorTable: no pixels (%d x %d)", width, height);
        return;
    }
    // Unlike an empty frame, a missing table or a too short stride is passed over without a log
    // line.
    if (!table || stride < width) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            // One table serves all three colours: with table[i] = 255 - i, 0x00102030 becomes
            // 0xFFEFDFCF.
            row[x] = 0xFF000000u | uint32_t(table[(p >> 16) & 0xFF]) << 16 | uint32_t(table[(p >> 8) & 0xFF]) << 8 |
                     table[p & 0xFF];
        }
    }
}

} // namespace Platform
