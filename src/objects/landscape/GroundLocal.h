// What the objects that paint and shape the ground share inside the landscape folder: the scene's
// terrain and its change signal, the cached height grid that stays while its rectangle keeps its size,
// the pick of an area of ground, and their overlay colours.
#pragma once

#include "document/Forward.h"
#include "document/HeightDeltaGrid.h"
#include "document/Props.h"
#include "geometry/BoundingBox.h"
#include "geometry/Polyline.h"
#include "render/RenderItem.h"

#include <cstdint>
#include <memory>

class Terrain;

namespace Ground {

// Outlines of ground objects that are not selected, and of those that are.
constexpr uint32_t IdleColor = 0xFF404040;
constexpr uint32_t SelectedColor = 0xFFFFFFFF;
// The height band in which an area of ground is picked.
constexpr float PickDepth = 1200.0f;

Terrain* SceneTerrain();
// Whether the scene's terrain changed its heights in this frame: objects on the ground re-drape then.
bool IsTerrainChanged();
// The terrain rebuilds the grid rectangle of the box in the next frame.
void InvalidateTerrain(const BoundingBox& box);
// Whether the object or the scene's terrain is in an edit.
bool IsEditingGround(const Object& object);

// Drops the cached grid when the grid rectangle of the bounds no longer has its size (or none).
void DropGridOfOtherSize(std::unique_ptr<HeightDeltaGrid>& grid, const BoundingBox& bounds);
// A new grid, all zero, over the grid rectangle of the bounds and that rectangle; null when the bounds
// cover less than two cells either way.
std::unique_ptr<HeightDeltaGrid> NewGridFor(const BoundingBox& bounds, Rect* rect);

// The ground point under a ray: the terrain's hit (with its normal) or, without one, where the ray
// crosses the plane y = 0 (normal straight up). False when neither exists.
bool GroundUnderRay(const RayQuery& query, Vec3& point, Vec3& normal);
// The editing pick of an area of ground: only for the selection picks, only when the ray meets the box
// (x and z of the bounds, y within PickDepth) if one is given, and only when the ground under the ray
// lies inside the area.
void PickArea(RayQuery& query, Object* object, const Polyline& area, const BoundingBox* bounds);

// Selected and in no group: the object shows its own selection; a group draws one frame for all.
bool ShowsSelection(const Object& object);

// Takes the wanted value unless it lies within 1e-6 of the current one; whether it did.
bool ChangeValue(float& value, float wanted);

// The deferred draw of an object's overlay (its DrawOverlay) on the far-to-near list; the object lives
// at least until the frame's flush.
template <class T> class OverlayItem : public RenderItem {
public:
    OverlayItem(T& drawn, float distanceFromCamera) : RenderItem(distanceFromCamera), object(drawn) {}
    void Draw(RenderContext& context) override { object.DrawOverlay(context); }

private:
    T& object;
};

} // namespace Ground
