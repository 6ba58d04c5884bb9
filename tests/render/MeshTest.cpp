// Meshes: when they queue themselves far to near, chart building, normals, picking and shared buffers.
#include "support/RenderTestSupport.h"

#include "geometry/RayIntersect.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"
#include "render/MeshPickBlocks.h"
#include "render/MeshRayQuery.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

Vec3 PositionOf(const MeshVertex& v) { return {v.x, v.y, v.z}; }

Vec3 Unit(Vec3 v) {
    v.Normalize();
    return v;
}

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

// Copies that turn vertex-coloured share one white stream; the one that writes its colours gets a
// stream of its own first, and the others stay white.
TEST_F(MeshTest, VertexColouredCopiesShareAWhiteStreamUntilOneWritesItsOwn) {
    auto source = MeshOf(UpQuad(0, true));
    Mesh first(*source);
    Mesh second(*source);
    first.ReleaseLighting();
    second.ReleaseLighting();
    ASSERT_NE(first.GetColorBuffer(), nullptr);
    EXPECT_EQ(first.GetColorBuffer(), second.GetColorBuffer());
    VertexBuffer* own = first.GetWritableColorBuffer();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, second.GetColorBuffer());
    EXPECT_EQ(first.GetWritableColorBuffer(), own) << "its own stream stays its own";
    {
        BufferLock lock(own);
        ASSERT_TRUE(lock.IsLocked());
        std::fill_n(lock.As<uint32_t>(), 4, 0xFF102030u);
    }
    for (const Mesh* mesh : {&first, &second}) {
        BufferLock lock(mesh->GetColorBuffer(), LockReadOnly);
        ASSERT_TRUE(lock.IsLocked());
        ASSERT_EQ(lock.GetLength(), 16u);
        const uint32_t expected = mesh == &first ? 0xFF102030u : 0xFFFFFFFFu;
        EXPECT_TRUE(
            std::all_of(lock.As<uint32_t>(), lock.As<uint32_t>() + 4, [&](uint32_t c) { return c == expected; }));
    }
}

} // namespace

// Random triangles and rays, with triangles of no area, ones the rays graze and ones with a corner that is no
// number among them: the four lanes of a block take exactly the triangles the ray-triangle test takes.
TEST(MeshPickBlocks, TakeWhatTheRayTriangleTestTakes) {
    std::mt19937 random(41);
    std::uniform_real_distribution<float> across(-50, 50);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    const Vec3 grazed = Unit(Vec3(0.3f, -0.9f, 0.2f));
    for (int t = 0; t < 600; ++t) {
        Vec3 a(across(random), across(random), across(random));
        Vec3 b = a + Vec3(unit(random), unit(random), unit(random)) * 20.0f;
        Vec3 c = a + Vec3(unit(random), unit(random), unit(random)) * 20.0f;
        switch (t % 10) {
        case 0:
            c = b; // no area
            break;
        case 1:
            c = b + grazed * 15.0f; // along the rays of one direction
            break;
        case 2:
            c.y = std::nanf("");
            break;
        default:
            break;
        }
        for (const Vec3& p : {a, b, c}) {
            indices.push_back(uint16_t(vertices.size()));
            vertices.push_back(MeshVertex{p.x, p.y, p.z, 0, 1, 0, 0, 0});
        }
    }
    const MeshPickBlocks blocks(vertices.data(), int32_t(vertices.size()), indices.data(), int32_t(indices.size()));
    ASSERT_EQ(blocks.GetTriangleCount(), 600);
    int32_t taken = 0;
    for (int r = 0; r < 300; ++r) {
        const Vec3 origin(across(random) * 2, across(random) * 2, across(random) * 2);
        Vec3 direction = r % 3 == 0 ? grazed : Unit(Vec3(unit(random), unit(random), unit(random)));
        if (r % 7 == 0) {
            direction = Vec3(0, -1, 0);
        }
        const float farthest = r % 5 == 0 ? 1.0f : 300.0f;
        for (size_t b = 0; b < blocks.GetBlocks().size(); ++b) {
            const uint32_t bits = MeshPickBlocks::MayHit(blocks.GetBlocks()[b], origin, direction, farthest);
            for (int lane = 0; lane < 4; ++lane) {
                const size_t first = (b * 4 + size_t(lane)) * 3;
                const bool hits = RayIntersectsTriangle(origin, direction, farthest, PositionOf(vertices[first]),
                                                        PositionOf(vertices[first + 1]),
                                                        PositionOf(vertices[first + 2]), nullptr, nullptr);
                ASSERT_EQ((bits >> lane & 1u) != 0, hits) << "ray " << r << ", triangle " << b * 4 + size_t(lane);
                taken += hits ? 1 : 0;
            }
        }
    }
    EXPECT_GT(taken, 300) << "the rays hit enough triangles to tell";
}

// A mesh of many layers picked with blocks finds the very hit that testing its triangles one by one in
// their order finds, with the distance shortening after every triangle hit, and the first hit when asked.
TEST_F(MeshTest, APickThroughBlocksFindsTheHitOfEveryTriangleInTurn) {
    std::mt19937 random(43);
    std::uniform_real_distribution<float> across(0, 10);
    std::uniform_real_distribution<float> tilt(-3, 3);
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (int t = 0; t < 150; ++t) {
        const float x = across(random), z = across(random), y = across(random);
        // Half face up, half face down; a triangle facing away is never hit.
        const float side = t % 2 == 0 ? 1.0f : -1.0f;
        for (const Vec3& p :
             {Vec3(x, y, z), Vec3(x, y + tilt(random), z + 4 * side), Vec3(x + 4, y + tilt(random), z)}) {
            indices.push_back(uint16_t(vertices.size()));
            vertices.push_back(MeshVertex{p.x, p.y, p.z, 0, 1, 0, 0, 0});
        }
    }
    const Mesh mesh(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()), Material(),
                    false);
    Matrix world = Matrix::RotationY(0.7f);
    world.SetTranslation(3, -2, 5);
    Matrix toMesh = world;
    ASSERT_TRUE(toMesh.TryInvert());
    int32_t hits = 0;
    for (int r = 0; r < 400; ++r) {
        const uint32_t flags = RayQueryFlags::Objects | (r % 4 == 0 ? RayQueryFlags::FirstHit : 0u);
        const Vec3 from = Vec3(across(random), 40, across(random)).Transform(world);
        const Vec3 to = Vec3(across(random), -40, across(random)).Transform(world);
        MeshRayQuery query(from, to, flags);
        mesh.RayPick(world, query, nullptr);

        // Every triangle in turn, as the pick did before it had blocks.
        const Vec3 origin = from.Transform(toMesh);
        Vec3 direction = to.Transform(toMesh) - origin;
        float length = direction.Normalize();
        float best = FarValue;
        Vec3 point(FarValue, FarValue, FarValue);
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            Vec3 hit;
            if (!RayIntersectsTriangle(origin, direction, length, PositionOf(vertices[indices[t]]),
                                       PositionOf(vertices[indices[t + 1]]), PositionOf(vertices[indices[t + 2]]), &hit,
                                       nullptr)) {
                continue;
            }
            const Vec3 worldHit = hit.Transform(world);
            const float distance = worldHit.Distance(from);
            if (distance < best) {
                best = distance;
                point = worldHit;
                if (flags & RayQueryFlags::FirstHit) {
                    break;
                }
            }
            length = hit.Distance(origin);
        }
        ASSERT_EQ(query.bestDistance, best) << "ray " << r;
        ASSERT_EQ(query.hitPoint, point) << "ray " << r;
        hits += best < FarValue ? 1 : 0;
    }
    EXPECT_GT(hits, 100);
}
