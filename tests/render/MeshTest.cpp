// Meshes: when they queue themselves far to near, chart building, normals, picking and shared buffers.
#include "support/RenderTestSupport.h"

#include "render/Mesh.h"
#include "render/MeshRayQuery.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A unit quad in the plane y = height, facing up, made of two triangles that share their diagonal.
struct Quad {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

Quad UpQuad(float height, bool sharedCorners) {
    Quad q;
    auto v = [&](float x, float z) { return MeshVertex{x, height, z, 0, 1, 0, x, z}; };
    if (sharedCorners) {
        q.vertices = {v(0, 0), v(0, 1), v(1, 1), v(1, 0)};
        q.indices = {0, 1, 2, 0, 2, 3};
    } else {
        // Equal positions, distinct indices: the triangles touch only by position.
        q.vertices = {v(0, 0), v(0, 1), v(1, 1), v(0, 0), v(1, 1), v(1, 0)};
        q.indices = {0, 1, 2, 3, 4, 5};
    }
    return q;
}

std::unique_ptr<Mesh> MeshOf(const Quad& q, const Material& material = Material()) {
    return std::make_unique<Mesh>(q.vertices.data(), q.indices.data(), 0, int32_t(q.vertices.size()),
                                  int32_t(q.indices.size()), material, false);
}

class MeshTest : public RenderTest {
protected:
    RenderContext MakeContext() {
        Matrix view;
        view.LookAt(Vec3(0, 0, -100), Vec3(0, 0, 0), Vec3(0, 1, 0));
        Matrix projection;
        projection._34 = 1.0f;
        projection._44 = 0.0f;
        return RenderContext(Transform(view), projection);
    }
    size_t DrawCount() const { return device->CallsStartingWith("DrawIndexed").size(); }
};

Material SolidMaterial(float alpha) { return Material(Color(1, 1, 1, alpha), nullptr, 0, true); }

struct SortCase {
    MeshSortMode mode;
    float alpha;
    bool queued;
};

class MeshSortTest : public MeshTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(MeshSortTest, QueuesByModeAndTransparency) {
    RenderContext context = MakeContext();
    auto mesh = MeshOf(UpQuad(0, true), SolidMaterial(GetParam().alpha));
    mesh->sortMode = GetParam().mode;
    device->calls.clear();
    mesh->Submit(context);
    EXPECT_EQ(RenderContext::GetTransparentCount(), GetParam().queued ? 1u : 0u);
    EXPECT_EQ(DrawCount(), GetParam().queued ? 0u : 1u);
    // A flush draws the queued mesh once; while it flushes nothing queues again.
    context.FlushTransparent();
    EXPECT_EQ(DrawCount(), 1u);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshSortTest,
                         ::testing::Values(SortCase{MeshSortMode::WhenTransparent, 1.0f, false},
                                           SortCase{MeshSortMode::WhenTransparent, 0.5f, true},
                                           SortCase{MeshSortMode::Always, 1.0f, true},
                                           SortCase{MeshSortMode::Never, 0.5f, false}));

TEST_F(MeshTest, TransparentMeshesAreDrawnFarToNear) {
    RenderContext context = MakeContext();
    // Three meshes of different vertex counts, so the device's calls tell them apart.
    std::vector<std::unique_ptr<Mesh>> meshes;
    const float depths[3] = {20.0f, 80.0f, 50.0f};
    for (int k = 0; k < 3; ++k) {
        Quad q = UpQuad(0, true);
        for (int extra = 0; extra < k; ++extra) {
            q.vertices.push_back(q.vertices[0]);
        }
        meshes.push_back(MeshOf(q, SolidMaterial(0.5f)));
        Matrix at;
        at.SetTranslation(0, 0, depths[k]);
        context.PushMatrix(at, true);
        meshes.back()->Submit(context);
        context.PopMatrix();
    }
    device->calls.clear();
    context.FlushTransparent();
    EXPECT_EQ(device->CallsStartingWith("DrawIndexed"),
              (std::vector<std::string>{"DrawIndexed 5 2", "DrawIndexed 6 2", "DrawIndexed 4 2"}));
}

TEST_F(MeshTest, ChartsFollowSharedVertexIndices) {
    auto shared = MeshOf(UpQuad(0, true));
    ASSERT_NE(shared->GetCharts(), nullptr);
    EXPECT_EQ(shared->GetCharts()->size(), 1u);

    auto split = MeshOf(UpQuad(0, false));
    ASSERT_NE(split->GetCharts(), nullptr);
    ASSERT_EQ(split->GetCharts()->size(), 2u);
    EXPECT_EQ((*split->GetCharts())[1].firstTriangle, 1u);
    EXPECT_EQ((*split->GetCharts())[1].firstVertex, 3u);
    // Rebuilding the arrays keeps every triangle's corners where they were.
    std::vector<MeshVertex> vertices = split->GetVertices();
    std::vector<uint16_t> indices = split->GetIndices();
    EXPECT_EQ(vertices[indices[5]].x, 1.0f);
    EXPECT_EQ(vertices[indices[5]].z, 0.0f);
}

TEST_F(MeshTest, ChartsInterleavedComponentsAndSkinnedMeshes) {
    // Triangle 0 and 2 share a vertex, triangle 1 stands apart: the charts are {0, 2} then {1}, and each
    // chart's vertices follow each other.
    std::vector<MeshVertex> vertices(7, MeshVertex{0, 0, 0, 0, 1, 0, 0, 0});
    for (int i = 0; i < 7; ++i) {
        vertices[size_t(i)].x = float(i);
    }
    std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 2, 6, 0};
    Mesh mesh(vertices.data(), indices.data(), 0, 7, 9, Material(), false);
    ASSERT_EQ(mesh.GetCharts()->size(), 2u);
    EXPECT_EQ((*mesh.GetCharts())[1].firstTriangle, 2u);
    EXPECT_EQ((*mesh.GetCharts())[1].firstVertex, 4u);
    std::vector<uint16_t> rebuilt = mesh.GetIndices();
    EXPECT_TRUE(std::all_of(rebuilt.begin(), rebuilt.begin() + 6, [](uint16_t i) { return i < 4; }));
    EXPECT_TRUE(std::all_of(rebuilt.begin() + 6, rebuilt.end(), [](uint16_t i) { return i >= 4; }));

    Mesh skinned(vertices.data(), indices.data(), 0, 7, 9, Material(), true);
    ASSERT_TRUE(skinned.SetSkin(std::vector<SkinRecord>(7, SkinRecord{1, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(skinned.BuildCharts(), nullptr);
    // Skinned meshes never go on the far-to-near list.
    skinned.sortMode = MeshSortMode::Always;
    RenderContext context = MakeContext();
    skinned.Submit(context);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 0u);
}

TEST_F(MeshTest, ChartStartsPassSixteenBits) {
    // A grid of 71,442 triangles and one triangle apart from it: the second chart starts past 65,535.
    constexpr int Side = 190;
    std::vector<MeshVertex> vertices;
    for (int row = 0; row < Side; ++row) {
        for (int column = 0; column < Side; ++column) {
            vertices.push_back({float(column), 0, float(row), 0, 1, 0, 0, 0});
        }
    }
    std::vector<uint16_t> indices;
    for (int row = 0; row + 1 < Side; ++row) {
        for (int column = 0; column + 1 < Side; ++column) {
            uint16_t i = uint16_t(row * Side + column);
            indices.insert(indices.end(), {i, uint16_t(i + Side), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + Side),
                                           uint16_t(i + Side + 1)});
        }
    }
    const uint16_t apart = uint16_t(vertices.size());
    indices.insert(indices.end(), {apart, uint16_t(apart + 1), uint16_t(apart + 2)});
    for (int k = 0; k < 3; ++k) {
        vertices.push_back({float(k), 5, 0, 0, 1, 0, 0, 0});
    }
    Mesh mesh(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()), Material(), false);
    ASSERT_NE(mesh.GetCharts(), nullptr);
    ASSERT_EQ(mesh.GetCharts()->size(), 2u);
    EXPECT_EQ((*mesh.GetCharts())[1].firstTriangle, uint32_t(2 * (Side - 1) * (Side - 1)));
    EXPECT_EQ((*mesh.GetCharts())[1].firstVertex, uint32_t(Side * Side));
    EXPECT_GT((*mesh.GetCharts())[1].firstTriangle, 65535u);

    mesh.ReleaseLighting();
    EXPECT_EQ(mesh.GetCharts(), nullptr);
    EXPECT_NE(mesh.GetColorBuffer(), nullptr);
}

TEST_F(MeshTest, ComputeNormalsSumsUnitFaceNormals) {
    auto mesh = MeshOf(UpQuad(0, true));
    mesh->ComputeNormals(false);
    std::vector<MeshVertex> raw = mesh->GetVertices();
    // The diagonal's corners belong to both triangles.
    auto lengthOf = [](const MeshVertex& v) { return std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz); };
    EXPECT_NEAR(lengthOf(raw[0]), 2.0f, 1e-5f);
    EXPECT_NEAR(lengthOf(raw[1]), 1.0f, 1e-5f);
    EXPECT_GT(raw[0].ny, 0.0f);
    mesh->ComputeNormals(true);
    EXPECT_NEAR(lengthOf(mesh->GetVertices()[0]), 1.0f, 1e-5f);
}

TEST_F(MeshTest, RayPickFindsNearestHitWithNormalAndKind) {
    Quad low = UpQuad(0, true);
    Quad high = UpQuad(5, true);
    for (MeshVertex& v : high.vertices) {
        v.nx = 1; // a blended normal that leans, to see that it is turned into world space
    }
    auto lowMesh = MeshOf(low);
    auto highMesh = MeshOf(high);
    Matrix world = Matrix::RotationY(0.0f);
    world.SetTranslation(10, 0, 0);
    MeshRayQuery query(Vec3(10.5f, 100, 0.5f), Vec3(10.5f, -100, 0.5f), RayQueryFlags::Objects);
    lowMesh->RayPick(world, query, nullptr);
    highMesh->RayPick(world, query, reinterpret_cast<ModelNode*>(&query));
    ASSERT_TRUE(query.HasHit());
    EXPECT_NEAR(query.hitPoint.y, 5.0f, 1e-4f);
    EXPECT_NEAR(query.bestDistance, 95.0f, 1e-3f);
    EXPECT_NEAR(query.hitNormal.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_EQ(query.hitNode, reinterpret_cast<ModelNode*>(&query));
    EXPECT_EQ(query.subIndex, 0);

    // Water is passed through unless the query asks for it, and then it is the hit's kind.
    Material water;
    water.kind = MaterialKind::Water;
    auto pond = MeshOf(UpQuad(0, true), water);
    MeshRayQuery dry(Vec3(0.5f, 10, 0.5f), Vec3(0.5f, -10, 0.5f), RayQueryFlags::Objects);
    pond->RayPick(Matrix::Identity(), dry, nullptr);
    EXPECT_FALSE(dry.HasHit());
    MeshRayQuery wet(Vec3(0.5f, 10, 0.5f), Vec3(0.5f, -10, 0.5f), RayQueryFlags::Objects | RayQueryFlags::Water);
    pond->RayPick(Matrix::Identity(), wet, nullptr);
    ASSERT_TRUE(wet.HasHit());
    EXPECT_EQ(wet.subIndex, 1);
    // The triangles are one-sided: from below the quad is not hit.
    MeshRayQuery below(Vec3(0.5f, -10, 0.5f), Vec3(0.5f, 10, 0.5f), RayQueryFlags::Objects);
    lowMesh->RayPick(Matrix::Identity(), below, nullptr);
    EXPECT_FALSE(below.HasHit());
}

TEST_F(MeshTest, CopySharesBuffersAndMayGoFirst) {
    auto source = MeshOf(UpQuad(0, true));
    {
        Mesh copy(*source);
        EXPECT_FALSE(copy.OwnsBuffers());
        EXPECT_EQ(copy.GetVertexBuffer(), source->GetVertexBuffer());
        EXPECT_EQ(copy.GetColorBuffer(), nullptr);
    }
    EXPECT_EQ(source->GetVertices().size(), 4u);
    // A copy made last outlives its source safely too: the buffers stay while any mesh holds them.
    auto copy = std::make_unique<Mesh>(*source);
    source.reset();
    EXPECT_EQ(copy->GetVertices().size(), 4u);
}

} // namespace
