// Scene iteration and the scene's ray and ground queries.
#include "document/SceneQueries.h"

#include "core/Persist.h"
#include "document/ClassIds.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "geometry/Constants.h"

#include <algorithm>

namespace {

// A ray from high above the position straight down through it.
constexpr float DropHeight = 1200.0f;

} // namespace

// With no scene host installed, list keeps its null default and Next reports the end at once, so
// callers need no check of their own.
SceneObjectIterator::SceneObjectIterator() {
    if (SceneHost* host = GetSceneHost()) {
        list = &host->GetObjectList();
    }
}

// Only the address of the list is kept, so the list must outlive the iterator.
SceneObjectIterator::SceneObjectIterator(const SceneObjectList& objects) : list(&objects) {}

// The position is a plain index checked against the current size on each call. Taking out an
// object already passed would make the walk skip one, and inserting one before the position would
// return an object twice. Once at the end it keeps returning null until Restart.
Object* SceneObjectIterator::Next() {
    if (list == nullptr || position >= list->GetObjects().size()) {
        return nullptr;
    }
    return list->GetObjects()[position++];
}

// Shares its position with Next, and objects of other classes are used up on the way. To look for
// a second class from the start, call Restart or use another iterator.
Object* SceneObjectIterator::NextOfKind(int32_t classId) {
    while (Object* object = Next()) {
        if (object->IsKindOf(classId)) {
            return object;
        }
    }
    return nullptr;
}

Object* SceneObjectIterator::NextRegion() { return NextOfKind(ClassIds::Region); }

Object* SceneObjectIterator::NextBuilding() { return NextOfKind(ClassIds::Building); }

std::vector<Object*> ObjectsOfKindToAttachTo(int32_t classId, const Persist* reader) {
    std::vector<Object*> found;
    SceneObjectIterator scene;
    while (Object* object = scene.NextOfKind(classId)) {
        found.push_back(object);
    }
    if (reader != nullptr) {
        // A mapped handle may no longer resolve, and its object may already be in the scene's
        // list, so null and duplicates are both passed over.
        for (Handle handle : reader->GetMappedObjects()) {
            Object* object = ResolveObjectHandle(handle);
            if (object != nullptr && object->IsKindOf(classId) &&
                std::find(found.begin(), found.end(), object) == found.end()) {
                found.push_back(object);
            }
        }
    }
    return found;
}

bool CastRayIntoScene(const Vec3& from, const Vec3& to, Vec3* hitPoint, Vec3* normal, Object** object,
                      const Object* ignored, int32_t* subIndex, uint32_t extraFlags, uint32_t removedFlags,
                      int32_t callerWord) {
    uint32_t flags = extraFlags | RayQueryFlags::Terrain | RayQueryFlags::Objects;
    if (normal != nullptr) {
        flags |= RayQueryFlags::WantNormal;
    }
    // Removal comes last and therefore wins over the defaults, the caller's extra flags and the
    // normal request: removing Objects leaves a cast against the terrain alone.
    flags &= ~removedFlags;
    RayQuery query(from, to, flags, nullptr, nullptr, ignored, callerWord);
    if (Scene* scene = Scene::Get()) {
        scene->RayPick(query);
    }
    // A distance below FarValue is the one sign of a hit. The outputs below depend on it, so a
    // miss never hands out the query's leftover values.
    const bool hit = query.bestDistance < FarValue;
    if (hitPoint != nullptr) {
        *hitPoint = hit ? query.hitPoint : Vec3(0, 0, 0);
    }
    if (normal != nullptr) {
        *normal = hit ? query.hitNormal : Vec3(0, 1, 0);
    }
    if (object != nullptr) {
        *object = hit ? query.hitObject : nullptr;
    }
    if (subIndex != nullptr) {
        *subIndex = hit ? query.subIndex : 0;
    }
    return hit;
}

float SurfaceHeightAt(const Vec3& position, bool* hit, Vec3* normal, Object** object, const Object* ignored,
                      SurfaceMode mode, int32_t* subIndex, uint32_t extraFlags, uint32_t removedFlags) {
    // Cleared before the mode is looked at, so Flat, which casts nothing, reports no hit.
    if (hit != nullptr) {
        *hit = false;
    }
    // Only x and z of the position steer the ray: for (10, 50, 20) it runs from (10, 1200, 20) to
    // (10, -1200, 20). Ground outside that span of heights is not met.
    const Vec3 top(position.x, DropHeight, position.z);
    const Vec3 bottom(position.x, -DropHeight, position.z);
    switch (mode) {
    case SurfaceMode::Flat:
        if (normal != nullptr) {
            *normal = Vec3(0, 1, 0);
        }
        if (object != nullptr) {
            *object = nullptr;
        }
        if (subIndex != nullptr) {
            *subIndex = 0;
        }
        return position.y;
    // Asks the terrain object directly instead of the whole scene, so ignored and removedFlags
    // play no part in this mode.
    case SurfaceMode::Terrain: {
        uint32_t flags = extraFlags | RayQueryFlags::Terrain;
        if (normal != nullptr) {
            flags |= RayQueryFlags::WantNormal;
        }
        RayQuery query(top, bottom, flags, nullptr, nullptr, nullptr, RayCaller::Surface);
        Scene* scene = Scene::Get();
        Object* terrain = scene != nullptr ? scene->GetTerrain() : nullptr;
        if (terrain != nullptr) {
            terrain->RayPick(query);
        }
        const bool found = query.bestDistance < FarValue;
        if (hit != nullptr) {
            *hit = found;
        }
        if (normal != nullptr) {
            *normal = found ? query.hitNormal : Vec3(0, 1, 0);
        }
        if (object != nullptr) {
            *object = found ? terrain : nullptr;
        }
        if (subIndex != nullptr) {
            *subIndex = found ? query.subIndex : 0;
        }
        // A miss gives 0 rather than the position's own height, so a caller that must tell it from
        // ground at 0 needs the hit flag.
        return found ? query.hitPoint.y : 0.0f;
    }
    case SurfaceMode::Everything: {
        Vec3 point;
        // The ray starts at the top, so its nearest hit is the highest surface. CastRayIntoScene
        // also fills the normal, object and sub-index, including their values for a miss.
        const bool found = CastRayIntoScene(top, bottom, &point, normal, object, ignored, subIndex, extraFlags,
                                            removedFlags, RayCaller::Surface);
        if (hit != nullptr) {
            *hit = found;
        }
        return found ? point.y : 0.0f;
    }
    }
    return position.y;
}

float SceneSurfaceProbe::SurfaceHeightAt(const Vec3& position, DrapeMode mode) {
    const SurfaceMode surface = mode == DrapeMode::TerrainAndObjects ? SurfaceMode::Everything : SurfaceMode::Terrain;
    // The leading :: picks the free function; without it the name would find this member. With no
    // hit flag passed on, a miss reaches the caller simply as height 0.
    return ::SurfaceHeightAt(position, nullptr, nullptr, nullptr, nullptr, surface, nullptr, 0, 0);
}

uint32_t NextRenderPriority(int32_t classId, uint32_t minimum) {
    // Starting from the minimum covers a class with no objects. With a minimum of 10, priorities 4
    // and 12 give 13, while 4 alone gives 11.
    uint32_t highest = minimum;
    SceneObjectIterator it;
    while (Object* object = it.Next()) {
        if (object->IsKindOf(classId) && object->GetRenderPriority() > highest) {
            highest = object->GetRenderPriority();
        }
    }
    return highest + 1;
}

BoundingBox ObjectsBoundingBox(const std::vector<Object*>& objects) {
    BoundingBox box;
    for (Object* object : objects) {
        const BoundingBox bounds = object->GetBounds();
        // An object with no extent (the sky dome, an empty group) adds nothing: its empty box's corners
        // would stretch the scene's bounds to the empty box's sentinels.
        if (!bounds.IsValid()) {
            continue;
        }
        // The two opposite corners are enough to enclose an axis-aligned box.
        box.Extend(bounds.min);
        box.Extend(bounds.max);
    }
    return box;
}

bool Scene::SceneViewDocument::GetTerrainSize(Vec3& size) const {
    if (scene.GetTerrain() == nullptr) {
        // The size is left untouched here, so callers may read it only after a true result.
        return false;
    }
    size = scene.GetTerrain()->GetBounds().GetSize();
    return true;
}

bool Scene::SceneViewDocument::IsGroundChanging() const {
    const Object* ground = scene.GetTerrain();
    return ground != nullptr && (ground->IsDirty() || ground->IsEditing());
}

bool Scene::SceneViewDocument::SurfaceHeightAt(float x, float z, float& height) {
    bool hit = false;
    // The y of 0 has no effect, since Terrain mode casts from a fixed height. The height is
    // written on a miss too, as 0, so the result decides whether it counts.
    height = ::SurfaceHeightAt(Vec3(x, 0, z), &hit, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
    return hit;
}
