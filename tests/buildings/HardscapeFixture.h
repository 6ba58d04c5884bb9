// The hardscape's test environment: the placed objects' scene, terrain and data folder, with the building
// classes registered and their Add tables built, and helpers that read the generated meshes back.
#pragma once

#include "landscape/PlacedFixture.h"

#include "core/Prompter.h"
#include "geometry/BoundingBox.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <string>
#include <vector>

namespace hardscape {

// Keeps every prompt the App shows and answers with its default button.
class RecordingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned flags) override;
    std::vector<std::string> texts;
};

// The part models of fences and deck posts as plain boxes at their reference sizes: the post 3.5 x 3.5 and
// 72 high, the rail 72 along +X, 3.5 high and 1.5 thick, every board 6 wide, 72 high and 0.75 thick, every
// cap 4.5 wide and 1 high.
namespace Parts {
constexpr float PostHeight = 72.0f;
const BoundingBox Post(Vec3(-1.75f, 0, -1.75f), Vec3(1.75f, 72, 1.75f));
const BoundingBox Rail(Vec3(0, -1.75f, -0.75f), Vec3(72, 1.75f, 0.75f));
const BoundingBox Board(Vec3(-3, 0, -0.375f), Vec3(3, 72, 0.375f));
const BoundingBox Cap(Vec3(-2.25f, 0, -2.25f), Vec3(2.25f, 1, 2.25f));
} // namespace Parts

class HardscapeTest : public placed::PlacedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fence parts above in the test's data folder.
    void WritePartModels();
    // A text file in the test's data folder at the data path ("data\deck_fence\fence_style\x.sty").
    void WriteDataFile(const std::string& dataPath, const std::string& text);
    // The triangles of a mesh that turn away from their own vertices' normals (so that the face would be
    // seen from behind): a triangle a, b, c faces (c - a) x (a - b), as the mesh builder winds them.
    static int32_t CountBackwardTriangles(const Mesh& mesh);
    // The boxes of a mesh made of 24-vertex boxes, in the order they were added.
    static std::vector<BoundingBox> BoxesOf(const Mesh& mesh);

    // The world positions of a mesh's vertices, and the box around them.
    static std::vector<Vec3> PositionsOf(const Mesh& mesh);
    static BoundingBox BoxOf(const Mesh& mesh);
    // The meshes of a model node, in order.
    static std::vector<const Mesh*> MeshesOf(const ModelNode& node);

    RecordingPrompter prompter;
};

} // namespace hardscape
