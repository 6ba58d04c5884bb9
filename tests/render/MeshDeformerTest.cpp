// The wave deformer of water meshes: vertices pushed along their rest normals by two texture samples,
// seams that share a position kept closed, and meshes that share another's buffers refused.
#include "support/RenderTestSupport.h"

#include "render/BufferLock.h"
#include "render/Mesh.h"
#include "render/MeshDeformer.h"
#include "render/MeshShapes.h"
#include "render/TextureLibrary.h"

#include <cmath>
#include <memory>

namespace {

class MeshDeformerTest : public RenderTest {
protected:
    Texture* Noise(const std::string& name, uint32_t texel) {
        reader.AddImage(name, Platform::Image(8, 8, texel));
        return GetTexture(name, false);
    }
    // A flat 2 x 2 grid facing up.
    static std::unique_ptr<Mesh> FlatGrid() {
        auto mesh = std::make_unique<Mesh>();
        EXPECT_TRUE(mesh->CreateGrid(2, 2, Material()));
        BufferLock lock(mesh->GetVertexBuffer());
        MeshVertex* v = lock.As<MeshVertex>();
        for (int i = 0; i < 4; ++i) {
            v[i] = {float(i % 2) * 10, 0, float(i / 2) * 10, 0, 1, 0, float(i % 2), float(i / 2)};
        }
        return mesh;
    }
    static std::vector<MeshVertex> Vertices(const Mesh& mesh) { return mesh.GetVertices(); }
};

TEST_F(MeshDeformerTest, NoiseRaisesTheSurfaceAlongItsRestNormals) {
    struct Case {
        uint32_t texel;
        float bias;
        float amplitudes[2];
        float expectedHeight;
    };
    const Case cases[] = {
        {0xFF000000u, 0.0f, {1.0f, 2.0f}, 0.0f},   // black, no bias: at rest
        {0xFFFFFFFFu, 0.0f, {1.0f, 2.0f}, 3.0f},   // white: both amplitudes
        {0xFFFFFFFFu, 0.0f, {0.0f, 0.0f}, 0.0f},   // no amplitude: at rest
        {0xFF000000u, -0.5f, {1.0f, 1.0f}, -1.0f}, // the bias alone
        {0xFF0000FFu, 0.0f, {1.0f, 0.0f}, 1.0f},   // only the lowest byte counts
        {0xFFFFFF00u, 0.0f, {1.0f, 0.0f}, 0.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::unique_ptr<Mesh> mesh = FlatGrid();
        MeshDeformer deformer;
        ASSERT_TRUE(deformer.Setup(mesh.get(), c.bias));
        EXPECT_TRUE(deformer.GetWeldGroups().empty()) << "no two vertices share a place";
        const DeformerWave a{1, 1, 0.5f, c.amplitudes[0]};
        const DeformerWave b{2, 3, 1.0f, c.amplitudes[1]};
        deformer.Animate(Noise("noise" + std::to_string(n++) + ".png", c.texel), a, b, -1.25f, true);
        for (const MeshVertex& v : Vertices(*mesh)) {
            EXPECT_NEAR(v.y, c.expectedHeight, 1e-5f) << std::hex << c.texel;
            EXPECT_NEAR(v.ny, 1.0f, 1e-5f) << "normals recomputed from the raised surface";
        }
    }
}

TEST_F(MeshDeformerTest, ATubesSeamStaysClosed) {
    std::vector<Vec3> path;
    for (int i = 0; i < 12; ++i) {
        path.emplace_back(float(i) * 4, std::sin(float(i)) * 3, 0);
    }
    std::unique_ptr<Mesh> tube = TubeMesh(path, 4, std::vector<float>(path.size(), 0.8f), Material());
    ASSERT_NE(tube, nullptr);
    MeshDeformer deformer;
    ASSERT_TRUE(deformer.Setup(tube.get(), -0.5f));
    // Each ring's seam vertex repeats its first.
    ASSERT_EQ(deformer.GetWeldGroups().size(), path.size());
    // A noise that differs texel by texel, so that the seam's two vertices sample differently.
    Platform::Image grain(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            grain.At(x, y) = 0xFF000000u | uint32_t((x * 37 + y * 101) % 256);
        }
    }
    reader.AddImage("grain.png", grain);
    deformer.Animate(GetTexture("grain.png", false), {1, 1, 2, 0.3f}, {1.25f, 4, 2, 0.3f}, -3.0f, false);
    const std::vector<MeshVertex> v = Vertices(*tube);
    bool moved = false;
    for (const WeldGroup& group : deformer.GetWeldGroups()) {
        const MeshVertex& first = v[size_t(group.first)];
        for (int32_t other : group.others) {
            EXPECT_EQ(v[size_t(other)].x, first.x);
            EXPECT_EQ(v[size_t(other)].y, first.y);
            EXPECT_EQ(v[size_t(other)].z, first.z);
            EXPECT_EQ(v[size_t(other)].nx, first.nx);
            EXPECT_EQ(v[size_t(other)].ny, first.ny);
            EXPECT_EQ(v[size_t(other)].nz, first.nz);
        }
        moved = moved || Vec3(first.x, first.y, first.z) != deformer.GetRestPositions()[size_t(group.first)];
    }
    EXPECT_TRUE(moved);
}

TEST_F(MeshDeformerTest, AMeshSharingAnothersBuffersIsRefused) {
    std::unique_ptr<Mesh> owner = FlatGrid();
    const Mesh copy(*owner);
    MeshDeformer deformer;
    EXPECT_FALSE(deformer.Setup(const_cast<Mesh*>(&copy), 0.0f));
    EXPECT_EQ(deformer.GetMesh(), nullptr);
    EXPECT_TRUE(LogHas("MeshDeformer::Setup"));
    // Animating a deformer without a mesh does nothing.
    deformer.Animate(Noise("white.png", 0xFFFFFFFFu), {1, 1, 1, 1}, {1, 1, 1, 1}, 0.0f, false);
    EXPECT_EQ(Vertices(*owner)[0].y, 0.0f);
    EXPECT_FALSE(deformer.Setup(nullptr, 0.0f));
}

} // namespace
