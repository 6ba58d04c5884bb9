// Fish food: the fall with its bounces and losses, and the float on the pond's ripples.
#include "objects/ambient/FishFood.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "document/SceneQueries.h"
#include "geometry/Plane.h"
#include "geometry/RayCast.h"
#include "objects/ambient/FishPond.h"
#include "objects/ambient/PondLife.h"
#include "objects/landscape/Terrain.h"

#include <algorithm>

namespace {

ClassInfoOf<FishFood> s_foodClass;

// The sub-index of a hit on water.
constexpr int32_t WaterHit = 1;
// How far the ripples lift and drop a pellet: the surface height scaled, within a unit either way.
constexpr float BobScale = -50.0f;

} // namespace

ClassInfo& FishFood::GetClassInfo() { return s_foodClass; }

FishFood::FishFood(int32_t index, uint32_t magic) : Actor(index, magic) {}

FishPond* FishFood::GetPond() const { return ResolveFishPond(pond); }

void FishFood::Throw(const Vec3& from, const Vec3& speed, float expiry) {
    position = from;
    velocity = speed;
    expiryTime = expiry;
    falling = true;
    // A pellet belongs to no pond until it lands; this also clears the pond of an earlier throw.
    pond = NullHandle;
    Place();
}

Vec3& FishFood::GetPosition(Vec3& out) {
    out = position;
    return out;
}

void FishFood::Update() {
    Actor::Update();
    if (falling) {
        Fall();
    } else {
        Float();
    }
}

void FishFood::Lose() {
    if (SceneHost* host = GetSceneHost()) {
        host->DeleteObject(this);
    }
}

void FishFood::Place() {
    // Starting from the identity, the pellet is only moved, not turned or scaled.
    Matrix matrix = Matrix::Identity();
    matrix.SetTranslation(position);
    ApplyTransform(matrix);
}

void FishFood::LandOn(FishPond& home, const Vec3& at) {
    position = at;
    pond = HandleOf(home.GetPondObject());
    falling = false;
    // Float finds the pond through the handle set above, so it must follow. It brings the pellet
    // to the floating height in the landing frame itself; AddFood then puts it where TryEat
    // searches.
    Float();
    home.GetOrCreatePondLife().AddFood(this);
}

void FishFood::Fall() {
    const float dt = App::Get().GetFrameStep();
    velocity.y -= Gravity * dt;
    // A bounce keeps a quarter of the speed: a pellet striking level ground at 60 leaves at 15,
    // under the limit of 16, and is given up on a following frame.
    if (velocity.Length() < RestSpeed) {
        Lose();
        return;
    }
    // The whole step is cast as a ray, so a fast pellet cannot skip over a thin surface between
    // two frames.
    const Vec3 candidate = position + velocity * dt;
    Vec3 hit;
    Vec3 normal;
    Object* object = nullptr;
    int32_t subIndex = 0;
    if (CastRayIntoScene(position, candidate, &hit, &normal, &object, this, &subIndex, RayQueryFlags::Water, 0,
                         RayCaller::View)) {
        const bool water = subIndex == WaterHit;
        // Only the pond's water takes a pellet; its rocks bounce it like anything else.
        if (water && object != nullptr && object->IsKindOf(ClassIds::Pond)) {
            if (FishPond* home = ResolveFishPond(HandleOf(object))) {
                LandOn(*home, hit);
                return;
            }
        }
        // Reached for any water that did not take the pellet, including a pond whose handle does
        // not resolve.
        if (water && (object == nullptr || !object->IsKindOf(ClassIds::Fountain))) {
            Lose();
            return;
        }
        if (water) {
            // A fountain's water lets it through.
            position = candidate;
        } else {
            velocity = ReflectVector(normal, velocity) * BounceLoss;
            // Starting a normal's length off the surface keeps the next ray from hitting the same
            // spot at once.
            position = hit + normal;
        }
    } else {
        position = candidate;
    }
    Scene* scene = Scene::Get();
    auto* terrain = scene != nullptr ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
    // Preset to outside: the pellet counts as off the terrain unless the height query clears this.
    uint8_t outside = 1;
    const float ground = terrain != nullptr ? terrain->GetHeightAt(position, nullptr, &outside) : 0.0f;
    // With the ground at 0 the pellet is given up below -12; the margin tolerates small dips under
    // the surface. Without a terrain it is lost at once.
    if (terrain == nullptr || outside != 0 || position.y < ground - LostDepth) {
        Lose();
        return;
    }
    Place();
}

void FishFood::Float() {
    FishPond* home = GetPond();
    if (home == nullptr || App::Get().GetGameTime() > expiryTime) {
        Lose();
        return;
    }
    // The scale is negative, so a raised surface lowers the pellet: a height of 0.01 gives -0.5,
    // and at water level 10 the pellet sits at 9.75. Heights beyond 0.02 either way are clamped.
    const float bob = std::clamp(home->GetWaterHeight(position) * BobScale, -1.0f, 1.0f);
    position.y = bob + home->GetWaterLevel() + FloatHeight;
    Place();
}
