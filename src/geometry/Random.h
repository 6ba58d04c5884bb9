// The program's one random number generator: a linear congruential generator on a 32-bit seed, 0 at start and
// never seeded from the clock, so every run draws the same sequence. Each draw advances the seed exactly once;
// callers that must reproduce a result save RandomSeed, install their own, draw in a fixed order and put the
// saved value back.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>

extern std::uint32_t RandomSeed;

// Advances the seed and returns the next raw number, 0 to 32767.
int RandomRaw();
// Uniform from a to b, both ends reachable; a may be above b.
float RandomFloat(float a, float b);
// An integer from a to b inclusive.
int RandomInt(int a, int b);
// The direction turned by a random pitch within +-maxPitch (drawn first) and a random heading within
// +-maxHeading; it keeps its length. A zero direction comes back unchanged without drawing.
Vec3 DeviateDirection(const Vec3& direction, float maxHeading, float maxPitch);
