// One ray cast through the world: a segment from an origin to an end point, the flags that say what it
// tests, and the nearest hit recorded so far. After the walk a best distance below FarValue means
// something was hit. The render floor adds the model node of a mesh hit (MeshRayQuery) and the document
// the scene objects and their filter (RayQuery); the plain ray stays here.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Constants.h"
#include "geometry/Vector.h"

#include <cstdint>

// The bits a ray query reads; callers often pass wider masks whose other bits mean nothing.
struct RayQueryFlags {
    // Once a hit is recorded no further object is tested.
    static constexpr uint32_t FirstHit = 0x1;
    // The caller wants the surface normal of the hit.
    static constexpr uint32_t WantNormal = 0x2;
    // Ponds and streams are always tested, filter or not.
    static constexpr uint32_t Water = 0x4;
    // The terrain is tested; without this bit it never is.
    static constexpr uint32_t Terrain = 0x10000;
    // All other objects are tested, subject to the filter.
    static constexpr uint32_t Objects = 0x40000;
};

// What a ray is for; only the objects' own pick code reads it.
struct RayCaller {
    static constexpr int32_t View = 0;
    // The editing tools' selection picks: objects that are picked only for editing answer these.
    static constexpr int32_t Selection = 1;
    static constexpr int32_t Surface = 2;
    static constexpr int32_t Fish = 4;
    // The corona occlusion test.
    static constexpr int32_t Corona = 5;
    // Rays that startle the birds they meet.
    static constexpr int32_t Startle = 6;
};

class RayCast {
public:
    RayCast(const Vec3& origin, const Vec3& end, uint32_t flags, int32_t callerWord = 0);

    bool HasHit() const { return bestDistance < FarValue; }
    const Vec3& GetDirection() const { return direction; }

    Vec3 origin;
    Vec3 end;
    // Unit vector from origin to end; left as it is for a ray of length Tolerance or less.
    Vec3 direction;
    float length = 0.0f;
    Vec3 hitPoint{FarValue, FarValue, FarValue};
    Vec3 hitNormal{0.0f, 1.0f, 0.0f};
    float bestDistance = FarValue;
    int32_t subIndex = 0;
    uint32_t flags = 0;
    int32_t partIndex = -1;
    // The axis-aligned box of origin and end, for quick rejection.
    BoundingBox segmentBox;
    int32_t callerWord = 0;
};
