/*
 * Turns an effect definition into a light record and, while the lamps are lit, a corona drawn at
 * the light. LoadEffect fills the record, UpdateEffect makes the corona from it once the
 * conditions hold, and Render submits the corona if there is one. The glow is worked out only when
 * the corona is made, so a lamp's own colour and corona owner must be set before that update to
 * show in it.
 */
#include "objects/ambient/LightEffect.h"

#include "core/App.h"
#include "core/PropertyList.h"
#include "core/Settings.h"
#include "document/Object.h"
#include "platform/system/TextCase.h"
#include "render/RenderContext.h"

namespace {

ClassInfoOf<LightEffect> s_lightEffectClass;

// The lamps' level at the current time of day: 0 by day, when no corona is made.
float LampLevel() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr ? settings->GetTimeOfDay().lampLevel : 0.0f;
}

bool CoronasOn() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && settings->HasCoronas();
}

} // namespace

LightEffect::LightEffect(int32_t index, uint32_t magic) : Effect(index, magic) {
    // Gives a light that has not been loaded a complete texture path.
    coronaTexture = std::string(CoronaFolder) + DefaultCoronaTexture;
}

LightEffect::~LightEffect() = default;

ClassInfo& LightEffect::GetClassInfo() { return s_lightEffectClass; }

void LightEffect::LoadEffect(const PropertyList& properties, const Vec3& position, const Vec3& direction) {
    std::string type;
    properties.GetString("LightType", type, "");
    if (Platform::EqualNoCase(type, "Spot")) {
        light.type = LightType::Spot;
    } else if (Platform::EqualNoCase(type, "Point")) {
        light.type = LightType::Point;
    } else if (Platform::StartsWithNoCase(type, "dir")) {
        // Only the first letters count, so "dir" and "Directional" both match. An unknown type
        // leaves the record's type as it was.
        light.type = LightType::Directional;
    }
    light.position = position;
    light.direction = direction;
    properties.GetVec3("Color", light.color, Vec3());
    properties.GetFloat("MaxIntensity", light.maxIntensity, 1.0f);
    properties.GetAngle("InnerAngle", light.innerAngle, 0.0f);
    properties.GetAngle("OuterAngle", light.outerAngle, 0.0f);
    properties.GetFloat("NearDist", light.nearDistance, 0.0f);
    properties.GetFloat("FarDist", light.farDistance, 0.0f);
    properties.GetFloat("CoronaRadius", coronaRadius, 0.0f);
    properties.GetBool("CoronaUsesAngles", coronaUsesAngles, false);
    properties.GetBool("CastShadows", castShadows, false);
    std::string texture;
    properties.GetString("CoronaTex", texture, DefaultCoronaTexture);
    coronaTexture = std::string(CoronaFolder) + texture;
    // Must follow the reading of the angles, which would otherwise put them back for a point or
    // directional light.
    if (light.type != LightType::Spot) {
        light.innerAngle = 0.0f;
        light.outerAngle = 0.0f;
    }
}

bool LightEffect::UpdateEffect() {
    // Tested on each update until a corona exists, so a light started by day gets one when the
    // lamps come on. After that the level is not read again.
    if (corona == nullptr && CoronasOn() && coronaRadius > 0.0f) {
        const float level = LampLevel();
        if (level > 0.0f) {
            // An owner given for the corona goes before the effect's own owner.
            const Handle ownerHandle = coronaOwner.IsNull() ? GetOwner() : coronaOwner;
            const Object* ownerObject = ResolveObjectHandle<Object>(ownerHandle);
            // Intensity and lamp level scale the colour together: colour (1, 0.8, 0.6) at
            // intensity 2 and level 0.5 glows as (1, 0.8, 0.6).
            const Vec3 glow = light.color * (light.maxIntensity * level);
            corona = std::make_unique<Corona>(coronaTexture, light.position, light.direction,
                                              coronaUsesAngles ? light.innerAngle : 0.0f,
                                              coronaUsesAngles ? light.outerAngle : 0.0f, coronaRadius,
                                              CoronaFarDistance, Color(glow.x, glow.y, glow.z, 1.0f), ownerObject);
        }
    }
    if (corona != nullptr) {
        corona->Update();
    }
    return true;
}

void LightEffect::Render(RenderContext* context) {
    if (corona != nullptr && context != nullptr) {
        corona->Submit(*context);
    }
}
