#include "render/RegionMask.h"

#include "core/App.h"
#include "geometry/ImageFilter.h"
#include "geometry/ScalarMath.h"
#include "platform/system/Diagnostics.h"
#include "render/Device.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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

bool ByX(const ActiveEdge& a, const ActiveEdge& b) { return a.x < b.x; }

// The first row from `first` whose centre reaches y; rows are tried exactly as the scan compares them.
int32_t RowReaching(float y, int32_t first) {
    if (y <= float(first) + 0.5f) {
        return first;
    }
    auto row = static_cast<int32_t>(std::ceil(double(y) - 0.5));
    row = std::max(row, first);
    while (row > first && y <= float(row - 1) + 0.5f) {
        --row;
    }
    while (y > float(row) + 0.5f) {
        ++row;
    }
    return row;
}

// Puts the list, sorted one row ago and moved on by a row since, back in order of x. Edges that cross
// each other between two rows are few, so each is walked back to its place; a list that has many
// crossings at once is sorted whole instead.
void Resort(std::vector<ActiveEdge>& edges) {
    size_t budget = 4 * edges.size() + 64;
    for (size_t i = 1; i < edges.size(); ++i) {
        if (!(edges[i].x < edges[i - 1].x)) {
            continue;
        }
        const ActiveEdge edge = edges[i];
        size_t j = i;
        for (; j > 0 && edge.x < edges[j - 1].x && budget > 0; --j, --budget) {
            edges[j] = edges[j - 1];
        }
        edges[j] = edge;
        if (budget == 0) {
            std::sort(edges.begin(), edges.end(), ByX);
            return;
        }
    }
}

} // namespace

// The vertices are taken row by row: a vertex is reached in the first row whose centre lies at or below
// it, and within a row the order of its vertices changes nothing, since each edge is opened by its upper
// end and closed by its lower one. The spans of a row depend only on the crossings in order of x, so the
// active list is kept sorted from row to row rather than sorted anew.
void ScanFillMask(uint16_t* texels, int32_t width, int32_t height, int32_t pitch, const Vec2* points, int32_t count) {
    if (texels == nullptr || points == nullptr || count < 3 || width <= 0 || height <= 0 || pitch < width) {
        return;
    }
    float lowest = points[0].y;
    float highest = points[0].y;
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            Platform::Logf("ScanFillMask: point %d is not a number; the mask stays empty", i);
            return;
        }
        lowest = std::min(lowest, points[i].y);
        highest = std::max(highest, points[i].y);
    }
    const int32_t first = std::max(CeilTexel(lowest - 0.5f, height), 0);
    const int32_t last = std::min(FloorTexel(highest - 0.5f, height), height - 1);
    if (first > last) {
        return;
    }

    // The vertices reached in each row, in outline order (a counting sort by row).
    const auto rows = size_t(last - first + 1);
    std::vector<int32_t> rowOf(static_cast<size_t>(count));
    std::vector<int32_t> rowStart(rows + 1, 0);
    for (int32_t v = 0; v < count; ++v) {
        const float y = points[v].y;
        rowOf[size_t(v)] = y > float(last) + 0.5f ? -1 : RowReaching(y, first) - first;
        if (rowOf[size_t(v)] >= 0) {
            ++rowStart[size_t(rowOf[size_t(v)]) + 1];
        }
    }
    for (size_t r = 0; r < rows; ++r) {
        rowStart[r + 1] += rowStart[r];
    }
    std::vector<int32_t> reached(static_cast<size_t>(rowStart[rows]));
    {
        std::vector<int32_t> fill(rowStart.begin(), rowStart.end() - 1);
        for (int32_t v = 0; v < count; ++v) {
            if (rowOf[size_t(v)] >= 0) {
                reached[size_t(fill[size_t(rowOf[size_t(v)])]++)] = v;
            }
        }
    }

    std::vector<ActiveEdge> active;
    std::vector<ActiveEdge> opened;
    std::vector<ActiveEdge> merged;
    std::vector<uint8_t> closed(static_cast<size_t>(count), 0);
    for (int32_t row = first; row <= last; ++row) {
        const float centre = float(row) + 0.5f;
        const size_t r = size_t(row - first);
        // Vertices reached by this row's centre open the edges that go on below it and close those that
        // ended above it; an edge that starts and ends within the row is never opened.
        bool anyClosed = false;
        opened.clear();
        for (int32_t k = rowStart[r]; k < rowStart[r + 1]; ++k) {
            const int32_t v = reached[size_t(k)];
            const Vec2& p = points[v];
            const int32_t ends[2][2] = {{(v + count - 1) % count, (v + count - 1) % count}, {(v + 1) % count, v}};
            for (const auto& end : ends) {
                const Vec2& q = points[end[0]];
                const int32_t id = end[1];
                if (q.y <= centre - 1.0f) {
                    closed[size_t(id)] = 1;
                    anyClosed = true;
                } else if (q.y > centre) {
                    ActiveEdge edge;
                    edge.id = id;
                    edge.dxdy = (q.x - p.x) / (q.y - p.y);
                    edge.x = p.x + edge.dxdy * (centre - p.y);
                    opened.push_back(edge);
                }
            }
        }
        if (anyClosed) {
            std::erase_if(active, [&closed](const ActiveEdge& e) { return closed[size_t(e.id)] != 0; });
        }
        Resort(active);
        if (!opened.empty()) {
            std::sort(opened.begin(), opened.end(), ByX);
            merged.resize(active.size() + opened.size());
            std::merge(active.begin(), active.end(), opened.begin(), opened.end(), merged.begin(), ByX);
            active.swap(merged);
        }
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
