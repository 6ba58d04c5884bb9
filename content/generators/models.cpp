// The bundled models: the default model that stands in for any missing model file (a bright orange
// diamond on a post, so a missing model is easy to spot in a garden), the sky box and the fixture model of the tests
// (several nodes and materials, a hidden effect node, a wind node, a water surface and a skinned part). All are written
// with the renderer's own model writer.
#include "common/Output.h"
#include "modelkit/Kit.h"

#include "core/App.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Content;

namespace {

Material Solid(float r, float g, float b, float a, int32_t shader = ShaderRow::Model) {
    return Material(Color(r, g, b, a), nullptr, shader, true);
}

Matrix Translation(float x, float y, float z) {
    Matrix m;
    m.SetTranslation(x, y, z);
    return m;
}

std::vector<uint8_t> Bytes(Model& model) { return Kit::ModelBytes(model); }

// A texture that is only named, never read: the writer stores its file name.
Texture* NamedTexture(const std::string& name) {
    return static_cast<Texture*>(
        App::Get().GetLibrary(App::ResourceKind::Texture)->Add(std::make_unique<Texture>(name)));
}

// Eight faces around a centre, each its own flat-shaded triangle.
void AddDiamond(MeshBuilder& builder, const Vec3& centre, float radius, float height) {
    const Vec3 top = centre + Vec3(0, height, 0);
    const Vec3 bottom = centre - Vec3(0, height, 0);
    const Vec3 ring[4] = {centre + Vec3(radius, 0, 0), centre + Vec3(0, 0, radius), centre - Vec3(radius, 0, 0),
                          centre - Vec3(0, 0, radius)};
    Matrix uv = Matrix::Scaling(0.1f, 0.1f, 0.1f);
    for (int k = 0; k < 4; ++k) {
        const Vec3& a = ring[k];
        const Vec3& b = ring[(k + 1) % 4];
        for (const Vec3& apex : {top, bottom}) {
            std::vector<Vec3> face = {apex, a, b};
            Vec3 normal = (apex + a + b) * (1.0f / 3.0f) - centre;
            normal.Normalize();
            builder.AddConcavePoly(face, normal, uv);
        }
    }
}

std::vector<uint8_t> DefaultModel() {
    Model model("data\\default\\default.qvm");
    model.InitEmpty();
    model.GetRoot().SetName("default");
    MeshBuilder builder(WeldMode::Weld);
    AddDiamond(builder, Vec3(0, 30, 0), 7, 9);
    builder.AddBox(BoundingBox(Vec3(-1.2f, 0, -1.2f), Vec3(1.2f, 21, 1.2f)), Matrix::Identity(), 0.08f, false, true);
    model.GetRoot().AddMesh(builder.CreateMesh(Solid(1.0f, 0.45f, 0.05f, 1.0f), false));
    return Bytes(model);
}

std::unique_ptr<ModelNode> NodeWithMesh(Model& model, const char* name, const Matrix& local,
                                        std::unique_ptr<Mesh> mesh) {
    auto node = std::make_unique<ModelNode>(name, &model);
    node->SetMatrix(local);
    node->AddMesh(std::move(mesh));
    return node;
}

std::unique_ptr<Mesh> Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Material& material) {
    MeshBuilder builder(WeldMode::Weld);
    builder.AddQuad(p0, p1, p2, p3, 0.05f);
    return builder.CreateMesh(material, false);
}

std::vector<uint8_t> FixtureModel() {
    Model model("data\\test\\fixture.qvm");
    model.InitEmpty();
    ModelNode& root = model.GetRoot();
    root.SetName("fixture");

    // A textured base slab.
    MeshBuilder slab(WeldMode::Weld);
    slab.AddBox(BoundingBox(Vec3(-20, 0, -20), Vec3(20, 4, 20)), Matrix::Identity(), 0.08f, true, true);
    Material textured = Solid(1, 1, 1, 1);
    textured.baseTexture = NamedTexture(Texture::DefaultFile);
    textured.solid = 0;
    root.AddChild(NodeWithMesh(model, "base", Matrix::Identity(), slab.CreateMesh(textured, false)));

    // Leaves that sway, a hidden effect marker and a water surface.
    root.AddChild(NodeWithMesh(
        model, "leaves_Wind2", Translation(0, 20, 0),
        Quad(Vec3(-6, 0, 0), Vec3(-6, 12, 0), Vec3(6, 12, 0), Vec3(6, 0, 0), Solid(0.2f, 0.6f, 0.15f, 1.0f))));
    root.AddChild(
        NodeWithMesh(model, "fx_spray", Translation(10, 4, 10),
                     Quad(Vec3(-1, 0, 0), Vec3(-1, 2, 0), Vec3(1, 2, 0), Vec3(1, 0, 0), Solid(1, 1, 1, 0.5f))));
    root.AddChild(NodeWithMesh(model, "pool", Translation(0, 5, 0),
                               Quad(Vec3(-8, 0, -8), Vec3(-8, 0, 8), Vec3(8, 0, 8), Vec3(8, 0, -8),
                                    Solid(0.1f, 0.3f, 0.6f, 0.6f, ShaderRow::Water))));

    // A two-bone skeleton and a skinned strip bound to it. The bones are listed tip first, so the file's
    // bone order differs from the tree order.
    auto skeleton = std::make_unique<ModelNode>("skeleton", &model);
    skeleton->SetMatrix(Translation(0, 0, 30));
    auto boneRoot = std::make_unique<ModelNode>("bone_root", &model);
    auto boneTip = std::make_unique<ModelNode>("bone_tip", &model);
    boneTip->SetMatrix(Translation(0, 10, 0));
    boneRoot->AddChild(std::move(boneTip));
    skeleton->AddChild(std::move(boneRoot));
    root.AddChild(std::move(skeleton));

    std::vector<MeshVertex> strip;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            float x = column == 0 ? -2.0f : 2.0f;
            float y = float(row) * 10.0f;
            strip.push_back({x, y, 30, 0, 0, -1, float(column), float(row) * 0.5f});
        }
    }
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    auto body = std::make_unique<Mesh>(strip.data(), indices.data(), 0, int32_t(strip.size()), int32_t(indices.size()),
                                       Solid(0.8f, 0.7f, 0.5f, 1.0f), true);
    std::vector<SkinRecord> skin;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Bone 1 is the tip, bone 2 the root; the middle row follows both equally.
            float w = row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f;
            skin.push_back({w, 0, 0, 1, 2, 0, 0});
        }
    }
    body->SetSkin(std::move(skin));
    auto bodyNode = std::make_unique<ModelNode>("body", &model);
    // Offsets are the inverse bind poses in the space of the skeleton's parent, where the walk starts.
    bodyNode->GetBones().push_back({nullptr, "bone_tip", Translation(0, -10, 0), 1, -1});
    bodyNode->GetBones().push_back({nullptr, "bone_root", Matrix::Identity(), 2, -1});
    bodyNode->AddMesh(std::move(body));
    root.AddChild(std::move(bodyNode));
    return Bytes(model);
}

// The sky: a box of half size 1 around the origin, seen from inside, one mesh per face textured with the
// morning's faces (the program swaps in another time of day by name). Each face's corners follow the
// sky generator's face directions, so a face shows upright from the centre with its texture's u to the
// right and v downwards; the triangles wind clockwise as seen from inside. The texture coordinates stop
// half a texel short of the edges, so filtering never wraps round to a face's other side.
std::vector<uint8_t> SkyboxModel() {
    Model model("data\\skybox\\skybox.qvm");
    model.InitEmpty();
    ModelNode& root = model.GetRoot();
    root.SetName("skybox");
    struct Face {
        const char* name;
        Vec3 centre, right, down;
    };
    const Face faces[6] = {
        {"right", Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, -1, 0)},
        {"left", Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0)},
        {"top", Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
        {"bottom", Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
        {"front", Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, -1, 0)},
        {"back", Vec3(0, 0, -1), Vec3(-1, 0, 0), Vec3(0, -1, 0)},
    };
    constexpr float Inset = 0.5f / 256.0f;
    for (const Face& face : faces) {
        std::vector<MeshVertex> corners;
        const float steps[2] = {-1, 1};
        for (float v : steps) {
            for (float u : steps) {
                const Vec3 p = face.centre + face.right * u + face.down * v;
                // The normal faces the eye at the centre.
                const Vec3 n = face.centre * -1.0f;
                const float s = u < 0 ? Inset : 1 - Inset;
                const float t = v < 0 ? Inset : 1 - Inset;
                corners.push_back({p.x, p.y, p.z, n.x, n.y, n.z, s, t});
            }
        }
        // Corners 0 top left, 1 top right, 2 bottom left, 3 bottom right.
        const std::vector<uint16_t> indices = {0, 1, 3, 0, 3, 2};
        const std::string texture = std::string("data\\skybox\\morning_") + face.name + ".jpg";
        Material material(Color(1, 1, 1, 1), NamedTexture(texture), ShaderRow::Sky, false);
        auto mesh = std::make_unique<Mesh>(corners.data(), indices.data(), 0, int32_t(corners.size()),
                                           int32_t(indices.size()), material, false);
        root.AddChild(NodeWithMesh(model, face.name, Matrix::Identity(), std::move(mesh)));
    }
    return Bytes(model);
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    out.Save("default/default.qvm", DefaultModel());
    out.Save("skybox/skybox.qvm", SkyboxModel());
    out.Save("test/fixture.qvm", FixtureModel());
    App::Get().DeleteLibraries();
    return out.Finish();
}
