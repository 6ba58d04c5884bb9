// A light of the walkthrough as the lighting sees it: a point, spot or directional light with a colour,
// an intensity, a range and, for a spot, a cone. The light effects of the garden's lamps keep one, and the
// lightmap build asks the same two questions of every light: which box it can reach, and what colour it
// adds at a point. Both are pure functions of the light, so a build gives the same texels whatever the
// order of its lights.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Vector.h"

#include <cstdint>

enum class LightType : int32_t { Directional = 0, Point = 1, Spot = 2 };

struct LightSource {
    LightType type = LightType::Spot;
    Vec3 position;
    // Unit length; only a spot light reads it.
    Vec3 direction{0, 0, 1};
    // Red, green and blue from 0 to 1.
    Vec3 color;
    float maxIntensity = 1.0f;
    // Radians; both 0 for lights without a cone.
    float innerAngle = 0.0f;
    float outerAngle = 1.0f;
    // Full light up to the near distance, none from the far distance on.
    float nearDistance = 0.0f;
    float farDistance = 1.0f;
};

// Contributions below this fraction of the full light are cut to black, after each factor, so that the
// edge of a range or a cone ends in black rather than in a faint tint.
constexpr float LightCutOff = 0.05f;

// The box from position - far to position + far on every axis.
BoundingBox GetLightBounds(const LightSource& light);
// The colour the light adds at a world point. The normal is accepted for the builder's sake and not
// used: a lit sample faces away from a light only where the shadows already darken it. A directional
// light lights by distance exactly as a point light does.
Vec3 IlluminatePoint(const LightSource& light, const Vec3& point, const Vec3& normal);
