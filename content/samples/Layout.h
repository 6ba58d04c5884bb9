// The layout helpers that the sample gardens and the pond and house styles share: positions rounded to half
// an inch (so that the files read cleanly and come out the same on every build), a fixed scatter, the
// outlines a designer draws (hand-dug ellipses, kidneys, peanuts, rectangles), and the objects they are
// made into on a stage.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class Accessory;
class JumpingJet;
class Object;
class Path;
class Pond;
class Region;

namespace Samples {

class SampleStage;

constexpr float Pi = 3.14159265f;
// The lamps' warm white.
constexpr uint32_t WarmLight = 0xFFFFE0B0u;

float Half(float value);
// A ground point (height 0) at half-inch precision.
Vec3 At(float x, float z);
// A small integer hash in [0, 1): the same scatter on every build.
float Scatter(uint32_t seed);

// A closed outline round the centre: an ellipse with a little wobble, so that it looks dug by hand.
std::vector<Vec3> Outline(const Vec3& centre, float rx, float rz, int points, float wobble, float phase = 0.7f);
// A kidney: an ellipse pinched in on its south side.
std::vector<Vec3> Kidney(const Vec3& centre, float rx, float rz, int points);
// A peanut: two lobes along x with a waist in the middle, where a bridge can cross.
std::vector<Vec3> Peanut(const Vec3& centre, float rx, float rz, int points, float waist);
// A rectangle, counter-clockwise from its south-west corner.
std::vector<Vec3> Box(float x0, float z0, float x1, float z1);

Region* Ground(SampleStage& stage, const std::vector<Vec3>& outline, const char* texture, float sharpness = 0.0f,
               float height = 0.0f);
Path* Walk(SampleStage& stage, const std::vector<Vec3>& line, float width, const char* texture, float sharpness = 0.0f);
Pond* Water(SampleStage& stage, const std::vector<Vec3>& outline, float depth, const char* liner, const char* rock,
            float rockSize = 16.0f, float sharpness = 0.0f);
// Leaves the rim bare between the points (a stream's mouth, a beach, a deck's edge).
void BareRim(Pond& pond, std::initializer_list<int> points);
// Leaves the whole rim bare: a formal pool's kerb or a bog's soft edge.
void BareRimAll(Pond& pond);

void Turn(Object& object, float degrees);
void PlantAt(SampleStage& stage, const char* name, const Vec3& at, float turn = 0.0f);
void TreeAt(SampleStage& stage, const char* name, const Vec3& at, float turn = 0.0f);
void RockAt(SampleStage& stage, int model, const Vec3& at, const char* texture, float turn = 0.0f);
// An accessory of its natural size, standing the elevation above the ground under it (a deck is not
// ground to a placed model, so one on a deck stands the deck's height up).
Accessory* AccessoryAt(SampleStage& stage, const char* name, const Vec3& at, float turn = 0.0f, float elevation = 0.0f);
void LampAt(SampleStage& stage, const Vec3& at, bool spot = false, float turn = 0.0f);

// Plants of the names in a drift along an arc round the centre, from angle a0 to a1 (degrees): at each of
// the count places a little off the arc a clump of three of one kind, as a designer masses perennials,
// each plant turned its own way.
void Drift(SampleStage& stage, std::initializer_list<const char*> names, const Vec3& centre, float rx, float rz,
           float a0, float a1, int count, uint32_t seed, float spread = 18.0f);
// A jumping jet on the rim, turned until its arc lands well inside the pond.
JumpingJet* JetInto(SampleStage& stage, Pond& pond, const Vec3& at, float angle, float onTime, float offTime,
                    float delay);

} // namespace Samples
