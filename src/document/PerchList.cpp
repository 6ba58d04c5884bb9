// Perches: where they may be, the free directions around them and who sits on them.
#include "document/PerchList.h"

#include "document/SceneQueries.h"
#include "geometry/BoundingBox.h"
#include "geometry/Random.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <cmath>
#include <numbers>

namespace {

// Finds places where birds can perch and lends them out. A candidate point is moved onto the
// surface under it, and rays then test four headings a quarter turn apart; the perch is stored
// only if at least one heading is free. Claim picks stored perches at random and marks the
// occupant, Release clears that mark, and withdrawing bars a perch from later claims but leaves it
// in the list, so pointers held by birds stay valid.
constexpr float QuarterTurn = std::numbers::pi_v<float> * 0.5f;
constexpr float ClimbAngles[] = {std::numbers::pi_v<float> / 6.0f, std::numbers::pi_v<float> / 4.0f,
                                 std::numbers::pi_v<float> / 3.0f};

// Searches depth first, a node's own meshes before its children's. The matrix is written only when
// a mesh is found.
const Mesh* FirstMesh(const ModelNode& node, Matrix& meshMatrix, const Matrix& parentMatrix) {
    const Matrix world = node.GetMatrix() * parentMatrix;
    if (!node.GetMeshes().empty()) {
        meshMatrix = world;
        return node.GetMeshes().front().get();
    }
    for (const auto& child : node.GetChildren()) {
        if (const Mesh* mesh = FirstMesh(*child, meshMatrix, world)) {
            return mesh;
        }
    }
    return nullptr;
}

} // namespace

Vec3 PerchList::FlightDirection(float heading, float climb) {
    // The climb tilts the forward axis before the heading turns it, so a change of heading leaves
    // the height alone.
    return Vec3(0, 0, 1).TransformDirection(Matrix::RotationX(-climb) * Matrix::RotationY(heading));
}

bool PerchList::TryAddPerch(const Vec3& point, const Object* owner) {
    const float ground =
        SurfaceHeightAt(point, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Everything, nullptr, 0, 0);
    // With the limit of 12, a point at height 20 over ground at 9 is lowered to 9, while over
    // ground at 7 it is refused.
    if (std::fabs(ground - point.y) > MaxGroundGap) {
        return false;
    }
    Perch perch;
    perch.position = Vec3(point.x, ground, point.z);
    perch.baseHeading = RandomFloat(0.0f, 2.0f * std::numbers::pi_v<float>);
    perch.owner = owner;
    for (int32_t k = 0; k < 4; ++k) {
        const float heading = perch.baseHeading + float(k) * QuarterTurn;
        bool free = true;
        for (float climb : ClimbAngles) {
            const Vec3 d = FlightDirection(heading, climb);
            // The ray runs inward and stops short of the perch, so that the surface it rests on
            // does not block the line.
            if (CastRayIntoScene(perch.position + d * FlightLineReach, perch.position + d * FlightLineEnd, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 0, 0, 0)) {
                free = false;
                break;
            }
        }
        if (free) {
            // Headings 0 and 2 free give 1 + 4 = 5.
            perch.freeDirections |= 1 << k;
        }
    }
    if (perch.freeDirections == 0) {
        return false;
    }
    perches.push_back(perch);
    return true;
}

bool PerchList::AddPerchesFromModel(const ModelNode& node, const Matrix& parentMatrix, const Object* owner) {
    Matrix meshMatrix;
    const Mesh* mesh = FirstMesh(node, meshMatrix, parentMatrix);
    if (mesh == nullptr) {
        return false;
    }
    BoundingBox box = mesh->GetBounds();
    SceneBounds(box, meshMatrix);
    return TryAddPerch(box.GetCenter(), owner);
}

void PerchList::WithdrawPerchesOf(const Object* owner) {
    // A null owner would otherwise match the perches added without one.
    if (owner == nullptr) {
        return;
    }
    for (Perch& perch : perches) {
        perch.withdrawn = perch.withdrawn || perch.owner == owner;
    }
}

Perch* PerchList::Claim(Object* bird) {
    if (perches.empty()) {
        return nullptr;
    }
    // The tries are random and limited, so null can come back although a free perch exists.
    for (int32_t attempt = 0; attempt < ClaimTries; ++attempt) {
        Perch& perch = perches[size_t(RandomInt(0, int(perches.size()) - 1))];
        if (perch.occupant != nullptr || perch.withdrawn) {
            continue;
        }
        int32_t near = 0;
        for (const Perch& other : perches) {
            if (&other != &perch && other.occupant != nullptr &&
                other.position.DistanceSquared(perch.position) < CrowdDistanceSquared) {
                ++near;
            }
        }
        // One bird within 48 units is accepted, two are not.
        if (near > 1) {
            continue;
        }
        perch.occupant = bird;
        return &perch;
    }
    return nullptr;
}

void PerchList::Release(Object* bird, Perch* perch) {
    if (bird != nullptr && perch != nullptr) {
        perch->occupant = nullptr;
    }
}
