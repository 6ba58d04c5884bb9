// A point, spot or directional light placed in the garden by an effect definition of "Type=Light". It
// adds its colour to the lightmaps when the walkthrough starts (the lightmap build asks it for its
// reach and its colour at each lit point) and, while the time of day has the lamps on, shows a glowing
// corona. The garden and house lamps make theirs this way and then give it the lamp's colour.
#pragma once

#include "core/Forward.h"
#include "document/Effect.h"
#include "render/Corona.h"
#include "render/LightSource.h"

#include <memory>
#include <string>

class LightEffect : public Effect {
    ENGINE_CLASS(LightEffect, Effect)

public:
    // The corona's sprite is this folder followed by the definition's "CoronaTex".
    static constexpr const char* CoronaFolder = "data\\ui\\";
    static constexpr const char* DefaultCoronaTexture = "corona_garden_point.bmp";
    // Coronas fade out at this distance from the camera.
    static constexpr float CoronaFarDistance = 600.0f;

    LightEffect(int32_t index, uint32_t magic);
    ~LightEffect() override;

    static ClassInfo& GetClassInfo();

    // The definition's keys ("LightType", "Color", "MaxIntensity", "InnerAngle" and "OuterAngle" in
    // degrees, "NearDist", "FarDist", "CoronaRadius", "CoronaUsesAngles", "CastShadows", "CoronaTex"),
    // at the start position and pointing along the start direction. Lights without a cone keep no
    // angles.
    void LoadEffect(const PropertyList& properties, const Vec3& position, const Vec3& direction);

    // The box the light can reach, and the colour it adds at a world point (the normal is not used).
    void GetBounds(BoundingBox& box) const { box = GetLightBounds(light); }
    void Illuminate(Vec3& color, const Vec3& point, const Vec3& normal) const {
        color = IlluminatePoint(light, point, normal);
    }

    // Makes the corona when it is due (coronas on, a radius, lamps lit at this time of day) and keeps it
    // up to date; a light lives until it is stopped.
    bool UpdateEffect() override;
    void Render(RenderContext* context) override;
    void SetLightColor(const Color& color) override { light.color = Vec3(color.r, color.g, color.b); }

    // The record the walkthrough's lightmap build copies.
    const LightSource* GetLightSource() const override { return &light; }
    const LightSource& GetLight() const { return light; }
    LightSource& GetLight() { return light; }
    Corona* GetCorona() const { return corona.get(); }
    float GetCoronaRadius() const { return coronaRadius; }
    bool CastsShadows() const { return castShadows; }
    const std::string& GetCoronaTexture() const { return coronaTexture; }
    // The object whose own geometry the corona's occlusion test leaves out; the effect's owner when
    // none is given.
    void SetCoronaOwner(Handle handle) { coronaOwner = handle; }

private:
    LightSource light;
    float coronaRadius = 0.0f;
    bool coronaUsesAngles = false;
    bool castShadows = false;
    std::unique_ptr<Corona> corona;
    std::string coronaTexture;
    Handle coronaOwner;
};
