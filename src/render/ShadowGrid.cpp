// The shadow grid: the light-space matrix over the scene, binning caster triangles into cells, the depth
// sort and the shadow query.
#include "render/ShadowGrid.h"

#include "core/WorkerPool.h"
#include "geometry/Constants.h"
#include "geometry/Plane.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The edge line from p to q; its normal points out of a triangle that faces the sun.
ShadowEdge EdgeLine(const Vec3& p, const Vec3& q) {
    float nx = -(q.y - p.y);
    float ny = q.x - p.x;
    const float length = std::sqrt(nx * nx + ny * ny);
    if (length > Tolerance) {
        nx /= length;
        ny /= length;
    }
    return {nx, ny, -(nx * p.x + ny * p.y)};
}

// A grid coordinate with its fraction dropped and limited to the grid; values far outside (and NaN) give
// the nearest border instead of overflowing the conversion.
int16_t CellOf(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= float(ShadowGrid::Size - 1)) {
        return ShadowGrid::Size - 1;
    }
    return int16_t(value);
}

// A query point's cell on one axis is its coordinate with the fraction dropped, so cell 0 takes the points
// from -1 to 1 and cell i > 0 those from i to i + 1. Narrows first .. last to the cells whose points reach
// [low, high]; first > last when none does.
void CellsReaching(double low, double high, int16_t& first, int16_t& last) {
    const auto cell = [](double v) {
        return v < 1.0 ? int16_t(0) : int16_t(std::floor(std::min(v, double(ShadowGrid::Size))));
    };
    first = std::max(first, cell(low));
    last = std::min(last, cell(high));
}

} // namespace

// The binning's half a cell to spare on either side takes in cells where the triangle covers no point;
// leaving those out of the walk changes no answer. The cells' points are clipped by the three edge lines,
// each moved out by what its float test can still let pass, and the cells that the bounds of what is left
// reach are kept.
ShadowGrid::CellRange ShadowGrid::ReachOf(const ShadowTriangle& t, CellRange binned) {
    struct Point {
        double x;
        double y;
    };
    const double lowX = binned.x0 == 0 ? -1.0 : double(binned.x0);
    const double lowY = binned.y0 == 0 ? -1.0 : double(binned.y0);
    const double highX = double(binned.x1) + 1.0;
    const double highY = double(binned.y1) + 1.0;
    const double largestX = std::max(std::fabs(lowX), std::fabs(highX));
    const double largestY = std::max(std::fabs(lowY), std::fabs(highY));
    // The cells' points, clipped edge by edge; a convex polygon of at most seven corners.
    Point corners[2][8] = {{{lowX, lowY}, {highX, lowY}, {highX, highY}, {lowX, highY}}};
    int32_t count = 4;
    int32_t from = 0;
    for (const ShadowEdge* e : {&t.edge0, &t.edge1, &t.edge2}) {
        const double nx = e->nx;
        const double ny = e->ny;
        const double d = e->d;
        if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(d)) {
            return binned;
        }
        // A float test nx x + ny y + d < Tolerance errs by at most three roundings of its terms' size;
        // four, and a little more, leaves room for this clipping's own rounding.
        constexpr double Rounding = 4.0 / double(1 << 24);
        const double limit =
            double(Tolerance) + Rounding * (std::fabs(nx) * largestX + std::fabs(ny) * largestY + std::fabs(d)) + 1e-9;
        const Point* in = corners[from];
        Point* out = corners[1 - from];
        int32_t kept = 0;
        for (int32_t i = 0; i < count; ++i) {
            const Point& a = in[i];
            const Point& b = in[(i + 1) % count];
            const double va = nx * a.x + ny * a.y + d - limit;
            const double vb = nx * b.x + ny * b.y + d - limit;
            if (va <= 0.0) {
                out[kept++] = a;
            }
            if ((va <= 0.0) != (vb <= 0.0)) {
                const double s = va / (va - vb);
                out[kept++] = {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s};
            }
        }
        count = kept;
        from = 1 - from;
        if (count == 0) {
            return {0, 0, -1, -1};
        }
    }
    double minX = corners[from][0].x;
    double maxX = minX;
    double minY = corners[from][0].y;
    double maxY = minY;
    for (int32_t i = 1; i < count; ++i) {
        minX = std::min(minX, corners[from][i].x);
        maxX = std::max(maxX, corners[from][i].x);
        minY = std::min(minY, corners[from][i].y);
        maxY = std::max(maxY, corners[from][i].y);
    }
    constexpr double Spare = 1e-6;
    CellRange reach = binned;
    CellsReaching(minX - Spare, maxX + Spare, reach.x0, reach.x1);
    CellsReaching(minY - Spare, maxY + Spare, reach.y0, reach.y1);
    if (reach.x0 > reach.x1 || reach.y0 > reach.y1) {
        return {0, 0, -1, -1};
    }
    return reach;
}

ShadowTriangle ShadowTriangle::FromCorners(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Plane plane = Plane::FromPoints(a, b, c);
    ShadowTriangle t;
    t.edge0 = EdgeLine(a, b);
    t.edge1 = EdgeLine(b, c);
    t.edge2 = EdgeLine(c, a);
    t.planeA = plane.normal.x;
    t.planeB = plane.normal.y;
    t.planeInvC = 1.0f / plane.normal.z;
    t.planeD = plane.d;
    t.nearestDepth = std::min({a.z, b.z, c.z});
    return t;
}

ShadowCache::ShadowCache() : slots(size_t(1) << (2 * SlotBits)) {}

ShadowGrid::ShadowGrid(const Vec3& sunDirection, const BoundingBox& sceneBounds) {
    matrix.LookAt(Vec3(0, 0, 0), sunDirection, Vec3(0, 1, 0));
    // An empty scene has no box; a unit box at the origin keeps the matrix finite.
    BoundingBox box = sceneBounds.IsValid() ? sceneBounds : BoundingBox(Vec3(0, 0, 0), Vec3(1, 1, 1));
    SceneBounds(box, matrix);
    Matrix toCorner;
    toCorner.SetTranslation(box.min.Negate());
    matrix *= toCorner;
    const Vec3 extent = box.GetSize();
    const float size = float(Size);
    matrix.Scale(size / std::max(extent.x, 1.0f), size / std::max(extent.y, 1.0f), 1.0f);
    // 511 / 512 and half a cell in, so that the box's edges land on cell centres.
    matrix.Scale((size - 1.0f) / size, (size - 1.0f) / size, 1.0f);
    matrix.Translate(0.5f, 0.5f, 0.0f);
}

bool ShadowGrid::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Plane plane = Plane::FromPoints(a, b, c);
    if (!(plane.normal.z <= -Tolerance)) {
        return false; // facing away from the sun, or edge-on
    }
    triangles.push_back(ShadowTriangle::FromCorners(a, b, c));
    const float minX = std::min({a.x, b.x, c.x});
    const float minY = std::min({a.y, b.y, c.y});
    const float maxX = std::max({a.x, b.x, c.x});
    const float maxY = std::max({a.y, b.y, c.y});
    ranges.push_back({CellOf(minX - 0.5f), CellOf(minY - 0.5f), CellOf(maxX + 0.5f), CellOf(maxY + 0.5f)});
    return true;
}

void ShadowGrid::Reserve(size_t count) {
    triangles.reserve(count);
    ranges.reserve(count);
}

void ShadowGrid::SortCells(WorkerPool* pool, int32_t threads) {
    const bool shared = pool != nullptr && threads > 1;
    // Where each triangle can shadow a point, worked out in blocks of triangles by the threads.
    constexpr size_t ReachBlock = 4096;
    std::vector<CellRange> reach(ranges.size());
    std::atomic<size_t> nextBlock{0};
    auto findReach = [&](int32_t) {
        for (size_t b = nextBlock.fetch_add(1, std::memory_order_relaxed); b * ReachBlock < ranges.size();
             b = nextBlock.fetch_add(1, std::memory_order_relaxed)) {
            for (size_t t = b * ReachBlock; t < std::min(ranges.size(), (b + 1) * ReachBlock); ++t) {
                reach[t] = ReachOf(triangles[t], ranges[t]);
            }
        }
    };
    if (shared) {
        pool->Run(threads, findReach);
    } else {
        findReach(0);
    }
    constexpr size_t CellCount = size_t(Size) * size_t(Size);
    cellStart.assign(CellCount + 1, 0);
    // Count, then place: each cell's triangles end up in the order they were added.
    for (const CellRange& r : reach) {
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                ++cellStart[size_t(y) * Size + size_t(x) + 1];
            }
        }
    }
    for (size_t i = 0; i < CellCount; ++i) {
        cellStart[i + 1] += cellStart[i];
    }
    cellTriangles.assign(cellStart[CellCount], 0);
    std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (size_t t = 0; t < reach.size(); ++t) {
        const CellRange& r = reach[t];
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                cellTriangles[fill[size_t(y) * Size + size_t(x)]++] = uint32_t(t);
            }
        }
    }
    // Nearest first; equal depths keep the order of adding, so every build walks its cells alike. Each
    // row's cells are sorted by one thread.
    std::atomic<int32_t> nextRow{0};
    auto sortRows = [&](int32_t) {
        for (int32_t row = nextRow.fetch_add(1, std::memory_order_relaxed); row < Size;
             row = nextRow.fetch_add(1, std::memory_order_relaxed)) {
            for (size_t i = size_t(row) * Size; i < size_t(row + 1) * Size; ++i) {
                if (cellStart[i + 1] - cellStart[i] >= 2) {
                    std::sort(cellTriangles.begin() + cellStart[i], cellTriangles.begin() + cellStart[i + 1],
                              [this](uint32_t l, uint32_t r) { return NearerFirst(l, r); });
                }
            }
        }
    };
    if (shared) {
        pool->Run(threads, sortRows);
    } else {
        sortRows(0);
    }
}

bool ShadowGrid::IsShadowed(const Vec3& p, ShadowCache* cache) const {
    // The cell is the point's x and y with their fractions dropped; comparing first keeps points far
    // outside (and NaN) away from the conversion.
    if (!(p.x > -1.0f && p.x < float(Size) && p.y > -1.0f && p.y < float(Size)) || !(p.z >= 0.0f) ||
        cellStart.empty()) {
        return false;
    }
    const int32_t i = int32_t(p.x);
    const int32_t j = int32_t(p.y);
    const int32_t cell = j * Size + i;
    // A cached triangle that covers the point lies before the end of the walk, which would find one too.
    ShadowCache::Slot* slot = nullptr;
    if (cache != nullptr) {
        constexpr int32_t mask = (1 << ShadowCache::SlotBits) - 1;
        slot = &cache->slots[size_t((i & mask) | ((j & mask) << ShadowCache::SlotBits))];
        if (slot->cell == cell) {
            for (int32_t k = 0; k < slot->count; ++k) {
                const ShadowTriangle& last = triangles[slot->triangles[k]];
                if (p.z > last.nearestDepth && last.Covers(p)) {
                    std::rotate(slot->triangles, slot->triangles + k, slot->triangles + k + 1);
                    return true;
                }
            }
        }
    }
    const uint32_t begin = cellStart[size_t(cell)];
    const uint32_t end = cellStart[size_t(cell) + 1];
    for (uint32_t k = begin; k < end; ++k) {
        const uint32_t index = cellTriangles[k];
        const ShadowTriangle& t = triangles[index];
        if (t.nearestDepth > p.z) {
            return false;
        }
        if (t.Covers(p)) {
            if (slot != nullptr) {
                if (slot->cell != cell) {
                    slot->cell = cell;
                    slot->count = 0;
                }
                slot->count = std::min(slot->count + 1, ShadowCache::Ways);
                std::copy_backward(slot->triangles, slot->triangles + slot->count - 1, slot->triangles + slot->count);
                slot->triangles[0] = index;
            }
            return true;
        }
    }
    return false;
}

std::vector<int32_t> ShadowGrid::GetCellTriangles(int32_t x, int32_t y) const {
    std::vector<int32_t> out;
    if (cellStart.empty() || x < 0 || y < 0 || x >= Size || y >= Size) {
        return out;
    }
    for (size_t t = 0; t < ranges.size(); ++t) {
        const CellRange& r = ranges[t];
        if (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1) {
            out.push_back(int32_t(t));
        }
    }
    std::sort(out.begin(), out.end(), [this](int32_t l, int32_t r) { return NearerFirst(uint32_t(l), uint32_t(r)); });
    return out;
}
