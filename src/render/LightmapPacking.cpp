// Where lightmap texels go: the chart records of a mesh and the first-fit packing of their rectangles
// onto the current sheet.
#include "render/LightmapPacking.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Allocation ids run 1, 2, ..., 26 and then start again at 1, for the life of the program. Only the
// calling thread of a build packs.
uint8_t s_lastAllocationId = 0;

uint8_t NextAllocationId() {
    s_lastAllocationId = uint8_t(s_lastAllocationId % 26 + 1);
    return s_lastAllocationId;
}

// A chart side in texels, gutter included: the uv extent times the density to the nearest integer (halves
// away from zero), at least 1, plus the gutter, at most the largest side.
int32_t ChartSide(float uvExtent, float texelsPerUv) {
    const float texels = std::min(uvExtent * texelsPerUv, float(LightmapBuilder::MaxChartSide));
    const int32_t side = std::max(int32_t(std::lround(texels > 0.0f ? texels : 0.0f)), 1) + 2;
    return std::min(side, LightmapBuilder::MaxChartSide);
}

} // namespace

LightmapChart SetupChart(const std::vector<MeshChart>& charts, int32_t index, const std::vector<MeshVertex>& vertices,
                         const std::vector<uint16_t>& indices, const Matrix& world, float texelSize) {
    std::vector<Vec3> positions;
    positions.reserve(vertices.size());
    for (const MeshVertex& v : vertices) {
        positions.push_back(Vec3(v.x, v.y, v.z).Transform(world));
    }
    return SetupChart(charts, index, vertices, positions, indices, texelSize);
}

LightmapChart SetupChart(const std::vector<MeshChart>& charts, int32_t index, const std::vector<MeshVertex>& vertices,
                         const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices, float texelSize) {
    LightmapChart chart;
    chart.chartIndex = index;
    const int32_t vertexCount = int32_t(vertices.size());
    const int32_t triangleCount = int32_t(indices.size() / 3);
    const MeshChart& mc = charts[size_t(index)];
    const bool last = size_t(index) + 1 >= charts.size();
    const int32_t firstVertex = int32_t(std::min<uint32_t>(mc.firstVertex, uint32_t(vertexCount)));
    const int32_t endVertex =
        last ? vertexCount : int32_t(std::min<uint32_t>(charts[size_t(index) + 1].firstVertex, uint32_t(vertexCount)));
    const int32_t firstTriangle = int32_t(std::min<uint32_t>(mc.firstTriangle, uint32_t(triangleCount)));
    const int32_t endTriangle =
        last ? triangleCount
             : int32_t(std::min<uint32_t>(charts[size_t(index) + 1].firstTriangle, uint32_t(triangleCount)));
    chart.firstVertex = firstVertex;
    chart.vertexCount = std::max(endVertex - firstVertex, 0);
    chart.firstTriangle = firstTriangle;
    chart.triangleCount = std::max(endTriangle - firstTriangle, 0);
    chart.wrapU = mc.wrapU != 0;
    chart.wrapV = mc.wrapV != 0;

    for (int32_t i = chart.firstVertex; i < chart.firstVertex + chart.vertexCount; ++i) {
        const MeshVertex& v = vertices[size_t(i)];
        chart.uvMin.x = std::min(chart.uvMin.x, v.u);
        chart.uvMin.y = std::min(chart.uvMin.y, v.v);
        chart.uvMax.x = std::max(chart.uvMax.x, v.u);
        chart.uvMax.y = std::max(chart.uvMax.y, v.v);
    }

    // The longest edge in the world, and its length in uv; a later edge wins only when strictly longer.
    float longest = -1.0f;
    Vec2 uvA;
    Vec2 uvB;
    for (int32_t t = chart.firstTriangle; t < chart.firstTriangle + chart.triangleCount; ++t) {
        const uint16_t* corner = &indices[size_t(t) * 3];
        for (int32_t e = 0; e < 3; ++e) {
            const uint16_t i0 = corner[e];
            const uint16_t i1 = corner[(e + 1) % 3];
            if (i0 >= vertexCount || i1 >= vertexCount) {
                continue;
            }
            const MeshVertex& v0 = vertices[i0];
            const MeshVertex& v1 = vertices[i1];
            const float lengthSquared = positions[i0].DistanceSquared(positions[i1]);
            if (lengthSquared > longest) {
                longest = lengthSquared;
                uvA = {v0.u, v0.v};
                uvB = {v1.u, v1.v};
            }
        }
    }
    const float worldLength = longest > 0.0f ? std::sqrt(longest) : 0.0f;
    const float uvLength = std::sqrt(uvA.DistanceSquared(uvB));
    chart.texelsPerUv = uvLength > Tolerance ? worldLength / (uvLength * texelSize) : 0.0f;
    if (!std::isfinite(chart.texelsPerUv)) {
        chart.texelsPerUv = 0.0f;
    }
    const float uExtent = chart.vertexCount > 0 ? chart.uvMax.x - chart.uvMin.x : 0.0f;
    const float vExtent = chart.vertexCount > 0 ? chart.uvMax.y - chart.uvMin.y : 0.0f;
    chart.width = ChartSide(uExtent, chart.texelsPerUv);
    chart.height = ChartSide(vExtent, chart.texelsPerUv);
    return chart;
}

// ---- First fit ----

bool FirstFitByScan(const uint8_t* occupancy, int32_t w, int32_t h, int32_t& x, int32_t& y) {
    constexpr int32_t Size = LightmapAtlas::Size;
    if (w <= 0 || h <= 0 || w > Size - 1 || h > Size - 1) {
        return false;
    }
    for (y = 0; y <= Size - 1 - h; ++y) {
        const uint8_t* row = &occupancy[size_t(y) * Size];
        x = 0;
        while (x <= Size - 1 - w) {
            if (row[x] != 0) {
                ++x;
                continue;
            }
            // The block at (x, y); an occupied byte in column c rules out every corner up to c as well, so
            // the search goes on after it and finds the same first fit.
            int32_t blocked = -1;
            for (int32_t by = y; by < y + h && blocked < 0; ++by) {
                const uint8_t* line = &occupancy[size_t(by) * Size];
                for (int32_t bx = x + w - 1; bx >= x; --bx) {
                    if (line[bx] != 0) {
                        blocked = bx;
                        break;
                    }
                }
            }
            if (blocked < 0) {
                return true;
            }
            x = blocked + 1;
        }
    }
    return false;
}

namespace {

constexpr int32_t MaskBits = LightmapAtlas::Size;

// The first column at or after x whose bit is set (or clear), MaskBits when there is none.
int32_t NextBit(const uint64_t* mask, int32_t x, bool set) {
    while (x < MaskBits) {
        const int32_t word = x >> 6;
        const uint64_t bits = (set ? mask[word] : ~mask[word]) & (~uint64_t(0) << (x & 63));
        if (bits != 0) {
            return (word << 6) + std::countr_zero(bits);
        }
        x = (word + 1) << 6;
    }
    return MaskBits;
}

// The first column of a run of at least w clear bits, -1 when there is none. The last column's bit is always
// set, so every run ends inside the mask.
int32_t FreeRun(const uint64_t* mask, int32_t w) {
    for (int32_t x = NextBit(mask, 0, false); x < MaskBits; x = NextBit(mask, x, false)) {
        const int32_t end = NextBit(mask, x, true);
        if (end - x >= w) {
            return x;
        }
        x = end;
    }
    return -1;
}

// The last column before x whose bit is set, -1 when there is none.
int32_t PreviousSetBit(const uint64_t* mask, int32_t x) {
    while (x > 0) {
        const int32_t word = (x - 1) >> 6;
        const int32_t bit = (x - 1) & 63;
        const uint64_t bits = mask[word] & (bit == 63 ? ~uint64_t(0) : ((uint64_t(2) << bit) - 1));
        if (bits != 0) {
            return (word << 6) + 63 - std::countl_zero(bits);
        }
        x = word << 6;
    }
    return -1;
}

// The longest run of set bits of a word that is not 0, and the lowest bit of the first such run: each step
// keeps the bits that start a run one longer than the step before.
int32_t LongestOnes(uint64_t bits, int32_t& first) {
    int32_t length = 0;
    uint64_t starts = bits;
    while (bits != 0) {
        starts = bits;
        bits &= bits >> 1;
        ++length;
    }
    first = std::countr_zero(starts);
    return length;
}

struct FreeRunAt {
    int32_t length = 0;
    int32_t first = 0;
};

// The longest run of clear bits and where one such run starts, word by word: a run that reaches a word's
// top carries on into the next, and a word's inner runs are measured only when the span they lie in could
// beat the longest so far.
FreeRunAt LongestFreeRun(const uint64_t* mask) {
    FreeRunAt longest;
    int32_t run = 0;
    for (int32_t word = 0; word < MaskBits / 64; ++word) {
        const uint64_t free = ~mask[word];
        if (free == ~uint64_t(0)) {
            run += 64;
            continue;
        }
        const int32_t low = std::countr_one(free);
        const int32_t high = std::countl_one(free);
        if (run + low > longest.length) {
            longest = {run + low, (word << 6) - run};
        }
        // Between the low and the high run: their bits and the set bits next to them are cleared.
        const uint64_t inner = ((free >> low) << low) & (~uint64_t(0) >> high);
        if (inner != 0 && 64 - std::countl_zero(inner) - std::countr_zero(inner) > longest.length) {
            int32_t first = 0;
            const int32_t length = LongestOnes(inner, first);
            if (length > longest.length) {
                longest = {length, (word << 6) + first};
            }
        }
        run = high;
    }
    if (run > longest.length) {
        longest = {run, MaskBits - run};
    }
    return longest;
}

} // namespace

// ---- LightmapAtlas ----

LightmapAtlas::LightmapAtlas()
    : texels(size_t(Size) * Size, LightmapBuilder::UnsetTexel), occupancy(size_t(Size) * Size, 0), blocked(Size),
      longestFree(Size), longestAt(Size), suffix(Size), starts(size_t(Size) * Size) {
    Clear();
}

void LightmapAtlas::Clear() {
    std::fill(texels.begin(), texels.end(), LightmapBuilder::UnsetTexel);
    std::fill(occupancy.begin(), occupancy.end(), uint8_t(0));
    RowMask empty{};
    empty[RowWords - 1] = uint64_t(1) << 63;
    std::fill(blocked.begin(), blocked.end(), empty);
    std::fill(longestFree.begin(), longestFree.end(), int16_t(Size - 1));
    std::fill(longestAt.begin(), longestAt.end(), int16_t(0));
    solids.clear();
    freedTops.clear();
    ++sheet;
}

void LightmapAtlas::MarkRows(const Rect& rect, bool occupied) {
    const int32_t left = std::max(rect.left, 0);
    const int32_t right = std::min(rect.right, Size - 1);
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, Size); ++y) {
        RowMask& mask = blocked[size_t(y)];
        for (int32_t x = left; x < right;) {
            const int32_t word = x >> 6;
            const int32_t end = std::min(right, (word + 1) << 6);
            const int32_t count = end - x;
            const uint64_t bits = (count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1)) << (x & 63);
            mask[size_t(word)] = occupied ? mask[size_t(word)] | bits : mask[size_t(word)] & ~bits;
            x = end;
        }
        int16_t& longest = longestFree[size_t(y)];
        int16_t& at = longestAt[size_t(y)];
        if (occupied) {
            // Only taking columns of the longest run can shorten it; every other run stays no longer.
            if (longest > 0 && left < at + longest && right > at) {
                const FreeRunAt run = LongestFreeRun(mask.data());
                longest = int16_t(run.length);
                at = int16_t(run.first);
            }
        } else if (left < right) {
            // The freed columns join the runs beside them; no other run changed.
            const int32_t first = PreviousSetBit(mask.data(), left) + 1;
            const int32_t length = NextBit(mask.data(), right, true) - first;
            if (length > longest) {
                longest = int16_t(length);
                at = int16_t(first);
            }
        }
    }
}

bool LightmapAtlas::FindFirstFit(int32_t w, int32_t h, int32_t& outX, int32_t& outY) const {
    if (w <= 0 || h <= 0 || w > Size - 1 || h > Size - 1) {
        return false;
    }
    // The rows a block at top would cover, top to bottom, their blocked columns or-ed together: a block fits
    // at the first column of a free run of w there. The window slides down a row at a time and keeps two
    // halves, so that each row is taken in once and dropped once: rows [top, split) as ors from each row
    // down to split, rows [split, bottom] as one or. A row without a free run of w rules out every window
    // that holds it, and the window starts again below it.
    SearchStart& start = StartOf(w, h);
    int32_t top = 0;
    if (start.sheet == sheet) {
        top = start.top;
        for (size_t i = start.frees; i < freedTops.size(); ++i) {
            top = std::min(top, std::max(freedTops[i] - h + 1, 0));
        }
    }
    start = {Size - h, uint32_t(freedTops.size()), sheet};
    int32_t split = top;
    int32_t bottom = top - 1;
    RowMask lower{};
    int32_t checked = top - 1;
    int32_t lastNarrow = top - 1;
    while (top <= Size - 1 - h) {
        const int32_t last = top + h - 1;
        while (checked < last) {
            ++checked;
            if (longestFree[size_t(checked)] < w) {
                lastNarrow = checked;
            }
        }
        if (lastNarrow >= top) {
            top = lastNarrow + 1;
            split = top;
            bottom = top - 1;
            lower = {};
            continue;
        }
        while (bottom < last) {
            ++bottom;
            for (int32_t i = 0; i < RowWords; ++i) {
                lower[size_t(i)] |= blocked[size_t(bottom)][size_t(i)];
            }
        }
        RowMask window = lower;
        if (top < split) {
            for (int32_t i = 0; i < RowWords; ++i) {
                window[size_t(i)] |= suffix[size_t(top)][size_t(i)];
            }
        }
        const int32_t x = FreeRun(window.data(), w);
        if (x >= 0) {
            outX = x;
            outY = top;
            start.top = top;
            return true;
        }
        if (top == split) {
            // The upper half is used up: the lower half's rows become it.
            suffix[size_t(bottom)] = blocked[size_t(bottom)];
            for (int32_t r = bottom - 1; r >= top; --r) {
                for (int32_t i = 0; i < RowWords; ++i) {
                    suffix[size_t(r)][size_t(i)] = blocked[size_t(r)][size_t(i)] | suffix[size_t(r) + 1][size_t(i)];
                }
            }
            split = bottom + 1;
            lower = {};
        }
        ++top;
    }
    return false;
}

bool LightmapAtlas::AllocateRect(int32_t w, int32_t h, Rect& out) {
    if (w <= 0 || h <= 0 || w > Size - 1 || h > Size - 1) {
        return false;
    }
    const uint8_t id = NextAllocationId();
    int32_t x = 0;
    int32_t y = 0;
    if (!FindFirstFit(w, h, x, y)) {
        return false;
    }
    for (int32_t by = y; by < y + h; ++by) {
        std::fill_n(&occupancy[size_t(by) * Size + size_t(x)], w, id);
    }
    out = {x, y, x + w, y + h};
    MarkRows(out, true);
    return true;
}

bool LightmapAtlas::AllocateRectShrinking(int32_t w, int32_t h, bool shrink, Rect& out) {
    for (;;) {
        if (AllocateRect(w, h, out)) {
            return true;
        }
        if (!shrink) {
            return false;
        }
        if (w <= 3 && h <= 3) {
            out = {0, 0, 1, 1};
            return false;
        }
        w = std::max(w / 2, 3);
        h = std::max(h / 2, 3);
    }
}

void LightmapAtlas::FreeRect(const Rect& rect) {
    MarkRows(rect, false);
    freedTops.push_back(std::max(rect.top, 0));
    const int32_t left = std::max(rect.left, 0);
    const int32_t width = std::min(rect.right, Size) - left;
    if (width <= 0) {
        return;
    }
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, Size); ++y) {
        std::fill_n(&occupancy[size_t(y) * Size + size_t(left)], width, uint8_t(0));
        std::fill_n(&texels[size_t(y) * Size + size_t(left)], width, LightmapBuilder::UnsetTexel);
    }
}

void LightmapAtlas::FillRect(const Rect& rect, uint32_t colour) {
    for (int32_t y = std::max(rect.top, 0); y < std::min(rect.bottom, Size); ++y) {
        for (int32_t x = std::max(rect.left, 0); x < std::min(rect.right, Size); ++x) {
            texels[size_t(y) * Size + size_t(x)] = colour;
        }
    }
}

uint32_t UniformRectColor(const uint32_t* texels, int32_t stride, const Rect& rect) {
    uint32_t found = LightmapBuilder::UnsetTexel;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint32_t* row = texels + size_t(y) * size_t(stride);
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const uint32_t texel = row[x];
            if (texel == LightmapBuilder::UnsetTexel) {
                continue;
            }
            if (found != LightmapBuilder::UnsetTexel && texel != found) {
                return 0;
            }
            found = texel;
        }
    }
    return found;
}

uint32_t LightmapAtlas::UniformRectColor(const Rect& rect) const {
    return ::UniformRectColor(
        texels.data(), Size,
        {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, Size), std::min(rect.bottom, Size)});
}

bool LightmapAtlas::FindSolid(uint32_t colour, int32_t& x, int32_t& y) const {
    for (auto it = solids.rbegin(); it != solids.rend(); ++it) {
        if (it->colour == colour) {
            x = it->x;
            y = it->y;
            return true;
        }
    }
    return false;
}
