#include "render/TextureStore.h"

#include <atomic>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Surfaces larger than this on a side are refused, so that sizes and byte counts stay far from overflow.
constexpr int32_t MaxSurfaceSide = 16384;

bool IsInside(const Rect& rect, const Surface& surface) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= surface.width && rect.bottom <= surface.height &&
           rect.left < rect.right && rect.top < rect.bottom;
}

bool IsValidSize(int32_t width, int32_t height, PixelFormat format) {
    return width > 0 && height > 0 && width <= MaxSurfaceSide && height <= MaxSurfaceSide && BytesPerPixel(format) > 0;
}

// The 32-bit layouts whose texels are their 0xAARRGGBB word as it stands (the spare byte of X8R8G8B8 reads
// as opaque).
bool IsDirect32(PixelFormat format) { return format == PixelFormat::A8R8G8B8 || format == PixelFormat::X8R8G8B8; }

// The average of the source texels that the target texel covers, channel by channel. The 32-bit
// layouts are summed straight from their rows, which is most of the work of refilling a mip chain.
uint32_t AverageBox(const Surface& source, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    uint32_t sum[4] = {0, 0, 0, 0};
    bool direct = IsDirect32(source.format);
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* row = source.Row(y);
        for (int32_t x = x0; x < x1; ++x) {
            uint32_t c;
            if (direct) {
                std::memcpy(&c, row + size_t(x) * 4, 4);
            } else {
                c = source.GetPixel(x, y);
            }
            sum[0] += c & 0xFF;
            sum[1] += (c >> 8) & 0xFF;
            sum[2] += (c >> 16) & 0xFF;
            sum[3] += c >> 24;
        }
    }
    uint32_t count = uint32_t(x1 - x0) * uint32_t(y1 - y0);
    uint32_t result = 0;
    for (int channel = 0; channel < 4; ++channel) {
        result |= ((sum[channel] + count / 2) / count) << (channel * 8);
    }
    // X8R8G8B8 reads as opaque whatever its spare byte holds.
    return source.format == PixelFormat::X8R8G8B8 ? result | 0xFF000000u : result;
}

// The linear refill of a mip chain in which every level halves the one above on each side (or keeps a side
// that is already 1 texel): each level's channel sums are the sums of two or four of the level above, so the
// chain comes from one pass over level 0 instead of one per level. The texels are those of CopySurface's
// average over level 0, to the bit, as the sums are the same and are divided alike. False, with nothing
// written, for a chain of other sizes.
bool RefillHalvingChain(std::vector<Surface>& levels) {
    for (size_t level = 1; level < levels.size(); ++level) {
        const Surface& above = levels[level - 1];
        const Surface& below = levels[level];
        const bool halvesWidth = above.width == below.width * 2 || (above.width == 1 && below.width == 1);
        const bool halvesHeight = above.height == below.height * 2 || (above.height == 1 && below.height == 1);
        if (!halvesWidth || !halvesHeight) {
            return false;
        }
    }
    if (levels.size() < 2) {
        return true;
    }
    const Surface& top = levels[0];
    const bool direct = IsDirect32(top.format);
    const uint32_t opaque = top.format == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
    // Each level's channel sums, four to a texel, come from the level above: level 1's straight from
    // level 0's texels. A level's texel covers a power of two of level 0's, so the rounded average is a
    // rounded shift.
    std::vector<uint32_t> sums;
    std::vector<uint32_t> next;
    int shift = 0;
    int32_t aboveWidth = top.width;
    for (size_t level = 1; level < levels.size(); ++level) {
        Surface& target = levels[level];
        const int32_t stepX = aboveWidth / target.width;
        const int32_t stepY = levels[level - 1].height / target.height;
        shift += (stepX == 2 ? 1 : 0) + (stepY == 2 ? 1 : 0);
        const uint32_t half = (1u << shift) >> 1;
        next.resize(size_t(target.width) * size_t(target.height) * 4);
        auto put = [&](int32_t x, int32_t y, const uint32_t* sum) {
            uint32_t result = opaque;
            for (int channel = 0; channel < 4; ++channel) {
                result |= ((sum[channel] + half) >> shift) << (channel * 8);
            }
            if (direct) {
                std::memcpy(target.Row(y) + size_t(x) * 4, &result, 4);
            } else {
                target.SetPixel(x, y, result);
            }
        };
        if (level == 1 && direct && stepX == 2 && stepY == 2) {
            // Four 32-bit texels at a time, their blue and red in the two halves of one word, their green
            // and alpha in another: each half holds a sum of four bytes.
            constexpr uint32_t Halves = 0x00FF00FFu;
            for (int32_t y = 0; y < target.height; ++y) {
                const uint8_t* upper = top.Row(2 * y);
                const uint8_t* lower = top.Row(2 * y + 1);
                uint32_t* sum = &next[size_t(y) * size_t(target.width) * 4];
                for (int32_t x = 0; x < target.width; ++x, sum += 4) {
                    uint32_t c[4];
                    std::memcpy(&c[0], upper + size_t(x) * 8, 8);
                    std::memcpy(&c[2], lower + size_t(x) * 8, 8);
                    const uint32_t blueRed = (c[0] & Halves) + (c[1] & Halves) + (c[2] & Halves) + (c[3] & Halves);
                    const uint32_t greenAlpha = ((c[0] >> 8) & Halves) + ((c[1] >> 8) & Halves) +
                                                ((c[2] >> 8) & Halves) + ((c[3] >> 8) & Halves);
                    sum[0] = blueRed & 0xFFFF;
                    sum[1] = greenAlpha & 0xFFFF;
                    sum[2] = blueRed >> 16;
                    sum[3] = greenAlpha >> 16;
                    put(x, y, sum);
                }
            }
        } else {
            for (int32_t y = 0; y < target.height; ++y) {
                uint32_t* sum = &next[size_t(y) * size_t(target.width) * 4];
                for (int32_t x = 0; x < target.width; ++x, sum += 4) {
                    sum[0] = sum[1] = sum[2] = sum[3] = 0;
                    for (int32_t dy = 0; dy < stepY; ++dy) {
                        const int32_t fromY = y * stepY + dy;
                        for (int32_t dx = 0; dx < stepX; ++dx) {
                            const int32_t fromX = x * stepX + dx;
                            if (level == 1) {
                                uint32_t c;
                                if (direct) {
                                    std::memcpy(&c, top.Row(fromY) + size_t(fromX) * 4, 4);
                                } else {
                                    c = top.GetPixel(fromX, fromY);
                                }
                                for (int channel = 0; channel < 4; ++channel) {
                                    sum[channel] += (c >> (channel * 8)) & 0xFF;
                                }
                            } else {
                                const uint32_t* from = &sums[(size_t(fromY) * size_t(aboveWidth) + size_t(fromX)) * 4];
                                for (int channel = 0; channel < 4; ++channel) {
                                    sum[channel] += from[channel];
                                }
                            }
                        }
                    }
                    put(x, y, sum);
                }
            }
        }
        sums.swap(next);
        aboveWidth = target.width;
    }
    return true;
}

} // namespace

Surface::Surface(int32_t w, int32_t h, PixelFormat f)
    : width(w), height(h), format(f), pitch(uint32_t(w) * uint32_t(BytesPerPixel(f))),
      bytes(size_t(pitch) * size_t(h)) {}

uint32_t Surface::GetPixel(int32_t x, int32_t y) const {
    return ReadPixel(format, Row(y) + size_t(x) * size_t(BytesPerPixel(format)));
}

void Surface::SetPixel(int32_t x, int32_t y, uint32_t argb) {
    WritePixel(format, Row(y) + size_t(x) * size_t(BytesPerPixel(format)), argb);
}

int32_t FullMipCount(int32_t width, int32_t height) {
    int32_t count = 1;
    int32_t side = std::max(width, height);
    while (side > 1) {
        side /= 2;
        ++count;
    }
    return count;
}

DeviceResult CopySurface(const Surface& source, const Rect* sourceRect, Surface& target, const Rect* targetRect,
                         TextureFilter filter, uint32_t colorKey) {
    Rect from = sourceRect ? *sourceRect : source.GetRect();
    Rect to = targetRect ? *targetRect : target.GetRect();
    if (!IsInside(from, source) || !IsInside(to, target)) {
        return ResultInvalidCall;
    }
    int64_t fromWidth = from.GetWidth();
    int64_t fromHeight = from.GetHeight();
    int64_t toWidth = to.GetWidth();
    int64_t toHeight = to.GetHeight();
    if (fromWidth == toWidth && fromHeight == toHeight && colorKey == 0 && source.format == PixelFormat::A8R8G8B8 &&
        target.format == PixelFormat::A8R8G8B8) {
        // Unscaled between surfaces of one 32-bit format every texel keeps its bytes: whole rows at once
        // (a screen capture copies a frame this way every movie frame).
        const size_t rowBytes = size_t(toWidth) * 4;
        for (int32_t y = 0; y < toHeight; ++y) {
            std::memcpy(target.Row(to.top + y) + size_t(to.left) * 4, source.Row(from.top + y) + size_t(from.left) * 4,
                        rowBytes);
        }
        return ResultOk;
    }
    const bool shrinks = filter == TextureFilter::Linear && (fromWidth > toWidth || fromHeight > toHeight);
    if (!shrinks && IsDirect32(source.format) && IsDirect32(target.format)) {
        // The nearest texel of one 32-bit layout into another, a word at a time: what a texture's load and
        // a change of its size or layout do with every texel.
        const uint32_t opaque = source.format == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
        std::vector<int32_t> columns(static_cast<size_t>(toWidth));
        for (int32_t x = 0; x < toWidth; ++x) {
            columns[size_t(x)] = from.left + int32_t(((2 * x + 1) * fromWidth) / (2 * toWidth));
        }
        for (int32_t y = 0; y < toHeight; ++y) {
            const uint8_t* row = source.Row(from.top + int32_t(((2 * y + 1) * fromHeight) / (2 * toHeight)));
            uint8_t* out = target.Row(to.top + y) + size_t(to.left) * 4;
            for (int32_t x = 0; x < toWidth; ++x, out += 4) {
                uint32_t c;
                std::memcpy(&c, row + size_t(columns[size_t(x)]) * 4, 4);
                c |= opaque;
                if (colorKey != 0 && c == colorKey) {
                    c = 0;
                }
                std::memcpy(out, &c, 4);
            }
        }
        return ResultOk;
    }
    for (int32_t y = 0; y < toHeight; ++y) {
        for (int32_t x = 0; x < toWidth; ++x) {
            uint32_t c;
            if (filter == TextureFilter::Linear && (fromWidth > toWidth || fromHeight > toHeight)) {
                // A shrink averages the texels under the target texel.
                int32_t x0 = from.left + int32_t(x * fromWidth / toWidth);
                int32_t x1 = from.left + int32_t(std::max<int64_t>((x + 1) * fromWidth / toWidth, x0 - from.left + 1));
                int32_t y0 = from.top + int32_t(y * fromHeight / toHeight);
                int32_t y1 = from.top + int32_t(std::max<int64_t>((y + 1) * fromHeight / toHeight, y0 - from.top + 1));
                c = AverageBox(source, x0, y0, x1, y1);
            } else {
                // The texel whose centre lies nearest the target texel's centre.
                int32_t sx = from.left + int32_t(((2 * x + 1) * fromWidth) / (2 * toWidth));
                int32_t sy = from.top + int32_t(((2 * y + 1) * fromHeight) / (2 * toHeight));
                c = source.GetPixel(sx, sy);
            }
            if (colorKey != 0 && c == colorKey) {
                c = 0;
            }
            target.SetPixel(to.left + x, to.top + y, c);
        }
    }
    return ResultOk;
}

Surface ImageToSurface(const Platform::Image& image, PixelFormat format) {
    Surface target(std::max(0, image.width), std::max(0, image.height), format);
    if (IsDirect32(format)) {
        // Both hold each texel as its 0xAARRGGBB word.
        for (int32_t y = 0; y < image.height; ++y) {
            std::memcpy(target.Row(y), &image.pixels[size_t(y) * size_t(image.width)], size_t(image.width) * 4);
        }
        return target;
    }
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            target.SetPixel(x, y, image.At(x, y));
        }
    }
    return target;
}

Platform::Image SurfaceToImage(const Surface& source, const Rect* rect) {
    Rect area = rect ? *rect : source.GetRect();
    area.right = std::min(area.right, source.width);
    area.bottom = std::min(area.bottom, source.height);
    Platform::Image image(std::max(0, area.GetWidth()), std::max(0, area.GetHeight()));
    image.hasAlpha = HasAlphaChannel(source.format);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            image.At(x, y) = source.GetPixel(area.left + x, area.top + y);
        }
    }
    return image;
}

namespace {

// Revisions are numbered across every texture image, so that an image made where a freed one lay never
// shows a revision that a device saw on the freed one.
uint32_t NextRevision() {
    static std::atomic<uint32_t> s_revision{0};
    return ++s_revision;
}

} // namespace

std::unique_ptr<TextureImage> TextureImage::Create(int32_t width, int32_t height, int32_t levelCount, uint32_t usage,
                                                   PixelFormat format, MemoryPool pool) {
    if (!IsValidSize(width, height, format) || levelCount < 0) {
        return nullptr;
    }
    int32_t full = FullMipCount(width, height);
    int32_t count = levelCount == 0 ? full : std::min(levelCount, full);
    std::unique_ptr<TextureImage> texture(new TextureImage());
    for (int32_t level = 0; level < count; ++level) {
        texture->levels.emplace_back(std::max(1, width >> level), std::max(1, height >> level), format);
    }
    texture->locked.assign(size_t(count), 0);
    texture->usage = usage;
    texture->pool = pool;
    texture->revision = NextRevision();
    return texture;
}

TextureImage::~TextureImage() { PrepareToChange(); }

TextureImage::TextureImage(const TextureImage& other)
    : levels(other.levels), locked(other.locked), usage(other.usage), pool(other.pool), revision(other.revision) {}

TextureImage& TextureImage::operator=(const TextureImage& other) {
    if (this != &other) {
        PrepareToChange();
        levels = other.levels;
        locked = other.locked;
        usage = other.usage;
        pool = other.pool;
        revision = other.revision;
    }
    return *this;
}

Surface* TextureImage::GetLevel(int32_t level) {
    PrepareToChange();
    return level >= 0 && level < GetLevelCount() ? &levels[size_t(level)] : nullptr;
}

const Surface* TextureImage::GetLevel(int32_t level) const {
    return level >= 0 && level < GetLevelCount() ? &levels[size_t(level)] : nullptr;
}

DeviceResult TextureImage::LockLevel(int32_t level, bool readOnly, uint8_t** bits, uint32_t* pitch) {
    if (!readOnly) {
        PrepareToChange();
    }
    Surface* surface = level >= 0 && level < GetLevelCount() ? &levels[size_t(level)] : nullptr;
    if (surface == nullptr || bits == nullptr || locked[size_t(level)]) {
        return ResultInvalidCall;
    }
    locked[size_t(level)] = 1;
    *bits = surface->bytes.data();
    if (pitch != nullptr) {
        *pitch = surface->pitch;
    }
    return ResultOk;
}

DeviceResult TextureImage::UnlockLevel(int32_t level) {
    if (std::as_const(*this).GetLevel(level) == nullptr || !locked[size_t(level)]) {
        return ResultInvalidCall;
    }
    locked[size_t(level)] = 0;
    revision = NextRevision();
    return ResultOk;
}

bool TextureImage::IsLevelLocked(int32_t level) const { return GetLevel(level) != nullptr && locked[size_t(level)]; }

void TextureImage::GenerateMips(TextureFilter filter) {
    PrepareToChange();
    if (filter != TextureFilter::Linear || !RefillHalvingChain(levels)) {
        for (size_t level = 1; level < levels.size(); ++level) {
            CopySurface(levels[0], nullptr, levels[level], nullptr, filter);
        }
    }
    revision = NextRevision();
}

std::unique_ptr<CubeTextureImage> CubeTextureImage::Create(int32_t size, int32_t levelCount, PixelFormat format) {
    if (!IsValidSize(size, size, format) || levelCount < 0) {
        return nullptr;
    }
    int32_t full = FullMipCount(size, size);
    int32_t count = levelCount == 0 ? full : std::min(levelCount, full);
    std::unique_ptr<CubeTextureImage> cube(new CubeTextureImage());
    for (auto& face : cube->faces) {
        for (int32_t level = 0; level < count; ++level) {
            int32_t side = std::max(1, size >> level);
            face.emplace_back(side, side, format);
        }
    }
    cube->revision = NextRevision();
    return cube;
}

Surface* CubeTextureImage::GetFace(int32_t face, int32_t level) {
    if (face < 0 || face >= FaceCount || level < 0 || level >= GetLevelCount()) {
        return nullptr;
    }
    return &faces[size_t(face)][size_t(level)];
}

const Surface* CubeTextureImage::GetFace(int32_t face, int32_t level) const {
    return const_cast<CubeTextureImage*>(this)->GetFace(face, level);
}
