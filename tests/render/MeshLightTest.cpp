// The meshes' and models' part of the lightmap build: which passes visit which nodes and meshes, what they
// hand the builder, vertex lighting, clearing the lighting again, and the shader rows they switch between.
#include "support/RenderTestSupport.h"

#include "core/App.h"
#include "core/Settings.h"
#include "render/BufferLock.h"
#include "render/DebugLines.h"
#include "render/Mesh.h"
#include "render/MeshLightmapBuilder.h"
#include "render/MeshRayQuery.h"
#include "render/Model.h"
#include "render/TextureLibrary.h"

#include <array>
#include <cmath>

namespace {

// Records every call; lights a point with a colour made from its position and normal.
class RecordingBuilder : public MeshLightmapBuilder {
public:
    int32_t GetPass() const override { return pass; }
    bool IsCancelled() const override { return cancelled; }
    void AddExpectedCounts(int32_t triangles, int32_t vertices, int32_t casters) override {
        expectedTriangles += triangles;
        expectedVertices += vertices;
        expectedCasters += casters;
    }
    const Matrix& GetShadowMatrix() const override { return shadowMatrix; }
    void AddShadowCasters(const Vec3* gridPositions, const uint16_t* indices, int32_t triangleCount) override {
        std::vector<Vec3> corners;
        for (int32_t i = 0; i < triangleCount * 3; ++i) {
            corners.push_back(gridPositions[indices[i]]);
        }
        casterCalls.push_back(corners);
    }
    void LightmapMesh(Mesh& mesh, const Matrix& world) override { lightmapped.push_back({&mesh, world}); }
    void CollectLightsInBox(const BoundingBox& box) override { lightBoxes.push_back(box); }
    uint32_t LightVertices(const Vec3& point, const Vec3& normal, int32_t, uint32_t) override {
        // Like the real build, a cancel noticed while lighting answers 0.
        if (int32_t(litPoints.size()) == cancelAfter) {
            cancelled = true;
        }
        if (cancelled) {
            return 0;
        }
        litPoints.push_back({point, normal});
        return ColourOf(point, normal);
    }
    // Like the real build's batch: the points lit before a cancel are written, the others left alone.
    bool LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) override {
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t colour = LightVertices(points[i], normals[i], 1, 0x7FFFFFFF);
            if (cancelled) {
                return false;
            }
            out[i] = colour;
        }
        return true;
    }

    // A colour that tells the lit point apart: x and y of the position, and the normal's y.
    static uint32_t ColourOf(const Vec3& point, const Vec3& normal) {
        auto byte = [](float f) { return uint32_t(std::lround(f)) & 0xFF; };
        return 0xFF000000 | byte(point.x) << 16 | byte(point.y) << 8 | byte(normal.y * 100);
    }

    int32_t pass = 0;
    bool cancelled = false;
    int32_t cancelAfter = -1;
    Matrix shadowMatrix;
    int32_t expectedTriangles = 0;
    int32_t expectedVertices = 0;
    int32_t expectedCasters = 0;
    std::vector<std::vector<Vec3>> casterCalls;
    std::vector<std::pair<Mesh*, Matrix>> lightmapped;
    std::vector<BoundingBox> lightBoxes;
    std::vector<std::pair<Vec3, Vec3>> litPoints;
};

// A fan of `triangles` triangles in the plane y = 0, facing up; with separate set, no two share a vertex, so
// each is its own chart.
std::unique_ptr<Mesh> Fan(int32_t triangles, bool vertexLit, bool separate = false) {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    auto v = [](float x, float z) { return MeshVertex{x, 0, z, 0, 1, 0, x, z}; };
    if (separate) {
        for (int32_t t = 0; t < triangles; ++t) {
            float x = float(t * 10);
            vertices.insert(vertices.end(), {v(x, 0), v(x, 1), v(x + 1, 1)});
            indices.insert(indices.end(), {uint16_t(t * 3), uint16_t(t * 3 + 1), uint16_t(t * 3 + 2)});
        }
    } else {
        vertices.push_back(v(0, 0));
        for (int32_t t = 0; t <= triangles; ++t) {
            vertices.push_back(v(std::cos(float(t) * 0.3f), std::sin(float(t) * 0.3f)));
        }
        for (int32_t t = 0; t < triangles; ++t) {
            indices.insert(indices.end(), {0, uint16_t(t + 1), uint16_t(t + 2)});
        }
    }
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()),
                                  Material(), vertexLit);
}

Matrix Translation(float x, float y, float z) {
    Matrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// A model of four nodes under a root moved by (100, 0, 0); each node holds a mesh whose triangle count
// names it, and sits at its own offset: both (1 triangle, charted) at x + 10, caster only (2, charted) at
// x + 20, receiver only (4, vertex-lit) at x + 30, and a hidden node (8, charted) at x + 40.
class LitModelTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        model = std::make_unique<Model>("lit");
        model->InitEmpty();
        model->GetRoot().SetMatrix(Translation(100, 0, 0));
        struct NodeSpec {
            const char* name;
            uint32_t cleared;
            int32_t triangles;
            bool vertexLit;
        };
        const NodeSpec specs[] = {{"both", 0, 1, false},
                                  {"caster", ModelNodeFlags::ReceivesLight, 2, false},
                                  {"receiver", ModelNodeFlags::CastsShadows, 4, true},
                                  {"hidden", ModelNodeFlags::Visible, 8, false}};
        float offset = 10;
        for (const NodeSpec& desc : specs) {
            auto node = std::make_unique<ModelNode>(desc.name, model.get());
            node->SetFlags(node->GetFlags() & ~desc.cleared);
            node->SetMatrix(Translation(offset, 0, 0));
            node->AddMesh(Fan(desc.triangles, desc.vertexLit));
            meshes.push_back(node->GetMeshes()[0].get());
            model->GetRoot().AddChild(std::move(node));
            offset += 10;
        }
    }
    void TearDown() override {
        model.reset();
        RenderTest::TearDown();
    }

    std::unique_ptr<Model> model;
    std::vector<Mesh*> meshes; // both, caster, receiver, hidden
};

TEST_F(LitModelTest, PassesVisitCastersAndReceiversByTheirNodeFlags) {
    RecordingBuilder builder;
    builder.shadowMatrix = Matrix::Scaling(2, 2, 2);

    // The caster passes take the visible nodes that cast shadows, the receiver passes those that receive light.
    builder.pass = LightmapPass::CountCasters;
    model->Light(builder);
    EXPECT_EQ(builder.expectedCasters, 1 + 2);
    EXPECT_EQ(builder.expectedTriangles + builder.expectedVertices, 0);

    builder.pass = LightmapPass::CountReceivers;
    model->Light(builder);
    EXPECT_EQ(builder.expectedTriangles, 1) << "only the charted receiver counts triangles";
    EXPECT_EQ(builder.expectedVertices, meshes[2]->GetVertexCount()) << "the vertex-lit receiver counts vertices";
    EXPECT_EQ(builder.expectedCasters, 3);

    // Casters go into the grid placed by their accumulated matrix and then the grid's.
    builder.pass = LightmapPass::AddCasters;
    model->Light(builder);
    ASSERT_EQ(builder.casterCalls.size(), 2u);
    ASSERT_EQ(builder.casterCalls[0].size(), 3u);
    ASSERT_EQ(builder.casterCalls[1].size(), 6u);
    EXPECT_EQ(builder.casterCalls[0][0], Vec3(220, 0, 0)) << "(0, 0, 0) of 'both' at x 110, doubled";
    EXPECT_EQ(builder.casterCalls[1][0], Vec3(240, 0, 0));

    builder.pass = LightmapPass::Light;
    model->Light(builder);
    ASSERT_EQ(builder.lightmapped.size(), 1u);
    EXPECT_EQ(builder.lightmapped[0].first, meshes[0]);
    EXPECT_EQ(builder.lightmapped[0].second.GetTranslation(), Vec3(110, 0, 0));
    EXPECT_EQ(builder.litPoints.size(), size_t(meshes[2]->GetVertexCount()));
    EXPECT_EQ(builder.litPoints[0].first, Vec3(130, 0, 0));
    // Each lit mesh takes the shader row of its lighting; the others keep theirs.
    EXPECT_EQ(meshes[0]->material.shader, 2);
    EXPECT_EQ(meshes[1]->material.shader, 0);
    EXPECT_EQ(meshes[2]->material.shader, 1);
    EXPECT_EQ(meshes[3]->material.shader, 0);

    // A pass number outside the four visits nothing.
    RecordingBuilder other;
    other.pass = 4;
    model->Light(other);
    EXPECT_EQ(other.expectedCasters + other.expectedTriangles + other.expectedVertices, 0);
    EXPECT_TRUE(other.casterCalls.empty() && other.lightmapped.empty() && other.litPoints.empty());
}

TEST_F(LitModelTest, HiddenParentHidesItsSubtreeAndCopiesLightLikeTheirSource) {
    // A node under the hidden one is never visited, whatever its own flags.
    ModelNode* hidden = model->FindNode("hidden");
    auto child = std::make_unique<ModelNode>("child", model.get());
    child->AddMesh(Fan(16, false));
    hidden->AddChild(std::move(child));
    RecordingBuilder builder;
    builder.pass = LightmapPass::CountCasters;
    model->Light(builder);
    EXPECT_EQ(builder.expectedCasters, 3);

    // A copy shares the charts, so it is lightmapped in its own right; it has no colour stream of its own.
    Model copy("copy");
    copy.CopyFrom(*model);
    RecordingBuilder light;
    light.pass = LightmapPass::Light;
    copy.Light(light);
    ASSERT_EQ(light.lightmapped.size(), 1u);
    EXPECT_NE(light.lightmapped[0].first, meshes[0]);
    EXPECT_TRUE(light.litPoints.empty());
}

TEST_F(LitModelTest, ClearLightingReturnsEveryMeshToItsUnlitRow) {
    meshes[0]->material.shader = 2;
    meshes[0]->material.lightmapTexture = GetTexture("data\\sheet.tga", false);
    meshes[1]->material.shader = 4;
    meshes[2]->material.shader = 1;
    meshes[3]->material.shader = 9; // water has no lighting variants
    model->ClearLighting();
    EXPECT_EQ(meshes[0]->material.shader, 0);
    EXPECT_FALSE(meshes[0]->material.lightmapTexture);
    EXPECT_EQ(meshes[1]->material.shader, 3);
    EXPECT_EQ(meshes[2]->material.shader, 0);
    EXPECT_EQ(meshes[3]->material.shader, 9);
}

class MeshLightTest : public RenderTest {};

TEST_F(MeshLightTest, ChartedCastersGoChartByChartOthersAllAtOnce) {
    RecordingBuilder builder;
    builder.pass = LightmapPass::AddCasters;
    auto charted = Fan(3, false, true);
    ASSERT_EQ(charted->GetCharts()->size(), 3u);
    charted->Light(Translation(0, 5, 0), builder);
    ASSERT_EQ(builder.casterCalls.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(builder.casterCalls[k].size(), 3u);
        EXPECT_EQ(builder.casterCalls[k][0], Vec3(float(k * 10), 5, 0)) << "chart " << k;
    }

    builder.casterCalls.clear();
    Fan(3, true, true)->Light(Matrix::Identity(), builder);
    ASSERT_EQ(builder.casterCalls.size(), 1u);
    EXPECT_EQ(builder.casterCalls[0].size(), 9u);

    // A cancelled build stops between charts; an empty mesh never calls.
    builder.casterCalls.clear();
    builder.cancelled = true;
    charted->Light(Matrix::Identity(), builder);
    Mesh empty;
    empty.Light(Matrix::Identity(), builder);
    EXPECT_TRUE(builder.casterCalls.empty());
    for (int32_t pass = 0; pass < 4; ++pass) {
        RecordingBuilder fresh;
        fresh.pass = pass;
        empty.Light(Matrix::Identity(), fresh);
        EXPECT_EQ(fresh.expectedCasters + fresh.expectedTriangles + fresh.expectedVertices, 0);
        EXPECT_TRUE(fresh.lightBoxes.empty() && fresh.lightmapped.empty());
    }
}

TEST_F(MeshLightTest, VertexLightingWritesOneColourPerVertexInWorldSpace) {
    // One triangle with normals of length 2 along +y, turned a quarter about z (so the normals point
    // along -x) and moved up by 10.
    const MeshVertex vertices[] = {{0, 0, 0, 0, 2, 0, 0, 0}, {4, 0, 0, 0, 2, 0, 1, 0}, {0, 0, 3, 0, 2, 0, 0, 1}};
    const uint16_t indices[] = {0, 1, 2};
    Mesh mesh(vertices, indices, 0, 3, 3, Material(), true);
    Matrix world = Matrix::RotationZ(float(M_PI) / 2);
    world.SetTranslation(0, 10, 0);
    RecordingBuilder builder;
    builder.pass = LightmapPass::Light;
    mesh.Light(world, builder);

    ASSERT_EQ(builder.lightBoxes.size(), 1u);
    EXPECT_NEAR(builder.lightBoxes[0].min.y, 10, 1e-4f);
    EXPECT_NEAR(builder.lightBoxes[0].max.y, 14, 1e-4f);
    EXPECT_NEAR(builder.lightBoxes[0].max.z, 3, 1e-4f);
    ASSERT_EQ(builder.litPoints.size(), 3u);
    for (const auto& [point, normal] : builder.litPoints) {
        EXPECT_NEAR(normal.x, -1, 1e-5f) << "rotated and of unit length";
        EXPECT_NEAR(normal.Length(), 1, 1e-5f);
    }
    EXPECT_NEAR(builder.litPoints[1].first.y, 14, 1e-4f);

    std::vector<uint32_t> colours(3);
    {
        BufferLock lock(mesh.GetColorBuffer(), LockReadOnly);
        ASSERT_TRUE(lock.IsLocked());
        std::copy_n(lock.As<uint32_t>(), 3, colours.begin());
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(colours[i], RecordingBuilder::ColourOf(builder.litPoints[i].first, builder.litPoints[i].second));
    }
    EXPECT_EQ(mesh.material.shader, 1);
    EXPECT_EQ(mesh.GetVertices()[1].x, 4) << "lighting never moves the vertices";
}

TEST_F(MeshLightTest, CancelledVertexLightingKeepsTheColoursItHad) {
    // The colours go into the stream once all are lit; after a cancel none does, not even those lit
    // before it.
    auto mesh = Fan(3, true);
    RecordingBuilder builder;
    builder.pass = LightmapPass::Light;
    builder.cancelAfter = 1;
    mesh->Light(Matrix::Identity(), builder);
    EXPECT_EQ(builder.litPoints.size(), 1u);
    BufferLock lock(mesh->GetColorBuffer(), LockReadOnly);
    ASSERT_TRUE(lock.IsLocked());
    const uint32_t* colours = lock.As<uint32_t>();
    for (int32_t i = 0; i < mesh->GetVertexCount(); ++i) {
        EXPECT_EQ(colours[i], 0xFFFFFFFFu) << "vertex " << i;
    }
    EXPECT_EQ(mesh->material.shader, 0);

    // A charted mesh whose lightmapping was cancelled keeps its row too.
    auto charted = Fan(2, false);
    charted->Light(Matrix::Identity(), builder);
    EXPECT_EQ(charted->material.shader, 0);
}

struct VariantCase {
    int32_t row;
    int32_t lightmapped;
    int32_t vertexLit;
    int32_t unlit;
};

class ShaderVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ShaderVariantTest, RowsSwitchBetweenTheirLightingVariants) {
    EXPECT_EQ(Device::GetLightmappedShader(GetParam().row), GetParam().lightmapped);
    EXPECT_EQ(Device::GetVertexLitShader(GetParam().row), GetParam().vertexLit);
    EXPECT_EQ(Device::GetUnlitShader(GetParam().row), GetParam().unlit);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShaderVariantTest,
                         ::testing::Values(VariantCase{0, 2, 1, 0}, VariantCase{1, 2, 1, 0}, VariantCase{2, 2, 1, 0},
                                           VariantCase{3, 4, 3, 3}, VariantCase{4, 4, 4, 3}, VariantCase{5, 6, 5, 5},
                                           VariantCase{6, 6, 6, 5}, VariantCase{9, 9, 9, 9}));

TEST_F(MeshLightTest, PickedNormalShowsAsDebugLineWhenAsked) {
    std::vector<std::array<Vec3, 2>> lines;
    std::vector<uint32_t> colours;
    SetDebugLineSink([&](const Vec3& from, const Vec3& to, uint32_t colour) {
        lines.push_back({from, to});
        colours.push_back(colour);
    });
    App::Get().CreateSettings(nullptr);
    auto mesh = Fan(1, false, true);
    auto pick = [&] {
        MeshRayQuery query(Vec3(0.2f, 10, 0.7f), Vec3(0.2f, -10, 0.7f), RayQueryFlags::Objects);
        mesh->RayPick(Translation(0, 3, 0), query, nullptr);
        return query.HasHit();
    };
    ASSERT_TRUE(pick());
    EXPECT_TRUE(lines.empty()) << "only with the debug flag";
    App::Get().GetSettings()->debugFlags = DebugPickNormals;
    ASSERT_TRUE(pick());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0][0].y, 3, 1e-4f);
    EXPECT_NEAR(lines[0][1].y, 23, 1e-4f);
    EXPECT_NEAR(lines[0][1].x, 0.2f, 1e-4f);
    EXPECT_EQ(colours[0], 0xFFFFFF00u);
    App::Get().GetSettings()->debugFlags = 0;
    SetDebugLineSink({});
}

} // namespace
