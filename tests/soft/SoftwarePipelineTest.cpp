// Tests of the software vertex pipeline: fetch and lighting, clipping against the near plane and the
// screen, strips, fans, lines and the refusal of bad draws, on small targets.
#include "render/soft/SoftwarePipeline.h"

#include "geometry/Constants.h"
#include "soft/SoftTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;

MeshVertex Mesh(float x, float y, float z, Vec3 normal = {0, 0, 1}) {
    return {x, y, z, normal.x, normal.y, normal.z, 0.0f, 0.0f};
}

// With the identity transform, mesh positions are clip-space positions with w = 1.
struct PipelineTarget : SoftTarget {
    std::vector<MeshVertex> mesh;
    std::vector<std::uint32_t> vertexColours;

    PipelineTarget(int width, int height, SoftRow row) : SoftTarget(width, height) {
        AddBaseLevel(4, 4, White);
        state.row = static_cast<int>(row);
    }
    void SetMesh(std::vector<MeshVertex> vertices) {
        mesh = std::move(vertices);
        state.sources.meshVertices = mesh.data();
        state.sources.meshVertexCount = static_cast<int>(mesh.size());
    }
    void SetColours(std::vector<std::uint32_t> colours) {
        vertexColours = std::move(colours);
        state.sources.colours = vertexColours.data();
        state.sources.colourCount = static_cast<int>(vertexColours.size());
    }
    void DrawList(std::vector<std::uint16_t> indices) {
        pipeline.DrawTriangleList(static_cast<int>(mesh.size()), indices.data(), static_cast<int>(indices.size()));
    }
};

TEST(SoftwarePipeline, CutsTrianglesAtTheNearPlaneBeforeTheDivide) {
    // A screen-filling quad whose depth runs from -1 on the left to 1 on the right: the left half lies in
    // front of the near plane and is cut off at clip x = 0, the middle of the 8-pixel target.
    PipelineTarget target(8, 8, SoftRow::Model);
    target.SetMesh({Mesh(-1, -1, -1), Mesh(-1, 1, -1), Mesh(1, 1, 1), Mesh(1, -1, 1)});
    target.DrawList({1, 2, 3, 1, 3, 0});
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(target.Coverage().substr(y * 9, 9), "....####\n") << y;
        // Depth equals clip x at the pixel centre: 7.5 / 4 - 1 = 0.875.
        EXPECT_NEAR(static_cast<double>(target.Depth(7, y)), 0.875 * 16777216.0, 2.0) << y;
        EXPECT_EQ(target.Depth(3, y), SoftTarget::ClearDepth);
    }
}

TEST(SoftwarePipeline, ClipsToTheScreenWithoutGapsOrOverlap) {
    PipelineTarget target(8, 8, SoftRow::Skybox);
    target.SetMesh({Mesh(-10, 10, 0.5f), Mesh(10, 10, 0.5f), Mesh(10, -12, 0.5f), Mesh(-9, -10, 0.5f)});
    std::vector<int> counts(64, 0);
    for (const std::vector<std::uint16_t>& triangle : {std::vector<std::uint16_t>{0, 1, 2}, {0, 2, 3}}) {
        target.Clear();
        target.DrawList(triangle);
        for (int i = 0; i < 64; ++i) {
            counts[i] += target.Pixels()[i] == White ? 1 : 0;
        }
    }
    EXPECT_EQ(counts, std::vector<int>(64, 1));
}

TEST(SoftwarePipeline, NeverRasterisesWhatLiesOutside) {
    PipelineTarget target(8, 8, SoftRow::Skybox);
    // Wholly right of the view; beyond the far plane; and a triangle round a corner that misses the view.
    target.SetMesh({Mesh(1.5f, -1, 0.5f), Mesh(1.5f, 1, 0.5f), Mesh(3, 0, 0.5f), Mesh(-1, 1, 2), Mesh(1, 1, 2),
                    Mesh(1, -1, 2), Mesh(1.2f, 3, 0.5f), Mesh(3, 1.2f, 0.5f), Mesh(1.1f, 1.1f, 0.5f)});
    target.DrawList({0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(target.Coverage().find('#'), std::string::npos);
}

TEST(SoftwarePipeline, StripsKeepEveryTriangleFrontFacing) {
    PipelineTarget target(8, 8, SoftRow::Skybox);
    // Top left, top right, bottom left, bottom right: the second triangle runs the other way round.
    target.SetMesh({Mesh(-1, 1, 0.5f), Mesh(1, 1, 0.5f), Mesh(-1, -1, 0.5f), Mesh(1, -1, 0.5f)});
    const std::uint16_t indices[] = {0, 1, 2, 3};
    target.pipeline.DrawTriangleStrip(4, indices, 4);
    EXPECT_EQ(target.Coverage().find('.'), std::string::npos);

    // The same strip with its last vertex behind the near plane goes through the clipper, odd triangle too.
    target.Clear();
    target.SetMesh({Mesh(-1, 1, 0.5f), Mesh(1, 1, 0.5f), Mesh(-1, -1, 0.5f), Mesh(1, -1, -0.5f)});
    target.pipeline.DrawTriangleStrip(4, indices, 4);
    EXPECT_EQ(target.Pixel(7, 0), White);
    EXPECT_EQ(target.Pixel(0, 7), White);
    EXPECT_EQ(target.Pixel(7, 7), SoftTarget::Background);
}

TEST(SoftwarePipeline, RefusesBadDraws) {
    PipelineTarget target(8, 8, SoftRow::Skybox);
    target.SetMesh({Mesh(-1, 1, 0.5f), Mesh(1, 1, 0.5f), Mesh(-1, -1, 0.5f)});
    // One index beyond the three vertices refuses the whole call, good triangle included.
    target.DrawList({0, 1, 2, 0, 2, 3});
    // More vertices than the sources hold.
    const std::uint16_t indices[] = {0, 1, 2};
    target.pipeline.DrawTriangleList(4, indices, 3);
    EXPECT_EQ(target.Coverage().find('#'), std::string::npos);
    // The good triangle alone draws.
    target.DrawList({0, 1, 2});
    EXPECT_EQ(target.Pixel(0, 0), White);
}

TEST(SoftwarePipeline, LightsMeshVerticesWithinRange) {
    PipelineTarget target(8, 8, SoftRow::Model);
    target.state.ambient = {20, 30, 40};
    target.state.diffuse = {1.0f, 0.5f, 0.25f};
    target.state.lightDir = {0, 0, 1};
    // The world-view turns +x to +z: the first normal ends up facing away from the light, the second
    // (not of unit length) towards it, the third across it.
    target.state.worldView = Matrix::RotationY(-HalfPi);
    target.SetMesh({Mesh(-1, 1, 0.5f, {-1, 0, 0}), Mesh(1, 1, 0.5f, {3, 0, 0}), Mesh(-1, -1, 0.5f, {0, 1, 0})});
    target.DrawList({0, 1, 2});
    const ClipVertex cache[3] = {Cached(target.state, 0), Cached(target.state, 1), Cached(target.state, 2)};
    // Away: exactly the ambient colour.
    EXPECT_EQ(cache[0].c0, 20.0f);
    EXPECT_EQ(cache[0].c1, 30.0f);
    EXPECT_EQ(cache[0].c2, 40.0f);
    EXPECT_EQ(cache[0].c3, 255.0f);
    // Towards: d x diffuse x 255 + ambient, never above 255.
    EXPECT_EQ(cache[1].c0, 255.0f);
    EXPECT_FLOAT_EQ(cache[1].c1, 255.0f * 0.5f + 30.0f);
    EXPECT_FLOAT_EQ(cache[1].c2, 255.0f * 0.25f + 40.0f);
    EXPECT_EQ(cache[2].c1, 30.0f);
}

TEST(SoftwarePipeline, FetchesColourStreamsAndWaterMapping) {
    PipelineTarget target(8, 8, SoftRow::ModelVlit);
    target.SetMesh({Mesh(-1, 1, 0.5f), Mesh(1, 1, 0.5f), Mesh(-1, -1, 0.5f)});
    target.SetColours({0xFF0000FF, 0x80FF8040, 0x00000000});
    target.DrawList({0, 1, 2});
    ClipVertex cache[3] = {Cached(target.state, 0), Cached(target.state, 1), Cached(target.state, 2)};
    EXPECT_EQ((std::array{cache[0].c0, cache[0].c1, cache[0].c2, cache[0].c3}), (std::array{0.f, 0.f, 255.f, 255.f}));
    EXPECT_EQ((std::array{cache[1].c0, cache[1].c1, cache[1].c2, cache[1].c3}),
              (std::array{255.f, 128.f, 64.f, 128.f}));

    // Water: alpha times the water alpha; uv0 from the reflected view direction's x and z.
    target.state.row = static_cast<int>(SoftRow::Water);
    target.state.waterAlpha = 0.5f;
    target.state.eyePos = {-10, 10, 0};
    target.SetMesh({Mesh(0, 0, 0, {0, 2, 0}), Mesh(1, 1, 0.5f, {0, 1, 0}), Mesh(-1, -1, 0.5f, {0, 1, 0})});
    target.DrawList({0, 1, 2});
    for (int i = 0; i < 3; ++i) {
        cache[i] = Cached(target.state, i);
    }
    EXPECT_EQ(cache[1].c3, 64.0f);
    // From (-10, 10, 0) towards the origin the view reflects off the up normal to (0.707, 0.707, 0).
    EXPECT_NEAR(cache[0].u0, (0.70710678f + 1.0f) * 0.5f, 1e-5f);
    EXPECT_NEAR(cache[0].v0, 0.5f, 1e-6f);
}

TEST(SoftwarePipeline, ScreenFansLandOnTheirPixels) {
    SoftTarget target(8, 8);
    target.AddBaseLevel(4, 4, White);
    target.state.row = static_cast<int>(SoftRow::Sprite2d);
    std::vector<ScreenVertex> quad = {
        {1, 1, 0.5f, 1, 0, 0, 0}, {5, 1, 0.5f, 1, 0, 1, 0}, {5, 4, 0.5f, 1, 0, 1, 1}, {1, 4, 0.5f, 1, 0, 0, 1}};
    target.state.sources.screenVertices = quad.data();
    target.state.sources.memoryVertexCount = 4;
    target.pipeline.DrawFan(4);
    EXPECT_EQ(target.Coverage(), "........\n"
                                 ".####...\n"
                                 ".####...\n"
                                 ".####...\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n");
    // Eleven vertices are more than the fan's index list holds: nothing is drawn.
    target.Clear();
    std::vector<ScreenVertex> many(11, quad[0]);
    for (int i = 0; i < 4; ++i) {
        many[i] = quad[i];
    }
    target.state.sources.screenVertices = many.data();
    target.state.sources.memoryVertexCount = 11;
    target.pipeline.DrawFan(11);
    EXPECT_EQ(target.Coverage().find('#'), std::string::npos);
}

// Upright screen quads are copied from their texture rather than drawn as two triangles: the same pixels,
// the same texels, transparent texels left out, whichever corner the quad starts from.
TEST(SoftwarePipeline, UprightScreenQuadsDrawAsTheirTwoTrianglesWould) {
    struct Case {
        float left, top, right, bottom;
        bool keyed;  // some texels fail the alpha test
        bool turned; // the corners start at the bottom right
        float u0 = 0.25f, u1 = 1.75f;
        int keyedColumns = 0; // the texels of the first columns fail the alpha test
    };
    // The last shows the texture's last columns and, wrapped round, its first ones, which fail the test.
    const Case cases[] = {{0, 0, 97, 61, false, false},
                          {3.5f, 2.25f, 70.75f, 50.5f, false, false},
                          {10.2f, 5.7f, 30.1f, 40.9f, true, false},
                          {-20, -8, 120, 90, false, false},
                          {12, 9, 80, 55, false, true},
                          {10, 5, 90, 55, false, false, 0.9f, 1.1f, 2}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> pixels[2];
        for (int run = 0; run < 2; ++run) {
            SoftTarget target(97, 61);
            target.AddBaseLevel(16, 16, [&](int x, int y) {
                const std::uint32_t alpha = (c.keyed && (x + y) % 5 == 0) || x < c.keyedColumns ? 0x40u : 0xFFu;
                return alpha << 24 | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 16) << 8;
            });
            target.state.row = static_cast<int>(SoftRow::Sprite2d);
            std::vector<ScreenVertex> quad = {{c.left, c.top, 0.5f, 1, 0, c.u0, 0.5f},
                                              {c.right, c.top, 0.5f, 1, 0, c.u1, 0.5f},
                                              {c.right, c.bottom, 0.5f, 1, 0, c.u1, 1.5f},
                                              {c.left, c.bottom, 0.5f, 1, 0, c.u0, 1.5f}};
            if (c.turned) {
                std::rotate(quad.begin(), quad.begin() + 2, quad.end());
            }
            target.state.sources.screenVertices = quad.data();
            target.state.sources.memoryVertexCount = 4;
            if (run == 0) {
                target.pipeline.DrawFan(4);
            } else {
                // The same two triangles, one at a time, as any other fan's are drawn.
                for (int t = 0; t < 2; ++t) {
                    std::vector<ScreenVertex> triangle = {quad[0], quad[size_t(t + 1)], quad[size_t(t + 2)]};
                    target.state.sources.screenVertices = triangle.data();
                    target.state.sources.memoryVertexCount = 3;
                    target.pipeline.DrawFan(3);
                }
            }
            pixels[run] = target.Pixels();
        }
        // Where they differ, the pixel's centre lies on the edge between two texels, which the triangles'
        // coordinates, stepped in chunks, reach a rounding short of or past.
        for (int y = 0; y < 61; ++y) {
            for (int x = 0; x < 97; ++x) {
                const size_t i = size_t(y) * 97 + size_t(x);
                if (pixels[0][i] == pixels[1][i]) {
                    continue;
                }
                const double u = (c.u0 + (x + 0.5 - c.left) / (c.right - c.left) * (c.u1 - c.u0)) * 16.0;
                const double v = (0.5 + (y + 0.5 - c.top) / (c.bottom - c.top)) * 16.0;
                const double fromEdge = std::min(std::fabs(u - std::round(u)), std::fabs(v - std::round(v)));
                EXPECT_LT(fromEdge, 0.01) << "pixel " << x << "," << y << " of the quad at " << c.left << "," << c.top;
            }
        }
    }
}

TEST(SoftwarePipeline, LightmapCoordinatesSpanTheLightmap) {
    // Lightmap coordinates 0 ... 1 across the screen: the left half samples a texel of 128 (the base stays as
    // it is), the right half one of 255 (the base nearly doubles, saturating).
    PipelineTarget target(8, 8, SoftRow::ModelLmap);
    target.state.stage0 = {};
    target.AddBaseLevel(4, 4, 0x80808080u);
    target.textures.push_back({0x80808080u, 0xFFFFFFFFu});
    target.state.stage1 = DescribeLevel(target.textures.back().data(), 2, 1, 8, 4);
    target.SetMesh({Mesh(-1, 1, 0.5f), Mesh(1, 1, 0.5f), Mesh(1, -1, 0.5f), Mesh(-1, -1, 0.5f)});
    const std::vector<LightmapUV> lightmapUVs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    target.state.sources.lightmapUVs = lightmapUVs.data();
    target.state.sources.lightmapUVCount = 4;
    target.DrawList({0, 1, 2, 0, 2, 3});
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(target.Pixel(3, y), 0x80808080u) << y;
        EXPECT_EQ(target.Pixel(4, y), 0xFFFFFFFFu) << y;
    }
}

TEST(SoftwarePipeline, DrawsKeepingWholeAndPlainVerticesShareAFrame) {
    // Lit draws keep their vertices without uv1, lightmapped ones keep them whole, one after another in
    // the same room: drawn in one frame they give the pixels they give each in a frame of its own.
    const std::vector<LightmapUV> lightmapUVs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto draw = [&](PipelineTarget& target, int which) {
        const bool lightmapped = which == 1;
        target.state.row = static_cast<int>(lightmapped ? SoftRow::ModelLmap : SoftRow::Model);
        const float z = 0.8f - 0.3f * float(which);
        const float right = which == 2 ? 0.0f : 1.0f;
        target.SetMesh({Mesh(-1, 1, z), Mesh(right, 1, z), Mesh(right, -1, z), Mesh(-1, -1, z)});
        target.DrawList({0, 1, 2, 0, 2, 3});
    };
    auto prepare = [&](PipelineTarget& target) {
        target.state.stage0 = {};
        target.AddBaseLevel(4, 4, 0x80808080u);
        target.textures.push_back({0x80808080u, 0xFFFFFFFFu});
        target.state.stage1 = DescribeLevel(target.textures.back().data(), 2, 1, 8, 4);
        target.state.sources.lightmapUVs = lightmapUVs.data();
        target.state.sources.lightmapUVCount = 4;
        target.state.ambient = {40, 80, 120};
    };
    PipelineTarget together(8, 8, SoftRow::Model);
    prepare(together);
    for (int which = 0; which < 3; ++which) {
        draw(together, which);
    }
    PipelineTarget apart(8, 8, SoftRow::Model);
    prepare(apart);
    for (int which = 0; which < 3; ++which) {
        draw(apart, which);
        apart.Pixels();
    }
    EXPECT_EQ(together.Pixels(), apart.Pixels());
    // The lightmapped quad shows right of the lit one in front of it.
    EXPECT_EQ(together.Pixel(4, 3), 0xFFFFFFFFu);
    EXPECT_NE(together.Pixel(3, 3), 0xFFFFFFFFu);
}

TEST(SoftwarePipeline, RegionsDrawWhereTheirMaskIsSet) {
    // The mask matrix maps clip x -1 ... 1 onto the 4-texel mask; its left two columns are set.
    SoftTarget target(8, 8);
    target.AddBaseLevel(4, 4, White);
    target.SetMask(4, 4, 0);
    for (int y = 0; y < 4; ++y) {
        target.mask[y * 4] = target.mask[y * 4 + 1] = 0xFFFF;
    }
    target.state.row = static_cast<int>(SoftRow::Region);
    target.state.worldToMaskUV = Matrix(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    std::vector<ColorVertex> ground = {
        {-1, 1, 0.5f, White}, {1, 1, 0.5f, White}, {1, -1, 0.5f, White}, {-1, -1, 0.5f, White}};
    target.state.sources.vertices16 = ground.data();
    target.state.sources.vertex16Count = 4;
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    target.pipeline.DrawTriangleList(4, indices, 6);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(target.Coverage().substr(y * 9, 9), "####....\n") << y;
    }
    EXPECT_EQ(target.Pixel(0, 0), 0xFEFEFEFEu); // white times white / 256
}

// The ground's vertices are transformed four at a time, and one by one where fewer than four remain: both
// ways must give the same vertices and codes to the bit, for every row of the ground, inside the view,
// outside it, across the near plane and at the edges of the target.
TEST(SoftwarePipeline, VerticesTransformAsOneByOneInFours) {
    struct Case {
        SoftRow row;
        bool mesh; // lit mesh vertices, else the ground's
        const char* name;
    };
    const Case cases[] = {{SoftRow::Terrain, false, "terrain"},
                          {SoftRow::TerrainLmap0, false, "lightmapped terrain"},
                          {SoftRow::TerrainLmap1, false, "terrain's lightmap pass"},
                          {SoftRow::Region, false, "region"},
                          {SoftRow::Model, true, "lit model"},
                          {SoftRow::Text, true, "text"}};
    std::mt19937 random(11);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    std::vector<ColorVertex> ground;
    std::vector<MeshVertex> mesh;
    for (int i = 0; i < 4 * 40 + 3; ++i) {
        ground.push_back({uniform(-30, 30), uniform(-2, 8), uniform(-30, 30),
                          std::uniform_int_distribution<std::uint32_t>()(random)});
        mesh.push_back({uniform(-30, 30), uniform(-2, 8), uniform(-30, 30), uniform(-2, 2), uniform(-2, 2),
                        uniform(-2, 2), uniform(-3, 3), uniform(-3, 3)});
    }
    ground.push_back({0, 0, 0, White}); // on the eye, w = 0
    // Normals too short to scale, of no length, not a number and facing the light head-on (lit past 255),
    // each in a lane of its own.
    mesh[8].nx = 1e-7f;
    mesh[8].ny = mesh[8].nz = 0.0f;
    mesh[13].nx = mesh[13].ny = mesh[13].nz = 0.0f;
    mesh[18].ny = std::nanf("");
    mesh[23] = Mesh(1, 2, 3, {0, 0, 1});
    mesh.push_back(Mesh(0, 0, 0)); // on the eye, w = 0
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftTarget target(64, 48);
        target.AddBaseLevel(4, 4, White);
        target.SetLightmap(4, 4, White);
        target.SetMask(4, 4, 0xFFFF);
        target.state.row = static_cast<int>(c.row);
        // A view down onto the ground from above, w growing with the distance.
        target.state.worldViewProj = Matrix(0.05f, 0.001f, 0.002f, 0.003f, 0.01f, 0.02f, 0.5f, 0.6f, 0.003f, 0.07f,
                                            -0.01f, 0.02f, 0.1f, -0.2f, 0.3f, 1.0f);
        target.state.worldView =
            Matrix(0.8f, 0.1f, -0.6f, 0, 0.05f, 0.99f, 0.1f, 0, 0.6f, -0.1f, 0.8f, 0, 3, -2, 40, 1);
        target.state.lightDir = Vec3(0.3f, 0.5f, 0.8f);
        target.state.ambient = {20, 35, 50};
        target.state.diffuse = {1.5f, 0.7f, 0.6f};
        target.state.materialColour[0] = 250.0f;
        target.state.materialColour[1] = 200.0f;
        target.state.materialColour[2] = 230.0f;
        target.state.materialColour[3] = 128.0f;
        target.state.worldToDetailUV = Matrix(0.25f, 0, 0, 0, 0, 0, 0.1f, 0, 0, 0.25f, 0, 0, 0.5f, 0.5f, 0, 1);
        target.state.worldToLMapUV = Matrix(0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0.01f, 0, 0, 0.5f, 0.5f, 0, 1);
        target.state.worldToUV = Matrix(0.125f, 0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.125f, 0, 0, 0.25f, 0, 0, 1);
        target.state.worldToMaskUV = Matrix(0.03f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0.03f, 0, 0, 0.5f, 0.5f, 0, 1);
        const std::size_t count = c.mesh ? mesh.size() : ground.size();
        auto setSources = [&](std::size_t from, std::size_t n) {
            target.state.sources.vertices16 = c.mesh ? nullptr : &ground[from];
            target.state.sources.vertex16Count = c.mesh ? 0 : static_cast<int>(n);
            target.state.sources.meshVertices = c.mesh ? &mesh[from] : nullptr;
            target.state.sources.meshVertexCount = c.mesh ? static_cast<int>(n) : 0;
        };
        setSources(0, count);
        // A triangle of the first and the last vertex: the draw transforms every vertex between them.
        const std::uint16_t indices[] = {0, 1, static_cast<std::uint16_t>(count - 1)};
        target.pipeline.DrawTriangleList(static_cast<int>(count), indices, 3);
        std::vector<ClipVertex> together;
        for (std::size_t i = 0; i < count; ++i) {
            together.push_back(Cached(target.state, int(i)));
        }
        const std::vector<std::uint8_t> codes(target.codes.begin(), target.codes.begin() + count);
        for (std::size_t i = 0; i < count; ++i) {
            setSources(i, 1);
            const std::uint16_t alone[] = {0, 0, 0};
            target.pipeline.DrawTriangleList(1, alone, 3);
            const ClipVertex alone0 = Cached(target.state, 0);
            EXPECT_EQ(std::memcmp(&alone0, &together[i], sizeof(ClipVertex)), 0) << "vertex " << i;
            EXPECT_EQ(target.codes[0], codes[i]) << "vertex " << i;
        }
        EXPECT_NE(std::count(codes.begin(), codes.end(), 0), 0);
        EXPECT_NE(std::count_if(codes.begin(), codes.end(), [](std::uint8_t code) { return code & ClipBitNear; }), 0);
        if (c.mesh) {
            // The lanes met every way of lighting: facing away, lit and lit past the most.
            EXPECT_NE(
                std::count_if(together.begin(), together.end(), [&](const ClipVertex& v) { return v.c1 == 35.0f; }), 0);
            EXPECT_NE(
                std::count_if(together.begin(), together.end(), [](const ClipVertex& v) { return v.c0 == 255.0f; }), 0);
            EXPECT_NE(std::count_if(together.begin(), together.end(),
                                    [](const ClipVertex& v) { return v.c1 > 35.0f && v.c1 < 255.0f; }),
                      0);
        }
    }
}

ColorVertex LineVertex(float x, float y, std::uint32_t colour) { return {x, y, 0.5f, colour}; }

TEST(SoftwarePipeline, LinesTakeLineVerticesAndClipToTheScreen) {
    SoftTarget target(8, 8);
    target.state.row = static_cast<int>(SoftRow::Model); // lines ignore the current row
    // Clip y 0.75 is screen row 1; x -0.75 ... 0.25 is pixel 1 ... 5. A third vertex makes no line.
    const ColorVertex list[] = {LineVertex(-0.75f, 0.75f, 0xFF808080), LineVertex(0.25f, 0.75f, 0xFF808080),
                                LineVertex(0.75f, -0.75f, 0xFFFFFFFF)};
    target.pipeline.DrawLineList(list, 3);
    EXPECT_EQ(target.Coverage(), "........\n"
                                 ".####...\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n");
    EXPECT_EQ(target.Pixel(1, 1), 0xFF808080u);

    // A strip of the same three vertices draws both segments, the second from (5, 1) towards (7, 7).
    target.Clear();
    target.pipeline.DrawLineStrip(list, 3);
    EXPECT_EQ(target.Pixel(5, 1), 0xFF808080u);
    EXPECT_NE(target.Coverage().substr(6 * 9, 9).find('#'), std::string::npos);
    EXPECT_EQ(target.Pixel(7, 7), SoftTarget::Background); // its last pixel is left out

    // Crossing the right edge: clipped at x = w, its end held to the last column and left out.
    target.Clear();
    const ColorVertex across[] = {LineVertex(0.0f, -0.25f, White), LineVertex(3.0f, -0.25f, White)};
    target.pipeline.DrawLineList(across, 2);
    EXPECT_EQ(target.Coverage().substr(5 * 9, 9), "....###.\n");
}

} // namespace
