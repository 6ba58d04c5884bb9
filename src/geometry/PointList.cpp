// Lengths, walks, containment and areas of point lists.
#include "geometry/PointList.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <cmath>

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

PolygonRow::PolygonRow(const std::vector<Vec3>& points, float tz) {
    const size_t n = points.size();
    if (n < 3) {
        return;
    }
    const Vec3* previous = &points[n - 1];
    for (const Vec3& v : points) {
        if ((previous->z >= tz) != (v.z >= tz)) {
            const float crossing = v.x - (previous->x - v.x) * (v.z - tz) / (previous->z - v.z);
            edges.push_back({std::min(previous->x, v.x), std::max(previous->x, v.x), crossing});
        }
        previous = &v;
    }
}

bool PolygonRow::Contains(float tx) const {
    bool inside = false;
    for (const Edge& edge : edges) {
        // Both ends at or right of the point, or one of them and the crossing: as PointInPolygonXZ counts.
        if (edge.lowX >= tx || (edge.highX >= tx && edge.crossing >= tx)) {
            inside = !inside;
        }
    }
    return inside;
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
