// A pond's fish and food: the lists, the 31-pellet cap, the frame the pond gives them, and what the
// fish ask of one another and of the food.
#include "objects/ambient/PondLife.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "objects/ambient/Fish.h"
#include "objects/ambient/FishFood.h"
#include "objects/ambient/FishPond.h"
#include "objects/ambient/PondWildlife.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float FoodRippleStrength = 0.1f;
// Fish this close in height or more pass over and under each other.
constexpr float SameDepth = 1.0f;
constexpr float ReachShare = 0.4f;

// Null for a handle that no longer resolves and for an object of another kind; the kind test is
// what makes the static_cast valid.
template <class T> T* Live(Handle handle) {
    Object* object = ResolveObjectHandle(handle);
    return object != nullptr && object->IsKindOf(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

// Without a scene host nothing is deleted.
void DeleteFromScene(Object* object) {
    if (SceneHost* host = GetSceneHost()) {
        host->DeleteObject(object);
    }
}

} // namespace

FishPond* ResolveFishPond(Handle handle) {
    Object* object = ResolveObjectHandle(handle);
    // Both tests count: an object of the Pond kind that is not a FishPond also gives null.
    return object != nullptr && object->IsKindOf(ClassIds::Pond) ? dynamic_cast<FishPond*>(object) : nullptr;
}

PondLife::PondLife(FishPond* home) : pond(home) {}

PondLife::~PondLife() {
    if (!App::Get().IsShuttingDown()) {
        Clear();
    }
    foodModel.Release();
}

// A fish should be added once: the list is not checked for duplicates, and each entry is updated
// and drawn.
void PondLife::AddFish(Fish* one) {
    if (one != nullptr) {
        fish.push_back(HandleOf(one));
    }
}

void PondLife::AddFood(FishFood* pellet) {
    if (pellet == nullptr) {
        return;
    }
    if (food.size() >= MaxFood) {
        // Make room: a handle that no longer names a pellet goes, else the pellet that would expire first.
        size_t earliest = food.size();
        bool dropped = false;
        for (size_t i = 0; i < food.size(); ++i) {
            FishFood* other = Live<FishFood>(food[i]);
            if (other == nullptr) {
                // The erase shifts the later entries, so the search must stop here; one free place
                // is enough for the new pellet.
                food.erase(food.begin() + std::ptrdiff_t(i));
                dropped = true;
                break;
            }
            // An index equal to the list's size means no candidate yet. The strict comparison
            // keeps the first of pellets that expire together.
            if (earliest == food.size() || other->GetExpiryTime() < Live<FishFood>(food[earliest])->GetExpiryTime()) {
                earliest = i;
            }
        }
        if (!dropped && earliest < food.size()) {
            // The pellet is deleted before its entry is erased, since the handle is needed to find
            // it.
            DeleteFromScene(Live<FishFood>(food[earliest]));
            food.erase(food.begin() + std::ptrdiff_t(earliest));
        }
    }
    food.push_back(HandleOf(pellet));
    if (pond != nullptr) {
        pond->Disturb(pellet->GetPositionValue(), FoodRippleStrength);
    }
}

// The feed time and the food model are left as they were.
void PondLife::Clear() {
    for (Handle handle : fish) {
        if (Fish* one = Live<Fish>(handle)) {
            DeleteFromScene(one);
        }
    }
    for (Handle handle : food) {
        if (FishFood* pellet = Live<FishFood>(handle)) {
            DeleteFromScene(pellet);
        }
    }
    fish.clear();
    food.clear();
}

void PondLife::Update() {
    const int32_t frame = App::Get().GetFrameCounter();
    if (frame == lastFrame) {
        return;
    }
    // Noted before the work starts, so a further ground pass in the same frame returns above.
    lastFrame = frame;
    WildlifeList::Update(*this);
    if (App::Get().GetGameTime() >= nextFeedTime) {
        // ThrowFood sets the next feed time itself, so this does not repeat every frame. A pond
        // without live fish gets 9999999 there and is not fed again until SetNextFeedTime is
        // called.
        PondWildlife::ThrowFood(*this);
    }
}

void PondLife::Render(RenderContext& context) { WildlifeList::Render(*this, context); }

namespace WildlifeList {

void Update(PondLife& life) {
    std::vector<Handle>& list = life.GetFishList();
    for (size_t i = 0; i < list.size();) {
        if (Fish* one = Live<Fish>(list[i])) {
            one->Update();
            ++i;
        } else {
            // The next entry slides into this place, so the index stays.
            list.erase(list.begin() + std::ptrdiff_t(i));
        }
    }
    // Each pair comes up in both orders, and the second visit works from the positions the first
    // one left. It is a single pass: a fish pushed against a third one may still overlap it until
    // a later frame.
    for (Handle a : list) {
        for (Handle b : list) {
            Fish* first = Live<Fish>(a);
            Fish* second = Live<Fish>(b);
            if (first != nullptr && second != nullptr && first != second) {
                Separate(*first, *second);
            }
        }
    }
}

void Render(PondLife& life, RenderContext& context) {
    for (Handle handle : life.GetFishList()) {
        if (Fish* one = Live<Fish>(handle)) {
            one->Render(&context);
        }
    }
}

// The distance and angle are written only when a pellet is found, so a caller must test the result
// before reading them. The direction has to be of unit length for the angle to be right.
FishFood* FindNearest(PondLife& life, const Vec3& position, const Vec3& direction, float& distance, float& angle) {
    std::vector<Handle>& list = life.GetFoodList();
    FishFood* nearest = nullptr;
    float best = 0.0f;
    Vec3 bestOffset;
    for (size_t i = 0; i < list.size();) {
        FishFood* pellet = Live<FishFood>(list[i]);
        if (pellet == nullptr) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Stepping on before the eaten test keeps the continue below from meeting the same pellet
        // forever.
        ++i;
        if (pellet->IsEaten()) {
            continue;
        }
        Vec3 offset = pellet->GetPositionValue() - position;
        offset.y = 0.0f;
        const float d = offset.Length();
        if (nearest == nullptr || d < best) {
            nearest = pellet;
            best = d;
            bestOffset = offset;
        }
    }
    if (nearest != nullptr) {
        distance = best;
        angle = 0.0f;
        // A pellet straight above the position leaves no horizontal offset to measure, so its
        // angle stays 0.
        if (bestOffset.Normalize() > 0.0f) {
            // Rounding can take the product of two unit vectors just past 1, where acos has no
            // result; the clamp prevents that.
            angle = std::acos(std::clamp(bestOffset.Dot(direction), -1.0f, 1.0f));
        }
    }
    return nearest;
}

void Separate(Fish& a, Fish& b) {
    const Vec3& pa = a.GetPositionValue();
    const Vec3& pb = b.GetPositionValue();
    if (std::fabs(pa.y - pb.y) >= SameDepth) {
        return;
    }
    // Each fish reaches 0.4 of its longer side: two fish 10 long have a reach of 4 + 4 = 8.
    const float reach =
        ReachShare * std::max(a.GetWidth(), a.GetLength()) + ReachShare * std::max(b.GetWidth(), b.GetLength());
    Vec3 offset = pb - pa;
    // With the height dropped, the push is purely horizontal and both fish keep their depth.
    offset.y = 0.0f;
    const float distance = offset.Length();
    if (distance >= reach) {
        return;
    }
    // Fish on the very same spot part along an arbitrary line.
    if (offset.Normalize() <= 0.0f) {
        offset = Vec3(1, 0, 0);
    }
    // Each takes half the overlap: with a reach of 8 and a distance of 6 both move by 1 and end 8
    // apart.
    offset = offset * ((reach - distance) * 0.5f);
    a.SetPosition(pa - offset);
    b.SetPosition(pb + offset);
    a.StartSwimming();
    b.StartSwimming();
}

} // namespace WildlifeList
