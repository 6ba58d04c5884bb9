// The ray query's choice of the objects it tests, which depends on what the objects are.
#include "geometry/RayQuery.h"

#include "app/core/ClassIds.h"
#include "app/document/Object.h"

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
    if (object->IsTerrain()) {
        return (flags & RayQueryFlags::Terrain) != 0;
    }
    if ((flags & RayQueryFlags::Water) != 0 &&
        (object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream))) {
        return true;
    }
    if ((flags & RayQueryFlags::Objects) == 0) {
        return false;
    }
    return filter ? filter(*this, object) : true;
}
