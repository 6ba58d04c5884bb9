// Lengths, distances along and nearest points of point lists.
#include "geometry/PointList.h"

#include "geometry/Constants.h"
#include "platform/Diagnostics.h"

#include <algorithm>

float PathLength(const std::vector<Vec3>& points, bool closed) {
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i) {
        length += points[i].Distance(points[i - 1]);
    }
    if (closed && !points.empty()) {
        length += points.back().Distance(points.front());
    }
    return length;
}

void PointAtDistance(const std::vector<Vec3>& points, float distance, Vec3& out, int& segment, float& startDistance,
                     bool closed) {
    if (points.empty()) {
        Platform::Logf("PointAtDistance: the point list is empty");
        out = Vec3();
        return;
    }
    const int last = int(points.size()) - 1;
    if (segment < 0) {
        segment = 0;
        startDistance = 0.0f;
    }
    for (int round = 0; round < 2; ++round) {
        for (; segment <= last; ++segment) {
            const Vec3& start = points[size_t(segment)];
            int next = segment + 1;
            if (segment == last) {
                if (!closed) {
                    out = start;
                    return;
                }
                next = 0;
            }
            const Vec3 step = points[size_t(next)] - start;
            const float length = step.Length();
            if (startDistance <= distance && distance <= startDistance + length) {
                out = start + step * ((distance - startDistance) / (length < Tolerance ? 1.0f : length));
                return;
            }
            startDistance += length;
        }
        if (!closed) {
            break;
        }
        if (round == 0) {
            segment = 0;
            startDistance = 0.0f;
        }
    }
    out = points.back();
}

Vec3 ClosestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b, float* parameter) {
    const Vec3 ab = b - a;
    const float lengthSquared = ab.LengthSquared();
    if (lengthSquared <= Tolerance) {
        if (parameter) {
            *parameter = 0.0f;
        }
        return a;
    }
    float t = ab.Dot(p - a) / lengthSquared;
    if (parameter) {
        *parameter = t;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return a + ab * t;
}
