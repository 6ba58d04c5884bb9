// Textures, cube textures and surfaces in processor memory: a texture is a chain of mip levels, each a
// surface of rows with a pitch; a cube texture has six faces of such chains. Levels are locked one at a
// time for writing or reading, surfaces are copied into each other with format conversion and point or
// linear filtering, and a chain's levels are refilled from its top level.
#pragma once

#include "geometry/Rect.h"
#include "platform/decode/Image.h"
#include "render/DeferredRead.h"
#include "render/DeviceResult.h"
#include "render/GpuBuffer.h"
#include "render/PixelFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

enum class TextureFilter : int32_t { None, Point, Linear };

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    PixelFormat format = PixelFormat::Unknown;
    uint32_t pitch = 0; // bytes per row
    std::vector<uint8_t> bytes;

    Surface() = default;
    Surface(int32_t w, int32_t h, PixelFormat f);

    uint8_t* Row(int32_t y) { return bytes.data() + size_t(y) * pitch; }
    const uint8_t* Row(int32_t y) const { return bytes.data() + size_t(y) * pitch; }
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t argb);
    Rect GetRect() const { return {0, 0, width, height}; }
};

// Levels of a full chain for that size: one per halving of the larger side, down to 1 x 1.
int32_t FullMipCount(int32_t width, int32_t height);

// Copies a rectangle of one surface into a rectangle of another (the whole surfaces for null), converting
// the format and scaling with the filter (None and Point take the nearest texel, Linear averages the
// source texels under each target texel). A colour key other than 0 turns source texels of exactly that
// 0xAARRGGBB value into transparent black. Rectangles outside their surfaces are an invalid call.
DeviceResult CopySurface(const Surface& source, const Rect* sourceRect, Surface& target, const Rect* targetRect,
                         TextureFilter filter, uint32_t colorKey = 0);

// Surfaces and decoded images: an image becomes a surface of the format; a rectangle of a surface (the
// whole surface for null) becomes a 32-bit image.
Surface ImageToSurface(const Platform::Image& image, PixelFormat format);
Platform::Image SurfaceToImage(const Surface& source, const Rect* rect = nullptr);

class TextureImage {
public:
    ~TextureImage();
    // A copy is not held by the deferred reader; the image copied onto lets the reader finish first.
    TextureImage(const TextureImage& other);
    TextureImage& operator=(const TextureImage& other);

    // The deferred reader (see DeferredRead.h) keeps this image's texels until it next finishes reading.
    void MarkDeferredRead() const { deferredMark.Mark(); }

    // Levels 0 asks for the full chain. Null for a size or format the store cannot hold.
    static std::unique_ptr<TextureImage> Create(int32_t width, int32_t height, int32_t levels, uint32_t usage,
                                                PixelFormat format, MemoryPool pool);

    int32_t GetWidth() const { return levels[0].width; }
    int32_t GetHeight() const { return levels[0].height; }
    PixelFormat GetFormat() const { return levels[0].format; }
    int32_t GetLevelCount() const { return int32_t(levels.size()); }
    uint32_t GetUsage() const { return usage; }
    MemoryPool GetPool() const { return pool; }

    // Null for a level that does not exist. The writable level first lets a deferred reader finish.
    Surface* GetLevel(int32_t level);
    const Surface* GetLevel(int32_t level) const;

    // A level is locked once at a time: locking a locked level or unlocking an unlocked one is an invalid
    // call. Read-only locks say that the caller will not write.
    DeviceResult LockLevel(int32_t level, bool readOnly, uint8_t** bits, uint32_t* pitch);
    DeviceResult UnlockLevel(int32_t level);
    bool IsLevelLocked(int32_t level) const;

    // Refills every level from 1 on from level 0 with the filter.
    void GenerateMips(TextureFilter filter);
    // Changed by every unlock and mip refill, so that a device holding a copy of the texels can tell when
    // they may have changed. Unique across all images, a new image's included.
    uint32_t GetRevision() const { return revision; }

    // Lets the deferred reader finish when it holds this image's texels: they are about to change.
    void PrepareToChange() const { deferredMark.PrepareToChange(); }

private:
    TextureImage() = default;

    std::vector<Surface> levels;
    std::vector<uint8_t> locked;
    uint32_t usage = 0;
    MemoryPool pool = MemoryPool::Managed;
    uint32_t revision = 0; // set at creation
    DeferredReadMark deferredMark;
};

class CubeTextureImage {
public:
    static constexpr int32_t FaceCount = 6; // +X, -X, +Y, -Y, +Z, -Z

    // A cube of six square faces of the size with the given levels (0 for the full chain).
    static std::unique_ptr<CubeTextureImage> Create(int32_t size, int32_t levels, PixelFormat format);

    int32_t GetSize() const { return faces[0][0].width; }
    int32_t GetLevelCount() const { return int32_t(faces[0].size()); }
    PixelFormat GetFormat() const { return faces[0][0].format; }
    Surface* GetFace(int32_t face, int32_t level);
    const Surface* GetFace(int32_t face, int32_t level) const;
    // Set at creation: a cube's faces are filled once, when it is read, before anything draws with it.
    uint32_t GetRevision() const { return revision; }

private:
    CubeTextureImage() = default;

    std::array<std::vector<Surface>, FaceCount> faces;
    uint32_t revision = 0;
};
