// The ripple emitters that land on water: the dispatch from a hit water object to its own surface.
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"
#include "objects/water/WaterRippleEmitter.h"

WaterRippleEmitter* CreateRippleEmitterOn(const Vec3& position, float strength, float rate, Object* waterObject,
                                          Object* owner) {
    if (waterObject == nullptr) {
        return nullptr;
    }
    if (waterObject->IsKindOf(ClassIds::Pond)) {
        return static_cast<Pond*>(waterObject)->SpawnRipple(position, strength, rate, owner);
    }
    if (waterObject->IsKindOf(ClassIds::Stream)) {
        return static_cast<Stream*>(waterObject)->SpawnRipple(position, strength, rate, owner);
    }
    if (waterObject->IsKindOf(ClassIds::Waterfall)) {
        return static_cast<Waterfall*>(waterObject)->SpawnRipple(position, strength, rate, owner);
    }
    return nullptr;
}
