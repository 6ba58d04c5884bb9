/*
 * Builds what the house tests run on and reads the generated geometry back. The footprints are
 * shared constants that go into a whole house in the scene or into a bare outline. The model
 * writers save small box models into the test's data folder and hand back the data path, which a
 * test then passes on to a window. The last helpers look into a built model by node name.
 */
#include "HouseFixture.h"

#include "core/App.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Openings.h"
#include "render/Material.h"
#include "render/MeshBuilder.h"
#include "render/TextureLibrary.h"

#include <filesystem>

namespace house {

const std::vector<Vec3>& Rectangle() {
    static const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 240}, {480, 0, 240}, {480, 0, 0}};
    return points;
}

const std::vector<Vec3>& Square() {
    static const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 300}, {300, 0, 300}, {300, 0, 0}};
    return points;
}

// The fourth point, (200, 150), is the inner corner, which makes this the one concave footprint
// here.
const std::vector<Vec3>& Ell() {
    static const std::vector<Vec3> points = {{0, 0, 0},     {0, 0, 500},   {200, 0, 500},
                                             {200, 0, 150}, {600, 0, 150}, {600, 0, 0}};
    return points;
}

// Its sides are about 269, 320 and 300 long, so no two walls match.
const std::vector<Vec3>& Triangle() {
    static const std::vector<Vec3> points = {{0, 0, 0}, {100, 0, 250}, {300, 0, 0}};
    return points;
}

// The base set-up comes first, then the class registration, then the default props of the classes
// the tests create.
void HouseTest::SetUp() {
    PlacedTest::SetUp();
    RegisterBuildingClasses();
    Building::BuildDefaultProps();
    Door::BuildDefaultProps();
    Window::BuildDefaultProps();
    BuildingLight::BuildDefaultProps();
}

// Each entry of gables is a point index and so names the wall starting there; it must be below the
// point count, as nothing here checks it.
Building* HouseTest::MakeHouse(const std::vector<Vec3>& points, const std::set<int>& gables) {
    auto* house = Make<Building>();
    house->Create(points, 120.0f, 0.0f, 45.0f, "", "", Building::DefaultTrimColor);
    if (!gables.empty()) {
        ControlPointOutline& outline = *house->GetOutline();
        for (const int g : gables) {
            outline.Channel(Building::GableChannel).values[size_t(g)] = 1.0f;
        }
        // The flags were written straight into the outline after Create, so the model has to be
        // built again to show them.
        house->Rebuild();
    }
    return house;
}

std::string HouseTest::WriteTexturedModel(const std::string& name, const BoundingBox& box, const std::string& texture) {
    const std::string dataPath = "data\\test\\" + name + ".qvm";
    Model model(dataPath);
    model.InitEmpty();
    MeshBuilder builder(WeldMode::Weld);
    builder.AddBox(box, Matrix::Identity(), 0.1f, true, true);
    auto node = std::make_unique<ModelNode>("body", &model);
    // With an empty name the base texture stays null, which also turns on the material's last
    // argument below.
    Texture* base = texture.empty() ? nullptr : GetTexture(texture, false);
    node->AddMesh(builder.CreateMesh(Material(Color(1, 1, 1, 1), base, 0, base == nullptr), false));
    model.GetRoot().AddChild(std::move(node));
    EXPECT_TRUE(model.Save(dataFolder + "/test/" + name + ".qvm"));
    return dataPath;
}

std::string HouseTest::WriteOpening(const std::string& name, float width, float height, const std::string& texture) {
    // A 30 by 48 opening spans x -15 to 15, y 0 to 48 and z -2 to -0.2.
    return WriteTexturedModel(name, BoundingBox(Vec3(-width / 2, 0, -2), Vec3(width / 2, height, -0.2f)), texture);
}

std::string HouseTest::WriteLamp(const std::string& name) {
    Matrix up;
    // Centres the marker's box at (0, 6, -4), within the bounds of the glass.
    up.SetTranslation(0, 6, -4);
    return WriteModel(name, {{"body", BoundingBox(Vec3(-3, 0, -6), Vec3(3, 10, -0.2f)), Matrix()},
                             {"glass", BoundingBox(Vec3(-2, 3, -5), Vec3(2, 9, -1)), Matrix()},
                             {"light_lamp", BoundingBox(Vec3(-1, -1, -1), Vec3(1, 1, 1)), up}});
}

void HouseTest::MakeOutline(ControlPointOutline& outline, const std::vector<Vec3>& points,
                            const std::set<int>& gables) {
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    outline.ResetChannels(1);
    // One flag per point, zero unless its wall is listed.
    std::vector<float> flags(points.size(), 0.0f);
    for (const int g : gables) {
        flags[size_t(g)] = 1.0f;
    }
    outline.SetChannelInfo(0, 0.0f, 1.0f, flags.data(), true);
    outline.DropToTerrain(DrapeMode::None, 0.0f, -1);
}

std::vector<Vec3> HouseTest::PositionsOf(const Mesh& mesh, const Matrix& matrix) {
    std::vector<Vec3> points;
    for (const MeshVertex& v : mesh.GetVertices()) {
        points.push_back(Vec3(v.x, v.y, v.z).Transform(matrix));
    }
    return points;
}

// Searches direct children only, and the first match wins.
ModelNode* HouseTest::Child(Model& model, const std::string& name) {
    for (const auto& child : model.GetRoot().GetChildren()) {
        if (child->GetName() == name) {
            return child.get();
        }
    }
    return nullptr;
}

// A missing node counts as 0, the same as a node without meshes.
size_t HouseTest::MeshCount(Model& model, const std::string& name) {
    const ModelNode* node = Child(model, name);
    return node != nullptr ? node->GetMeshes().size() : 0;
}

} // namespace house
