// The walkthrough's butterflies and pond fish: how many a "WildlifeAmt" value (0 none, 1 few, 2 some,
// 3 many) asks for, where they start, and the food thrown to the fish. The wildlife creator calls these
// at the walkthrough's start on its own seeded draws; the feeding then runs from each stocked pond's
// frame on the program's draws.
#pragma once

#include "geometry/BoundingBox.h"

#include <cstdint>

class Butterfly;
class Fish;
class FishFood;
class FishPond;
class PondLife;

namespace PondWildlife {

constexpr const char* ButterflyFolder = "data\\wildlife\\butterfly\\";
constexpr const char* FishFolder = "data\\wildlife\\fish\\";
constexpr int32_t ButterflySpeciesCount = 6;
constexpr int32_t FishVarietyCount = 7;
extern const char* const ButterflySpecies[ButterflySpeciesCount];
extern const char* const FishVarieties[FishVarietyCount];
// The fish model is this long, nose to tail; each fish is scaled to its own length.
constexpr float FishModelLength = 12.0f;
constexpr float FishWidthShare = 0.19f;
constexpr float MinFishLength = 8.0f;
constexpr float MaxFishLength = 18.0f;
// Butterflies fly over the plants' box grown by this much on every side.
constexpr float ButterflyMargin = 48.0f;
// The first food falls this many seconds into the walkthrough, the next ones at these intervals.
constexpr float FirstFeedMin = 3.0f;
constexpr float FirstFeedMax = 6.0f;
constexpr float FeedIntervalMin = 25.0f;
constexpr float FeedIntervalMax = 50.0f;

// The fish of a pond of that many square feet (the birds and butterflies are in the creator's amounts).
int32_t FishCount(float squareFeet, int32_t wildlifeAmt);

// The box the scene's plants fill; invalid without plants.
BoundingBox PlantsBox();
// The butterflies over the plants, in the scene: how many were made.
int32_t CreateButterflies(int32_t count);
Butterfly* CreateButterfly(int32_t species, const BoundingBox& area);
// Stocks every pond of the scene with its share of fish and sets its first feeding; how many fish.
int32_t StockPonds(int32_t wildlifeAmt);
int32_t StockPond(FishPond& pond, int32_t wildlifeAmt);
Fish* CreateFish(FishPond& pond, int32_t variety, float length);
// A few pellets thrown over the pond, when it has fish, and the time of the next throw.
int32_t ThrowFood(PondLife& life);

} // namespace PondWildlife
