// Walking two rails side by side, for the surfaces built between them. Private to the geometry library.
#pragma once

#include "geometry/PointList.h"

#include <vector>

// Walks two open rails in `rows` steps (at least 2): step r calls visit(r, fraction, a, b) with the points at the
// same fraction (r / (rows - 1), accumulated) of each rail's given length.
template <typename Visit>
void WalkRails(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, float lengthA, float lengthB, int rows,
               Visit visit) {
    int segmentA = 0;
    int segmentB = 0;
    float startA = 0.0f;
    float startB = 0.0f;
    const float step = 1.0f / float(rows - 1);
    float fraction = 0.0f;
    for (int r = 0; r < rows; ++r, fraction += step) {
        const Vec3 a = PointAtDistance(railA, fraction * lengthA, segmentA, startA, false);
        const Vec3 b = PointAtDistance(railB, fraction * lengthB, segmentB, startB, false);
        visit(r, fraction, a, b);
    }
}
