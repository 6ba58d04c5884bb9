#include "render/RegionMask.h"

#include "core/App.h"
#include "geometry/ImageFilter.h"
#include "geometry/ScalarMath.h"
#include "platform/Diagnostics.h"
#include "render/Device.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace {

// An extent below one unit counts as one, so that a degenerate outline (all points on a line) still
// maps onto the texels instead of dividing by zero.
float ExtentOf(float min, float max) {
    const float extent = max - min;
    return extent >= 1.0f ? extent : 1.0f;
}

int32_t SideFor(float extent) {
    // The product is capped before it becomes an integer: far larger regions take the largest mask.
    const float texels = std::min(extent * float(RegionMask::TexelsPerUnit), float(RegionMask::MaxSide) * 2.0f);
    return NextPowerOfTwo(static_cast<int32_t>(texels), RegionMask::MinSide, RegionMask::MaxSide);
}

// Crossings far outside the texels are brought near them before they become texel indexes.
int32_t CeilTexel(float x, int32_t limit) {
    return static_cast<int32_t>(std::ceil(std::clamp(x, -1.0f, float(limit) + 1.0f)));
}
int32_t FloorTexel(float x, int32_t limit) {
    return static_cast<int32_t>(std::floor(std::clamp(x, -1.0f, float(limit) + 1.0f)));
}

// An edge of the active list, known by the index of its first point in outline order.
struct ActiveEdge {
    int32_t id = 0;
    float x = 0.0f;
    float dxdy = 0.0f;
};

} // namespace

void ScanFillMask(uint16_t* texels, int32_t width, int32_t height, int32_t pitch, const Vec2* points, int32_t count) {
    if (texels == nullptr || points == nullptr || count < 3 || width <= 0 || height <= 0 || pitch < width) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            Platform::Logf("ScanFillMask: point %d is not a number; the mask stays empty", i);
            return;
        }
    }
    std::vector<int32_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [points](int32_t a, int32_t b) { return points[a].y < points[b].y; });

    const int32_t first = std::max(CeilTexel(points[order.front()].y - 0.5f, height), 0);
    const int32_t last = std::min(FloorTexel(points[order.back()].y - 0.5f, height), height - 1);

    std::vector<ActiveEdge> active;
    size_t next = 0;
    for (int32_t row = first; row <= last; ++row) {
        const float centre = float(row) + 0.5f;
        // Vertices reached by this row's centre open the edges that go on below it and close those that
        // ended above it; an edge that starts and ends within the row is never opened.
        while (next < order.size() && points[order[next]].y <= centre) {
            const int32_t v = order[next++];
            const Vec2& p = points[v];
            const int32_t ends[2][2] = {{(v + count - 1) % count, (v + count - 1) % count}, {(v + 1) % count, v}};
            for (const auto& end : ends) {
                const Vec2& q = points[end[0]];
                const int32_t id = end[1];
                if (q.y <= centre - 1.0f) {
                    std::erase_if(active, [id](const ActiveEdge& e) { return e.id == id; });
                } else if (q.y > centre) {
                    ActiveEdge edge;
                    edge.id = id;
                    edge.dxdy = (q.x - p.x) / (q.y - p.y);
                    edge.x = p.x + edge.dxdy * (centre - p.y);
                    active.push_back(edge);
                }
            }
        }
        std::sort(active.begin(), active.end(), [](const ActiveEdge& a, const ActiveEdge& b) { return a.x < b.x; });
        uint16_t* line = texels + static_cast<size_t>(row) * static_cast<size_t>(pitch);
        for (size_t i = 0; i + 1 < active.size(); i += 2) {
            const int32_t x0 = std::max(CeilTexel(active[i].x - 0.5f, width), 0);
            const int32_t x1 = std::min(FloorTexel(active[i + 1].x - 0.5f, width), width);
            for (int32_t x = x0; x < x1; ++x) {
                line[x] = 0xFFFF;
            }
        }
        for (ActiveEdge& edge : active) {
            edge.x += edge.dxdy;
        }
    }
}

RegionMask::RegionMask() { texture = CreateTexture(NewTextureName(NameFormat), 4, 4, 0, PixelFormat::A4R4G4B4); }

RegionMask::~RegionMask() = default;

void RegionMask::Release() {
    if (texture) {
        texture->Create(4, 4, 0, PixelFormat::A4R4G4B4);
    }
}

RegionMask::Size RegionMask::ComputeSize(const BoundingBox& bounds, Matrix* outMatrix) {
    const Vec3 origin = bounds.IsValid() ? bounds.min : Vec3();
    const float dx = bounds.IsValid() ? ExtentOf(bounds.min.x, bounds.max.x) : 1.0f;
    const float dz = bounds.IsValid() ? ExtentOf(bounds.min.z, bounds.max.z) : 1.0f;
    Size size{SideFor(dx), SideFor(dz)};
    const Device* device = Device::GetCurrent();
    if (device != nullptr && device->HasLowVideoMemory()) {
        size.width /= 2;
        size.height /= 2;
    }
    if (outMatrix != nullptr) {
        Matrix m;
        m.Translate(-origin.x, 0.0f, -origin.z);
        m.Scale(float(size.width - 2) / dx, 0.0f, float(size.height - 2) / dz);
        m.Translate(1.5f, 0.0f, 1.5f);
        *outMatrix = m;
    }
    return size;
}

void RegionMask::Build(const std::vector<Vec3>& outlinePoints, const BoundingBox& bounds, int32_t blurPasses) {
    if (!texture) {
        return;
    }
    Matrix toTexels;
    const Size size = ComputeSize(bounds, &toTexels);
    texture->Create(size.width, size.height, 0, PixelFormat::A4R4G4B4);
    std::vector<Vec2> texelPoints;
    texelPoints.reserve(outlinePoints.size());
    for (const Vec3& point : outlinePoints) {
        const Vec3 t = point.Transform(toTexels);
        texelPoints.emplace_back(t.x, t.z);
    }
    Fill(texelPoints.data(), static_cast<int32_t>(texelPoints.size()), blurPasses);
    // The software device samples only the top level of a mask. An unsoftened mask is the quick one of a
    // drag: its levels take the nearest texel instead of the average.
    const Device* device = Device::GetCurrent();
    if (device == nullptr || !device->IsSoftware()) {
        texture->GenerateMips(blurPasses > 0 ? TextureFilter::Linear : TextureFilter::Point);
    }
    ClearBorders();
}

void RegionMask::Fill(const Vec2* points, int32_t count, int32_t blurPasses) {
    if (!texture) {
        return;
    }
    const int32_t width = texture->GetWidth();
    const int32_t height = texture->GetHeight();
    uint32_t pitch = 0;
    uint8_t* bits = texture->LockLevel(LockWrite, &pitch, 0);
    if (bits == nullptr) {
        return;
    }
    std::memset(bits, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
    auto* texels = reinterpret_cast<uint16_t*>(bits);
    const int32_t pitchTexels = static_cast<int32_t>(pitch / sizeof(uint16_t));
    ScanFillMask(texels, width, height, pitchTexels, points, count);
    if (blurPasses > 0) {
        if (pitchTexels == width) {
            BlurAlpha16(texels, width, height, blurPasses, 0);
        } else {
            std::vector<uint16_t> packed(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y) {
                std::copy_n(texels + static_cast<size_t>(y) * pitchTexels, width, packed.data() + size_t(y) * width);
            }
            BlurAlpha16(packed.data(), width, height, blurPasses, 0);
            for (int32_t y = 0; y < height; ++y) {
                std::copy_n(packed.data() + size_t(y) * width, width, texels + static_cast<size_t>(y) * pitchTexels);
            }
        }
    }
    texture->UnlockLevel(0);
}

void RegionMask::ClearBorders() {
    const TextureImage* image = texture->GetImage();
    if (image == nullptr) {
        return;
    }
    for (int32_t level = 0; level < image->GetLevelCount(); ++level) {
        const Surface* surface = image->GetLevel(level);
        const int32_t width = surface->width;
        const int32_t height = surface->height;
        uint32_t pitch = 0;
        uint8_t* bits = texture->LockLevel(LockWrite, &pitch, level);
        if (bits == nullptr) {
            continue;
        }
        if (width > 2 && height > 2) {
            for (int32_t y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * pitch);
                if (y == 0 || y == height - 1) {
                    std::fill_n(line, width, uint16_t(0));
                } else {
                    line[0] = 0;
                    line[width - 1] = 0;
                }
            }
        } else {
            std::memset(bits, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
        }
        texture->UnlockLevel(level);
    }
}
