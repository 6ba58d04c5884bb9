// A ray cast that mesh picks can answer: besides the nearest hit it names the model node whose mesh gave
// it. Mesh picks record their hits themselves under the same rule as every other hit (nearer than the
// best so far), and the scene object that owns the mesh then names itself the hit object.
#pragma once

#include "geometry/RayCast.h"
#include "render/Forward.h"

class MeshRayQuery : public RayCast {
public:
    using RayCast::RayCast;

    void SetMeshHit(const Vec3& point, const Vec3& normal, float distance, ModelNode* node, int32_t subIndex);

    ModelNode* hitNode = nullptr;
};
