/*
 * Clips shapes by walking their segments and replacing each part outside a plane with the point
 * where it crosses. ClipStep does this for one plane, for open and closed lists alike, and writes
 * to either a fixed array or a vector. The functions for several planes feed the result of one
 * step into the next, so the order of the planes can change the order of the points. Single
 * segments take a separate path that, unlike ClipStep, uses the Tolerance of Sign.
 */
#include "geometry/Clip.h"

#include "geometry/Constants.h"
#include "geometry/Rect.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <climits>

int Sign(float x) {
    if (x < -Tolerance) {
        return -1;
    }
    return x > Tolerance ? 1 : 0;
}

namespace {

enum class Shape { Open, Closed };

// The fewest points that still form a shape: a line needs two, a polygon three.
int MinimumPoints(Shape shape) { return shape == Shape::Open ? 2 : 3; }

// Receives the points of one clipping step into a fixed array and notes when they would not fit.
struct ArrayOutput {
    Vec3* points;
    int capacity;
    int count = 0;
    bool overflow = false;

    void Put(const Vec3& p) {
        if (count < capacity) {
            points[count++] = p;
        } else {
            // The point is dropped but noted, so the caller can reject the whole result instead of
            // using a cut-off shape.
            overflow = true;
        }
    }
};

struct VectorOutput {
    std::vector<Vec3>& points;

    void Put(const Vec3& p) { points.push_back(p); }
};

// The point where the segment from a (inside, distance da) to b (outside, distance db) crosses the plane.
Vec3 Crossing(const Vec3& a, const Vec3& b, float da, float db) {
    // With da = 3 and db = -1 the factor is 3 / 4, so the crossing lies three quarters of the way
    // from a to b. The distances must have different signs, or the divisor could be zero.
    return a.Add(b.Subtract(a).MulScalar(da / (da - db)));
}

// A point exactly on the plane stays; no dead zone is used here.
template <typename Output> void ClipStep(Shape shape, const Vec3* in, int count, const Plane& plane, Output& out) {
    if (count <= 0) {
        return;
    }
    // A closed list has one more segment, from the last point back to the first, which the modulo
    // below provides.
    const int segments = shape == Shape::Open ? count - 1 : count;
    for (int i = 0; i < segments; ++i) {
        const Vec3& a = in[i];
        const Vec3& b = in[(i + 1) % count];
        float da = plane.Distance(a);
        float db = plane.Distance(b);
        if (da >= 0) {
            out.Put(a);
            if (db < 0) {
                out.Put(Crossing(a, b, da, db));
            }
        } else if (db > 0) {
            // The ends are swapped so that the crossing is computed from the inside end, giving
            // the same point whichever way the edge is walked. If b lies exactly on the plane
            // nothing is added here, since b is put later as a point of its own.
            out.Put(Crossing(b, a, db, da));
        }
    }
    // The last point of an open list starts no segment, so the loop has not put it.
    if (shape == Shape::Open && plane.Distance(in[count - 1]) >= 0) {
        out.Put(in[count - 1]);
    }
}

int ClipOne(Shape shape, const Vec3* in, int count, Vec3* out, const Plane& plane) {
    // No limit is enforced here: the caller must provide the room, and out must not overlap in,
    // because points are written while later ones are still being read.
    ArrayOutput output{out, INT_MAX};
    ClipStep(shape, in, count, plane, output);
    return output.count;
}

const char* ArrayFunctionName(Shape shape) {
    return shape == Shape::Open ? "ClipPolylineToPlanes" : "ClipPolygonToPlanes";
}

// Clips against each plane in turn, alternating between the output array and a scratch array of the same size.
int ClipToPlanes(Shape shape, const Vec3* in, int count, Vec3* out, int outCapacity, const Plane* planes,
                 int planeCount) {
    const int minimum = MinimumPoints(shape);
    if (count < minimum) {
        return 0;
    }
    // Outputs of up to 64 points need no heap allocation.
    Vec3 localScratch[64];
    std::vector<Vec3> heapScratch;
    Vec3* scratch = localScratch;
    if (outCapacity > 64) {
        heapScratch.resize(static_cast<size_t>(outCapacity));
        scratch = heapScratch.data();
    }
    const Vec3* current = in;
    for (int i = 0; i < planeCount; ++i) {
        // The first step goes from in to out, the second from out to scratch, the third back to
        // out. An even number of planes therefore ends in scratch and needs the copy below.
        ArrayOutput output{current == out ? scratch : out, outCapacity};
        ClipStep(shape, current, count, planes[i], output);
        if (output.overflow) {
            Platform::Logf("%s: the clipped points do not fit the output of %d", ArrayFunctionName(shape), outCapacity);
            return 0;
        }
        count = output.count;
        if (count < minimum) {
            return 0;
        }
        current = output.points;
    }
    if (current != out) {
        // Only reachable with no planes, when the input itself is copied; every clipping step has
        // already checked its own count.
        if (count > outCapacity) {
            Platform::Logf("%s: the clipped points do not fit the output of %d", ArrayFunctionName(shape), outCapacity);
            return 0;
        }
        std::copy(current, current + count, out);
    }
    return count;
}

bool ClipPointsInPlace(Shape shape, std::vector<Vec3>& points, const Plane* planes, int planeCount) {
    const size_t minimum = static_cast<size_t>(MinimumPoints(shape));
    std::vector<Vec3> clipped;
    for (int i = 0; i < planeCount && points.size() >= minimum; ++i) {
        clipped.clear();
        VectorOutput output{clipped};
        ClipStep(shape, points.data(), static_cast<int>(points.size()), planes[i], output);
        // The swap makes the result the next input and keeps the old buffer for reuse.
        points.swap(clipped);
    }
    if (points.size() < minimum) {
        points.clear();
        return false;
    }
    return true;
}

} // namespace

int ClipPolylineToPlane(const Vec3* in, int count, Vec3* out, const Plane& plane) {
    return ClipOne(Shape::Open, in, count, out, plane);
}

int ClipPolygonToPlane(Vec3* out, const Plane& plane, const Vec3* in, int count) {
    return ClipOne(Shape::Closed, in, count, out, plane);
}

int ClipPolylineToPlanes(const Vec3* in, int count, Vec3* out, int outCapacity, const Plane* planes, int planeCount) {
    return ClipToPlanes(Shape::Open, in, count, out, outCapacity, planes, planeCount);
}

int ClipPolygonToPlanes(const Vec3* in, int count, Vec3* out, int outCapacity, const Plane* planes, int planeCount) {
    return ClipToPlanes(Shape::Closed, in, count, out, outCapacity, planes, planeCount);
}

bool ClipSegmentToPlane(Vec3& a, Vec3& b, const Plane& plane, bool& clipped) {
    clipped = false;
    float fa = plane.Distance(a);
    float fb = plane.Distance(b);
    int sa = Sign(fa);
    int sb = Sign(fb);
    // Must come before the next test: a segment lying in the plane has both signs 0 and would pass
    // either one.
    if (sa >= 0 && sb >= 0) {
        return true;
    }
    // Past this point one end is clearly inside and the other clearly outside, so the divisor fa -
    // fb of the crossing cannot be zero.
    if (sa <= 0 && sb <= 0) {
        return false;
    }
    (sa < 0 ? a : b) = Crossing(a, b, fa, fb);
    clipped = true;
    return true;
}

// Each plane sees the ends as the planes before it left them. When the result is false, a and b
// may already have been moved.
bool ClipSegmentToPlanes(Vec3& a, Vec3& b, const Plane* planes, int planeCount, bool& clipped) {
    clipped = false;
    for (int i = 0; i < planeCount; ++i) {
        bool moved = false;
        if (!ClipSegmentToPlane(a, b, planes[i], moved)) {
            return false;
        }
        clipped = clipped || moved;
    }
    return true;
}

void RectSidePlanes(const Rect& rect, float margin, Plane planes[4]) {
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.bottom - rect.top);
    // For a height of 8 and a margin of 1 the distance is 7 - z, which is >= 0 up to z = 7; the
    // next plane gives z - 1, which is >= 0 from z = 1.
    planes[0] = Plane(Vec3(0, 0, -1), height - margin);
    planes[1] = Plane(Vec3(0, 0, 1), -margin);
    planes[2] = Plane(Vec3(1, 0, 0), -margin);
    planes[3] = Plane(Vec3(-1, 0, 0), width - margin);
}

bool ClipOpenPointsToPlanes(std::vector<Vec3>& points, const Plane* planes, int planeCount) {
    return ClipPointsInPlace(Shape::Open, points, planes, planeCount);
}

bool ClipClosedPointsToPlanes(std::vector<Vec3>& points, const Plane* planes, int planeCount) {
    return ClipPointsInPlace(Shape::Closed, points, planes, planeCount);
}
