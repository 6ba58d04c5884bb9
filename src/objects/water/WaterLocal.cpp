/*
 * Helpers for the water features, with no state of their own. Those that need the app's settings
 * or the current scene look them up at each call, and a missing one means no environment texture,
 * no evening, a null result or nothing done. A landing spray is started through the scene first
 * and then scaled and dimmed here.
 */
#include "objects/water/WaterLocal.h"

#include "document/PerchList.h"
#include "document/Scene.h"
#include "geometry/Random.h"
#include "objects/ambient/ParticleEmitter.h"
#include "objects/landscape/Accessory.h"
#include "render/Model.h"
#include "render/Texture.h"

namespace Water {

namespace {

// The entry of the times of day whose sprays are dimmed.
constexpr int32_t EveningIndex = 5;

} // namespace

Material WaterMaterial(int32_t shaderRow) {
    const Settings* settings = App::Get().GetSettings();
    Texture* environment = settings != nullptr ? static_cast<Texture*>(settings->GetEnvironmentMap()) : nullptr;
    return Material(Color(1, 1, 1, 1), environment, shaderRow, false, MaterialKind::Water);
}

bool IsEvening() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && settings->GetTimeOfDayIndex() == EveningIndex;
}

// The part before the first bar is kept, so "fall.qvm|3" gives "fall.qvm"; a path without a bar
// comes back whole.
std::string StoredModelPath(const Accessory& accessory) {
    std::string path = accessory.GetModelPath();
    if (const size_t bar = path.find('|'); bar != std::string::npos) {
        path.erase(bar);
    }
    return path;
}

void StopEffectsOf(Object* owner) {
    if (Scene* scene = Scene::Get()) {
        scene->StopEffects(owner);
    }
}

PerchList* ScenePerches() {
    Scene* scene = Scene::Get();
    return scene != nullptr ? scene->GetPerchList() : nullptr;
}

void WithdrawPerchesOf(const Object* feature) {
    if (PerchList* perches = ScenePerches()) {
        perches->WithdrawPerchesOf(feature);
    }
}

ParticleEmitter* StartLandingSpray(const char* name, const Vec3& at, Object* owner, float sizeScale) {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return nullptr;
    }
    const float dx = RandomFloat(-2.0f, 2.0f);
    const float dy = RandomFloat(1.0f, 2.0f);
    const float dz = RandomFloat(-2.0f, 2.0f);
    Effect* effect = scene->StartEffect(name, at, Vec3(dx, dy, dz), owner);
    // The class must be known before the cast below. An effect of another kind is left to the
    // scene, and the caller gets null just as when none was started.
    if (effect == nullptr || !effect->IsKindOf(ClassIds::ParticleEmitter)) {
        return nullptr;
    }
    auto* emitter = static_cast<ParticleEmitter*>(effect);
    emitter->ScaleSizes(sizeScale);
    if (IsEvening()) {
        emitter->ScaleAlpha(0.35f);
    }
    return emitter;
}

} // namespace Water
