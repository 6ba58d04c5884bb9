// The glass of doors and windows on the hardware device: a texel of alpha 0x50 drawn with the environment-mapped
// model shader over a red wall blends with it, neither cut out (the wall alone) nor opaque (the glass alone).
#include "render/gl/HwDevice.h"

#include "GlTestSupport.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"
#include "soft/SoftScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr int Width = 64;
constexpr int Height = 64;

using GlassBlend = DeviceTestBase;

// A square facing the camera at the depth, in the colour or the texture.
SceneMesh Square(float z, const std::string& texture, const Color& colour) {
    SceneMesh mesh;
    mesh.texture = texture;
    mesh.colour = colour;
    mesh.vertices = {{-50, -50, z, 0, 0, -1, 0, 1},
                     {-50, 50, z, 0, 0, -1, 0, 0},
                     {50, 50, z, 0, 0, -1, 1, 0},
                     {50, -50, z, 0, 0, -1, 1, 1}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// The centre pixel of a frame of the red wall and, when asked, a pane of glass of that alpha in front of it.
uint32_t CentreOf(SoftScene& scene, bool glass, uint8_t alpha) {
    // A texture of its own per alpha: the library keeps the first one it loaded under a name.
    const std::string name = "glass" + std::to_string(alpha) + ".tga";
    scene.textures[name] = Platform::Image(4, 4, uint32_t(alpha) << 24 | 0x304860u);
    scene.textures[name].hasAlpha = true;
    HwDevice device;
    device.SetFileReader(ReadDataFile);
    EXPECT_TRUE(device.Init(nullptr, nullptr));
    device.SetViewportSize(Width, Height);
    uint32_t centre = 0;
    {
        std::vector<SceneMesh> meshes = {Square(200, "", Color(1, 0, 0, 1))};
        if (glass) {
            meshes.push_back(Square(150, name, Color(1, 1, 1, 1)));
        }
        EXPECT_TRUE(device.BeginScene());
        RenderContext context(scene.view, SoftScene::Projection(1.0f));
        device.SetLightDir(Vec3(0, 0, 1));
        device.SetLightAmbient(0.5f, 0.5f, 0.5f);
        device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
        std::vector<std::unique_ptr<VertexBuffer>> vertices;
        std::vector<std::unique_ptr<IndexBuffer>> indices;
        for (size_t i = 0; i < meshes.size(); ++i) {
            const SceneMesh& mesh = meshes[i];
            vertices.emplace_back();
            indices.emplace_back();
            device.CreateVertexBuffer(uint32_t(mesh.vertices.size() * sizeof(MeshVertex)), UsageWriteOnly,
                                      VertexFormatMesh, MemoryPool::Managed, vertices.back());
            device.CreateIndexBuffer(uint32_t(mesh.indices.size() * 2), UsageWriteOnly, IndexFormat::Index16,
                                     MemoryPool::Managed, indices.back());
            void* bits = nullptr;
            EXPECT_TRUE(Succeeded(vertices.back()->Lock(0, 0, &bits, LockDiscard)));
            std::memcpy(bits, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
            vertices.back()->Unlock();
            EXPECT_TRUE(Succeeded(indices.back()->Lock(0, 0, &bits, LockDiscard)));
            std::memcpy(bits, mesh.indices.data(), mesh.indices.size() * 2);
            indices.back()->Unlock();
            Texture* texture = mesh.texture.empty() ? nullptr : GetTexture(mesh.texture, false);
            // The wall in the plain model shader, the glass in the one that tinted doors and windows wear.
            Material material(mesh.colour, texture, texture == nullptr ? ShaderRow::Model : ShaderRow::EnvironmentModel,
                              texture == nullptr);
            context.DrawMesh(material, vertices.back().get(), indices.back().get(), 4, 2, nullptr, nullptr);
        }
        device.EndScene(context);
        device.Present();
        std::unique_ptr<TextureImage> capture =
            TextureImage::Create(Width, Height, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::SystemMemory);
        EXPECT_TRUE(device.CaptureFrontBuffer(*capture));
        centre = SurfaceToImage(*capture->GetLevel(0)).At(Width / 2, Height / 2);
    }
    return centre;
}

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

} // namespace

TEST_F(GlassBlend, GlassBlendsOverTheWallBehindIt) {
    if (GetTestContext() == nullptr) {
        GTEST_SKIP() << "no OpenGL context";
    }
    Matrix look;
    look.LookAt({0, 0, 0}, {0, 0, 100}, {0, 1, 0});
    scene.view = Transform(look);
    const uint32_t wall = CentreOf(scene, false, 0);
    const uint32_t clear = CentreOf(scene, true, 0x50);
    const uint32_t opaque = CentreOf(scene, true, 0xFF);
    ASSERT_GT(Red(wall), 100) << std::hex << wall;
    // Not cut out: the glass darkens the red and adds its blue.
    EXPECT_LT(Red(clear), Red(wall) - 30) << std::hex << clear << " over " << wall;
    EXPECT_GT(Blue(clear), Blue(wall)) << std::hex << clear;
    // Not opaque: the wall shows through.
    EXPECT_GT(Red(clear), Red(opaque) + 30) << std::hex << clear << " against " << opaque;
}
