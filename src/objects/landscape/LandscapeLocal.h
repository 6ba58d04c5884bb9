// What the placed objects and marks share among themselves: the pick of a curve and the turns and
// scalings of the drags. What they share with the objects of the other families (the walkthrough and drag
// signals, titles, Add tables, model picks and lightmap passes, outline transforms) comes from
// ObjectSupport.h, the ground's own signals (the terrain changed, the object shows its own selection) from
// GroundLocal.h. Private to the folder.
#pragma once

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/Forward.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "geometry/Forward.h"
#include "geometry/Matrix.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/ObjectSupport.h"
#include "render/Forward.h"

#include <string>

namespace Landscape {

using Ground::IsTerrainChanged;
using Ground::ShowsSelection;

// The curve within 8 pixels of the ray, offered with the gap between them as its distance.
void PickCurve(RayQuery& query, Object& object, const Polyline& curve);

// A point turned about the vertical axis through the centre, and a point scaled about the centre.
Vec3 TurnAboutVertical(const Vec3& point, const Vec3& centre, float angle);
Vec3 ScaleAbout(const Vec3& point, const Vec3& centre, const Vec3& factors);

constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.295776f;

} // namespace Landscape
