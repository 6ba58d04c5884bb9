// A pond's animals: its fish and the food pellets floating on it. The pond owns the record and drives
// it from its ground pass: the fish are updated and drawn there rather than by the Scene. Both lists
// hold handles, so a fish or pellet deleted meanwhile simply stops resolving and is dropped when met.
// A pond carries at most 31 floating pellets; a new one pushes out the one that would expire first.
//
// The feeding: from a few seconds into the walkthrough, and again at random intervals, a few pellets
// are thrown over a pond that has fish.
#pragma once

#include "core/Handle.h"
#include "core/Resource.h"
#include "geometry/Vector.h"
#include "render/Forward.h"
#include "render/Model.h"

#include <cstdint>
#include <vector>

class Fish;
class FishFood;
class FishPond;

class PondLife {
public:
    static constexpr size_t MaxFood = 31;

    explicit PondLife(FishPond* pond);
    // Deletes the fish and pellets, unless the program is shutting down.
    ~PondLife();
    PondLife(const PondLife&) = delete;
    PondLife& operator=(const PondLife&) = delete;

    FishPond* GetPond() const { return pond; }
    void AddFish(Fish* fish);
    // Appends the pellet that has landed, making room first, and drops a ripple where it landed.
    void AddFood(FishFood* pellet);
    // Deletes every live fish and pellet and empties both lists.
    void Clear();

    // The pond's frame: the fish move and the feeding runs once per frame however often the pond's
    // ground pass is drawn; then the fish are drawn.
    void Update();
    void Render(RenderContext& context);

    // The feeding: the next time pellets are thrown (9999999 for never).
    void SetNextFeedTime(float time) { nextFeedTime = time; }
    float GetNextFeedTime() const { return nextFeedTime; }
    // The model the pellets of this pond wear, held while the pond has its life.
    void SetFoodModel(Model* model) { foodModel = model; }

    std::vector<Handle>& GetFishList() { return fish; }
    std::vector<Handle>& GetFoodList() { return food; }

private:
    FishPond* pond;
    ResourceRef<Model> foodModel;
    std::vector<Handle> fish;
    std::vector<Handle> food;
    int32_t lastFrame = -1;
    float nextFeedTime = 9999999.0f;
};

// What the pond does with its life every frame, and the questions the fish ask of it.
namespace WildlifeList {
// Updates every live fish in order (dropping dead handles), then separates every ordered pair.
void Update(PondLife& life);
void Render(PondLife& life, RenderContext& context);
// The nearest uneaten pellet in the ground plane, ties keeping the first; null for none. Dead handles
// are dropped on the way. The distance is horizontal, the angle that of the offset from the direction
// (0 to pi).
FishFood* FindNearest(PondLife& life, const Vec3& position, const Vec3& direction, float& distance, float& angle);
// Two fish at about the same height that overlap are pushed apart by half the overlap each.
void Separate(Fish& a, Fish& b);
} // namespace WildlifeList
