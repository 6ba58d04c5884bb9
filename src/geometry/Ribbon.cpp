// Ribbon outlines and edges around centre lines.
#include "geometry/Ribbon.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"

#include <cmath>

namespace {

// The perpendicular of a segment direction in the ground plane, divided by the given length.
Vec3 Perpendicular(const Vec3& d, float length) {
    const Vec3 p(d.z, 0.0f, -d.x);
    return length > Tolerance ? p.DivScalar(length) : p;
}

// The mitred offset at a corner between the perpendiculars before and after it: the unit direction
// of the offset and its length for a strip of the given width, limited to four half widths.
Vec3 MitreOffset(const Vec3& previous, const Vec3& current, float width) {
    Vec3 a = previous.Add(current);
    a.Normalize();
    float c = previous.Dot(a);
    if (c < Tolerance) {
        c = 1.0f;
    }
    const float half = width * 0.5f;
    float h = half / c;
    if (h > 4.0f * half) {
        h = 4.0f * half;
    }
    return a.MulScalar(h);
}

} // namespace

void BuildRibbon(std::vector<Vec3>& outline, const std::vector<Vec3>& centre, const float* sharpness,
                 const float* widths, const Matrix* matrix, std::vector<Vec3>* firstEdge, std::vector<Vec3>* secondEdge,
                 DrapeMode drape) {
    outline.clear();
    const size_t n = centre.size();
    if (n < 2) {
        return;
    }
    std::vector<Vec3> corners(2 * n);
    std::vector<float> cornerSharpness(2 * n);
    Vec3 previous;
    Vec3 current;
    for (size_t i = 0; i < n; ++i) {
        if (i + 1 < n) {
            const Vec3 d = centre[i + 1].Subtract(centre[i]);
            current = Perpendicular(d, std::sqrt(d.x * d.x + d.z * d.z));
        }
        // The last point keeps the previous segment's perpendicular.
        if (i == 0) {
            previous = current;
        }
        const Vec3 offset = MitreOffset(previous, current, widths != nullptr ? widths[i] : 0.0f);
        corners[i] = centre[i].Add(offset);
        corners[2 * n - 1 - i] = centre[i].Subtract(offset);
        const float s = sharpness != nullptr ? sharpness[i] : 0.0f;
        cornerSharpness[i] = s;
        cornerSharpness[2 * n - 1 - i] = s;
        previous = current;
    }
    SampleSpline(corners, cornerSharpness.data(), outline, true, matrix, drape, SplineSamplesPerSegment);
    if (firstEdge == nullptr || secondEdge == nullptr) {
        return;
    }
    const size_t edgeCount = static_cast<size_t>(SplineSamplesPerSegment) * (n - 1);
    firstEdge->assign(outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(edgeCount));
    secondEdge->resize(edgeCount);
    // The second edge is the outline's segments back along the other side, read backwards from the
    // corner beside the first centre point, so that it runs from end to end like the first edge.
    const size_t last = static_cast<size_t>(2 * SplineSamplesPerSegment) * n - SplineSamplesPerSegment - 1;
    for (size_t k = 0; k < edgeCount; ++k) {
        (*secondEdge)[k] = outline[last - k];
    }
}

void BuildRibbonEdges(std::vector<Vec3>& firstEdge, std::vector<Vec3>& secondEdge, const std::vector<Vec3>& centre,
                      const float* sharpness, const float* widths, bool closed, const Matrix* matrix, DrapeMode drape) {
    firstEdge.clear();
    secondEdge.clear();
    const size_t n = centre.size();
    if (n < 2) {
        return;
    }
    std::vector<Vec3> points = centre;
    if (matrix != nullptr) {
        matrix->TransformPoints(points.data(), static_cast<int>(n));
    }
    Vec3 previous;
    if (closed) {
        Vec3 d = points[0].Subtract(points[n - 1]);
        d.Normalize();
        previous = Perpendicular(d, 1.0f);
    }
    std::vector<Vec3> first(n);
    std::vector<Vec3> second(n);
    for (size_t i = 0; i < n; ++i) {
        size_t next = i + 1;
        if (i == n - 1) {
            next = closed ? 0 : i;
        }
        const Vec3 d = points[next].Subtract(points[i]);
        // Divided by the full length, so the perpendicular of a sloping segment is shorter than one.
        const Vec3 current = Perpendicular(d, d.Length());
        const Vec3 offset = MitreOffset(previous, current, widths != nullptr ? widths[i] : 0.0f);
        first[i] = points[i].Subtract(offset);
        second[i] = points[i].Add(offset);
        previous = current;
    }
    SampleSpline(first, sharpness, firstEdge, closed, nullptr, drape, SplineSamplesPerSegment);
    SampleSpline(second, sharpness, secondEdge, closed, nullptr, drape, SplineSamplesPerSegment);
}
