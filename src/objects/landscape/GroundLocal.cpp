/*
 * Links ground objects to the scene's terrain: they learn here when to re-drape, ask for a terrain
 * rebuild, size their cached height grids and find the ground under a ray. No state is kept; the
 * helpers that need the terrain fetch it on each call and cope with a scene that has none.
 * PickArea builds on GroundUnderRay, and the grid helpers share the terrain's conversion from a
 * box to a grid rectangle.
 */
#include "objects/landscape/GroundLocal.h"

#include "document/DocumentStrings.h"
#include "document/Object.h"
#include "document/RayQuery.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "objects/landscape/Terrain.h"

#include <cmath>

namespace Ground {

namespace {} // namespace

Terrain* SceneTerrain() { return Terrain::GetSceneTerrain(); }

bool IsTerrainChanged() {
    const Terrain* terrain = SceneTerrain();
    return terrain != nullptr && terrain->IsDirty();
}

bool ShowsSelection(const Object& object) { return object.IsSelected() && object.GetGroup().Index == -1; }

void InvalidateTerrain(const BoundingBox& box) {
    if (Terrain* terrain = SceneTerrain(); terrain != nullptr && box.IsValid()) {
        terrain->InvalidateBox(box);
    }
}

bool IsEditingGround(const Object& object) {
    const Terrain* terrain = SceneTerrain();
    return object.IsEditing() || (terrain != nullptr && terrain->IsEditing());
}

void DropGridOfOtherSize(std::unique_ptr<HeightDeltaGrid>& grid, const BoundingBox& bounds) {
    if (grid == nullptr) {
        return;
    }
    const Terrain* terrain = SceneTerrain();
    Rect r;
    // Only the size is compared. A 10 by 8 grid whose bounds move to another 10 by 8 rectangle
    // survives with its old contents, while 11 by 8 drops it.
    if (terrain == nullptr || !terrain->BoxToGridRect(bounds, &r) || r.GetWidth() != grid->GetWidth() ||
        r.GetHeight() != grid->GetHeight()) {
        grid.reset();
    }
}

std::unique_ptr<HeightDeltaGrid> NewGridFor(const BoundingBox& bounds, Rect* rect) {
    const Terrain* terrain = SceneTerrain();
    Rect r;
    if (terrain == nullptr || !terrain->BoxToGridRect(bounds, &r)) {
        // On this path the caller's rect is left unwritten.
        return nullptr;
    }
    if (rect != nullptr) {
        *rect = r;
    }
    return std::make_unique<HeightDeltaGrid>(r.GetWidth(), r.GetHeight());
}

bool GroundUnderRay(const RayQuery& query, Vec3& point, Vec3& normal) {
    if (Terrain* terrain = SceneTerrain()) {
        // The terrain alone, along the same segment; with the normal when the caller asked for one.
        RayQuery ground(query.origin, query.end, RayQueryFlags::Terrain | (query.flags & RayQueryFlags::WantNormal),
                        nullptr, nullptr, nullptr, query.callerWord);
        // The terrain answers into a query of its own, so hits already gathered in the caller's
        // query are not disturbed.
        terrain->RayPick(ground);
        if (ground.HasHit()) {
            point = ground.hitPoint;
            normal = ground.hitNormal;
            return true;
        }
    }
    normal = Vec3(0, 1, 0);
    return RayIntersectsPlane(query.origin, query.end, Plane(Vec3(0, 1, 0), 0.0f), &point);
}

void PickArea(RayQuery& query, Object* object, const Polyline& area, const BoundingBox* bounds) {
    if (!query.Accept(object) || query.callerWord != RayCaller::Selection) {
        return;
    }
    if (bounds != nullptr) {
        if (!bounds->IsValid()) {
            return;
        }
        // The height of the bounds is replaced by the wide band, so uneven ground does not defeat
        // the test. This rejects most misses before the terrain has to be searched.
        const BoundingBox box(Vec3(bounds->min.x, -PickDepth, bounds->min.z),
                              Vec3(bounds->max.x, PickDepth, bounds->max.z));
        if (!RayIntersectsBox(box, query.origin, query.direction, query.length)) {
            return;
        }
    }
    Vec3 point;
    Vec3 normal;
    if (GroundUnderRay(query, point, normal) && area.Contains(Vec2(point.x, point.z))) {
        query.Offer(object, point, normal, point.Distance(query.origin), -1, 0);
    }
}

bool ChangeValue(float& value, float wanted) {
    // Not-a-number fails this comparison and would be stored, so limit the value first, as
    // ChangeExtent does.
    if (std::fabs(wanted - value) < 1e-6f) {
        return false;
    }
    value = wanted;
    return true;
}

} // namespace Ground
