// The layout helpers shared by the sample gardens and the pond and house styles.
#include "Layout.h"

#include "SampleStage.h"

#include "objects/landscape/Accessory.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/Tree.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"

#include <cmath>
#include <string>

namespace Samples {

float Half(float value) { return std::round(value * 2.0f) / 2.0f; }
Vec3 At(float x, float z) { return Vec3(Half(x), 0, Half(z)); }

// A small integer hash in [0, 1): the same scatter on every build.
float Scatter(uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7feb352du;
    seed ^= seed >> 15;
    seed *= 0x846ca68bu;
    seed ^= seed >> 16;
    return float(seed & 0xFFFFu) / 65536.0f;
}

// A closed outline round the centre: an ellipse with a little wobble, so that it looks dug by hand.
std::vector<Vec3> Outline(const Vec3& centre, float rx, float rz, int points, float wobble, float phase) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) / float(points) * 2 * Pi;
        const float k = 1.0f + wobble * std::sin(a * 3.0f + phase) * std::cos(a * 2.0f);
        out.push_back(At(centre.x + std::cos(a) * rx * k, centre.z + std::sin(a) * rz * k));
    }
    return out;
}

// A kidney: an ellipse pinched in on its south side.
std::vector<Vec3> Kidney(const Vec3& centre, float rx, float rz, int points) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) / float(points) * 2 * Pi;
        const float pinch = 1.0f - 0.38f * std::exp(-8.0f * (a - 1.5f * Pi) * (a - 1.5f * Pi));
        out.push_back(At(centre.x + std::cos(a) * rx, centre.z + std::sin(a) * rz * pinch));
    }
    return out;
}

// A rectangle, counter-clockwise from its south-west corner.
std::vector<Vec3> Box(float x0, float z0, float x1, float z1) {
    return {At(x0, z0), At(x1, z0), At(x1, z1), At(x0, z1)};
}

Region* Ground(SampleStage& stage, const std::vector<Vec3>& outline, const char* texture, float sharpness,
               float height) {
    auto* region = stage.Make<Region>();
    region->Create(outline, std::vector<float>(outline.size(), sharpness));
    region->SetProp(Region::RowMaterial, texture, nullptr);
    if (height != 0.0f) {
        region->SetProp(Region::RowHeight, std::to_string(int(height)).c_str(), nullptr);
    }
    return region;
}

Path* Walk(SampleStage& stage, const std::vector<Vec3>& line, float width, const char* texture, float sharpness) {
    auto* path = stage.Make<Path>();
    path->Create(line, std::vector<float>(line.size(), sharpness), std::vector<float>(line.size(), width));
    path->SetProp(Region::RowMaterial, texture, nullptr);
    return path;
}

Pond* Water(SampleStage& stage, const std::vector<Vec3>& outline, float depth, const char* liner, const char* rock,
            float rockSize, float sharpness) {
    auto* pond = stage.Make<Pond>();
    pond->Create(outline, std::vector<float>(outline.size(), sharpness), depth, rockSize, false, rock, true);
    pond->SetProp(Region::RowMaterial, liner, nullptr);
    return pond;
}

// Leaves the rim bare between the points (a stream's mouth, a beach, a deck's edge).
void BareRim(Pond& pond, std::initializer_list<int> points) {
    for (int point : points) {
        pond.GetOutline()->Channel(0).values[size_t(point)] = 0.0f;
    }
    pond.Rebuild(3);
}

void BareRimAll(Pond& pond) {
    for (float& value : pond.GetOutline()->Channel(0).values) {
        value = 0.0f;
    }
    pond.Rebuild(3);
}

void Turn(Object& object, float degrees) {
    object.SetProp(Accessory::PropRotateY, std::to_string(int(degrees)).c_str(), nullptr);
}

void PlantAt(SampleStage& stage, const char* name, const Vec3& at, float turn) {
    auto* plant = stage.Make<Plant>();
    plant->Create(std::string("data\\plant\\") + name + ".qvm", at, 0.0f);
    if (turn != 0.0f) {
        Turn(*plant, turn);
    }
}

void TreeAt(SampleStage& stage, const char* name, const Vec3& at, float turn) {
    auto* tree = stage.Make<Tree>();
    tree->Create(std::string("data\\tree\\") + name + ".qvm", at, 0.0f);
    if (turn != 0.0f) {
        Turn(*tree, turn);
    }
}

void RockAt(SampleStage& stage, int model, const Vec3& at, const char* texture, float turn) {
    auto* rock = stage.Make<Rock>();
    rock->Create("data\\rock\\model\\rock" + std::to_string(model) + ".qvm", at, 0.0f, texture);
    if (turn != 0.0f) {
        Turn(*rock, turn);
    }
}

Accessory* AccessoryAt(SampleStage& stage, const char* name, const Vec3& at, float turn, float elevation) {
    auto* accessory = stage.Make<Accessory>();
    accessory->SetPlacement(std::string("data\\accessory\\") + name + ".qvm", at, Vec3(), Vec3(), elevation, false,
                            true);
    if (turn != 0.0f) {
        Turn(*accessory, turn);
    }
    return accessory;
}

void LampAt(SampleStage& stage, const Vec3& at, bool spot, float turn) {
    auto* lamp = stage.Make<Light>();
    lamp->Create(spot ? "data\\light\\Garden Light2.qvm" : "data\\light\\Garden Light1.qvm", at, 0.0f, WarmLight);
    if (turn != 0.0f) {
        Turn(*lamp, turn);
    }
}

// Plants of the names in a drift along an arc round the centre, from angle a0 to a1 (degrees): at each of
// the count places a little off the arc a clump of three of one kind, as a designer masses perennials,
// each plant turned its own way.
void Drift(SampleStage& stage, std::initializer_list<const char*> names, const Vec3& centre, float rx, float rz,
           float a0, float a1, int count, uint32_t seed, float spread) {
    const std::vector<const char*> list(names);
    constexpr int Clump = 3;
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? float(i) / float(count - 1) : 0.5f;
        const float a = (a0 + (a1 - a0) * t) * Pi / 180.0f;
        const float jitter = (Scatter(seed + uint32_t(i) * 7u) - 0.5f) * 2.0f * spread;
        const float x = centre.x + std::cos(a) * (rx + jitter);
        const float z = centre.z + std::sin(a) * (rz + jitter);
        for (int k = 0; k < Clump; ++k) {
            const uint32_t key = seed * 31u + uint32_t(i * Clump + k);
            const float turn = float(k) / float(Clump) * 2 * Pi + Scatter(key) * 1.5f;
            const float reach = k == 0 ? 0.0f : 10.0f + Scatter(key * 5u) * 6.0f;
            PlantAt(stage, list[size_t(i) % list.size()], At(x + std::cos(turn) * reach, z + std::sin(turn) * reach),
                    std::floor(Scatter(key * 3u) * 360.0f));
        }
    }
}

// A jumping jet on the rim, turned until its arc lands well inside the pond.
JumpingJet* JetInto(SampleStage& stage, Pond& pond, const Vec3& at, float angle, float onTime, float offTime,
                    float delay) {
    auto* jet = stage.Make<JumpingJet>();
    jet->Create(at, angle, 0.0f, onTime, offTime, delay, 45.0f);
    stage.Settle();
    for (int yaw = 0; yaw < 360; yaw += 15) {
        Turn(*jet, float(yaw));
        jet->Setup();
        const Vec3 landing = jet->GetArcPoints().empty() ? Vec3() : jet->GetArcPoints().back();
        if (pond.GetCurve().Contains(Vec2(landing.x, landing.z)) && landing.Distance(at) > 60) {
            break;
        }
    }
    return jet;
}

// A peanut: two lobes along x with a waist in the middle, where a bridge can cross.
std::vector<Vec3> Peanut(const Vec3& centre, float rx, float rz, int points, float waist) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) / float(points) * 2 * Pi;
        const float s = std::sin(a);
        const float k = 1.0f - waist * std::exp(-3.0f * std::cos(a) * std::cos(a)) * s * s;
        out.push_back(At(centre.x + std::cos(a) * rx, centre.z + s * rz * k));
    }
    return out;
}

} // namespace Samples
