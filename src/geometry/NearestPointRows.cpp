#include "geometry/NearestPointRows.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <cmath>

namespace {

// A box of this many points or fewer is not split further.
constexpr int32_t LeafSize = 8;

} // namespace

NearestPointRows::NearestPointRows(const std::vector<Vec3>& points) {
    sites.reserve(points.size());
    for (const Vec3& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.z)) {
            sites.push_back({p.x, p.z});
        }
    }
    if (sites.empty()) {
        return;
    }
    boxes.reserve(2 * sites.size() / LeafSize + 1);
    boxes.push_back({0, 0, 0, 0, 0, int32_t(sites.size())});
    for (size_t b = 0; b < boxes.size(); ++b) {
        Box box = boxes[b];
        box.minX = box.maxX = sites[size_t(box.begin)].x;
        box.minZ = box.maxZ = sites[size_t(box.begin)].z;
        for (int32_t i = box.begin; i < box.end; ++i) {
            box.minX = std::min(box.minX, sites[size_t(i)].x);
            box.maxX = std::max(box.maxX, sites[size_t(i)].x);
            box.minZ = std::min(box.minZ, sites[size_t(i)].z);
            box.maxZ = std::max(box.maxZ, sites[size_t(i)].z);
        }
        if (box.end - box.begin > LeafSize) {
            // Split at the middle point along the longer side.
            const bool alongX = box.maxX - box.minX >= box.maxZ - box.minZ;
            const int32_t middle = box.begin + (box.end - box.begin) / 2;
            std::nth_element(sites.begin() + box.begin, sites.begin() + middle, sites.begin() + box.end,
                             [alongX](const Site& a, const Site& c) { return alongX ? a.x < c.x : a.z < c.z; });
            box.low = int32_t(boxes.size());
            box.high = box.low + 1;
            boxes.push_back({0, 0, 0, 0, box.begin, middle});
            boxes.push_back({0, 0, 0, 0, middle, box.end});
        }
        boxes[b] = box;
    }
}

float NearestPointRows::Search(float x, float z, float best, int32_t& nearest) {
    // The squared distance from (x, z) to a box, 0 inside it. Rounding keeps it at or below the distance of
    // every point in the box, so a box no nearer than the best holds nothing nearer.
    const auto toBox = [x, z](const Box& box) {
        const float dx = x < box.minX ? box.minX - x : (x > box.maxX ? x - box.maxX : 0.0f);
        const float dz = z < box.minZ ? box.minZ - z : (z > box.maxZ ? z - box.maxZ : 0.0f);
        return dx * dx + dz * dz;
    };
    pending.clear();
    if (!boxes.empty()) {
        pending.push_back(0);
    }
    while (!pending.empty()) {
        const Box& box = boxes[size_t(pending.back())];
        pending.pop_back();
        if (toBox(box) >= best) {
            continue;
        }
        if (box.low < 0) {
            for (int32_t i = box.begin; i < box.end; ++i) {
                const float dx = x - sites[size_t(i)].x;
                const float dz = z - sites[size_t(i)].z;
                const float d = dx * dx + dz * dz;
                if (d < best) {
                    best = d;
                    nearest = i;
                }
            }
            continue;
        }
        // The nearer child is looked into first, so that the farther one is often left out.
        const bool lowFirst = toBox(boxes[size_t(box.low)]) <= toBox(boxes[size_t(box.high)]);
        pending.push_back(lowFirst ? box.high : box.low);
        pending.push_back(lowFirst ? box.low : box.high);
    }
    return best;
}

void NearestPointRows::Row(float z, const float* xs, int count, float* distances) {
    int32_t nearest = -1;
    for (int i = 0; i < count; ++i) {
        const float x = xs[i];
        float best = FarValue;
        // The point nearest to the vertex before is near this one too: the search starts from its distance.
        if (nearest >= 0) {
            const float dx = x - sites[size_t(nearest)].x;
            const float dz = z - sites[size_t(nearest)].z;
            best = std::min(best, dx * dx + dz * dz);
        }
        best = Search(x, z, best, nearest);
        distances[i] = std::sqrt(best);
    }
}
