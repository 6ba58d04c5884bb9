// The hardscape's test environment: the placed objects' scene, terrain and data folder, with the building
// classes registered and their Add tables built, and helpers that read the generated meshes back.
#pragma once

#include "landscape/PlacedFixture.h"

#include "geometry/BoundingBox.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <vector>

namespace hardscape {

class HardscapeTest : public placed::PlacedTest {
protected:
    void SetUp() override;

    // The world positions of a mesh's vertices, and the box around them.
    static std::vector<Vec3> PositionsOf(const Mesh& mesh);
    static BoundingBox BoxOf(const Mesh& mesh);
    // The meshes of a model node, in order.
    static std::vector<const Mesh*> MeshesOf(const ModelNode& node);
};

} // namespace hardscape
