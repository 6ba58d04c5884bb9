// Lengths, walks, containment and areas of point lists.
#include "geometry/PointList.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

float PathLengthOfArray(const Vec3* points, int count, bool closed) {
    if (points == nullptr || count <= 0) {
        return 0.0f;
    }
    float length = 0.0f;
    for (int i = 1; i < count; ++i) {
        length += points[i - 1].Distance(points[i]);
    }
    if (closed) {
        length += points[count - 1].Distance(points[0]);
    }
    return length;
}

float PathLength(const std::vector<Vec3>& points, bool closed) {
    return PathLengthOfArray(points.data(), static_cast<int>(points.size()), closed);
}

Vec3 PointAtDistance(const std::vector<Vec3>& points, float s, int& segmentIndex, float& startDistance, bool closed) {
    const int n = static_cast<int>(points.size());
    if (n == 0) {
        return {};
    }
    bool restarted = false;
    while (true) {
        if (segmentIndex < 0 || segmentIndex >= n) {
            // Ran past the last index: a closed list goes round once more from the start.
            if (!closed || restarted) {
                return points[static_cast<size_t>(n - 1)];
            }
            restarted = true;
            segmentIndex = 0;
            startDistance = 0.0f;
        }
        const Vec3& start = points[static_cast<size_t>(segmentIndex)];
        int next = segmentIndex + 1;
        if (segmentIndex == n - 1) {
            if (!closed) {
                return start;
            }
            next = 0;
        }
        const Vec3& nextPoint = points[static_cast<size_t>(next)];
        const float length = start.Distance(nextPoint);
        if (startDistance <= s && s <= startDistance + length) {
            const float divisor = length < Tolerance ? 1.0f : length;
            return start.Add(nextPoint.Subtract(start).MulScalar((s - startDistance) / divisor));
        }
        startDistance += length;
        ++segmentIndex;
    }
}

namespace {

// The largest x at which a point of the row z counts the edge from a to b, which crosses the row: a point
// counts it when both ends lie at or right of it, or one does and the crossing too, as PointInPolygonXZ
// counts. A crossing that is not a number leaves the ends alone to decide.
// The ends are (x, z) pairs.
float CountingLimit(const Vec2& a, const Vec2& b, float z) {
    if (std::isnan(a.x) || std::isnan(b.x)) {
        // An end that is not a number lies right of no point.
        return -std::numeric_limits<float>::infinity();
    }
    const float crossing = b.x - (a.x - b.x) * (b.y - z) / (a.y - b.y);
    const float low = std::min(a.x, b.x);
    const float high = std::max(a.x, b.x);
    if (crossing > low) {
        return crossing < high ? crossing : high;
    }
    return low;
}

} // namespace

PolygonRowSweep::PolygonRowSweep(const std::vector<Vec3>& points) {
    const size_t n = points.size();
    if (n < 3) {
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % n];
        // An edge crosses the row z when one end lies at or above z and the other below: when z lies above
        // its lower end and at or below its upper one. An end that is not a number lies above no row.
        const float za = std::isnan(a.z) ? -std::numeric_limits<float>::infinity() : a.z;
        const float zb = std::isnan(b.z) ? -std::numeric_limits<float>::infinity() : b.z;
        if (za != zb) {
            edges.push_back({std::min(za, zb), std::max(za, zb), Vec2(a.x, a.z), Vec2(b.x, b.z)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.low < b.low; });
}

void PolygonRowSweep::Row(float z, const float* xs, int count, uint8_t* inside) {
    if (next > 0 && z < lastZ) {
        next = 0;
        active.clear();
    }
    lastZ = z;
    std::erase_if(active, [z](const Edge& e) { return e.high < z; });
    for (; next < edges.size() && edges[next].low < z; ++next) {
        if (edges[next].high >= z) {
            active.push_back(edges[next]);
        }
    }
    limits.clear();
    for (const Edge& edge : active) {
        limits.push_back(CountingLimit(edge.from, edge.to, z));
    }
    std::sort(limits.begin(), limits.end());
    // A point is inside when an odd number of edges count it: those whose limit is not below it.
    size_t below = 0;
    for (int i = 0; i < count; ++i) {
        while (below < limits.size() && limits[below] < xs[i]) {
            ++below;
        }
        inside[i] = uint8_t((limits.size() - below) % 2);
    }
}

bool PointInPolygonXZ(const std::vector<Vec3>& points, const Vec2& point) {
    const size_t n = points.size();
    if (n < 3) {
        return false;
    }
    const float tx = point.x;
    const float tz = point.y;
    bool inside = false;
    const Vec3* previous = &points[n - 1];
    for (const Vec3& v : points) {
        const bool previousAbove = previous->z >= tz;
        const bool currentAbove = v.z >= tz;
        if (previousAbove != currentAbove) {
            const bool previousRight = previous->x >= tx;
            const bool currentRight = v.x >= tx;
            if (previousRight && currentRight) {
                inside = !inside;
            } else if (previousRight != currentRight) {
                const float crossing = v.x - (previous->x - v.x) * (v.z - tz) / (previous->z - v.z);
                if (crossing >= tx) {
                    inside = !inside;
                }
            }
        }
        previous = &v;
    }
    return inside;
}

float PolygonArea(const std::vector<Vec3>& points) {
    const size_t n = points.size();
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % n];
        sum += a.x * b.z - a.z * b.x;
    }
    return std::fabs(sum) * 0.5f;
}

Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, float* parameter) {
    const Vec3 ab = b.Subtract(a);
    const float lengthSquared = ab.LengthSquared();
    if (lengthSquared <= Tolerance) {
        if (parameter != nullptr) {
            *parameter = 0.0f;
        }
        return a;
    }
    float t = ab.Dot(p.Subtract(a)) / lengthSquared;
    if (parameter != nullptr) {
        *parameter = t;
    }
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a.Add(ab.MulScalar(t));
}

void RemoveVec3At(std::vector<Vec3>& points, int index) {
    if (index < 0 || static_cast<size_t>(index) >= points.size()) {
        return;
    }
    points.erase(points.begin() + index);
}

int PushBackIndex(std::vector<Vec3>& points, const Vec3& point) {
    points.push_back(point);
    return static_cast<int>(points.size()) - 1;
}
