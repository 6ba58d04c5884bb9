// The moving water of the model-based water features: the round spray of a fountain's nozzle (bell,
// trumpet or a cascade down the basins below it) and one falling sheet of a waterfall. Each is a grid
// mesh whose columns follow paths of water and whose vertex alpha hides the water where it cannot be;
// in the walkthrough they also start the landing sprays and the ripples where the water meets the
// ground or other water. Both log how long they took.
#pragma once

#include "document/Forward.h"
#include "geometry/BoundingBox.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <functional>
#include <vector>

enum class SprayKind : int32_t { Bell = 0, Trumpet = 1, Cascade = 2 };

// What one build needs besides its geometry, and the landing points it has used.
struct WaterFlowBuild {
    WaterFlowBuild() = default;
    // The spray spacing follows from the density (0..1): 6 - 3 x density.
    WaterFlowBuild(Object* owner, bool realtime, float spraySize, float sprayDensity, float flow, float rippleStrength,
                   const char* sprayEffect);

    Object* owner = nullptr;
    bool realtime = false;
    // Landing sprays are scaled by this (0 starts none) and lie at least the spacing apart.
    float spraySize = 0.0f;
    float spraySpacing = 0.0f;
    // Speed and strength of the water: the landing ripples drop with flow x the ripple strength.
    float flow = 0.0f;
    float rippleStrength = 0.0f;
    const char* sprayEffect = "";
    std::vector<Vec3> sprayPoints;
    std::vector<Vec3> ripplePoints;

    // A landing spray at the point, unless one of this build is nearer than the spacing.
    void LandingSpray(const Vec3& point);
    // A landing ripple at the point on the water object, unless one of this build is nearer than 6.
    void LandingRipple(const Vec3& point, Object* waterObject);
};

// The fountain's spray of the kind from the nozzle's centre, in the bounds (the model's, the caller's
// height cap applied), into a new mesh of the part.
void BuildFountainSpray(SprayKind kind, Object* fountain, ModelNode& part, const Material& material, const Vec3& centre,
                        const BoundingBox& bounds, float spraySize, float sprayDensity, float flow, bool realtime);

// One sheet of a waterfall from its top edge (two points) to its bottom edge, into a new mesh of the part.
void BuildWaterfallSheet(Object* waterfall, ModelNode& part, const Material& material, const std::vector<Vec3>& topEdge,
                         float topWidth, const std::vector<Vec3>& bottomEdge, float bottomWidth, float spraySize,
                         float sprayDensity, float flow, bool realtime);

// The largest distance between the points at the same fraction along the two edges, sampled at that many
// evenly spaced fractions (at least 2, at most 1024).
float MaxEdgeDistance(const std::vector<Vec3>& topEdge, float topWidth, const std::vector<Vec3>& bottomEdge,
                      float bottomWidth, int32_t samples);

// What a ray straight down from a point of a sheet meets: the height of the ground (nothing when it meets
// nothing) and, for the water of a pond, a stream or a pool, its object.
struct SheetGround {
    bool hit = false;
    float height = 0.0f;
    Object* water = nullptr;
};
using SheetGroundProbe = std::function<SheetGround(const Vec3& from)>;
// Down through the scene: the terrain, the objects and the water.
SheetGround ProbeSceneBelow(const Vec3& from);

// The heights of one sheet column from a to b over the rows, as BuildWaterfallSheet lays them: each
// vertex's position and alpha, and the landing effects it starts through the build.
struct SheetVertex {
    Vec3 position;
    uint8_t alpha = 255;
};
void SheetProfile(WaterFlowBuild& build, const Vec3& a, const Vec3& b, int32_t rows, const SheetGroundProbe& probe,
                  std::vector<SheetVertex>& out);
