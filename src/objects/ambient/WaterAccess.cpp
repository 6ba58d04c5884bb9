/*
 * Passes ripple requests to an installed function and answers null while none is set, so callers
 * need not know the water features.
 */
#include "objects/ambient/WaterAccess.h"

namespace WaterAccess {

namespace {
RippleStarter s_rippleStarter = nullptr;
} // namespace

void SetRippleStarter(RippleStarter starter) { s_rippleStarter = starter; }

Effect* StartRipples(const Vec3& point, float strength, float rate, Object* waterObject, Object* owner) {
    return s_rippleStarter != nullptr ? s_rippleStarter(point, strength, rate, waterObject, owner) : nullptr;
}

} // namespace WaterAccess
