/*
 * Hooks the water features into the engine: it hands the animals' code a callback for starting
 * ripples, then asks each water class for its class record, dropping the result because only the
 * call matters.
 */
#include "objects/water/WaterClasses.h"

#include "objects/ambient/WaterAccess.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"
#include "objects/water/WaterRippleEmitter.h"

namespace {

// The animals' ripples, through the seam the animals declare.
Effect* StartAnimalRipples(const Vec3& point, float strength, float rate, Object* waterObject, Object* owner) {
    // The emitter goes back as a plain Effect, so the caller needs no emitter type.
    return CreateRippleEmitterOn(point, strength, rate, waterObject, owner);
}

} // namespace

void RegisterWaterClasses() {
    WaterAccess::SetRippleStarter(StartAnimalRipples);
    (void)WaterRippleEmitter::GetClassInfo();
    (void)Pond::GetClassInfo();
    (void)Stream::GetClassInfo();
    (void)Waterfall::GetClassInfo();
    (void)Fountain::GetClassInfo();
    (void)JumpingJet::GetClassInfo();
}
