// What the walkthrough's fish and fish food need of the pond they live in: its water (a drop where
// something lands or is eaten, the height of the ripples, the level of the plane), its outline and the
// record of its fish and food. The water features' pond provides it.
#pragma once

#include "core/Handle.h"
#include "document/Forward.h"
#include "geometry/Forward.h"
#include "geometry/Vector.h"

class PondLife;

class FishPond {
public:
    virtual ~FishPond() = default;

    // The pond as a scene object.
    virtual Object* GetPondObject() = 0;
    virtual void Disturb(const Vec3& position, float strength) = 0;
    virtual float GetWaterHeight(const Vec3& position) const = 0;
    virtual float GetWaterLevel() const = 0;
    // The outline's sampled curve; fish stay inside it in the ground plane.
    virtual const Polyline& GetPondCurve() = 0;
    // The pond's fish and food, null until it is stocked.
    virtual PondLife* GetPondLife() const = 0;
    // The record, made empty when the pond has none.
    virtual PondLife& GetOrCreatePondLife() = 0;
};

// The pond a handle names, null when it names no live pond.
FishPond* ResolveFishPond(Handle handle);
