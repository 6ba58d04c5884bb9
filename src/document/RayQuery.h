// One ray cast through the scene: the plain ray and the mesh hit below, and the scene objects above them.
// Objects call Accept before testing their geometry and Offer (or SetHitObject) for what they find.
#pragma once

#include "document/Forward.h"
#include "render/MeshRayQuery.h"

#include <cstdint>
#include <functional>

class RayQuery : public MeshRayQuery {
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

    Object* hitObject = nullptr;
    FilterCallback filter;
    HitCallback onHit;
    const Object* ignored = nullptr;

private:
    void NotifyHit();
};
