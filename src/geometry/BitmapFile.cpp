// BMP files of bitmaps, over the platform layer's BMP reader and writer, and frames copied into bitmaps.
#include "geometry/BitmapFile.h"

#include "geometry/ImageFilter.h"
#include "platform/Canvas.h"
#include "platform/FileSystem.h"
#include "platform/ImageBmp.h"
#include "platform/ImageFile.h"

#include <cstdio>
#include <vector>

namespace {

// Lets unique_ptr close the file on every return path. The deleter is not run for a null pointer,
// so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends to bytes without clearing it, so the caller passes an empty vector. An empty file
// succeeds with no bytes.
bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& bytes) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath.c_str(), "rb"));
    if (!file) {
        return false;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(file.get());
}

} // namespace

// Null means that the file could not be read or that its bytes did not decode as a BMP.
std::unique_ptr<Platform::Bitmap> LoadBitmapFile(const std::string& path) {
    const std::string hostPath = Platform::HostPath(path);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(hostPath, bytes)) {
        return nullptr;
    }
    Platform::Image image;
    if (!Platform::DecodeBmp(bytes, image, hostPath.c_str())) {
        return nullptr;
    }
    return std::make_unique<Platform::Bitmap>(std::move(image));
}

bool SaveBitmapFile(const std::string& path, const Platform::Bitmap& bitmap, const uint8_t* table) {
    const std::string hostPath = Platform::HostPath(path);
    if (!table) {
        return Platform::WriteBmpFile(hostPath.c_str(), bitmap.GetImage());
    }
    // The table is applied to a copy, so the caller's bitmap keeps its pixels.
    Platform::Image image = bitmap.GetImage();
    if (!image.IsEmpty()) {
        ApplyColorTable(image.pixels.data(), image.width, image.width, image.height, table);
    }
    return Platform::WriteBmpFile(hostPath.c_str(), image);
}

std::unique_ptr<Platform::Bitmap> RenderTargetToDib(const uint32_t* pixels, int stride, int width, int height,
                                                    bool flip) {
    // The stride counts pixels, not bytes, and may exceed the width when rows are padded.
    if (!pixels || width <= 0 || height <= 0 || stride < width) {
        return nullptr;
    }
    auto bitmap = std::make_unique<Platform::Bitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* from = pixels + size_t(y) * size_t(stride);
        // Without flip the rows are reversed: at height 4, source row 0 goes to row 3. With flip
        // they keep their order.
        uint32_t* to = bitmap->Row(flip ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // The source alpha is dropped and every pixel made opaque: 0x00123456 becomes
            // 0xFF123456.
            to[x] = 0xFF000000u | (from[x] & 0x00FFFFFFu);
        }
    }
    return bitmap;
}

void TransparentBlt(Platform::Canvas& destination, const Platform::Bitmap& bitmap, int x, int y,
                    const Platform::Rect& source, uint32_t transparentColour) {
    destination.TransparentCopy(Platform::Rect::FromSize({x, y}, source.GetSize()), bitmap, source, transparentColour);
}
