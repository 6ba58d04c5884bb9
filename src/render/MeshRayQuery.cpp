/*
 * Keeps a mesh hit when it is strictly nearer than the best; an equal or NaN distance changes
 * nothing.
 */
#include "render/MeshRayQuery.h"

void MeshRayQuery::SetMeshHit(const Vec3& point, const Vec3& normal, float distance, ModelNode* node,
                              int32_t subIndex_) {
    if (!(distance < bestDistance)) {
        return;
    }
    hitPoint = point;
    hitNormal = normal;
    bestDistance = distance;
    hitNode = node;
    subIndex = subIndex_;
}
