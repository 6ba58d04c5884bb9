// Cardinal spline evaluation and sampling.
#include "geometry/Spline.h"

#include <algorithm>

namespace {

// Samples a spline through control points, optionally laying the samples on a surface.
// SampleSpline picks four neighbouring points for each segment, transforms them, evaluates
// CardinalSplinePoint at evenly stepped t and passes each sample to DrapedHeight. That asks the
// installed probe, the only shared state here, which must stay alive while it is installed.
SurfaceProbe* s_surfaceProbe = nullptr;

} // namespace

void SetSurfaceProbe(SurfaceProbe* probe) { s_surfaceProbe = probe; }

SurfaceProbe* GetSurfaceProbe() { return s_surfaceProbe; }

float DrapedHeight(const Vec3& position, DrapeMode mode) {
    if (mode == DrapeMode::None || s_surfaceProbe == nullptr) {
        return position.y;
    }
    return s_surfaceProbe->SurfaceHeightAt(position, mode);
}

Vec3 CardinalSplinePoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t, float sharpness1,
                         float sharpness2) {
    // Half the chord between the neighbours, scaled down by sharpness: a chord of 4 gives a
    // tangent of 2 at sharpness 0, 1 at 0.5 and none at 1.
    const Vec3 m1 = p2.Subtract(p0).MulScalar((1.0f - sharpness1) * 0.5f);
    const Vec3 m2 = p3.Subtract(p1).MulScalar((1.0f - sharpness2) * 0.5f);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The Hermite weights: at t = 0 only p1 counts, at t = 1 only p2, and at 0.5 they are 0.5,
    // 0.5, 0.125 and -0.125.
    return p1.MulScalar(2.0f * t3 - 3.0f * t2 + 1.0f)
        .Add(p2.MulScalar(3.0f * t2 - 2.0f * t3))
        .Add(m1.MulScalar(t3 - 2.0f * t2 + t))
        .Add(m2.MulScalar(t3 - t2));
}

void SampleSpline(const std::vector<Vec3>& points, const float* sharpness, std::vector<Vec3>& out, bool closed,
                  const Matrix* matrix, DrapeMode drape, int samplesPerSegment) {
    // Cleared before the points are read, so out must not be the same vector as points.
    out.clear();
    const int n = static_cast<int>(points.size());
    const int segments = closed ? n : n - 1;
    if (segments <= 0 || samplesPerSegment <= 0) {
        return;
    }
    // With one sample per segment the step is taken as a whole segment.
    const float step = samplesPerSegment > 1 ? 1.0f / static_cast<float>(samplesPerSegment - 1) : 1.0f;
    out.reserve(static_cast<size_t>(segments) * static_cast<size_t>(samplesPerSegment));
    for (int j = 0; j < segments; ++j) {
        int i0;
        int i2;
        int i3;
        if (closed) {
            // The indices wrap: with 4 points the last segment, j = 3, uses 2, 3, 0, 1.
            i0 = j == 0 ? n - 1 : j - 1;
            i2 = (j + 1) % n;
            i3 = (j + 2) % n;
        } else {
            // The ends repeat: with 4 points the first segment uses 0, 0, 1, 2 and the last 1, 2,
            // 3, 3.
            i0 = std::max(j - 1, 0);
            i2 = std::min(j + 1, n - 1);
            i3 = std::min(j + 2, n - 1);
        }
        Vec3 p0 = points[static_cast<size_t>(i0)];
        Vec3 p1 = points[static_cast<size_t>(j)];
        Vec3 p2 = points[static_cast<size_t>(i2)];
        Vec3 p3 = points[static_cast<size_t>(i3)];
        // Transformed before sampling, so the probe is asked at the placed position.
        if (matrix != nullptr) {
            p0 = p0.Transform(*matrix);
            p1 = p1.Transform(*matrix);
            p2 = p2.Transform(*matrix);
            p3 = p3.Transform(*matrix);
        }
        const float s1 = sharpness != nullptr ? sharpness[j] : 0.0f;
        // Read by i2 so that it wraps with the points and both segments at a joint share one
        // tangent.
        const float s2 = sharpness != nullptr ? sharpness[i2] : 0.0f;
        // t accumulates in single precision, as the samples of stored outlines always have.
        float t = 0.0f;
        for (int k = 0; k < samplesPerSegment; ++k) {
            Vec3 sample = CardinalSplinePoint(p0, p1, p2, p3, t, s1, s2);
            if (drape != DrapeMode::None) {
                sample.y = DrapedHeight(sample, drape);
            }
            out.push_back(sample);
            t += step;
        }
    }
}
