/*
 * Lets a single cell of a ripple surface be struck again and again for as long as the effect
 * lives. The starter function creates the emitter, starts it and hands it to the scene; after that
 * each update checks the end time and the surface before it drops, and returning false ends the
 * effect.
 */
#include "objects/water/WaterRippleEmitter.h"

#include "core/App.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "geometry/Random.h"
#include "objects/water/RippleSurface.h"

namespace {

ClassInfoOf<WaterRippleEmitter> s_waterRippleEmitterClass;

} // namespace

WaterRippleEmitter::WaterRippleEmitter(int32_t index, uint32_t magic) : Effect(index, magic) {}

ClassInfo& WaterRippleEmitter::GetClassInfo() { return s_waterRippleEmitterClass; }

void WaterRippleEmitter::Start(int32_t newCell, Object* newWaterObject, RippleSurface* newSurface, float newStrength,
                               float rate, float duration) {
    cell = newCell;
    waterObject = HandleOf(newWaterObject);
    surface = newSurface;
    // The serial is kept beside the raw pointer so that an update can ask whether this very
    // surface still lives before it touches it.
    surfaceSerial = newSurface != nullptr ? newSurface->GetSerial() : 0;
    strength = newStrength;
    const float now = App::Get().GetGameTime();
    // Dating the last drop back staggers the emitters: with an interval of 2 s and 0.7 s taken
    // off, the first drop comes after 1.3 s.
    lastDropTime = now - RandomFloat(0.0f, 1.0f);
    endTime = now + duration;
    interval = rate > LeastRate ? 1.0f / rate : 1.0f / LeastRate;
}

bool WaterRippleEmitter::UpdateEffect() {
    const float now = App::Get().GetGameTime();
    if (now >= endTime) {
        return false;
    }
    // A water object deleted, or one that built its water again, leaves the emitter nothing to drop on.
    if (ResolveHandle(waterObject) == nullptr || !RippleSurface::IsAlive(surface, surfaceSerial)) {
        return false;
    }
    if (!IsActive()) {
        return true;
    }
    // At most one drop falls per update, and time lost to a slow frame is not made up.
    if (now - lastDropTime >= interval) {
        surface->Drop(cell, strength);
        lastDropTime = now;
    }
    return true;
}

WaterRippleEmitter* StartRippleEmitter(RippleSurface* surface, int32_t cell, Object* waterObject, float strength,
                                       float rate, Object* owner) {
    if (surface == nullptr || cell < 0) {
        return nullptr;
    }
    auto* emitter = static_cast<WaterRippleEmitter*>(App::Get().CreateControl(WaterRippleEmitter::ClassId));
    if (emitter == nullptr) {
        return nullptr;
    }
    emitter->Start(cell, waterObject, surface, strength, rate, WaterRippleEmitter::Forever);
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        // Without a scene no list would ever end it.
        App::Get().DeleteControl(emitter);
        return nullptr;
    }
    scene->AddEffect(emitter, owner);
    return emitter;
}
