// What the animals ask of the water features. The water features stand above the animals (they start
// effects from this folder), so they install the answers when their classes register; until then the
// stand-ins answer that there is no water.
#pragma once

#include "document/Forward.h"
#include "geometry/Vector.h"

namespace WaterAccess {

// Starts a ripple emitter on the water object's surface under the point, owned by the owner: the new
// emitter, null where the object has no water there.
using RippleStarter = Effect* (*)(const Vec3& point, float strength, float rate, Object* waterObject, Object* owner);

void SetRippleStarter(RippleStarter starter);
Effect* StartRipples(const Vec3& point, float strength, float rate, Object* waterObject, Object* owner);

} // namespace WaterAccess
