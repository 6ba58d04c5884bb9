#include "HardscapeFixture.h"

#include "core/ClassRegistry.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/RetWall.h"

namespace hardscape {

void HardscapeTest::SetUp() {
    PlacedTest::SetUp();
    RegisterBuildingClasses();
    RetWall::BuildDefaultProps();
    Edging::BuildDefaultProps();
}

std::vector<Vec3> HardscapeTest::PositionsOf(const Mesh& mesh) {
    std::vector<Vec3> points;
    for (const MeshVertex& v : mesh.GetVertices()) {
        points.emplace_back(v.x, v.y, v.z);
    }
    return points;
}

BoundingBox HardscapeTest::BoxOf(const Mesh& mesh) {
    BoundingBox box;
    for (const Vec3& p : PositionsOf(mesh)) {
        box.Extend(p);
    }
    return box;
}

std::vector<const Mesh*> HardscapeTest::MeshesOf(const ModelNode& node) {
    std::vector<const Mesh*> meshes;
    for (const auto& mesh : node.GetMeshes()) {
        meshes.push_back(mesh.get());
    }
    return meshes;
}

} // namespace hardscape
