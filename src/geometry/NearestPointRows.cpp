#include "geometry/NearestPointRows.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

NearestPointRows::NearestPointRows(const std::vector<Vec3>& points) {
    sites.reserve(points.size());
    for (const Vec3& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.z)) {
            sites.push_back({p.x, p.z});
        }
    }
    std::sort(sites.begin(), sites.end(), [](const Site& a, const Site& b) { return a.x < b.x; });
}

void NearestPointRows::Row(float z, const float* xs, int count, float* distances) {
    // Along the row the squared distance to a site is a parabola in x centred on the site's x, raised by the
    // square of its distance from the row. The lower envelope of those parabolas is built left to right: a new
    // site drops every site before it whose stretch of the envelope it covers. Crossings are found in double,
    // as the squares of garden-sized coordinates lose too much in float.
    envelope.clear();
    from.clear();
    const double infinity = std::numeric_limits<double>::infinity();
    for (int q = 0; q < int(sites.size()); ++q) {
        const Site& s = sites[size_t(q)];
        const double gq = (double(z) - s.z) * (double(z) - s.z) + double(s.x) * s.x;
        bool covered = false;
        double start = -infinity;
        while (!envelope.empty()) {
            const Site& t = sites[size_t(envelope.back())];
            const double gt = (double(z) - t.z) * (double(z) - t.z) + double(t.x) * t.x;
            if (s.x == t.x) {
                // Sites at one x: the one nearer the row is the nearer everywhere along it.
                if (gq >= gt) {
                    covered = true;
                    break;
                }
                envelope.pop_back();
                from.pop_back();
                continue;
            }
            start = (gq - gt) / (2.0 * (double(s.x) - t.x));
            if (start <= from.back()) {
                envelope.pop_back();
                from.pop_back();
                start = -infinity;
                continue;
            }
            break;
        }
        if (!covered) {
            envelope.push_back(q);
            from.push_back(start);
        }
    }
    size_t k = 0;
    for (int i = 0; i < count; ++i) {
        float best = FarValue;
        if (!envelope.empty()) {
            while (k + 1 < envelope.size() && from[k + 1] < double(xs[i])) {
                ++k;
            }
            const Site& nearest = sites[size_t(envelope[k])];
            const float dx = xs[i] - nearest.x;
            const float dz = z - nearest.z;
            best = std::min(best, dx * dx + dz * dz);
        }
        distances[i] = std::sqrt(best);
    }
}
