// The walkthrough's animals come from here: once the objects have built for the walkthrough (the water
// features have added their perches), the creator reads the "WildlifeAmt" setting (0 none, 1 few,
// 2 some, 3 many) and adds the animals to the scene, each with its model instance, its player and its
// clips. It draws from a generator of its own, seeded by the caller, so that a seed gives the same
// animals every time and the program's other draws are not disturbed.
#pragma once

#include "document/Forward.h"

#include <cstdint>

class Bird;

// How many animals an amount asks for.
struct WildlifeAmounts {
    int32_t birds = 0;
    int32_t butterflies = 0;
};

class WildlifeCreator {
public:
    // The amounts of a "WildlifeAmt" value; values outside 0..3 are taken as the nearest.
    static WildlifeAmounts AmountsFor(int32_t wildlifeAmt);

    WildlifeCreator(Scene& target, uint32_t startSeed) : scene(target), seed(startSeed) {}

    // Every kind of animal, as many as the amount asks for.
    void Create(int32_t wildlifeAmt);
    // The birds: as many as asked, but never more than there are perches. They start away and arrive
    // one after the other over the first seconds.
    int32_t CreateBirds(int32_t count);
    // One bird of the species (0 jay, 1 robin, 2 sparrow) with its model and clips, in the scene, away.
    Bird* CreateBird(int32_t species);
    // The butterflies over the plants' beds: how many were made (none without plants).
    int32_t CreateButterflies(int32_t count);
    // Every pond's fish by its area, and their first feeding: how many fish.
    int32_t CreateFish(int32_t wildlifeAmt);

    // The generator's state after the draws so far.
    uint32_t GetSeed() const { return seed; }

    // The first arrivals fall within this many seconds of the start.
    static constexpr float FirstArrivalMin = 0.5f;
    static constexpr float FirstArrivalMax = 8.0f;

private:
    // Runs the draws of the body on the creator's generator and gives the program's back afterwards.
    template <class Body> auto WithOwnDraws(Body body);

    Scene& scene;
    uint32_t seed;
};
