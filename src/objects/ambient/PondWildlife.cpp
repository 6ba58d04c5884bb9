// Making the butterflies and fish, placing them, and feeding the fish.
#include "objects/ambient/PondWildlife.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "document/SceneQueries.h"
#include "geometry/Constants.h"
#include "geometry/PointList.h"
#include "geometry/Polyline.h"
#include "geometry/Random.h"
#include "objects/ambient/Butterfly.h"
#include "objects/ambient/Fish.h"
#include "objects/ambient/FishFood.h"
#include "objects/ambient/FishPond.h"
#include "objects/ambient/PondLife.h"
#include "objects/landscape/Terrain.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace PondWildlife {

const char* const ButterflySpecies[ButterflySpeciesCount] = {"charaxes", "ideopsis", "loxolomia",
                                                             "monarch",  "morpho",   "tiger"};
const char* const FishVarieties[FishVarietyCount] = {"fish_gold",  "fish_hi",     "fish_ki",    "fish_kohaku",
                                                     "fish_shiro", "fish_tashio", "fish_tancho"};

namespace {

// Square feet of pond per fish, and the fewest and most fish in a pond, by amount.
struct FishRule {
    float squareFeetEach;
    int32_t fewest;
    int32_t most;
};
constexpr FishRule s_fish[4] = {{0, 0, 0}, {40, 1, 4}, {20, 2, 8}, {12, 3, 12}};
constexpr float SquareInchesPerFoot = 144.0f;

// A place to start a fish: the water must be at least this deep there.
constexpr float FishMinDepth = 6.0f;
// How far under the surface a fish's back stays where the water is deep enough.
constexpr float FishBackUnder = 4.0f;
constexpr int32_t PlaceTries = 60;
constexpr float ButterflyMinRise = 12.0f;
constexpr float ButterflyMaxRise = 48.0f;
constexpr float ButterflyMinSpeed = 20.0f;
constexpr float ButterflyMaxSpeed = 34.0f;
// Pellets: how many a throw, thrown from this high over the water, spread this far, floating this long.
constexpr int32_t PelletsMin = 3;
constexpr int32_t PelletsMax = 6;
constexpr float ThrowHeightMin = 30.0f;
constexpr float ThrowHeightMax = 48.0f;
constexpr float ThrowSpread = 6.0f;
constexpr float ThrowDrift = 3.0f;
constexpr float ThrowSpeedMin = 18.0f;
constexpr float ThrowSpeedMax = 26.0f;
constexpr float FloatMin = 40.0f;
constexpr float FloatMax = 70.0f;
constexpr float Never = 9999999.0f;

float Now() { return App::Get().GetGameTime(); }

Terrain* SceneTerrain() {
    Scene* scene = Scene::Get();
    return scene != nullptr ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
}

float GroundAt(const Vec3& at) {
    Terrain* terrain = SceneTerrain();
    return terrain != nullptr ? terrain->GetHeightAt(at, nullptr, nullptr) : 0.0f;
}

void AddToScene(Object* object) {
    if (SceneHost* host = GetSceneHost()) {
        host->AddObject(object, false);
    }
}

// An animal's own copy of its model, drawn over the walkthrough's captured still scene every frame.
Model* AnimalModel(const std::string& path) {
    Model* model = GetModelInstance(path, "");
    if (model != nullptr) {
        model->SetDynamic(true, true);
    }
    return model;
}

// A random point inside the pond's outline, where the water is deep enough when asked; false when
// none was found.
bool PointInPond(FishPond& pond, float minDepth, Vec3& out) {
    const Polyline& curve = pond.GetPondCurve();
    if (curve.points.size() < 3) {
        return false;
    }
    const BoundingBox box = BoundsOfPoints(curve.points);
    for (int32_t i = 0; i < PlaceTries; ++i) {
        const Vec3 p(RandomFloat(box.min.x, box.max.x), pond.GetWaterLevel(), RandomFloat(box.min.z, box.max.z));
        if (curve.Contains(Vec2(p.x, p.z)) && pond.GetWaterLevel() - GroundAt(p) >= minDepth) {
            out = p;
            return true;
        }
    }
    return false;
}

} // namespace

int32_t FishCount(float squareFeet, int32_t wildlifeAmt) {
    const FishRule& rule = s_fish[std::clamp(wildlifeAmt, 0, 3)];
    if (rule.most == 0) {
        return 0;
    }
    // To the nearest whole fish: a pond's sampled outline comes a hair short of its drawn area.
    const int32_t share = int32_t(std::lround(std::max(squareFeet, 0.0f) / rule.squareFeetEach));
    return std::clamp(share, rule.fewest, rule.most);
}

BoundingBox PlantsBox() {
    BoundingBox box;
    box.Reset();
    SceneObjectIterator objects;
    while (Object* plant = objects.NextOfKind(ClassIds::Plant)) {
        const BoundingBox bounds = plant->GetBounds();
        if (bounds.IsValid()) {
            box.Extend(bounds.min);
            box.Extend(bounds.max);
        }
    }
    return box;
}

Butterfly* CreateButterfly(int32_t species, const BoundingBox& area) {
    auto* butterfly = static_cast<Butterfly*>(App::Get().CreateControl(ClassIds::Butterfly));
    if (butterfly == nullptr) {
        return nullptr;
    }
    species = std::clamp(species, 0, ButterflySpeciesCount - 1);
    const std::string folder = ButterflyFolder;
    butterfly->SetModel(AnimalModel(folder + ButterflySpecies[species] + ".qvm"));
    butterfly->SetAnimations(GetAnimation(folder + "butterfly_flying.qva"),
                             GetAnimation(folder + "butterfly_idle.qva"));
    butterfly->SetArea(area);
    Vec3 at(RandomFloat(area.min.x, area.max.x), 0.0f, RandomFloat(area.min.z, area.max.z));
    const float ground =
        SurfaceHeightAt(at, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Everything, nullptr, 0, 0);
    at.y = std::clamp(ground + RandomFloat(ButterflyMinRise, ButterflyMaxRise), area.min.y, area.max.y);
    butterfly->SetPosition(at);
    butterfly->SetHeading(RandomFloat(-Pi, Pi));
    butterfly->SetSpeeds(RandomFloat(ButterflyMinSpeed, ButterflyMaxSpeed), 0.0f);
    AddToScene(butterfly);
    return butterfly;
}

int32_t CreateButterflies(int32_t count) {
    BoundingBox area = PlantsBox();
    if (count <= 0 || !area.IsValid()) {
        return 0;
    }
    const Vec3 margin(ButterflyMargin, ButterflyMargin, ButterflyMargin);
    area = BoundingBox(area.min - margin, area.max + margin);
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (CreateButterfly(RandomInt(0, ButterflySpeciesCount - 1), area) != nullptr) {
            ++made;
        }
    }
    return made;
}

Fish* CreateFish(FishPond& pond, int32_t variety, float length) {
    Vec3 at;
    if (!PointInPond(pond, FishMinDepth, at)) {
        return nullptr;
    }
    auto* fish = static_cast<Fish*>(App::Get().CreateControl(ClassIds::Fish));
    if (fish == nullptr) {
        return nullptr;
    }
    variety = std::clamp(variety, 0, FishVarietyCount - 1);
    const std::string folder = FishFolder;
    fish->SetModel(AnimalModel(folder + FishVarieties[variety] + ".qvm"));
    fish->SetAnimation(Fish::Clip::Idle, GetAnimation(folder + "fish_idle.qva"));
    fish->SetAnimation(Fish::Clip::SwimSlow, GetAnimation(folder + "fish_swim_slow.qva"));
    fish->SetAnimation(Fish::Clip::SwimFast, GetAnimation(folder + "fish_swim_fast.qva"));
    fish->SetAnimation(Fish::Clip::Eat, GetAnimation(folder + "fish_eat.qva"));
    fish->SetPond(&pond);
    // A third to a half of the way down, its back a few inches under the surface at least, so that it is
    // seen through the water and not lying on it; never down on the bottom.
    const float depth = pond.GetWaterLevel() - GroundAt(at);
    const float clear = length * FishWidthShare + FishBackUnder;
    const float below = std::min(std::max(depth * RandomFloat(0.3f, 0.5f), clear), depth - 2.0f);
    at.y = pond.GetWaterLevel() - std::max(below, 2.0f);
    fish->SetSize(length * FishWidthShare, length, length / FishModelLength);
    fish->SetHeading(RandomFloat(-Pi, Pi));
    fish->SetPosition(at);
    AddToScene(fish);
    pond.GetOrCreatePondLife().AddFish(fish);
    return fish;
}

int32_t StockPond(FishPond& pond, int32_t wildlifeAmt) {
    const float squareFeet = PolygonArea(pond.GetPondCurve().points) / SquareInchesPerFoot;
    const int32_t count = FishCount(squareFeet, wildlifeAmt);
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t variety = RandomInt(0, FishVarietyCount - 1);
        if (CreateFish(pond, variety, RandomFloat(MinFishLength, MaxFishLength)) != nullptr) {
            ++made;
        }
    }
    if (made > 0) {
        PondLife& life = pond.GetOrCreatePondLife();
        life.SetFoodModel(GetModel(std::string(FishFolder) + "fish_food.qvm"));
        life.SetNextFeedTime(Now() + RandomFloat(FirstFeedMin, FirstFeedMax));
    }
    return made;
}

int32_t StockPonds(int32_t wildlifeAmt) {
    int32_t made = 0;
    SceneObjectIterator objects;
    std::vector<FishPond*> ponds;
    while (Object* object = objects.NextOfKind(ClassIds::Pond)) {
        if (FishPond* pond = ResolveFishPond(HandleOf(object))) {
            ponds.push_back(pond);
        }
    }
    for (FishPond* pond : ponds) {
        made += StockPond(*pond, wildlifeAmt);
    }
    return made;
}

int32_t ThrowFood(PondLife& life) {
    FishPond* pond = life.GetPond();
    std::vector<Fish*> fish;
    for (Handle handle : life.GetFishList()) {
        if (Object* object = ResolveObjectHandle(handle); object != nullptr && object->IsKindOf(ClassIds::Fish)) {
            fish.push_back(static_cast<Fish*>(object));
        }
    }
    if (pond == nullptr || fish.empty()) {
        life.SetNextFeedTime(Never);
        return 0;
    }
    // Over one of the fish, as a visitor throws it: there the water is deep enough for them to reach it.
    const Vec3 centre = fish[size_t(RandomInt(0, int(fish.size()) - 1))]->GetPositionValue();
    const int32_t count = RandomInt(PelletsMin, PelletsMax);
    const float now = Now();
    int32_t thrown = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* pellet = static_cast<FishFood*>(App::Get().CreateControl(ClassIds::FishFood));
        if (pellet == nullptr) {
            break;
        }
        pellet->SetModel(AnimalModel(std::string(FishFolder) + "fish_food.qvm"));
        const Vec3 from(centre.x + RandomFloat(-ThrowSpread, ThrowSpread),
                        pond->GetWaterLevel() + RandomFloat(ThrowHeightMin, ThrowHeightMax),
                        centre.z + RandomFloat(-ThrowSpread, ThrowSpread));
        const Vec3 velocity(RandomFloat(-ThrowDrift, ThrowDrift), -RandomFloat(ThrowSpeedMin, ThrowSpeedMax),
                            RandomFloat(-ThrowDrift, ThrowDrift));
        pellet->Throw(from, velocity, now + RandomFloat(FloatMin, FloatMax));
        AddToScene(pellet);
        ++thrown;
    }
    life.SetNextFeedTime(now + RandomFloat(FeedIntervalMin, FeedIntervalMax));
    return thrown;
}

} // namespace PondWildlife
