// Where lightmap texels go: chart sizes, first-fit packing and shrinking, meshes that move to a new sheet,
// solid charts that share one block, charts that fit nowhere, and the scan conversion that keeps every
// texel inside its chart.
#include "support/LightmapTestSupport.h"

#include "render/LightmapBuilderLocal.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace lightmaptest;

namespace {

class LightmapPackingTest : public RenderTest {
protected:
    // The sheets go before the texture library does.
    void TearDown() override {
        builder.reset();
        RenderTest::TearDown();
    }
    // A build at quality 1 (4-unit texels) under an afternoon sun over the pieces.
    bool Build(const std::vector<Piece>& pieces, std::vector<LightSource> lights = {}) {
        LightmapSetup setup;
        setup.shadowQuality = 1;
        setup.sunDirection = Vec3(0.3f, -0.9f, 0.3f);
        setup.sunDirection.Normalize();
        setup.ambient = Vec3(0.3f, 0.3f, 0.3f);
        setup.sunColor = Vec3(0.7f, 0.6f, 0.5f);
        setup.sceneBounds = BoundingBox(Vec3(-3000, -10, -3000), Vec3(3000, 100, 3000));
        setup.lights = std::move(lights);
        builder = std::make_unique<LightmapBuilder>(setup, progress);
        return builder->Build(VisitPieces(*builder, pieces));
    }
    // The texel of the sheet where a lightmap coordinate points.
    static std::pair<int32_t, int32_t> TexelAt(const LightmapUV& uv) {
        return {int32_t(std::floor(uv.u * 512)), int32_t(std::floor(uv.v * 512))};
    }

    FakeProgress progress;
    std::unique_ptr<LightmapBuilder> builder;
};

TEST(LightmapChart, SizeFromTheLongestEdgeWithGutterAndCap) {
    // A quad of side s with uv 0..1: s / texel size texels (halves away from zero) plus the gutter.
    struct SizeCase {
        float side;
        float texelSize;
        int32_t expected;
    };
    const SizeCase cases[] = {
        {16, 4, 4 + 2}, {10, 4, 3 + 2}, // 2.5 rounds away from zero
        {9, 4, 2 + 2},  {1, 4, 1 + 2},  // at least one texel
        {2016, 4, 504}, {5000, 1, 504}, // at most 504 with the gutter
    };
    for (const SizeCase& c : cases) {
        auto quad = Quads({Vec3(0, 0, 0)}, c.side);
        const LightmapChart chart =
            SetupChart(*quad->GetCharts(), 0, quad->GetVertices(), quad->GetIndices(), Matrix::Identity(), c.texelSize);
        EXPECT_EQ(chart.width, c.expected) << c.side;
        EXPECT_EQ(chart.height, c.expected) << c.side;
        EXPECT_EQ(chart.vertexCount, 4);
        EXPECT_EQ(chart.triangleCount, 2);
    }
    // A chart whose longest edge has no uv length: no density, 1 texel and the gutter.
    std::vector<MeshVertex> flat{Vertex({0, 0, 0}, {0, 1, 0}, 0.5f, 0.5f), Vertex({30, 0, 0}, {0, 1, 0}, 0.5f, 0.5f),
                                 Vertex({0, 0, 30}, {0, 1, 0}, 0.5f, 0.5f)};
    const std::vector<uint16_t> triangle{0, 1, 2};
    const LightmapChart chart = SetupChart({MeshChart{}}, 0, flat, triangle, Matrix::Identity(), 4);
    EXPECT_EQ(chart.texelsPerUv, 0.0f);
    EXPECT_EQ(chart.width, 3);
    EXPECT_EQ(chart.height, 3);
}

TEST(LightmapAtlasTest, FirstFitRowByRowAndShrinkingToTheFallback) {
    LightmapAtlas atlas;
    Rect r;
    ASSERT_TRUE(atlas.AllocateRect(200, 200, r));
    EXPECT_EQ(r, (Rect{0, 0, 200, 200}));
    ASSERT_TRUE(atlas.AllocateRect(200, 100, r));
    EXPECT_EQ(r, (Rect{200, 0, 400, 100}));
    // x runs to 511 - w only: a third 200-wide block starts the next free row.
    ASSERT_TRUE(atlas.AllocateRect(200, 50, r));
    EXPECT_EQ(r, (Rect{200, 100, 400, 150}));
    ASSERT_TRUE(atlas.AllocateRect(111, 30, r));
    EXPECT_EQ(r, (Rect{400, 0, 511, 30}));
    EXPECT_FALSE(atlas.AllocateRect(112, 300, r) && r.right > 511);
    EXPECT_NE(atlas.GetOccupancy(0, 0), 0);
    EXPECT_EQ(atlas.GetOccupancy(511, 0), 0) << "the last column is never handed out";

    // Without shrink a block that does not fit fails; with shrink it is halved until it fits.
    LightmapAtlas full;
    ASSERT_TRUE(full.AllocateRect(500, 500, r));
    EXPECT_FALSE(full.AllocateRectShrinking(40, 40, false, r));
    ASSERT_TRUE(full.AllocateRectShrinking(40, 40, true, r)); // 40 and 20 fit nowhere; 10 fits beside
    EXPECT_EQ(r, (Rect{500, 0, 510, 10}));
    // Once even 3 x 3 fits nowhere: the rectangle (0, 0, 1, 1), and nothing is allocated.
    while (full.AllocateRect(3, 3, r)) {
    }
    std::vector<uint8_t> before;
    for (int32_t y = 0; y < 512; ++y) {
        for (int32_t x = 0; x < 512; ++x) {
            before.push_back(full.GetOccupancy(x, y));
        }
    }
    EXPECT_FALSE(full.AllocateRectShrinking(40, 40, true, r));
    EXPECT_EQ(r, (Rect{0, 0, 1, 1}));
    std::vector<uint8_t> after;
    for (int32_t y = 0; y < 512; ++y) {
        for (int32_t x = 0; x < 512; ++x) {
            after.push_back(full.GetOccupancy(x, y));
        }
    }
    EXPECT_EQ(before, after);
}

// The atlas finds the block the plain row-by-row scan finds, on sheets that charts of random sizes fill up,
// some of them freed again as solid charts free theirs, down to the sizes that no longer fit anywhere.
TEST(LightmapAtlasTest, FirstFitIsThePlainScansOnRandomCharts) {
    // A search remembers where it found its size last; a rectangle freed below that makes room for the
    // size in the rows just above it. A narrow block keeps a full-width band out of the top rows, so the
    // band lies below them, and a 5 x 5 search finds room only below the band; once the band is freed,
    // the 5 x 5 fits at the very top beside the narrow block.
    {
        LightmapAtlas atlas;
        Rect narrow, band, r;
        ASSERT_TRUE(atlas.AllocateRect(3, 4, narrow));
        ASSERT_TRUE(atlas.AllocateRect(511, 10, band));
        ASSERT_EQ(band.top, 4);
        ASSERT_TRUE(atlas.AllocateRect(5, 5, r));
        EXPECT_EQ(r, (Rect{0, 14, 5, 19}));
        atlas.FreeRect(band);
        int32_t plainX = -1, plainY = -1;
        ASSERT_TRUE(FirstFitByScan(atlas.GetOccupancyMap(), 5, 5, plainX, plainY));
        ASSERT_TRUE(atlas.AllocateRect(5, 5, r));
        EXPECT_EQ(r, (Rect{plainX, plainY, plainX + 5, plainY + 5}));
        EXPECT_EQ(r, (Rect{3, 0, 8, 5}));
    }

    std::mt19937 random(7);
    for (int32_t sheet = 0; sheet < 8; ++sheet) {
        LightmapAtlas atlas;
        std::vector<Rect> placed;
        int32_t failures = 0;
        while (failures < 25) {
            // Mostly small charts, some long and thin ones, now and then a large one, and the edges of the
            // sizes a sheet takes.
            int32_t w = 3 + int32_t(random() % 12);
            int32_t h = 3 + int32_t(random() % 12);
            switch (random() % 16) {
            case 0:
                w = 3 + int32_t(random() % 200);
                break;
            case 1:
                h = 3 + int32_t(random() % 200);
                break;
            case 2:
                w = 20 + int32_t(random() % 300);
                h = 20 + int32_t(random() % 300);
                break;
            case 3:
                w = int32_t(random() % 2) == 0 ? 1 : 511;
                h = 1 + int32_t(random() % (sheet % 2 == 0 ? 511 : 8));
                break;
            case 4:
                w = int32_t(random() % 3) * 256; // 0 and 512 never fit
                break;
            default:
                break;
            }
            int32_t plainX = -1, plainY = -1, x = -1, y = -1;
            const bool plain = FirstFitByScan(atlas.GetOccupancyMap(), w, h, plainX, plainY);
            ASSERT_EQ(atlas.FindFirstFit(w, h, x, y), plain) << w << " x " << h << " on sheet " << sheet;
            Rect r;
            ASSERT_EQ(atlas.AllocateRect(w, h, r), plain);
            if (!plain) {
                ++failures;
                continue;
            }
            ASSERT_EQ(std::make_pair(x, y), std::make_pair(plainX, plainY)) << w << " x " << h;
            ASSERT_EQ(r, (Rect{x, y, x + w, y + h}));
            placed.push_back(r);
            if (random() % 3 == 0) {
                const size_t which = random() % placed.size();
                atlas.FreeRect(placed[which]);
                placed.erase(placed.begin() + std::ptrdiff_t(which));
            }
        }
        EXPECT_GT(placed.size(), 20u);
    }
}

TEST_F(LightmapPackingTest, AMeshThatOverflowsMovesEveryChartToANewSheet) {
    // The first mesh fills most of the sheet; the second's small first chart would fit beside it, its
    // large second chart would not, so both go to a new sheet, the first at the top-left corner.
    auto big = Quads({Vec3(0, 0, 0)}, 1600, 0.5f);
    auto second = Quads({Vec3(3000, 0, 0), Vec3(3000, 0, 2000)}, 12 /* small */, 0.5f);
    auto large = Quads({Vec3(-2000, 0, 0)}, 1000, 0.5f);
    // One mesh with a small chart and a large one.
    std::vector<MeshVertex> vertices = second->GetVertices();
    std::vector<uint16_t> indices = second->GetIndices();
    indices.resize(6);
    vertices.resize(4);
    for (const MeshVertex& v : large->GetVertices()) {
        vertices.push_back(v);
    }
    for (uint16_t i : large->GetIndices()) {
        indices.push_back(uint16_t(i + 4));
    }
    Mesh both(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()), Material(), false);
    ASSERT_EQ(both.GetCharts()->size(), 2u);
    std::vector<Piece> pieces{{big.get(), Matrix::Identity(), false, true}, {&both, Matrix::Identity(), false, true}};
    ASSERT_TRUE(Build(pieces));
    ASSERT_EQ(builder->GetSheets().size(), 2u);
    EXPECT_EQ(big->material.lightmapTexture.Get(), builder->GetSheets()[0].Get());
    EXPECT_EQ(both.material.lightmapTexture.Get(), builder->GetSheets()[1].Get());
    const std::vector<LightmapUV> uvs = LightmapUVsOf(both);
    // The small chart's corner texel lies just inside its gutter at the sheet's corner.
    const auto [x, y] = TexelAt(uvs[0]);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

TEST_F(LightmapPackingTest, ChartsShrinkOnlyAfterTheMeshMovedToANewSheet) {
    // Two charts of 504 texels: the second does not fit beside the first. It is not shrunk on the first
    // sheet: the mesh moves; on the new sheet it no longer moves but shrinks, halving down to 7 x 7 in the
    // 7-texel strip beside the first chart.
    auto two = Quads({Vec3(0, 0, 0), Vec3(5000, 0, 0)}, 2100, 0.5f);
    std::vector<Piece> pieces{{two.get(), Matrix::Identity(), false, true}};
    ASSERT_TRUE(Build(pieces));
    ASSERT_EQ(builder->GetSheets().size(), 2u);
    EXPECT_EQ(two->material.lightmapTexture.Get(), builder->GetSheets()[1].Get());
    const std::vector<LightmapUV> uvs = LightmapUVsOf(*two);
    // The second quad's uv run over the inner 5 texels of a 7 x 7 block at (504, 0).
    EXPECT_NEAR(uvs[4].u * 512, 505.0f, 1e-3f);
    EXPECT_NEAR(uvs[4].v * 512, 1.0f, 1e-3f);
    EXPECT_NEAR(uvs[6].u * 512, 510.0f, 1e-3f);
    EXPECT_NEAR(uvs[6].v * 512, 6.0f, 1e-3f);
    // The first sheet was left as new.
    const std::vector<uint32_t> first = TexelsOf(builder->GetSheets()[0].Get());
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](uint32_t t) { return t == LightmapBuilder::UnsetTexel; }));
}

TEST_F(LightmapPackingTest, SolidChartsShareABlockAndTheListStartsAgainOnANewSheet) {
    // Level quads facing up under an open sky light every texel alike: each collapses into one 3 x 3 block
    // per colour, shared by every chart of that colour on the sheet.
    auto a = Quads({Vec3(0, 0, 0), Vec3(100, 0, 0)}, 40);
    auto b = Quads({Vec3(200, 0, 0)}, 60);
    // Then a mesh too large for what is left moves to a new sheet, and the next solid chart gets a block there.
    auto filler = Quads({Vec3(-1000, 0, 0)}, 1800, 0.5f);
    auto filler2 = Quads({Vec3(-1000, 0, 2000)}, 1800, 0.5f);
    auto c = Quads({Vec3(300, 0, 0)}, 40);
    std::vector<Piece> pieces{{a.get(), Matrix::Identity(), false, true},
                              {b.get(), Matrix::Identity(), false, true},
                              {filler.get(), Matrix::Identity(), false, true},
                              {filler2.get(), Matrix::Identity(), false, true},
                              {c.get(), Matrix::Identity(), false, true}};
    ASSERT_TRUE(Build(pieces));
    ASSERT_EQ(builder->GetSheets().size(), 2u);
    const std::vector<LightmapUV> ua = LightmapUVsOf(*a);
    const std::vector<LightmapUV> ub = LightmapUVsOf(*b);
    const std::vector<LightmapUV> uc = LightmapUVsOf(*c);
    // Every corner of a solid chart addresses its block's centre texel, the low corner at its left edge.
    EXPECT_EQ(TexelAt(ua[0]), TexelAt(ua[4]));
    EXPECT_EQ(TexelAt(ua[0]), TexelAt(ub[0]));
    EXPECT_NEAR(ua[2].u * 512 - ua[0].u * 512, 1.0f, 1e-4f) << "the whole uv range spans one texel";
    const auto [x, y] = TexelAt(ua[0]);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    const std::vector<uint32_t> sheet = TexelsOf(builder->GetSheets()[0].Get());
    const uint32_t colour = sheet[size_t(y) * 512 + size_t(x)];
    EXPECT_EQ(colour >> 24, 0xFFu);
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            EXPECT_EQ(sheet[size_t(y + dy) * 512 + size_t(x + dx)], colour);
        }
    }
    // On the new sheet c does not find the first sheet's block: it gets a block of its own there.
    EXPECT_EQ(c->material.lightmapTexture.Get(), builder->GetSheets()[1].Get());
    const std::vector<uint32_t> next = TexelsOf(builder->GetSheets()[1].Get());
    const auto [cx, cy] = TexelAt(uc[0]);
    EXPECT_EQ(next[size_t(cy) * 512 + size_t(cx)], colour);
    EXPECT_NE(std::make_pair(cx, cy), std::make_pair(1, 1)) << "the fillers' charts lie at the corner";
}

TEST_F(LightmapPackingTest, AChartWhereNothingWasLitBecomesABlockOfTheUnsetKey) {
    Mesh empty;
    ASSERT_TRUE(empty.Create(3, 0, Material()));
    {
        BufferLock lock(empty.GetVertexBuffer());
        MeshVertex* v = lock.As<MeshVertex>();
        v[0] = Vertex({0, 0, 0}, {0, 1, 0}, 0, 0);
        v[1] = Vertex({10, 0, 0}, {0, 1, 0}, 1, 0);
        v[2] = Vertex({0, 0, 10}, {0, 1, 0}, 0, 1);
    }
    empty.SetSingleChart(false, false);
    std::vector<Piece> pieces{{&empty, Matrix::Identity(), false, true}};
    ASSERT_TRUE(Build(pieces));
    const std::vector<uint32_t> sheet = TexelsOf(builder->GetSheets()[0].Get());
    const auto [x, y] = TexelAt(LightmapUVsOf(empty)[0]);
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            EXPECT_EQ(sheet[size_t(y + dy) * 512 + size_t(x + dx)], 0x007F7F7Fu);
        }
    }
    EXPECT_EQ(builder->GetCounts().litTriangles, 0);
}

// Regression: a chart that fits nowhere keeps (0, 0, 1, 1) as its target but is neither lit nor freed, so
// it writes no texel (none at (-1, -1)) and frees no part of the chart that lies at the sheet's corner.
TEST_F(LightmapPackingTest, AChartThatFitsNowhereWritesNothingAndFreesNothing) {
    // A tilted 504-texel chart at the corner; a second large chart moves the mesh to a new sheet and then
    // shrinks into the 7-texel strips beside it, and 7 x 7 charts fill the rest of both strips (73 down
    // the right, 72 along the bottom); the last chart fits nowhere, not even as 3 x 3.
    std::vector<Vec3> centres{Vec3(0, 0, 0), Vec3(5000, 0, 0)};
    for (int32_t i = 0; i < 73 + 72 - 1; ++i) {
        centres.push_back(Vec3(3000 + float(i % 12) * 40, 0, 3000 + float(i / 12) * 40));
    }
    // The small ones are 20 units: 5 texels and the gutter.
    auto makeMesh = [&](bool withStray) {
        std::vector<MeshVertex> vertices;
        std::vector<uint16_t> indices;
        auto add = [&](const Vec3& c, float side, float tilt) {
            auto one = Quads({c}, side, tilt);
            const uint16_t base = uint16_t(vertices.size());
            for (const MeshVertex& v : one->GetVertices()) {
                vertices.push_back(v);
            }
            for (uint16_t i : one->GetIndices()) {
                indices.push_back(uint16_t(i + base));
            }
        };
        add(centres[0], 2100, 0.5f);
        add(centres[1], 2100, 0.5f);
        for (size_t i = 2; i < centres.size(); ++i) {
            add(centres[i], 20, 0.0f);
        }
        if (withStray) {
            add(Vec3(-3000, 0, -3000), 20, 0.9f);
        }
        return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()),
                                      int32_t(indices.size()), Material(), false);
    };
    auto without = makeMesh(false);
    {
        std::vector<Piece> pieces{{without.get(), Matrix::Identity(), false, true}};
        ASSERT_TRUE(Build(pieces));
    }
    const std::vector<uint32_t> expected = TexelsOf(builder->GetSheets().back().Get());
    const int64_t litWithout = builder->GetCounts().litTriangles;

    auto with = makeMesh(true);
    std::vector<Piece> pieces{{with.get(), Matrix::Identity(), false, true}};
    ASSERT_TRUE(Build(pieces));
    EXPECT_EQ(TexelsOf(builder->GetSheets().back().Get()), expected);
    EXPECT_EQ(builder->GetCounts().litTriangles, litWithout) << "the stray chart is not lit";
    // Its lightmap coordinates still point at (0, 0, 1, 1)'s inside.
    const std::vector<LightmapUV> uvs = LightmapUVsOf(*with);
    const LightmapUV& stray = uvs[size_t(with->GetVertexCount() - 4)];
    EXPECT_NEAR(stray.u * 512, 1.0f, 1e-3f);
    EXPECT_NEAR(stray.v * 512, 1.0f, 1e-3f);
}

// ---- Scan conversion ----

struct Plotted {
    int32_t x;
    int32_t y;
    Vec3 position;
};

std::vector<Plotted> Scan(const LitVertex& a, const LitVertex& b, const LitVertex& c, const Rect& clip) {
    std::vector<Plotted> out;
    LightTriangle(a, b, c, clip, [&](int32_t x, int32_t y, const Vec3& p, const Vec3&) { out.push_back({x, y, p}); });
    return out;
}

LitVertex At(float x, float y, const Vec3& position = Vec3(0, 0, 0)) {
    LitVertex v;
    v.position = position;
    v.normal = Vec3(0, 1, 0);
    v.x = x;
    v.y = y;
    return v;
}

TEST(LightmapScan, ATriangleThatReachesNoRowCentreLightsOneTexelAtItsFirstCorner) {
    const Rect clip{1, 1, 20, 20};
    // Rows 2.6 to 2.9 hold no centre (2.5 and 3.5 lie outside).
    const std::vector<Plotted> one = Scan(At(5.7f, 2.6f, Vec3(1, 2, 3)), At(9, 2.9f), At(4, 2.8f), clip);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 5);
    EXPECT_EQ(one[0].y, 2);
    EXPECT_EQ(one[0].position, Vec3(1, 2, 3));
    // Outside the clip rectangle the corner is moved into it (right and bottom exclusive).
    const std::vector<Plotted> clamped = Scan(At(30.2f, 0.6f), At(31, 0.9f), At(30, 0.8f), clip);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0].x, 19);
    EXPECT_EQ(clamped[0].y, 1);
}

TEST(LightmapScan, ASpanThatReachesNoTexelCentreLightsTheTwoTexelsBesideIt) {
    // x from 3.6 to 3.9 on every row: no centre (3.5, 4.5) inside, so the exchanged bounds light 3 and 4.
    const Rect clip{1, 1, 20, 20};
    const std::vector<Plotted> texels = Scan(At(3.6f, 2), At(3.9f, 2), At(3.75f, 6), clip);
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const Plotted& p : texels) {
        seen.insert({p.x, p.y});
    }
    for (int32_t row = 2; row <= 5; ++row) {
        EXPECT_TRUE(seen.count({3, row}) && seen.count({4, row})) << "row " << row;
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(LightmapScan, CoversTheCentresInsideAndInterpolatesPositions) {
    // A right triangle with the centres (x + 0.5, y + 0.5) below its hypotenuse. Wound the other way, its
    // spans come with their bounds exchanged, which takes in the texel beside each end of every row.
    const Rect clip{0, 0, 64, 64};
    const LitVertex a = At(2, 2, Vec3(2, 0, 2));
    const LitVertex b = At(12, 2, Vec3(12, 0, 2));
    const LitVertex c = At(2, 12, Vec3(2, 0, 12));
    for (const bool reversed : {false, true}) {
        const std::vector<Plotted> texels = reversed ? Scan(a, c, b, clip) : Scan(a, b, c, clip);
        const float grow = reversed ? 1.0f : 0.0f;
        std::set<std::pair<int32_t, int32_t>> seen;
        for (const Plotted& p : texels) {
            seen.insert({p.x, p.y});
            EXPECT_NEAR(p.position.x, float(p.x) + 0.5f, 1e-3f);
            EXPECT_NEAR(p.position.z, float(p.y) + 0.5f, 1e-3f);
        }
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const float cx = float(x) + 0.5f;
                const float cy = float(y) + 0.5f;
                const bool inside = cx > 2.01f && cy > 2.01f && cx + cy < 13.99f;
                const bool outside = cx < 1.99f - grow || cy < 1.99f || cx + cy > 14.01f + grow;
                if (inside) {
                    EXPECT_TRUE(seen.count({x, y})) << x << " " << y << (reversed ? " reversed" : "");
                }
                if (outside) {
                    EXPECT_FALSE(seen.count({x, y})) << x << " " << y << (reversed ? " reversed" : "");
                }
            }
        }
    }
}

TEST(LightmapScan, NoTexelLandsOutsideTheInnerRectangleOfASentinelSheet) {
    // Random triangles of every shape with their corners inside charts' inner rectangles, on a sheet of a
    // sentinel colour: every texel written lies inside the inner rectangle of its own chart.
    constexpr uint32_t Sentinel = 0x12345678;
    std::vector<uint32_t> sheet(512 * 512, Sentinel);
    std::mt19937 random(3);
    const Rect charts[] = {{0, 0, 7, 7}, {7, 0, 40, 5}, {40, 0, 43, 3}, {0, 7, 300, 310}, {300, 7, 304, 411}};
    for (const Rect& chart : charts) {
        const Rect inner{chart.left + 1, chart.top + 1, chart.right - 1, chart.bottom - 1};
        std::uniform_real_distribution<float> xs(float(inner.left), float(inner.right));
        std::uniform_real_distribution<float> ys(float(inner.top), float(inner.bottom));
        std::uniform_int_distribution<int> shape(0, 4);
        for (int i = 0; i < 3000; ++i) {
            LitVertex v[3];
            for (LitVertex& corner : v) {
                corner = At(xs(random), ys(random));
            }
            switch (shape(random)) {
            case 0: // slivers along a row
                v[1].y = v[0].y + 1e-4f;
                v[2].y = v[0].y;
                break;
            case 1: // a corner on the rectangle's far edges
                v[1].x = float(inner.right);
                v[2].y = float(inner.bottom);
                break;
            case 2: // degenerate: all on one point
                v[1] = v[0];
                v[2] = v[0];
                break;
            default:
                break;
            }
            LightTriangle(v[0], v[1], v[2], inner, [&](int32_t x, int32_t y, const Vec3&, const Vec3&) {
                ASSERT_TRUE(x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom) << x << " " << y;
                sheet[size_t(y) * 512 + size_t(x)] = 0xFF000000u | uint32_t(i);
            });
        }
    }
    for (int32_t y = 0; y < 512; ++y) {
        for (int32_t x = 0; x < 512; ++x) {
            bool inInner = false;
            for (const Rect& chart : charts) {
                inInner = inInner || (x > chart.left && x < chart.right - 1 && y > chart.top && y < chart.bottom - 1);
            }
            if (!inInner) {
                ASSERT_EQ(sheet[size_t(y) * 512 + size_t(x)], Sentinel) << x << " " << y;
            }
        }
    }
    // Corners that are not numbers light nothing.
    EXPECT_TRUE(Scan(At(std::nanf(""), 2), At(3, 3), At(4, 2), {0, 0, 10, 10}).empty());
}

} // namespace
