// The ray query's bookkeeping of hits. Accept, which needs to know what a scene object is, is defined
// with the scene objects.
#include "geometry/RayQuery.h"

#include <utility>

RayQuery::RayQuery(const Vec3& origin_, const Vec3& end_, uint32_t flags_, FilterCallback filter_,
                   HitCallback onHit_, const Object* ignored_, int32_t callerWord_)
    : origin(origin_), end(end_), flags(flags_), filter(std::move(filter_)), onHit(std::move(onHit_)),
      ignored(ignored_), callerWord(callerWord_) {
    direction = end.Subtract(origin);
    length = direction.Length();
    // A segment too short to normalise skips the division, which would be by zero when both ends
    // coincide.
    if (length > Tolerance) {
        direction = direction.DivScalar(length);
    }
    segmentBox.Extend(origin);
    segmentBox.Extend(end);
}

bool RayQuery::Offer(Object* object, const Vec3& point, const Vec3& normal, float distance, int32_t partIndex_,
                     int32_t subIndex_) {
    // The negated comparisons also refuse a distance that is not a number. With length 10 and a
    // best of 6, a distance of 4 is taken, while 6, 10 and -1 are refused.
    if (!(distance < bestDistance) || distance < 0.0f || !(distance < length)) {
        return false;
    }
    hitPoint = point;
    hitNormal = normal;
    bestDistance = distance;
    hitObject = object;
    partIndex = partIndex_;
    subIndex = subIndex_;
    // Cleared so that the node of an earlier mesh hit is not paired with this object.
    hitNode = nullptr;
    NotifyHit();
    return true;
}

// Completes a hit stored by SetMeshHit, which calls no callback itself, so the callback runs once
// the object is known.
void RayQuery::SetHitObject(Object* object) {
    hitObject = object;
    NotifyHit();
}

void RayQuery::SetMeshHit(const Vec3& point, const Vec3& normal, float distance, ModelNode* node, int32_t subIndex_) {
    if (!(distance < bestDistance)) {
        return;
    }
    hitPoint = point;
    hitNormal = normal;
    bestDistance = distance;
    hitNode = node;
    subIndex = subIndex_;
}

void RayQuery::NotifyHit() {
    // Calling an empty std::function would throw.
    if (onHit) {
        onHit(*this);
    }
}
