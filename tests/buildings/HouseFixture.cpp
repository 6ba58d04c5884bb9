#include "HouseFixture.h"

namespace house {

const std::vector<Vec3>& Rectangle() {
    static const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 240}, {480, 0, 240}, {480, 0, 0}};
    return points;
}

const std::vector<Vec3>& Square() {
    static const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 300}, {300, 0, 300}, {300, 0, 0}};
    return points;
}

const std::vector<Vec3>& Ell() {
    static const std::vector<Vec3> points = {{0, 0, 0},     {0, 0, 500},   {200, 0, 500},
                                             {200, 0, 150}, {600, 0, 150}, {600, 0, 0}};
    return points;
}

const std::vector<Vec3>& Triangle() {
    static const std::vector<Vec3> points = {{0, 0, 0}, {100, 0, 250}, {300, 0, 0}};
    return points;
}

void HouseTest::SetUp() { PlacedTest::SetUp(); }

void HouseTest::MakeOutline(ControlPointOutline& outline, const std::vector<Vec3>& points,
                            const std::set<int>& gables) {
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    outline.ResetChannels(1);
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

ModelNode* HouseTest::Child(Model& model, const std::string& name) {
    for (const auto& child : model.GetRoot().GetChildren()) {
        if (child->GetName() == name) {
            return child.get();
        }
    }
    return nullptr;
}

size_t HouseTest::MeshCount(Model& model, const std::string& name) {
    const ModelNode* node = Child(model, name);
    return node != nullptr ? node->GetMeshes().size() : 0;
}

} // namespace house
