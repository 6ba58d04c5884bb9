// One ray cast through the scene: a segment from an origin to an end point, the flags that say which
// objects it tests, and the nearest hit the objects offer. Objects call Accept before testing their
// geometry and Offer (or SetHitObject) for what they find; after the walk a best distance below
// FarValue means something was hit.
//
// The query names scene objects only by pointer. Accept asks the objects what they are, so it is
// defined with the scene objects (app/document/RayQueryAccept.cpp); everything else lives here.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Constants.h"
#include "geometry/Vector.h"

#include <cstdint>
#include <functional>

class Object;
class ModelNode;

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
};

class RayQuery {
public:
    using FilterCallback = std::function<bool(RayQuery& query, Object* object)>;
    using HitCallback = std::function<void(RayQuery& query)>;

    RayQuery(const Vec3& origin, const Vec3& end, uint32_t flags, FilterCallback filter = nullptr,
             HitCallback onHit = nullptr, const Object* ignored = nullptr, int32_t callerWord = 0);

    // Whether the object is to be tested at all: not after a first hit when one is enough, never the
    // ignored object, the terrain only with the terrain bit, ponds and streams with the water bit,
    // every other object with the objects bit and the filter's consent.
    bool Accept(Object* object);

    // Records a hit nearer than the best so far that lies on the segment (0 <= distance < length);
    // the distance is in world units along the ray. A refused offer changes nothing and calls nothing.
    // Returns whether the hit was recorded.
    bool Offer(Object* object, const Vec3& point, const Vec3& normal, float distance, int32_t partIndex,
               int32_t subIndex);
    // Names the object of a hit that one of its parts (a model, a mesh) recorded directly.
    void SetHitObject(Object* object);
    // For the mesh pick, which records its hits itself under the same rule as Offer: the distance must
    // be below the best one.
    void SetMeshHit(const Vec3& point, const Vec3& normal, float distance, ModelNode* node, int32_t subIndex);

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
    Object* hitObject = nullptr;
    int32_t partIndex = -1;
    ModelNode* hitNode = nullptr;
    FilterCallback filter;
    HitCallback onHit;
    const Object* ignored = nullptr;
    // The axis-aligned box of origin and end, for quick rejection.
    BoundingBox segmentBox;
    int32_t callerWord = 0;

private:
    void NotifyHit();
};
