// The effect that keeps dropping on one cell of a water surface at a steady rate: where a fountain's
// spray, a jet's landing water or a waterfall's sheet meets the water, and where a bird lands. It lives
// until its duration ends, its water object is deleted, or its water object's surface is built anew, and
// never touches a surface that is gone.
#pragma once

#include "document/Effect.h"
#include "document/Forward.h"
#include "geometry/Vector.h"

#include <cstdint>

class RippleSurface;

class WaterRippleEmitter : public Effect {
    ENGINE_CLASS(WaterRippleEmitter, Effect)

public:
    // Rates at or below this drop once every 20 s.
    static constexpr float LeastRate = 0.05f;
    // The duration the water objects give their emitters: until they are stopped.
    static constexpr float Forever = 9999999.0f;

    WaterRippleEmitter(int32_t index, uint32_t magic);

    static ClassInfo& GetClassInfo();

    // Drops on the surface's cell, owned by the water object, with the strength, rate drops a second
    // for the duration. The first drop comes up to a second early, so that emitters started together do
    // not drop together.
    void Start(int32_t cell, Object* waterObject, RippleSurface* surface, float strength, float rate, float duration);

    bool UpdateEffect() override;
    void Render(RenderContext* context) override { (void)context; }

    int32_t GetCell() const { return cell; }
    float GetInterval() const { return interval; }
    float GetStrength() const { return strength; }
    float GetEndTime() const { return endTime; }
    float GetLastDropTime() const { return lastDropTime; }
    Handle GetWaterObject() const { return waterObject; }
    RippleSurface* GetSurface() const { return surface; }

private:
    RippleSurface* surface = nullptr;
    uint64_t surfaceSerial = 0;
    Handle waterObject;
    int32_t cell = -1;
    float lastDropTime = 0.0f;
    float interval = 1.0f / LeastRate;
    float strength = 0.0f;
    float endTime = 0.0f;
};

// The new emitter on the water object's surface under the position, handed to the scene with the owner:
// a pond, a stream or a waterfall's pools; null for any other object, for none, and where the object has
// no water under the position.
WaterRippleEmitter* CreateRippleEmitterOn(const Vec3& position, float strength, float rate, Object* waterObject,
                                          Object* owner);
// The emitter a water object gives its own surface: made through the App, started on the cell for ever and
// added to the scene with the owner. Null when the cell is -1.
WaterRippleEmitter* StartRippleEmitter(RippleSurface* surface, int32_t cell, Object* waterObject, float strength,
                                       float rate, Object* owner);
