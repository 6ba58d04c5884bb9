/*
 * Keeps the nearest hit of a ray among scene objects and decides which objects may be tested.
 * Accept is the gate before the geometry test, Offer records a nearer hit, and both Offer and
 * SetHitObject end in the hit callback.
 */
#include "document/RayQuery.h"

#include "document/ClassIds.h"
#include "document/Object.h"

#include <utility>

RayQuery::RayQuery(const Vec3& origin_, const Vec3& end_, uint32_t flags_, FilterCallback filter_, HitCallback onHit_,
                   const Object* ignored_, int32_t callerWord_)
    : MeshRayQuery(origin_, end_, flags_, callerWord_), filter(std::move(filter_)), onHit(std::move(onHit_)),
      ignored(ignored_) {}

bool RayQuery::Offer(Object* object, const Vec3& point, const Vec3& normal, float distance, int32_t partIndex_,
                     int32_t subIndex_) {
    // With length 10 and a best of 4, 3 is taken, but 4 and -1 are refused, so a tie keeps the
    // earlier hit. The negated comparisons also refuse a NaN distance.
    if (!(distance < bestDistance) || distance < 0.0f || !(distance < length)) {
        return false;
    }
    hitPoint = point;
    hitNormal = normal;
    bestDistance = distance;
    hitObject = object;
    partIndex = partIndex_;
    subIndex = subIndex_;
    hitNode = nullptr;
    NotifyHit();
    return true;
}

void RayQuery::SetHitObject(Object* object) {
    hitObject = object;
    NotifyHit();
}

void RayQuery::NotifyHit() {
    if (onHit) {
        onHit(*this);
    }
}

bool RayQuery::Accept(Object* object) {
    if (object == nullptr) {
        return false;
    }
    if ((flags & RayQueryFlags::FirstHit) != 0 && HasHit()) {
        return false;
    }
    if (object == ignored) {
        return false;
    }
    // Terrain is settled here by its own bit and never reaches the filter.
    if (object->IsTerrain()) {
        return (flags & RayQueryFlags::Terrain) != 0;
    }
    // Without the water bit, ponds and streams fall through and count as ordinary objects.
    if ((flags & RayQueryFlags::Water) != 0 &&
        (object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream))) {
        return true;
    }
    if ((flags & RayQueryFlags::Objects) == 0) {
        return false;
    }
    return filter ? filter(*this, object) : true;
}
