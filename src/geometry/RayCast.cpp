/*
 * Derives a ray's unit direction, length and bounding box from its two end points, dividing only
 * when the length exceeds Tolerance.
 */
#include "geometry/RayCast.h"

RayCast::RayCast(const Vec3& origin_, const Vec3& end_, uint32_t flags_, int32_t callerWord_)
    : origin(origin_), end(end_), flags(flags_), callerWord(callerWord_) {
    direction = end.Subtract(origin);
    length = direction.Length();
    if (length > Tolerance) {
        direction = direction.DivScalar(length);
    }
    segmentBox.Extend(origin);
    segmentBox.Extend(end);
}
