// The mesh builder: welding, concave polygons (with holes cut in by a slit), quads, boxes, appended meshes,
// the meshes it makes, and the shapes lofted and swept into meshes.
#include "support/RenderTestSupport.h"

#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/MeshShapes.h"

#include <cmath>

namespace {

class MeshBuilderTest : public RenderTest {};

// The summed area of the triangles, three points each.
float TriangleArea(const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices) {
    float area = 0.0f;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const MeshVertex& a = vertices[indices[t]];
        const MeshVertex& b = vertices[indices[t + 1]];
        const MeshVertex& c = vertices[indices[t + 2]];
        Vec3 ab(b.x - a.x, b.y - a.y, b.z - a.z);
        Vec3 ac(c.x - a.x, c.y - a.y, c.z - a.z);
        area += 0.5f * ab.Cross(ac).Length();
    }
    return area;
}

std::vector<Vec3> Ground(std::initializer_list<std::pair<float, float>> xz) {
    std::vector<Vec3> points;
    for (auto [x, z] : xz) {
        points.emplace_back(x, 0.0f, z);
    }
    return points;
}

struct PolygonCase {
    const char* name;
    std::vector<Vec3> outline;
    int triangles;
    float area;
};

class ConcavePolyTest : public MeshBuilderTest, public ::testing::WithParamInterface<PolygonCase> {};

TEST_P(ConcavePolyTest, TriangulatesByAreaAndCount) {
    const PolygonCase& shape = GetParam();
    for (bool reversed : {false, true}) {
        std::vector<Vec3> outline = shape.outline;
        if (reversed) {
            std::reverse(outline.begin(), outline.end());
        }
        MeshBuilder builder(WeldMode::Weld);
        builder.AddConcavePoly(outline, Vec3(0, 1, 0), Matrix::Identity());
        EXPECT_EQ(int(builder.GetIndices().size()) / 3, shape.triangles) << shape.name;
        EXPECT_NEAR(TriangleArea(builder.GetVertices(), builder.GetIndices()), shape.area, 1e-3f) << shape.name;
        // Every triangle faces the normal's side: clockwise seen from above in the left-handed world.
        const auto& v = builder.GetVertices();
        const auto& i = builder.GetIndices();
        for (size_t t = 0; t + 2 < i.size(); t += 3) {
            Vec3 a(v[i[t]].x, 0, v[i[t]].z), b(v[i[t + 1]].x, 0, v[i[t + 1]].z), c(v[i[t + 2]].x, 0, v[i[t + 2]].z);
            EXPECT_GT((c - a).Cross(a - b).y, 0.0f) << shape.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ConcavePolyTest,
    ::testing::Values(PolygonCase{"square", Ground({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 2, 1.0f},
                      PolygonCase{"L", Ground({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}), 4, 3.0f},
                      PolygonCase{"U", Ground({{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}}), 6,
                                  7.0f},
                      // A 10 x 10 square with a 4 x 4 hole, reached through a slit 0.5 wide from the left
                      // edge; the outline runs round the outside one way and round the hole the other.
                      PolygonCase{"square with a hole",
                                  Ground({{0, 5.25f},
                                          {0, 10},
                                          {10, 10},
                                          {10, 0},
                                          {0, 0},
                                          {0, 4.75f},
                                          {3, 4.75f},
                                          {3, 3},
                                          {7, 3},
                                          {7, 7},
                                          {3, 7},
                                          {3, 5.25f}}),
                                  10, 100.0f - 16.0f - 1.5f}),
    [](const ::testing::TestParamInfo<PolygonCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A polygon that cannot be triangulated is skipped and logged, once for the builder however many of them
// it is given: a deck of 100,000 points refused as many slivers of its frame and filled the log with them.
TEST_F(MeshBuilderTest, InvalidPolygonIsLoggedAndSkipped) {
    MeshBuilder builder(WeldMode::Plain);
    for (int i = 0; i < 1000; ++i) {
        builder.AddConcavePoly(Ground({{0, 0}, {1, 0}}), Vec3(0, 1, 0), Matrix::Identity());
    }
    EXPECT_EQ(builder.GetVertexCount(), 0);
    EXPECT_TRUE(builder.GetIndices().empty());
    const std::string text = "AddConcavePoly: Ignoring invalid polygon";
    const std::string log = Log();
    EXPECT_NE(log.find(text), std::string::npos);
    EXPECT_EQ(log.find(text), log.rfind(text)) << "one line for the builder";
    // A cleared builder starts afresh.
    builder.Clear();
    builder.AddConcavePoly(Ground({{0, 0}, {1, 0}}), Vec3(0, 1, 0), Matrix::Identity());
    EXPECT_NE(Log().find(text), Log().rfind(text));
}

TEST_F(MeshBuilderTest, WeldModeSharesEqualCornersOnly) {
    // Two quads in one plane sharing the edge (1, 0)-(1, 1). With a texture scale of 0 both have the
    // same texture frame (every u and v is 0), so only the shared corners are equal.
    auto addPair = [](MeshBuilder& builder, float scale) {
        builder.AddQuad(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0), scale);
        builder.AddQuad(Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(2, 1, 0), Vec3(1, 1, 0), scale);
    };
    MeshBuilder plain(WeldMode::Plain);
    addPair(plain, 0.0f);
    EXPECT_EQ(plain.GetVertexCount(), 8);
    MeshBuilder weld(WeldMode::Weld);
    addPair(weld, 0.0f);
    EXPECT_EQ(weld.GetVertexCount(), 6);
    EXPECT_EQ(weld.GetIndices().size(), 12u);
    // Each quad's own frame starts at its first corner, so with a real scale the corners differ in u.
    MeshBuilder framed(WeldMode::Weld);
    addPair(framed, 1.0f);
    EXPECT_EQ(framed.GetVertexCount(), 8);

    // Zero and minus zero are the same key; a collinear quad adds nothing.
    MeshBuilder zeros(WeldMode::Weld);
    zeros.AddVertex({0.0f, 1, 2, 0, 1, 0, 0, 0});
    zeros.AddVertex({-0.0f, 1, 2, 0, 1, 0, 0, -0.0f});
    EXPECT_EQ(zeros.GetVertexCount(), 1);
    zeros.AddQuad(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(0, 1, 0), 1.0f);
    EXPECT_EQ(zeros.GetVertexCount(), 1);
}

// Through many growths of its table the weld map keeps every vertex's first index: vertices that differ in
// any one of their eight floats stay apart, and each comes back to its index when added again, a zero of
// either sign alike.
TEST_F(MeshBuilderTest, WeldMapKeepsFirstIndicesAsItGrows) {
    constexpr int Count = 40000;
    auto vertexOf = [](int k, bool minusZero) {
        const float zero = minusZero ? -0.0f : 0.0f;
        float floats[8] = {zero, zero, zero, zero, zero, zero, zero, zero};
        // The vertex's number spread over its floats, one float a step, so that neighbours differ in one.
        floats[k % 8] = float(k / 8 + 1);
        floats[(k + 3) % 8] += float(k % 5) * 0.25f;
        return MeshVertex{floats[0], floats[1], floats[2], floats[3], floats[4], floats[5], floats[6], floats[7]};
    };
    MeshBuilder builder(WeldMode::Weld);
    for (int k = 0; k < Count; ++k) {
        ASSERT_EQ(builder.AddVertex(vertexOf(k, false)), uint16_t(k)) << k;
    }
    for (int k = Count - 1; k >= 0; --k) {
        ASSERT_EQ(builder.AddVertex(vertexOf(k, true)), uint16_t(k)) << k;
    }
    ASSERT_EQ(builder.GetVertexCount(), Count);
    EXPECT_EQ(builder.GetVertices()[1234].x, vertexOf(1234, false).x);
    builder.Clear();
    EXPECT_EQ(builder.AddVertex(vertexOf(7, false)), 0);
}

TEST_F(MeshBuilderTest, BoxSidesTopAndBottom) {
    BoundingBox box(Vec3(0, 0, 0), Vec3(2, 3, 4));
    for (auto [caps, vertices, triangles] : {std::tuple{false, 16, 8}, std::tuple{true, 24, 12}}) {
        MeshBuilder builder(WeldMode::Weld);
        builder.AddBox(box, Matrix::Identity(), 0.08f, caps, caps);
        EXPECT_EQ(builder.GetVertexCount(), vertices);
        EXPECT_EQ(int(builder.GetIndices().size()) / 3, triangles);
        float sides = 2 * (2 * 3) + 2 * (4 * 3) + (caps ? 2 * (2 * 4) : 0);
        EXPECT_NEAR(TriangleArea(builder.GetVertices(), builder.GetIndices()), sides, 1e-4f);
    }
    // Each side faces outwards: the normal of the side at x = 2 points along +x.
    MeshBuilder builder(WeldMode::Plain);
    builder.AddBox(box, Matrix::Identity(), 0.08f, false, false);
    bool outward = false;
    for (const MeshVertex& v : builder.GetVertices()) {
        outward |= v.x == 2.0f && v.nx > 0.99f;
    }
    EXPECT_TRUE(outward);
}

TEST_F(MeshBuilderTest, AddMeshOffsetsAndTransforms) {
    std::vector<MeshVertex> quad = {
        {0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0, 1}, {1, 0, 1, 0, 1, 0, 1, 1}, {1, 0, 0, 0, 1, 0, 1, 0}};
    std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    Mesh mesh(quad.data(), indices.data(), 0, 4, 6, Material(), false);

    MeshBuilder builder(WeldMode::Plain);
    for (int k = 0; k < 10; ++k) {
        builder.AddQuad(Vec3(0, 0, float(k)), Vec3(1, 0, float(k)), Vec3(1, 1, float(k)), Vec3(0, 1, float(k)), 1);
    }
    ASSERT_EQ(builder.GetVertexCount(), 40);
    Matrix lift;
    lift.SetTranslation(0, 7, 0);
    builder.AddMesh(mesh, &lift);
    std::vector<uint16_t> added(builder.GetIndices().end() - 6, builder.GetIndices().end());
    EXPECT_EQ(added, (std::vector<uint16_t>{40, 41, 42, 40, 42, 43}));
    EXPECT_EQ(builder.GetVertices()[40].y, 7.0f);
    EXPECT_EQ(builder.GetVertices()[40].ny, 1.0f);

    // In weld mode the mesh's corners come through the map: the two quads of the same mesh weld whole.
    MeshBuilder weld(WeldMode::Weld);
    EXPECT_EQ(weld.AddMeshes({&mesh, &mesh}, nullptr), 2);
    EXPECT_EQ(weld.GetVertexCount(), 4);
    EXPECT_EQ(weld.GetIndices().size(), 12u);

    // Arrays come in as a mesh's do; a triangle naming a vertex the arrays lack leaves them all out.
    weld.AddTriangles(quad, indices, &lift);
    EXPECT_EQ(weld.GetVertexCount(), 8);
    for (WeldMode mode : {WeldMode::Plain, WeldMode::Weld}) {
        MeshBuilder damaged(mode);
        damaged.AddTriangles(quad, {0, 1, 2, 0, 2, 4}, nullptr);
        EXPECT_EQ(damaged.GetVertexCount(), 0);
        EXPECT_TRUE(damaged.GetIndices().empty());
    }
    EXPECT_TRUE(LogHas("AddTriangles: index 4 of 4 vertices"));
}

TEST_F(MeshBuilderTest, CreateMeshFillsBuffers) {
    MeshBuilder builder(WeldMode::Weld);
    builder.AddQuad(Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(2, 0, 2), Vec3(2, 0, 0), 0.5f);
    std::unique_ptr<Mesh> charted = builder.CreateMesh(Material(), false);
    EXPECT_EQ(charted->GetVertexCount(), 4);
    EXPECT_EQ(charted->GetIndices(), builder.GetIndices());
    EXPECT_EQ(charted->GetVertices()[2].u, builder.GetVertices()[2].u);
    EXPECT_EQ(charted->GetBounds(), BoundingBox(Vec3(0, 0, 0), Vec3(2, 0, 2)));
    ASSERT_NE(charted->GetCharts(), nullptr);
    EXPECT_EQ(charted->GetColorBuffer(), nullptr);

    std::unique_ptr<Mesh> lit = builder.CreateMesh(Material(), true);
    EXPECT_EQ(lit->GetCharts(), nullptr);
    ASSERT_NE(lit->GetColorBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(lit->GetColorBuffer()->GetData())[3], 0xFFFFFFFFu);

    // The builder keeps its contents; vertices without indices make an empty mesh.
    EXPECT_EQ(builder.GetVertexCount(), 4);
    MeshBuilder loose(WeldMode::Weld);
    loose.AddVertex({0, 0, 0, 0, 1, 0, 0, 0});
    std::unique_ptr<Mesh> empty = loose.CreateMesh(Material(), false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetVertexCount(), 0);
}

TEST_F(MeshBuilderTest, LoftAndTubeMeshes) {
    // A wall 10 long and 8 high lofted from a ground rail up to a top rail.
    std::unique_ptr<Mesh> wall = LoftMesh({Vec3(0, 0, 0), Vec3(10, 0, 0)}, {Vec3(0, 8, 0), Vec3(10, 8, 0)}, 3, 5, 1.0f,
                                          Material(), false, LoftMapping::Across);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetVertexCount(), 15);
    EXPECT_EQ(wall->GetTriangleCount(), 16);
    EXPECT_NEAR(TriangleArea(wall->GetVertices(), wall->GetIndices()), 80.0f, 1e-3f);
    EXPECT_EQ(wall->GetBounds(), BoundingBox(Vec3(0, 0, 0), Vec3(10, 8, 0)));
    ASSERT_NE(wall->GetCharts(), nullptr);
    EXPECT_EQ(wall->GetCharts()->size(), 1u);

    std::unique_ptr<Mesh> tube = TubeMesh({Vec3(0, 0, 0), Vec3(0, 0, 5), Vec3(0, 0, 10)}, 4, {1, 1, 1}, Material());
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->GetVertexCount(), 15);
    EXPECT_EQ(tube->GetTriangleCount(), 16);
    EXPECT_EQ((*tube->GetCharts())[0].wrapV, 1);
    // A square tube of side sqrt 2 and length 10.
    EXPECT_NEAR(TriangleArea(tube->GetVertices(), tube->GetIndices()), 4 * std::sqrt(2.0f) * 10, 1e-3f);

    EXPECT_EQ(LoftMesh({}, {}, 3, 5, 1.0f, Material(), false, LoftMapping::Across), nullptr);
    Mesh grid;
    ASSERT_TRUE(grid.CreateGrid(3, 2, Material()));
    EXPECT_EQ(grid.GetVertexCount(), 6);
    EXPECT_EQ(grid.GetIndices(), (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
    EXPECT_FALSE(grid.CreateGrid(1, 5, Material()));
    EXPECT_EQ(grid.GetVertexCount(), 0);
}

TEST_F(MeshBuilderTest, StripsFillIndexBuffers) {
    // A 3 x 3 rectangle of a grid with rows of 5 vertices: 14 indices, the rows joined by a degenerate pair.
    IndexBuffer strip(14 * 2, 0, MemoryPool::SystemMemory);
    ASSERT_TRUE(BuildTriStrip(strip, 14, 5, Rect{1, 1, 4, 4}));
    EXPECT_EQ(std::vector<uint16_t>(strip.GetIndices(), strip.GetIndices() + 6),
              (std::vector<uint16_t>{6, 11, 7, 12, 8, 13}));
    EXPECT_FALSE(strip.IsLocked());
    IndexBuffer small(4, 0, MemoryPool::SystemMemory);
    EXPECT_FALSE(BuildTriStrip(small, 14, 5, Rect{1, 1, 4, 4}));
    EXPECT_TRUE(LogHas("BuildTriStrip: 14 indices do not fit a buffer of 4 bytes"));

    IndexBuffer seam(32 * 2 * 2, 0, MemoryPool::SystemMemory);
    ASSERT_TRUE(StitchStrip(seam, PatchEdge::FirstRow, 64, 33, 17));
    // Only even edge columns are used against a neighbour of half the resolution.
    for (int k = 0; k < 64; k += 2) {
        EXPECT_EQ(seam.GetIndices()[k] % 2, 0);
    }
}

} // namespace
