/*
 * Prepares the scene for tests of fences, decks and walls and turns generated meshes back into
 * points and boxes they can measure. Set-up builds on the placed objects' fixture, registers the
 * classes, builds their property tables and puts a recording prompter in the App, which tear-down
 * takes out again. Tests then write models and style files into the data folder, build objects and
 * read their meshes through the static helpers, which keep no state.
 */
#include "HardscapeFixture.h"

#include "core/ClassRegistry.h"
#include "core/Prompter.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace hardscape {

int RecordingPrompter::Show(const std::string& text, unsigned flags) {
    // Recorded before answering, so a test can check what was asked without anyone pressing a
    // button.
    texts.push_back(text);
    return DefaultPromptButton(flags);
}

void HardscapeTest::SetUp() {
    PlacedTest::SetUp();
    RegisterBuildingClasses();
    RetWall::BuildDefaultProps();
    Edging::BuildDefaultProps();
    Fence::BuildDefaultProps();
    Deck::BuildDefaultProps();
    App::Get().SetPrompter(&prompter);
}

void HardscapeTest::TearDown() {
    // The App holds a plain pointer to a member of this fixture, so it is cleared before the
    // fixture goes away.
    App::Get().SetPrompter(nullptr);
    PlacedTest::TearDown();
}

void HardscapeTest::WritePartModels() {
    const std::string folder = "deck_fence/fence_model/";
    WriteModelFile(folder + "fence_post.qvm", {{"post", Parts::Post, Matrix()}});
    WriteModelFile(folder + "fence_rail.qvm", {{"rail", Parts::Rail, Matrix()}});
    // Every board shape gets the same box, as does every cap, so the style chosen never changes
    // the sizes by which tests tell parts apart.
    for (const char* board : {"square", "round", "dogear", "gothic", "frenchgothic"}) {
        WriteModelFile(folder + "fence_board_" + board + ".qvm", {{"board", Parts::Board, Matrix()}});
    }
    for (const char* cap : {"square", "round", "point"}) {
        WriteModelFile(folder + "fence_cap_" + cap + ".qvm", {{"cap", Parts::Cap, Matrix()}});
    }
}

void HardscapeTest::WriteDataFile(const std::string& dataPath, const std::string& text) {
    // Cuts the first five characters without checking them, so the path must begin with "data\".
    std::string relative = dataPath.substr(std::string("data\\").size());
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string host = dataFolder + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete for the
    // next reader.
    std::ofstream(host, std::ios::binary) << text;
}

int32_t HardscapeTest::CountBackwardTriangles(const Mesh& mesh) {
    const std::vector<MeshVertex> v = mesh.GetVertices();
    const std::vector<uint16_t> indices = mesh.GetIndices();
    int32_t backward = 0;
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        const MeshVertex& a = v[indices[k]];
        const MeshVertex& b = v[indices[k + 1]];
        const MeshVertex& c = v[indices[k + 2]];
        const Vec3 pa(a.x, a.y, a.z);
        const Vec3 facing = (Vec3(c.x, c.y, c.z) - pa).Cross(pa - Vec3(b.x, b.y, b.z));
        const Vec3 normal = Vec3(a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz);
        // Triangles with almost no area have no usable direction and are not counted. Only the
        // sign matters, so the summed normals need no scaling.
        if (facing.Length() > 1e-6f && facing.Dot(normal) < 0.0f) {
            ++backward;
        }
    }
    return backward;
}

std::vector<BoundingBox> HardscapeTest::BoxesOf(const Mesh& mesh) {
    constexpr size_t BoxVertices = 24;
    const std::vector<Vec3> points = PositionsOf(mesh);
    std::vector<BoundingBox> boxes;
    // Counts on each box having its own 24 vertices in one run; a shorter remainder is dropped.
    for (size_t first = 0; first + BoxVertices <= points.size(); first += BoxVertices) {
        BoundingBox box;
        for (size_t k = first; k < first + BoxVertices; ++k) {
            box.Extend(points[k]);
        }
        boxes.push_back(box);
    }
    return boxes;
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

// The pointers are borrowed from the node, so fetch them again after a change that rebuilds its
// meshes.
std::vector<const Mesh*> HardscapeTest::MeshesOf(const ModelNode& node) {
    std::vector<const Mesh*> meshes;
    for (const auto& mesh : node.GetMeshes()) {
        meshes.push_back(mesh.get());
    }
    return meshes;
}

} // namespace hardscape
