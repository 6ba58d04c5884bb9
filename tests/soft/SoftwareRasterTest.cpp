// Pixel-exact tests of the triangle rasteriser, its span fillers and its lines on small targets.
#include "render/soft/SoftwareRaster.h"

#include "render/soft/SoftRasterLocal.h"
#include "soft/SoftTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;

struct Point {
    float x, y;
};

double Cross(Point o, Point a, Point b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(b.x) - o.x) * (double(a.y) - o.y);
}

// Draws one triangle with the copy filler in front-facing order, whatever order it was listed in.
void DrawFlat(SoftTarget& target, Point a, Point b, Point c) {
    if (Cross(a, b, c) < 0) {
        std::swap(b, c);
    }
    const ClipVertex va = Projected(a.x, a.y), vb = Projected(b.x, b.y), vc = Projected(c.x, c.y);
    target.raster.DrawTriangle(&va, &vb, &vc);
}

struct CopyTarget : SoftTarget {
    CopyTarget(int width, int height) : SoftTarget(width, height) {
        AddBaseLevel(4, 4, White);
        raster.SelectFiller(static_cast<int>(SoftRow::Skybox));
    }
};

// A mesh of triangles and the convex outline of the area they cover together.
struct MeshCase {
    const char* name;
    std::vector<std::array<Point, 3>> triangles;
    std::vector<Point> outline;
};

class SharedEdges : public testing::TestWithParam<MeshCase> {};

TEST_P(SharedEdges, CoverEveryInsidePixelExactlyOnce) {
    const MeshCase& mesh = GetParam();
    CopyTarget target(8, 8);
    std::vector<int> counts(64, 0);
    for (const auto& t : mesh.triangles) {
        target.Clear();
        DrawFlat(target, t[0], t[1], t[2]);
        for (int i = 0; i < 64; ++i) {
            counts[i] += target.Pixels()[i] == White ? 1 : 0;
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Point centre{x + 0.5f, y + 0.5f};
            bool inside = true;
            for (std::size_t i = 0; i < mesh.outline.size(); ++i) {
                inside = inside && Cross(mesh.outline[i], mesh.outline[(i + 1) % mesh.outline.size()], centre) > 0;
            }
            const int count = counts[y * 8 + x];
            EXPECT_LE(count, 1) << "pixel " << x << "," << y << " drawn twice";
            if (inside) {
                EXPECT_EQ(count, 1) << "gap at pixel " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, SharedEdges,
                         testing::Values(MeshCase{"SquareOnPixelCorners",
                                                  {{{{1, 1}, {7, 1}, {7, 7}}}, {{{1, 1}, {7, 7}, {1, 7}}}},
                                                  {{1, 1}, {7, 1}, {7, 7}, {1, 7}}},
                                         MeshCase{"SquareOnPixelCentres",
                                                  {{{{0.5f, 0.5f}, {6.5f, 0.5f}, {0.5f, 6.5f}}},
                                                   {{{6.5f, 0.5f}, {6.5f, 6.5f}, {0.5f, 6.5f}}}},
                                                  {{0.5f, 0.5f}, {6.5f, 0.5f}, {6.5f, 6.5f}, {0.5f, 6.5f}}},
                                         MeshCase{"GridThroughPixelCentres",
                                                  {{{{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 3.5f}}},
                                                   {{{0.5f, 0.5f}, {3.5f, 3.5f}, {0.5f, 3.5f}}},
                                                   {{{3.5f, 0.5f}, {7.5f, 0.5f}, {3.5f, 3.5f}}},
                                                   {{{7.5f, 0.5f}, {7.5f, 3.5f}, {3.5f, 3.5f}}},
                                                   {{{0.5f, 3.5f}, {3.5f, 3.5f}, {0.5f, 7.5f}}},
                                                   {{{3.5f, 3.5f}, {3.5f, 7.5f}, {0.5f, 7.5f}}},
                                                   {{{3.5f, 3.5f}, {7.5f, 3.5f}, {7.5f, 7.5f}}},
                                                   {{{3.5f, 3.5f}, {7.5f, 7.5f}, {3.5f, 7.5f}}}},
                                                  {{0.5f, 0.5f}, {7.5f, 0.5f}, {7.5f, 7.5f}, {0.5f, 7.5f}}},
                                         MeshCase{"FanAroundInteriorPoint",
                                                  {{{{4.3f, 3.7f}, {1.2f, 0.9f}, {4.1f, 0.3f}}},
                                                   {{{4.3f, 3.7f}, {4.1f, 0.3f}, {7.3f, 1.4f}}},
                                                   {{{4.3f, 3.7f}, {7.3f, 1.4f}, {7.8f, 4.2f}}},
                                                   {{{4.3f, 3.7f}, {7.8f, 4.2f}, {6.6f, 7.1f}}},
                                                   {{{4.3f, 3.7f}, {6.6f, 7.1f}, {3.9f, 7.6f}}},
                                                   {{{4.3f, 3.7f}, {3.9f, 7.6f}, {0.8f, 6.2f}}},
                                                   {{{4.3f, 3.7f}, {0.8f, 6.2f}, {0.4f, 3.3f}}},
                                                   {{{4.3f, 3.7f}, {0.4f, 3.3f}, {1.2f, 0.9f}}}},
                                                  {{1.2f, 0.9f},
                                                   {4.1f, 0.3f},
                                                   {7.3f, 1.4f},
                                                   {7.8f, 4.2f},
                                                   {6.6f, 7.1f},
                                                   {3.9f, 7.6f},
                                                   {0.8f, 6.2f},
                                                   {0.4f, 3.3f}}},
                                         MeshCase{"StripOfSlivers",
                                                  {{{{0.5f, 0.5f}, {2.25f, 0.5f}, {0.5f, 7.5f}}},
                                                   {{{2.25f, 0.5f}, {3.0f, 7.5f}, {0.5f, 7.5f}}},
                                                   {{{2.25f, 0.5f}, {4.5f, 0.5f}, {3.0f, 7.5f}}},
                                                   {{{4.5f, 0.5f}, {5.75f, 7.5f}, {3.0f, 7.5f}}},
                                                   {{{4.5f, 0.5f}, {7.5f, 0.5f}, {5.75f, 7.5f}}},
                                                   {{{7.5f, 0.5f}, {7.5f, 7.5f}, {5.75f, 7.5f}}}},
                                                  {{0.5f, 0.5f}, {7.5f, 0.5f}, {7.5f, 7.5f}, {0.5f, 7.5f}}}),
                         [](const testing::TestParamInfo<MeshCase>& param) { return std::string(param.param.name); });

TEST(SoftwareRaster, FillConventionTakesCentresOnTheRightAndBottomEdges) {
    CopyTarget target(8, 8);
    // Vertices on pixel centres: the top row and left column of centres lie on edges and stay out, the
    // centres on the slanted right edge (x + y = 7) are drawn.
    DrawFlat(target, {0.5f, 0.5f}, {6.5f, 0.5f}, {0.5f, 6.5f});
    EXPECT_EQ(target.Coverage(), "........\n"
                                 ".#####..\n"
                                 ".####...\n"
                                 ".###....\n"
                                 ".##.....\n"
                                 ".#......\n"
                                 "........\n"
                                 "........\n");
    target.Clear();
    // Vertices on pixel corners: no centre lies on an edge.
    DrawFlat(target, {0, 0}, {4, 0}, {0, 4});
    EXPECT_EQ(target.Coverage(), "####....\n"
                                 "###.....\n"
                                 "##......\n"
                                 "#.......\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n");
}

TEST(SoftwareRaster, DropsBackFacesAndSlivers) {
    CopyTarget target(8, 8);
    const ClipVertex a = Projected(0, 0), b = Projected(8, 0), c = Projected(0, 8);
    target.raster.DrawTriangle(&a, &c, &b); // facing away
    // Doubled area 0.09: below a tenth of a pixel, though its bottom edge holds the centre of pixel (1, 1).
    const ClipVertex s0 = Projected(0.0f, 1.5f), s1 = Projected(3.0f, 1.5f), apex = Projected(1.5f, 1.47f);
    target.raster.DrawTriangle(&s0, &apex, &s1);
    EXPECT_EQ(target.Coverage().find('#'), std::string::npos);
    // The same sliver a little taller is drawn.
    const ClipVertex taller = Projected(1.5f, 1.4f);
    target.raster.DrawTriangle(&s0, &taller, &s1);
    EXPECT_EQ(target.Pixel(1, 1), White);
}

// Stored triangles are kept or dropped, and sorted into bands, by a vectorised reckoning of their area and
// rows; triangles drawn one at a time by the plain one. Both must keep the same triangles, with one band
// and with several: slivers of about a tenth of a pixel above all, their corners on pixel centres or a
// rounding off them.
TEST(SoftwareRaster, StoredTrianglesKeepWhatSingleOnesKeep) {
    constexpr int Width = 48;
    constexpr int Height = 40;
    std::vector<std::uint32_t> colour[2], depth[2];
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        PoolThreads pool(threads);
        for (int way = 0; way < 2; ++way) {
            SoftTarget target(Width, Height);
            target.AddBaseLevel(4, 4, White);
            target.raster.SelectFiller(static_cast<int>(SoftRow::ModelVlit));
            std::mt19937 random(23);
            auto uniform = [&](float low, float high) {
                return std::uniform_real_distribution<float>(low, high)(random);
            };
            constexpr int Triangles = 600;
            std::uint32_t first = 0;
            ClipVertex* stored = ReserveWhole(target.raster, 3 * Triangles, first);
            for (int i = 0; i < Triangles; ++i) {
                ClipVertex* v = stored + 3 * i;
                const float x = uniform(0, Width - 10);
                // A row's pixel centre, a rounding either side of it, or anywhere.
                const float y = i % 3 == 2 ? uniform(0, Height) : float(int(uniform(1, Height - 2))) + 0.5f;
                const float nudge = i % 3 == 1 ? uniform(-2e-6f, 2e-6f) : 0.0f;
                if (i % 2 == 0) {
                    // A sliver along the row with a doubled area of about a tenth, either winding.
                    const float length = uniform(1, 9);
                    const float rise = 0.1f / length * (1.0f + uniform(-1e-5f, 1e-5f));
                    v[0] = Projected(x, y + nudge);
                    v[1] = Projected(x + length * 0.5f, y - rise);
                    v[2] = Projected(x + length, y + nudge);
                    if (i % 4 == 2) {
                        std::swap(v[1], v[2]);
                    }
                } else {
                    for (int k = 0; k < 3; ++k) {
                        v[k] = Projected(std::clamp(x + uniform(-6, 16), 0.0f, float(Width)),
                                         std::clamp(y + nudge + uniform(-8, 8), 0.0f, float(Height)), uniform(0, 1));
                    }
                }
                for (int k = 0; k < 3; ++k) {
                    SetColour(v[k], float(i % 251), float(i % 241), float(i % 239), 255);
                }
            }
            if (way == 0) {
                for (int i = 0; i < Triangles; ++i) {
                    target.raster.DrawTriangle(&stored[3 * i], &stored[3 * i + 1], &stored[3 * i + 2]);
                }
            } else {
                std::uint16_t triangles[Triangles][3];
                for (int i = 0; i < Triangles; ++i) {
                    for (int k = 0; k < 3; ++k) {
                        triangles[i][k] = std::uint16_t(3 * i + k);
                    }
                }
                for (int i = 0; i < Triangles; i += 100) {
                    target.raster.DrawStoredTriangles(reinterpret_cast<const std::byte*>(stored),
                                                      int(sizeof(ClipVertex)), first, triangles + i, 100);
                }
            }
            colour[way] = target.Pixels();
            depth[way] = target.depth;
        }
        EXPECT_EQ(colour[0], colour[1]);
        EXPECT_EQ(depth[0], depth[1]);
        EXPECT_NE(std::count(colour[0].begin(), colour[0].end(), SoftTarget::Background), 0);
    }
}

TEST(SoftwareRaster, DepthTestPassesLessOrEqual) {
    SoftTarget target(4, 4);
    target.AddBaseLevel(4, 4, 0xFF0000AAu);
    ASSERT_EQ(target.raster.SelectFiller(static_cast<int>(SoftRow::Terrain)), SpanFiller::Lit);
    auto draw = [&](float z, float grey) {
        ClipVertex a = Projected(0, 0, z), b = Projected(8, 0, z), c = Projected(0, 8, z);
        for (ClipVertex* v : {&a, &b, &c}) {
            SetColour(*v, grey, grey, grey, 255);
        }
        target.raster.DrawTriangle(&a, &b, &c);
        return target.Pixel(1, 1);
    };
    const std::uint32_t first = draw(0.5f, 255);
    EXPECT_EQ(target.Depth(1, 1), 8388608u); // 0.5 * 2^24
    EXPECT_NE(draw(0.5f, 128), first);       // equal depth passes
    const std::uint32_t equal = target.Pixel(1, 1);
    EXPECT_EQ(draw(0.6f, 255), equal); // farther fails and leaves depth alone
    EXPECT_EQ(target.Depth(1, 1), 8388608u);
    EXPECT_NE(draw(0.25f, 255), equal);
    EXPECT_EQ(target.Depth(1, 1), 4194304u);
}

// One filler on a tiny triangle over pixel (1, 1) with a uniform texture, colour and destination.
struct FillerCase {
    const char* name;
    SoftRow row;
    bool alpha; // the base texture's alpha flag
    std::uint32_t texel;
    std::uint32_t lightmap; // 0: no lightmap bound
    int mask;               // -1: no mask bound
    float colour[4];        // red, green, blue, alpha
    float maskU;            // the mask coordinate at every vertex, in mask texels
    std::uint32_t dest;
    std::uint32_t depthBefore;
    SpanFiller filler;
    std::uint32_t expected;
    bool depthWritten;
};

class SpanFillers : public testing::TestWithParam<FillerCase> {};

TEST_P(SpanFillers, WriteTheKnownPixel) {
    const FillerCase& fc = GetParam();
    SoftTarget target(4, 4);
    target.AddBaseLevel(4, 4, fc.texel);
    target.state.stage0.hasAlpha = fc.alpha;
    if (fc.lightmap != 0) {
        target.SetLightmap(4, 4, fc.lightmap);
    }
    if (fc.mask >= 0) {
        target.SetMask(4, 4, static_cast<std::uint16_t>(fc.mask));
    }
    target.Pixel(1, 1) = fc.dest;
    target.Depth(1, 1) = fc.depthBefore;
    ASSERT_EQ(target.raster.SelectFiller(static_cast<int>(fc.row)), fc.filler);

    ClipVertex a = Projected(0, 0), b = Projected(4, 0), c = Projected(0, 4);
    for (ClipVertex* v : {&a, &b, &c}) {
        SetColour(*v, fc.colour[0], fc.colour[1], fc.colour[2], fc.colour[3]);
        v->u2 = fc.maskU;
        v->v2 = 1.5f;
    }
    target.raster.DrawTriangle(&a, &b, &c);
    EXPECT_EQ(target.Pixel(1, 1), fc.expected) << std::hex << target.Pixel(1, 1);
    EXPECT_EQ(target.Depth(1, 1), fc.depthWritten ? 8388608u : fc.depthBefore);
}

constexpr std::uint32_t Far = SoftTarget::ClearDepth;

INSTANTIATE_TEST_SUITE_P(
    Table, SpanFillers,
    testing::Values(
        // Copy, text and the screen sprite ignore depth: the stored depth 0 would fail every test.
        FillerCase{"CopyIgnoresDepth",
                   SoftRow::Skybox,
                   false,
                   0x80402010,
                   0,
                   -1,
                   {},
                   0,
                   0x11,
                   0,
                   SpanFiller::Copy,
                   0x80402010,
                   false},
        FillerCase{"Textured",
                   SoftRow::TerrainLmap0,
                   false,
                   0x80402010,
                   0x80808080,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::Textured,
                   0x80402010,
                   true},
        // t x l / 128: a lightmap of 128 leaves the texel, 255 nearly doubles it and saturates.
        FillerCase{"LightmapOf128",
                   SoftRow::ModelLmap,
                   false,
                   0x80402010,
                   0x80808080,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::Lightmapped,
                   0x80402010,
                   true},
        FillerCase{"LightmapOf255",
                   SoftRow::ModelEnvLmap,
                   false,
                   0x80402010,
                   0xFFFFFFFF,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::Lightmapped,
                   0xFF7F3F1F,
                   true},
        FillerCase{"LightmappedAlphaFails",
                   SoftRow::ModelLmap,
                   true,
                   0x7F402010,
                   0x80808080,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::LightmappedAlphaTest,
                   0x11,
                   false},
        FillerCase{"LightmappedAlphaPasses",
                   SoftRow::ModelLmap,
                   true,
                   0x80402010,
                   0x80808080,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::LightmappedAlphaTest,
                   0x80402010,
                   true},
        // d x t / 128, no depth write.
        FillerCase{"FrameTimesTexel",
                   SoftRow::TerrainLmap1,
                   false,
                   0xFF808000,
                   0,
                   -1,
                   {},
                   0,
                   0x40404040,
                   Far,
                   SpanFiller::FrameTimesTexel,
                   0x7F404000,
                   false},
        // d + (t - d) x A / 256 with the colour's alpha alone.
        FillerCase{"WaterAlpha0",
                   SoftRow::Water,
                   false,
                   0xA0C0E0FF,
                   0,
                   -1,
                   {255, 255, 255, 0},
                   0,
                   0x20406080,
                   Far,
                   SpanFiller::Water,
                   0x20406080,
                   false},
        FillerCase{"WaterAlpha255",
                   SoftRow::Fountain,
                   false,
                   0xA0C0E0FF,
                   0,
                   -1,
                   {0, 0, 0, 255},
                   0,
                   0x20406080,
                   Far,
                   SpanFiller::Water,
                   0x9FBFDFFE,
                   false},
        FillerCase{"WaterTowardsDarker",
                   SoftRow::Water,
                   false,
                   0x00000000,
                   0,
                   -1,
                   {0, 0, 0, 255},
                   0,
                   0xFFFFFFFF,
                   Far,
                   SpanFiller::Water,
                   0x00000000,
                   false},
        // 128 x (128 / 256) x (128 / 256) = 32 per channel.
        FillerCase{"Billboard",
                   SoftRow::Sprite3d,
                   false,
                   0x80808080,
                   0,
                   -1,
                   {255, 255, 255, 128},
                   0,
                   0,
                   Far,
                   SpanFiller::Billboard,
                   0x20202020,
                   false},
        // t x C / 256 and t x C / 128.
        FillerCase{"Lit",
                   SoftRow::Model,
                   false,
                   0x80FF8040,
                   0,
                   -1,
                   {128, 128, 128, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::Lit,
                   0x7F7F4020,
                   true},
        FillerCase{"LitIgnoresAlphaWithoutFlag",
                   SoftRow::ModelEnv,
                   false,
                   0x00FFFFFF,
                   0,
                   -1,
                   {255, 255, 255, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::Lit,
                   0x00FEFEFE,
                   true},
        FillerCase{"VertexLit",
                   SoftRow::ModelVlit,
                   false,
                   0x80FF8040,
                   0,
                   -1,
                   {128, 128, 128, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::VertexLit,
                   0xFFFF8040,
                   true},
        FillerCase{"TextIgnoresDepth",
                   SoftRow::Text,
                   false,
                   0x80FF8040,
                   0,
                   -1,
                   {128, 128, 128, 255},
                   0,
                   0x11,
                   0,
                   SpanFiller::Text,
                   0x7F7F4020,
                   false},
        // The alpha test passes from 0x7FFFFFFF up.
        FillerCase{"LitAlphaAtThreshold",
                   SoftRow::Model,
                   true,
                   0x7FFFFFFF,
                   0,
                   -1,
                   {255, 255, 255, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::LitAlphaTest,
                   0x7EFEFEFE,
                   true},
        FillerCase{"LitAlphaBelowThreshold",
                   SoftRow::Model,
                   true,
                   0x7FFFFFFE,
                   0,
                   -1,
                   {255, 255, 255, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::LitAlphaTest,
                   0x11,
                   false},
        FillerCase{"VertexLitAlphaFails",
                   SoftRow::ModelVlit,
                   true,
                   0x40FFFFFF,
                   0,
                   -1,
                   {255, 255, 255, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::VertexLitAlphaTest,
                   0x11,
                   false},
        FillerCase{"VertexLitAlphaPasses",
                   SoftRow::ModelVlit,
                   true,
                   0x80FF8040,
                   0,
                   -1,
                   {128, 128, 128, 255},
                   0,
                   0x11,
                   Far,
                   SpanFiller::VertexLitAlphaTest,
                   0xFFFF8040,
                   true},
        // Region: the mask texel must reach 0x7FFF and the mask does not repeat.
        FillerCase{"RegionInsideMask",
                   SoftRow::Region,
                   false,
                   0x80FF8040,
                   0,
                   0x7FFF,
                   {255, 255, 255, 255},
                   1.5f,
                   0x11,
                   Far,
                   SpanFiller::Region,
                   0x7FFE7F3F,
                   false},
        FillerCase{"RegionMaskTooLow",
                   SoftRow::Region,
                   false,
                   0x80FF8040,
                   0,
                   0x7FFE,
                   {255, 255, 255, 255},
                   1.5f,
                   0x11,
                   Far,
                   SpanFiller::Region,
                   0x11,
                   false},
        FillerCase{"RegionBeyondMask",
                   SoftRow::Region,
                   false,
                   0x80FF8040,
                   0,
                   0xFFFF,
                   {255, 255, 255, 255},
                   5.5f,
                   0x11,
                   Far,
                   SpanFiller::Region,
                   0x11,
                   false},
        FillerCase{"RegionBeforeMask",
                   SoftRow::Region,
                   false,
                   0x80FF8040,
                   0,
                   0xFFFF,
                   {255, 255, 255, 255},
                   -2.5f,
                   0x11,
                   Far,
                   SpanFiller::Region,
                   0x11,
                   false},
        FillerCase{"ScreenSpritePasses",
                   SoftRow::Sprite2d,
                   false,
                   0x80112233,
                   0,
                   -1,
                   {},
                   0,
                   0x11,
                   0,
                   SpanFiller::ScreenSprite,
                   0x80112233,
                   false},
        FillerCase{"ScreenSpriteFails",
                   SoftRow::Sprite2d,
                   false,
                   0x10112233,
                   0,
                   -1,
                   {},
                   0,
                   0x11,
                   0,
                   SpanFiller::ScreenSprite,
                   0x11,
                   false},
        // Rows whose textures are missing, and rows that never draw triangles.
        FillerCase{"LightmapRowWithoutLightmap",
                   SoftRow::ModelLmap,
                   false,
                   0x80402010,
                   0,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::None,
                   0x11,
                   false},
        FillerCase{"RegionWithoutMask",
                   SoftRow::Region,
                   false,
                   0x80402010,
                   0,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::None,
                   0x11,
                   false},
        FillerCase{
            "Heightmap", SoftRow::Heightmap, false, 0x80402010, 0, -1, {}, 0, 0x11, Far, SpanFiller::None, 0x11, false},
        FillerCase{
            "Line2d", SoftRow::Line2d, false, 0x80402010, 0, -1, {}, 0, 0x11, Far, SpanFiller::None, 0x11, false},
        FillerCase{"CopyTexture",
                   SoftRow::CopyTexture,
                   false,
                   0x80402010,
                   0,
                   -1,
                   {},
                   0,
                   0x11,
                   Far,
                   SpanFiller::None,
                   0x11,
                   false}),
    [](const testing::TestParamInfo<FillerCase>& param) { return std::string(param.param.name); });

TEST(SoftwareRaster, NoBaseTextureDrawsNothing) {
    SoftTarget target(4, 4);
    for (int row = 0; row < static_cast<int>(SoftRow::Count); ++row) {
        EXPECT_EQ(target.raster.SelectFiller(row), SpanFiller::None) << row;
    }
    EXPECT_EQ(target.raster.SelectFiller(-1), SpanFiller::None);
}

// A 64-texel-wide texture whose texel is its column: the drawn pixel tells which u was sampled.
struct PerspectiveTarget : SoftTarget {
    explicit PerspectiveTarget(int width) : SoftTarget(width, 2) {
        AddBaseLevel(128, 1, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x); });
        raster.SelectFiller(static_cast<int>(SoftRow::Skybox));
    }
};

TEST(SoftwareRaster, TexturesArePerspectiveCorrectAtEveryThirtySecondPixel) {
    // Row 0 spans 70 pixels; 1 / w falls from 1 to 0.25 across it while u runs from 0 to 0.75 of the width.
    PerspectiveTarget target(80);
    const ClipVertex a = Projected(0, 0, 0.5f, 1.0f, 0.0f), b = Projected(70, 0, 0.5f, 0.25f, 0.75f),
                     c = Projected(0, 70, 0.5f, 1.0f, 0.0f);
    target.raster.DrawTriangle(&a, &b, &c);
    // Along row 0 the numerator u/w is 0.75 * 0.25 * 128 * x / 70 and 1/w is 1 - 0.75 * x / 70.
    auto exact = [](double x) { return (24.0 * x / 70.0) / (1.0 - 0.75 * x / 70.0); };
    auto sampled = [&](int x) { return static_cast<int>(target.Pixel(x, 0) & 0xFF); };
    const int last = static_cast<int>(std::floor(70.0 - 0.5 - 0.5)); // the right edge at row 0 is x = 69.5
    ASSERT_EQ(target.Pixel(last + 1, 0), SoftTarget::Background);
    // Chunks start at pixels 0, 32 and 64, where u is exact.
    for (int x : {0, 32, 64}) {
        EXPECT_EQ(sampled(x), static_cast<int>(exact(x + 0.5))) << x;
    }
    // In between u steps linearly from one chunk start to the next, far from the affine value.
    const double linear16 = exact(0.5) + 16 * (exact(32.5) - exact(0.5)) / 32;
    EXPECT_NEAR(sampled(16), linear16, 1.0);
    EXPECT_GT(std::abs(sampled(48) - 0.75 * 128 * 48.5 / 70), 10.0);
}

TEST(SoftwareRaster, TextureCoordinatesRepeat) {
    PerspectiveTarget target(8);
    // u from 1.0 to 2.0 of the width samples the texture again from its first column.
    const ClipVertex a = Projected(0, 0, 0.5f, 1.0f, 1.0f), b = Projected(8, 0, 0.5f, 1.0f, 2.0f),
                     c = Projected(0, 8, 0.5f, 1.0f, 1.0f);
    target.raster.DrawTriangle(&a, &b, &c);
    EXPECT_EQ(target.Pixel(0, 0) & 0xFF, 8u);  // u = 128 + 0.5 * 16 texels
    EXPECT_EQ(target.Pixel(1, 0) & 0xFF, 24u); // 128 + 1.5 * 16
}

TEST(SoftwareRaster, MipLevelFollowsTexelsPerPixel) {
    // A 64 x 64 texture with a distinct colour per level; a triangle of 8 x 8 pixels.
    struct Case {
        float uvExtent; // of the triangle, in texture widths: 8 x uvExtent texels per pixel
        int level;
    };
    // The level divides the texel area per pixel by 4 until it is below 3, and stops at the last level.
    for (const Case& c : {Case{0.125f, 0}, Case{0.25f, 1}, Case{1.0f, 3}, Case{4.0f, 5}, Case{64.0f, 6}}) {
        SoftTarget target(8, 8);
        for (int level = 0; level < 7; ++level) {
            target.AddBaseLevel(64 >> level, 64 >> level, 0xFF000000u | static_cast<std::uint32_t>(level));
        }
        target.raster.SelectFiller(static_cast<int>(SoftRow::Skybox));
        const ClipVertex a = Projected(0, 0, 0.5f, 1.0f, 0, 0), b = Projected(8, 0, 0.5f, 1.0f, c.uvExtent, 0),
                         v = Projected(0, 8, 0.5f, 1.0f, 0, c.uvExtent);
        target.raster.DrawTriangle(&a, &b, &v);
        EXPECT_EQ(target.Pixel(1, 1), 0xFF000000u | static_cast<std::uint32_t>(c.level)) << c.uvExtent;
    }
}

ClipVertex LineEnd(float x, float y, float grey) {
    ClipVertex v = Projected(x, y);
    SetColour(v, grey, grey, grey, grey);
    return v;
}

TEST(SoftwareRaster, LinesLeaveOutTheirLastPixel) {
    SoftTarget target(8, 8);
    const ClipVertex a = LineEnd(1, 1, 128), b = LineEnd(5, 1, 128);
    target.raster.DrawLine(&a, &b);
    EXPECT_EQ(target.Coverage().substr(9, 9), ".####...\n");
    EXPECT_EQ(target.Pixel(1, 1), 0x80808080u);

    target.Clear();
    const ClipVertex steep0 = LineEnd(0, 0, 255), steep1 = LineEnd(2, 6, 255);
    target.raster.DrawLine(&steep0, &steep1);
    EXPECT_EQ(target.Coverage(), "#.......\n"
                                 "#.......\n"
                                 ".#......\n"
                                 ".#......\n"
                                 ".#......\n"
                                 "..#.....\n"
                                 "........\n"
                                 "........\n");

    target.Clear();
    const ClipVertex same = LineEnd(3.2f, 3.2f, 255), near = LineEnd(3.4f, 3.1f, 255);
    target.raster.DrawLine(&same, &near); // both ends round to the same pixel
    // End points beyond the target are held to its last column and row.
    const ClipVertex edge0 = LineEnd(4, 7, 255), edge1 = LineEnd(8, 7, 255);
    target.raster.DrawLine(&edge0, &edge1);
    EXPECT_EQ(target.Coverage(), "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "....###.\n");
}

} // namespace

namespace {

// Random triangles of every size, from slivers and single pixels to ones larger than the target, in
// perspective, with colours, over a mip chain, drawn with the depth test, and lines through them all.
void DrawRandomScene(SoftTarget& target, unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    target.state.stage0.levelCount = 0;
    for (int level = 0, size = 32; size >= 1; ++level, size >>= 1) {
        target.AddBaseLevel(size, size, [&](int x, int y) {
            const std::uint32_t h =
                (static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                 static_cast<std::uint32_t>(level) * 2246822519u) *
                1274126177u;
            return 0xFF000000u | (h >> 8);
        });
    }
    for (int i = 0; i < 400; ++i) {
        const int kind = i % 4;
        const float extent = kind == 0 ? 3.0f : kind == 1 ? 12.0f : kind == 2 ? 60.0f : 200.0f;
        const float cx = uniform(-20.0f, float(target.Width()) + 20.0f);
        const float cy = uniform(-20.0f, float(target.Height()) + 20.0f);
        ClipVertex v[3];
        for (ClipVertex& p : v) {
            p = Projected(std::clamp(cx + uniform(-extent, extent), 0.0f, float(target.Width())),
                          std::clamp(cy + uniform(-extent, extent), 0.0f, float(target.Height())), uniform(0.0f, 1.0f),
                          uniform(0.05f, 1.0f), uniform(-4.0f, 4.0f), uniform(-4.0f, 4.0f));
            SetColour(p, uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
        }
        target.raster.SelectFiller(static_cast<int>(i % 3 == 0 ? SoftRow::ModelVlit : SoftRow::Model));
        target.raster.DrawTriangle(&v[0], &v[1], &v[2]);
        target.raster.DrawTriangle(&v[0], &v[2], &v[1]);
        if (i % 20 == 0) {
            target.raster.DrawLine(&v[0], &v[1]);
        }
        // Long lines of every slope and direction, crossing many tiles.
        if (i % 10 == 5) {
            ClipVertex from = Projected(uniform(0, float(target.Width())), uniform(0, float(target.Height())));
            ClipVertex to = Projected(uniform(0, float(target.Width())), uniform(0, float(target.Height())));
            SetColour(from, uniform(0, 255), uniform(0, 255), uniform(0, 255), 255);
            target.raster.DrawLine(&from, &to);
        }
        // Batches of small stored triangles, as the terrain's strips come, some naming vertices of the
        // batch before: enough of them that one thread draws earlier ones while later ones are recorded.
        constexpr int Batch = 40;
        std::uint32_t first = 0;
        ClipVertex* stored = ReserveWhole(target.raster, Batch + 2, first);
        for (int k = 0; k < Batch + 2; ++k) {
            stored[k] =
                Projected(uniform(0.0f, float(target.Width())), uniform(0.0f, float(target.Height())),
                          uniform(0.0f, 1.0f), uniform(0.05f, 1.0f), uniform(-4.0f, 4.0f), uniform(-4.0f, 4.0f));
            SetColour(stored[k], uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
            if (k >= 2) {
                const ClipVertex& base = stored[k - 2];
                stored[k].x = std::clamp(base.x + uniform(-5.0f, 5.0f), 0.0f, float(target.Width()));
                stored[k].y = std::clamp(base.y + uniform(-5.0f, 5.0f), 0.0f, float(target.Height()));
            }
        }
        std::uint16_t strip[Batch][3];
        for (int k = 0; k < Batch; ++k) {
            const bool even = k % 2 == 0;
            strip[k][0] = std::uint16_t(k);
            strip[k][1] = std::uint16_t(even ? k + 1 : k + 2);
            strip[k][2] = std::uint16_t(even ? k + 2 : k + 1);
        }
        target.raster.SelectFiller(static_cast<int>(i % 2 == 0 ? SoftRow::ModelVlit : SoftRow::Model));
        target.raster.DrawStoredTriangles(reinterpret_cast<const std::byte*>(stored), int(sizeof(ClipVertex)), first,
                                          strip, Batch);
    }
}

// Work across the tiles' edges: perspective spans whose chunks of 32 pixels start left of a tile, colours
// beyond a lane's range that saturate along the span, lines of every direction through the tiles' corners,
// and upright quads over four tiles, one of a texture with holes. The target holds three tiles each way.
void DrawAcrossTiles(SoftTarget& target) {
    const float tw = float(SoftwareRaster::TileWidth), th = float(SoftwareRaster::TileHeight);
    target.state.stage0.levelCount = 0;
    for (int size = 64; size >= 1; size >>= 1) {
        target.AddBaseLevel(size, size, [&](int x, int y) {
            return 0xFF000000u | std::uint32_t(x * 4 + size) << 16 | std::uint32_t(y * 4) << 8 | std::uint32_t(size);
        });
    }
    const float w = float(target.Width()), h = float(target.Height());
    auto triangle = [&](ClipVertex a, ClipVertex b, ClipVertex c) {
        target.raster.DrawTriangle(&a, &b, &c);
        target.raster.DrawTriangle(&a, &c, &b);
    };
    target.raster.SelectFiller(static_cast<int>(SoftRow::Model));
    // Far on the right, near on the left: the texture's steps change from chunk to chunk.
    ClipVertex a = Projected(0, 0, 0.9f, 1.0f, 0, 0), b = Projected(w, 3, 0.1f, 0.05f, 0.4f, 0),
               c = Projected(2, h, 0.5f, 0.5f, 0, 3);
    SetColour(a, 255, 0, 40, 255);
    SetColour(b, 0, 255, 90, 0);
    SetColour(c, 20, 20, 255, 128);
    triangle(a, b, c);
    // Colours far outside 0 ... 255 across a few pixels: the lanes saturate on the way.
    for (float x0 : {40.0f, tw - 4.0f, 2 * tw - 7.5f, tw + 62.25f}) {
        ClipVertex p = Projected(x0, 10, 0.05f), q = Projected(x0 + 30, 30, 0.05f), r = Projected(x0 + 2, 50, 0.05f);
        SetColour(p, -4000, 9000, 300, 255);
        SetColour(q, 6000, -7000, 0, 255);
        SetColour(r, 255, 255, -30000, 255);
        triangle(p, q, r);
    }
    // Lines through the corners of tiles, in both directions along both axes.
    const float corners[][4] = {{0, 0, w - 1, h - 1},          {w - 1, 0, 0, h - 1},   {tw - 0.5f, 0, tw + 1, h - 1},
                                {0, th - 0.4f, w - 1, th + 1}, {w - 1, th, 0, th - 1}, {2 * tw, h - 1, 2 * tw - 1, 0},
                                {10, 2 * th - 0.5f, w - 10, 1}};
    for (const auto& line : corners) {
        ClipVertex from = Projected(line[0], line[1]), to = Projected(line[2], line[3]);
        SetColour(from, 255, 255, 0, 255);
        target.raster.DrawLine(&from, &to);
    }
    // Upright quads over four tiles, copied from the texture: opaque, then with every other texel clear.
    for (int holes = 0; holes < 2; ++holes) {
        target.state.stage0 = {};
        target.AddBaseLevel(8, 8,
                            [&](int x, int y) { return holes != 0 && (x + y) % 2 == 0 ? 0x00FFFFFFu : 0xFF8040C0u; });
        target.raster.SelectFiller(static_cast<int>(SoftRow::Sprite2d));
        std::uint32_t first = 0;
        ClipVertex* corners4 = ReserveWhole(target.raster, 4, first);
        const float left = tw * float(1 + holes) - 14.0f, top = th - 24.0f;
        corners4[0] = Projected(left, top, 0.5f, 1, 0, 0);
        corners4[1] = Projected(left + 37.5f, top, 0.5f, 1, 1, 0);
        corners4[2] = Projected(left + 37.5f, top + 51.25f, 0.5f, 1, 1, 1);
        corners4[3] = Projected(left, top + 51.25f, 0.5f, 1, 0, 1);
        target.raster.DrawStoredQuad(first, int(sizeof(ClipVertex)));
    }
}

class TileThreads : public testing::TestWithParam<int> {};

TEST_P(TileThreads, DrawAcrossTheTilesAsOneTileDoes) {
    std::vector<std::uint32_t> colour[2], depth[2];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(2 * SoftwareRaster::TileWidth + 44, 2 * SoftwareRaster::TileHeight + 12);
        DrawAcrossTiles(target);
        colour[run] = target.Pixels();
        depth[run] = target.depth;
    }
    EXPECT_EQ(colour[0], colour[1]);
    EXPECT_EQ(depth[0], depth[1]);
}

TEST_P(TileThreads, DrawTheSamePixelsAsOneThread) {
    std::vector<std::uint32_t> colour[2], depth[2];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(173, 131);
        DrawRandomScene(target, 77);
        colour[run] = target.Pixels();
        depth[run] = target.depth;
    }
    EXPECT_EQ(colour[0], colour[1]);
    EXPECT_EQ(depth[0], depth[1]);

    // Frame after frame, with the stores of the frame before kept, the pixels stay those of one thread.
    PoolThreads threads(GetParam());
    SoftTarget target(173, 131);
    for (int frame = 0; frame < 6; ++frame) {
        target.Clear();
        DrawRandomScene(target, 77);
        ASSERT_EQ(target.Pixels(), colour[0]) << "frame " << frame;
        ASSERT_EQ(target.depth, depth[0]) << "frame " << frame;
    }
}

// A part of a few triangles, recorded whenever the pool gets to it, as a deferred draw is.
struct TrianglesPart final : SoftwareRaster::Part {
    RasterState state;
    SoftRow row = SoftRow::Model;
    std::vector<ClipVertex> corners; // three a triangle

    void Record(RasterSegment& into) override {
        RasterRecorder recorder(state, into);
        recorder.SelectFiller(static_cast<int>(row));
        for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
            recorder.DrawTriangle(&corners[i], &corners[i + 1], &corners[i + 2]);
        }
    }
};

// A frame of count parts between triangles the raster records itself, all of them around a spot that
// moves from frame to frame, so that the busiest tiles are not those of the frame before. Some parts
// blend (the water filler), so that a part drawn twice or not at all shows. With lots, the work so far
// is handed over to draw behind the recording after every lots parts.
void DrawParts(SoftTarget& target, std::vector<TrianglesPart>& parts, int count, unsigned seed, int lots = 0) {
    std::mt19937 random(seed);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    target.state.stage0 = {};
    target.AddBaseLevel(1, 1, 0xFF808080u);
    const float w = float(target.Width()), h = float(target.Height());
    const float spotX = uniform(0, w), spotY = uniform(0, h);
    auto corner = [&] {
        const float reach = uniform(0, 1) < 0.8f ? 40.0f : 300.0f;
        ClipVertex p = Projected(std::clamp(spotX + uniform(-reach, reach), 0.0f, w),
                                 std::clamp(spotY + uniform(-reach, reach), 0.0f, h), uniform(0.0f, 1.0f));
        SetColour(p, uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
        return p;
    };
    for (int i = 0; i < count; ++i) {
        TrianglesPart& part = parts[size_t(i)];
        part.state = target.state;
        part.row = i % 3 == 0 ? SoftRow::Water : SoftRow::Model;
        part.corners.clear();
        for (int k = 0; k < 3 * (1 + i % 5); ++k) {
            part.corners.push_back(corner());
        }
        target.raster.AddPart(part);
        if (i % 4 == 1) {
            const ClipVertex a = corner(), b = corner(), c = corner();
            target.raster.SelectFiller(static_cast<int>(SoftRow::Water));
            target.raster.DrawTriangle(&a, &b, &c);
            target.raster.DrawTriangle(&a, &c, &b);
        }
        if (lots > 0 && i % lots == lots - 1) {
            target.raster.DrawBehind();
        }
    }
}

// Frames of parts recorded on the pool while they are made, the tiles following the last part: more parts
// than the pool is first given room for, frames of many and of few, each frame's busiest tiles elsewhere.
TEST_P(TileThreads, PartsRecordedOnThePoolDrawAsOnOneThread) {
    const int counts[] = {150, 40, 200, 3, 90, 1};
    std::vector<std::uint32_t> colour[2][std::size(counts)], depth[2][std::size(counts)];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(300, 200);
        std::vector<TrianglesPart> parts(200);
        for (std::size_t frame = 0; frame < std::size(counts); ++frame) {
            target.Clear();
            DrawParts(target, parts, counts[frame], 50 + unsigned(frame));
            colour[run][frame] = target.Pixels();
            depth[run][frame] = target.depth;
        }
    }
    for (std::size_t frame = 0; frame < std::size(counts); ++frame) {
        EXPECT_EQ(colour[0][frame], colour[1][frame]) << "frame " << frame;
        EXPECT_EQ(depth[0][frame], depth[1][frame]) << "frame " << frame;
    }
}

// Frames drawn in lots, each lot's tiles drawing on the pool while the parts of the next are recorded:
// lots of one part and of many, the raster's own triangles among them, from a start of the frame copied
// from buffers. Each tile must draw every lot once and in its order, start from the copies in the first
// lot only, and keep a lot's segments until they are drawn: the pixels and depths are one thread's.
TEST_P(TileThreads, LotsDrawnBehindTheRecordingDrawAsOnOneThread) {
    struct Frame {
        int parts;
        int lots;
    };
    const Frame frames[] = {{150, 7}, {40, 1}, {200, 33}, {90, 2}, {120, 200}, {60, 13}};
    std::vector<std::uint32_t> colour[2][std::size(frames)], depth[2][std::size(frames)];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(300, 200);
        const std::vector<std::uint32_t> startColour(target.colour.size(), 0xFF406080u);
        const std::vector<std::uint32_t> startDepth(target.colour.size(), 0x00C00000u);
        SoftwareRaster::FrameStart start;
        start.colourFrom = startColour.data();
        start.depthFrom = startDepth.data();
        std::vector<TrianglesPart> parts(200);
        for (std::size_t frame = 0; frame < std::size(frames); ++frame) {
            target.Clear();
            target.raster.StartFrame(start);
            DrawParts(target, parts, frames[frame].parts, 70 + unsigned(frame), frames[frame].lots);
            colour[run][frame] = target.Pixels();
            depth[run][frame] = target.depth;
        }
    }
    for (std::size_t frame = 0; frame < std::size(frames); ++frame) {
        EXPECT_EQ(colour[0][frame], colour[1][frame]) << "frame " << frame;
        EXPECT_EQ(depth[0][frame], depth[1][frame]) << "frame " << frame;
    }
}

// Frames in lots on a target whose size changes between frames, so that the tiles are fewer or more than
// the frame before had: a thread taking up the tiles it drew last must take only those the frame has, and
// every tile must still be drawn once in each lot.
TEST_P(TileThreads, LotsOnATargetOfAnotherSizeDrawAsOnOneThread) {
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{600, 300}, {300, 100}, {700, 90}, {600, 300}};
    std::vector<std::uint32_t> colour[2][std::size(sizes)];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(sizes[0].width, sizes[0].height);
        std::vector<TrianglesPart> parts(120);
        for (std::size_t frame = 0; frame < std::size(sizes); ++frame) {
            target.raster.Finish();
            target.state.SetViewportSize(sizes[frame].width, sizes[frame].height);
            target.colour.assign(std::size_t(sizes[frame].width) * std::size_t(sizes[frame].height),
                                 SoftTarget::Background);
            target.depth.assign(target.colour.size(), SoftTarget::ClearDepth);
            target.state.colour = target.colour.data();
            target.state.colourPitch = sizes[frame].width;
            target.state.depth = target.depth.data();
            DrawParts(target, parts, 120, 30 + unsigned(frame), 8);
            colour[run][frame] = target.Pixels();
        }
    }
    for (std::size_t frame = 0; frame < std::size(sizes); ++frame) {
        EXPECT_EQ(colour[0][frame], colour[1][frame]) << "frame " << frame;
    }
}

// Lots drawn behind the recording are in the targets they were drawn for once the targets change in the
// middle of the frame, or the frame is dropped: as one thread, which draws each lot at once, leaves them.
TEST_P(TileThreads, LotsDrawnBehindAreInTheirTargetsWhenTheFrameGoesOn) {
    enum class Then { NewTargets, Dropped };
    for (const Then then : {Then::NewTargets, Then::Dropped}) {
        std::vector<std::uint32_t> colour[2][2], depth[2][2];
        for (int run = 0; run < 2; ++run) {
            PoolThreads threads(run == 0 ? 1 : GetParam());
            SoftTarget target(300, 200);
            std::vector<std::uint32_t> otherColour(target.colour.size(), 0xFF102030u);
            std::vector<std::uint32_t> otherDepth(target.colour.size(), 0x00800000u);
            std::vector<TrianglesPart> parts(60);
            DrawParts(target, parts, 30, 91, 10);
            target.raster.DrawBehind();
            if (then == Then::NewTargets) {
                target.state.colour = otherColour.data();
                target.state.depth = otherDepth.data();
                std::vector<TrianglesPart> more(30);
                DrawParts(target, more, 30, 92, 10);
                target.raster.Finish();
            } else {
                target.raster.Discard();
            }
            colour[run][0] = target.colour;
            depth[run][0] = target.depth;
            colour[run][1] = otherColour;
            depth[run][1] = otherDepth;
        }
        for (int targets = 0; targets < 2; ++targets) {
            EXPECT_EQ(colour[0][targets], colour[1][targets])
                << "targets " << targets << (then == Then::Dropped ? " dropped" : "");
            EXPECT_EQ(depth[0][targets], depth[1][targets])
                << "targets " << targets << (then == Then::Dropped ? " dropped" : "");
        }
    }
}

// Whoever makes the parts takes them again, for other work, once the frame number has changed after the
// change that followed them, as the draws kept for the pool do: here each lot's parts are made anew, into
// other triangles, as soon as the lot after them has been handed over. Every part must have been recorded
// by then, though its lot may still be drawing: the pixels and depths are one thread's.
TEST_P(TileThreads, PartsOfALotAreRecordedOnceTheLotAfterItIsHandedOver) {
    constexpr int Lots = 9;
    constexpr int PartsPerLot = 24;
    std::vector<std::uint32_t> colour[2], depth[2];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(300, 200);
        target.AddBaseLevel(1, 1, 0xFF808080u);
        std::vector<TrianglesPart> parts(size_t(Lots * PartsPerLot));
        std::mt19937 random(77);
        auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
        auto makeLot = [&](int lot, float spread) {
            for (int i = 0; i < PartsPerLot; ++i) {
                TrianglesPart& part = parts[size_t(lot * PartsPerLot + i)];
                part.state = target.state;
                part.row = i % 2 == 0 ? SoftRow::Water : SoftRow::Model;
                part.corners.clear();
                for (int k = 0; k < 3 * 40; ++k) {
                    ClipVertex p = Projected(uniform(0, spread), uniform(0, spread * 0.6f), uniform(0.0f, 1.0f));
                    SetColour(p, uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
                    part.corners.push_back(p);
                }
            }
        };
        for (int frame = 0; frame < 3; ++frame) {
            target.Clear();
            for (int lot = 0; lot < Lots; ++lot) {
                makeLot(lot, 300.0f);
                for (int i = 0; i < PartsPerLot; ++i) {
                    target.raster.AddPart(parts[size_t(lot * PartsPerLot + i)]);
                }
                target.raster.DrawBehind();
                if (lot > 0) {
                    // The lot before is taken again: what it records now would land in the top left corner.
                    makeLot(lot - 1, 40.0f);
                }
            }
            target.raster.Finish();
        }
        colour[run] = target.Pixels();
        depth[run] = target.depth;
    }
    EXPECT_EQ(colour[0], colour[1]);
    EXPECT_EQ(depth[0], depth[1]);
}

// A part that records many small triangles in one spot, or a few.
struct HeavyPart final : SoftwareRaster::Part {
    RasterState state;
    int triangles = 0;

    void Record(RasterSegment& into) override {
        RasterRecorder recorder(state, into);
        recorder.SelectFiller(static_cast<int>(SoftRow::Model));
        for (int i = 0; i < triangles; ++i) {
            const float x = float(10 + i % 40), y = float(10 + (i / 40) % 20);
            ClipVertex a = Projected(x, y, 0.5f), b = Projected(x + 3, y, 0.5f), c = Projected(x, y + 3, 0.5f);
            recorder.DrawTriangle(&a, &b, &c);
        }
    }
};

// The room the recorded work holds follows what the lots record, not which of their parts did: frames of
// lots of a few parts, one of which is heavy, a different one in each lot. Room kept for one part of a lot
// for its heaviest work would hold the heavy part's room for every part.
TEST_P(TileThreads, RoomOfTheLotsFollowsTheirWork) {
    PoolThreads threads(GetParam());
    SoftTarget target(300, 64);
    target.AddBaseLevel(1, 1, 0xFF808080u);
    constexpr int PartsPerLot = 8;
    constexpr int Heavy = 3000;
    std::vector<HeavyPart> parts(PartsPerLot * PartsPerLot);
    for (int frame = 0; frame < 3; ++frame) {
        target.Clear();
        for (int lot = 0; lot < PartsPerLot; ++lot) {
            for (int i = 0; i < PartsPerLot; ++i) {
                HeavyPart& part = parts[size_t(lot * PartsPerLot + i)];
                part.state = target.state;
                part.triangles = i == lot ? Heavy : 2;
                target.raster.AddPart(part);
            }
            target.raster.DrawBehind();
        }
        target.raster.Finish();
    }
    // A heavy part's vertices and entries, the tiles' own pixels, and the lots it takes them for: those
    // drawing and the one recorded meanwhile, twice over.
    const std::size_t heavyBytes = std::size_t(Heavy) * (3 * sizeof(ClipVertex) + RasterSegment::EntryBytes);
    const std::size_t tilesBytes =
        4 * 2 * sizeof(std::uint32_t) * SoftwareRaster::TileWidth * SoftwareRaster::TileHeight;
    EXPECT_LE(target.raster.GiveBackRoom(), 2 * SoftwareRaster::LotsHeld * heavyBytes + tilesBytes);
}

// Upright quads whose tiles start inside them at odd offsets, over a frame drawn before: textures whose
// every texel differs, stretched and shrunk to a smaller level, turned half way round, with holes all
// over and, over the whole target, in one corner only, so that only the tiles there must keep the frame's
// colour under the quad.
TEST_P(TileThreads, QuadsDrawInEachTileAsOneTileDoes) {
    constexpr int Width = 301;
    constexpr int Height = 203;
    struct QuadCase {
        float left, top, right, bottom;
        float u0, v0, u1, v1;
        int size;
        enum { Opaque, CornerHoles, Holes } holes;
    };
    const QuadCase quads[] = {
        {0, 0, Width, Height, 0, 0, 1, 1, 16, QuadCase::CornerHoles},
        {37.3f, 21.7f, 250.6f, 180.2f, 0, 0, 1, 1, 8, QuadCase::Opaque},
        {290.4f, 199.5f, 70.25f, 3.5f, 0.1f, 0.2f, 2.7f, 1.9f, 8, QuadCase::Opaque},
        {60.5f, 50.5f, 161.5f, 140.0f, 0, 0, 1, 1, 64, QuadCase::Opaque},
        {100.75f, 60.2f, 299.0f, 131.6f, -0.3f, 0.4f, 1.6f, 2.2f, 16, QuadCase::Holes},
    };
    std::vector<std::uint32_t> colour[2];
    for (int run = 0; run < 2; ++run) {
        PoolThreads threads(run == 0 ? 1 : GetParam());
        SoftTarget target(Width, Height);
        DrawRandomScene(target, 5);
        target.raster.Finish();
        for (const QuadCase& quad : quads) {
            target.state.stage0 = {};
            for (int size = quad.size; size >= 1; size >>= 1) {
                target.AddBaseLevel(size, size, [&](int x, int y) {
                    const bool hole = quad.holes == QuadCase::Holes
                                          ? (x + 2 * y) % 3 == 0
                                          : quad.holes == QuadCase::CornerHoles && x < 3 && y < 2;
                    const std::uint32_t rgb =
                        (std::uint32_t(x) * 0x0B0701u + std::uint32_t(y) * 0x03110Du + std::uint32_t(size)) & 0xFFFFFFu;
                    return (hole ? 0x40000000u : 0xFF000000u) | rgb;
                });
            }
            target.raster.SelectFiller(static_cast<int>(SoftRow::Sprite2d));
            std::uint32_t first = 0;
            ClipVertex* corners = ReserveWhole(target.raster, 4, first);
            corners[0] = Projected(quad.left, quad.top, 0.5f, 1, quad.u0, quad.v0);
            corners[1] = Projected(quad.right, quad.top, 0.5f, 1, quad.u1, quad.v0);
            corners[2] = Projected(quad.right, quad.bottom, 0.5f, 1, quad.u1, quad.v1);
            corners[3] = Projected(quad.left, quad.bottom, 0.5f, 1, quad.u0, quad.v1);
            target.raster.DrawStoredQuad(first, int(sizeof(ClipVertex)));
        }
        colour[run] = target.Pixels();
    }
    EXPECT_EQ(colour[0], colour[1]);
}

// A target whose rows are whole cache lines has its columns of tiles start where a line does, as far
// left as its rows start into one: the tiles then lie elsewhere over the same drawing, and the first and
// last columns are narrower. Rows that start at the line, and a pixel, four and fifteen pixels into it.
TEST_P(TileThreads, DrawTheSamePixelsWhereverTheRowsStartInALine) {
    constexpr int Width = 2 * SoftwareRaster::TileWidth + 64; // rows of whole lines of 64 bytes
    constexpr int Height = 150;
    constexpr std::uintptr_t Line = 64;
    for (int into : {0, 1, 4, 15}) {
        SCOPED_TRACE(into);
        std::vector<std::uint32_t> colour[2];
        for (int run = 0; run < 2; ++run) {
            PoolThreads threads(run == 0 ? 1 : GetParam());
            SoftTarget target(Width, Height);
            std::vector<std::uint32_t> placed(std::size_t(Width) * Height + Line, SoftTarget::Background);
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(placed.data());
            const std::size_t skip = ((Line - at % Line) % Line + std::size_t(into) * 4) / 4;
            target.state.colour = placed.data() + skip;
            DrawAcrossTiles(target);
            target.raster.Finish();
            DrawRandomScene(target, 91);
            target.raster.Finish();
            colour[run].assign(target.state.colour, target.state.colour + std::size_t(Width) * Height);
        }
        EXPECT_EQ(colour[0], colour[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, TileThreads, testing::Values(2, 3, 0), ThreadCountName);

} // namespace

namespace {

// Turns the triangle to face the viewer where it faces away.
void FaceTheViewer(ClipVertex* v) {
    if ((double(v[1].x) - v[0].x) * (double(v[2].y) - v[0].y) - (double(v[2].x) - v[0].x) * (double(v[1].y) - v[0].y) <
        0) {
        std::swap(v[1], v[2]);
    }
}

// The triangle drawn alone into cleared square targets of side size: with the full set-up into the first,
// with the set-up that fits it into the second.
void DrawBothSetUps(const DrawSetup& setup, const ClipVertex* v, int size, std::vector<std::uint32_t> colour[2],
                    std::vector<std::uint32_t> depth[2]) {
    for (int run = 0; run < 2; ++run) {
        colour[run].assign(size_t(size * size), 0);
        depth[run].assign(size_t(size * size), 0xFFFFFFFFu);
        TileTarget target{colour[run].data(), size, depth[run].data(), size, size, size, 0, size, 0, size};
        DrawTriangleInTile(target, setup, v[0], v[1], v[2], run == 0 ? TriangleSetup::Full : TriangleSetup::Fitting);
    }
}

// A lit set-up with a texture of 8 levels, 128 x 128 down to 1 x 1, whose texels tell their level in red.
struct LevelTellingTexture {
    static constexpr int Levels = 8;
    std::vector<std::vector<std::uint32_t>> texels = std::vector<std::vector<std::uint32_t>>(Levels);
    DrawSetup setup;

    LevelTellingTexture() {
        setup.filler = SpanFiller::Lit;
        for (int level = 0; level < Levels; ++level) {
            const int side = 128 >> level;
            texels[size_t(level)].assign(size_t(side * side), 0xFF000000u | std::uint32_t(level * 30 + 10) << 16);
            setup.stage0.levels[level] = DescribeLevel(texels[size_t(level)].data(), side, side, side * 4, 4);
        }
        setup.stage0.levelCount = Levels;
    }
    // The set-up points into the texels.
    LevelTellingTexture(const LevelTellingTexture&) = delete;
    LevelTellingTexture& operator=(const LevelTellingTexture&) = delete;
    // Red 10, 40, 70 ... as white light leaves it, a unit or so less.
    static int LevelOf(std::uint32_t pixel) { return int(((pixel >> 16) & 0xFF) + 5) / 30; }
};

// Small triangles are set up in single precision. Against the full set-up of the same triangles they must
// cover the very same pixels, sample the same texel or at worst its neighbour (where the exact coordinate
// lies within a rounding of a texel's edge), and differ by a unit or two in depth and colour.
TEST(SoftwareRaster, SmallTrianglesDrawAsTheFullSetUpDoes) {
    constexpr int Size = 64;
    // A texture whose texel tells its own coordinates: red is u, green is v.
    std::vector<std::uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            texels[size_t(y * 64 + x)] = 0xFF000000u | std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | 0x80u;
        }
    }
    DrawSetup setup;
    setup.filler = SpanFiller::Lit;
    setup.stage0.levels[0] = DescribeLevel(texels.data(), 64, 64, 64 * 4, 4);
    setup.stage0.levelCount = 1;
    std::vector<std::uint32_t> colour[2], depth[2];
    std::mt19937 random(5);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    int covered = 0, sameTexel = 0, worstDepth = 0, worstChannel = 0;
    for (int i = 0; i < 3000; ++i) {
        ClipVertex v[3];
        const float cx = uniform(4, Size - 4), cy = uniform(4, Size - 4);
        // Texture coordinates far out along the repeats, as on a large lawn.
        const float baseU = uniform(-300, 300), baseV = uniform(-300, 300);
        for (ClipVertex& p : v) {
            // One draw a statement, so that every compiler draws the same triangles (the order of a call's
            // arguments is its own).
            const float v0 = baseV + uniform(0, 0.1f);
            const float u0 = baseU + uniform(0, 0.1f);
            const float q = uniform(0.1f, 1.0f);
            const float z = uniform(0.2f, 0.9f);
            const float y = cy + uniform(-1.5f, 1.5f);
            const float x = cx + uniform(-3, 3);
            p = Projected(x, y, z, q, u0, v0);
            const float blue = uniform(0, 255);
            const float green = uniform(0, 255);
            const float red = uniform(0, 255);
            SetColour(p, red, green, blue, 255);
        }
        FaceTheViewer(v);
        DrawBothSetUps(setup, v, Size, colour, depth);
        for (size_t p = 0; p < colour[0].size(); ++p) {
            ASSERT_EQ(colour[0][p] != 0, colour[1][p] != 0) << "triangle " << i << " pixel " << p;
            if (colour[0][p] == 0) {
                continue;
            }
            ++covered;
            worstDepth = std::max(worstDepth, std::abs(int(depth[0][p] - depth[1][p])));
            // Blue carries the colour alone; red and green the texel's coordinates times the colour.
            worstChannel = std::max(worstChannel, std::abs(int(colour[0][p] & 0xFF) - int(colour[1][p] & 0xFF)));
            sameTexel += colour[0][p] == colour[1][p] ? 1 : 0;
        }
    }
    // Colours differ by a unit at most; depths by a few parts in 2^24.
    EXPECT_GT(covered, 3000);
    EXPECT_LE(worstChannel, 1);
    EXPECT_LE(worstDepth, 8);
    EXPECT_GE(sameTexel, covered * 95 / 100) << "pixels drawn alike";
    std::printf("%d of %d pixels alike, depth within %d, colour within %d\n", sameTexel, covered, worstDepth,
                worstChannel);
}

// A small triangle chooses its mip level in single precision; it must be the level the full set-up chooses,
// at every size of the texture on the screen, from far smaller than a texel to many texels a pixel.
TEST(SoftwareRaster, SmallTrianglesChooseTheFullSetUpsMipLevel) {
    constexpr int Size = 64;
    constexpr int Levels = LevelTellingTexture::Levels;
    const LevelTellingTexture texture;
    const DrawSetup& setup = texture.setup;
    std::mt19937 random(11);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    std::vector<std::uint32_t> colour[2], depth[2];
    int triangles = 0, differing = 0;
    std::array<int, Levels> seen{};
    for (int i = 0; i < 4000; ++i) {
        ClipVertex v[3];
        const float cx = uniform(8, Size - 8), cy = uniform(4, Size - 4);
        // From 1 / 64 to 256 texels of the top level a pixel, on a coordinate far out along the repeats.
        const float texelsPerPixel = std::exp2(uniform(-6, 8)) / 128.0f;
        const float baseU = uniform(-300, 300), baseV = uniform(-300, 300);
        for (ClipVertex& p : v) {
            const float x = cx + uniform(-7, 7), y = cy + uniform(-1.9f, 1.9f);
            p = Projected(x, y, 0.5f, 1.0f, baseU + (x - cx) * texelsPerPixel, baseV + (y - cy) * texelsPerPixel);
            SetColour(p, 255, 255, 255, 255);
        }
        FaceTheViewer(v);
        DrawBothSetUps(setup, v, Size, colour, depth);
        const auto drawn = std::find_if(colour[0].begin(), colour[0].end(), [](std::uint32_t c) { return c != 0; });
        if (drawn == colour[0].end()) {
            continue;
        }
        ++triangles;
        differing += colour[0] != colour[1] ? 1 : 0;
        const int level = LevelTellingTexture::LevelOf(*drawn);
        seen[size_t(std::clamp(level, 0, Levels - 1))] = 1;
    }
    EXPECT_GT(triangles, 3000);
    EXPECT_EQ(differing, 0) << "of " << triangles << " triangles";
    // The sizes reach from the top level to the last.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), Levels);
}

// Where the ratio of texel area to pixel area is a level's bound exactly, or a float's step below it, the
// small set-up must still land on the full set-up's side of it.
TEST(SoftwareRaster, SmallTrianglesChooseTheFullSetUpsMipLevelAtItsBounds) {
    constexpr int Size = 32;
    constexpr int Levels = LevelTellingTexture::Levels;
    const LevelTellingTexture texture;
    const DrawSetup& setup = texture.setup;
    struct Case {
        float width, height; // of a right triangle, in pixels
        bool below;          // its texel area a float's step below the bound
    };
    for (const Case& c : {Case{11.5f, 2.5f, false}, Case{5.0f, 3.0f, true}}) {
        for (int bound = 0; bound < Levels - 1; ++bound) {
            // v: 4 texels of the top level down the height; u: what makes 3 4^bound texels a pixel.
            const float area = 3.0f * float(1 << (2 * bound)) * c.width * c.height;
            const float texelArea = c.below ? std::nextafter(area, 0.0f) : area;
            const float dv = 1.0f / 128.0f * 4.0f;
            const float du = texelArea / (128.0f * 128.0f * dv);
            ClipVertex v[3] = {Projected(10, 10, 0.5f, 1.0f, 0, 0), Projected(10 + c.width, 10, 0.5f, 1.0f, du, 0),
                               Projected(10, 10 + c.height, 0.5f, 1.0f, 0, dv)};
            FaceTheViewer(v);
            for (ClipVertex& p : v) {
                SetColour(p, 255, 255, 255, 255);
            }
            std::vector<std::uint32_t> colour[2], depth[2];
            DrawBothSetUps(setup, v, Size, colour, depth);
            const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + ", bound " +
                                     std::to_string(bound) + (c.below ? ", below it" : ", on it");
            const std::uint32_t drawn = colour[0][size_t(10 * Size + 11)];
            EXPECT_EQ(LevelTellingTexture::LevelOf(drawn), c.below ? bound : bound + 1) << what;
            EXPECT_EQ(colour[0], colour[1]) << what;
        }
    }
}

// A small triangle's rows are each drawn or passed over by their own depths: rows hidden behind the depths
// held, above, between or below the rows left open, neither stop the triangle nor shift what the open ones
// draw. The target is split into two tiles, so that a row can be open in one tile and hidden in the other.
TEST(SoftwareRaster, SmallTrianglesDrawTheRowsLeftOpen) {
    constexpr int Size = 32;
    constexpr int Split = 9;
    std::vector<std::uint32_t> texels(16, 0xFF808080u);
    struct Case {
        const char* name;
        SpanFiller filler;
        // Which of the triangle's rows (from the top, as bits) stay open, left of the split and right of it.
        unsigned openLeft, openRight;
    };
    const Case cases[] = {
        {"LastRowOpen", SpanFiller::Lit, 0b1000, 0b1000},
        {"MiddleRowOpen", SpanFiller::Lit, 0b0100, 0b0100},
        {"FirstAndLastOpen", SpanFiller::Lit, 0b1001, 0b1001},
        {"OpenOnOneSideOnly", SpanFiller::Lit, 0b0000, 0b0110},
        {"NoneOpen", SpanFiller::Lit, 0b0000, 0b0000},
        {"AlphaTestedLastRowOpen", SpanFiller::LitAlphaTest, 0b1000, 0b1000},
        {"AlphaTestedOpenOnOneSideOnly", SpanFiller::LitAlphaTest, 0b0010, 0b0000},
        {"RegionLastRowOpen", SpanFiller::Region, 0b1000, 0b0001},
    };
    std::vector<std::uint16_t> mask(16, 0xFFFFu);
    for (const Case& c : cases) {
        DrawSetup setup;
        setup.filler = c.filler;
        setup.stage0.levels[0] = DescribeLevel(texels.data(), 4, 4, 16, 4);
        setup.stage0.levelCount = 1;
        setup.stage2 = DescribeLevel(mask.data(), 4, 4, 8, 2);
        std::vector<std::uint32_t> colour(Size * Size, 0), depth(Size * Size, 0xFFFFFFFFu);
        const TileTarget tiles[2] = {{colour.data(), Size, depth.data(), Size, Size, Size, 0, Size, 0, Split},
                                     {colour.data(), Size, depth.data(), Size, Size, Size, 0, Size, Split, Size}};
        // Rows 3 ... 6 of both tiles.
        auto draw = [&](float grey) {
            ClipVertex v[3] = {Projected(2, 3, 0.4f), Projected(17, 3, 0.6f), Projected(9, 7, 0.5f)};
            for (ClipVertex& p : v) {
                SetColour(p, grey, grey, grey, 255);
            }
            FaceTheViewer(v);
            for (const TileTarget& tile : tiles) {
                DrawTriangleInTile(tile, setup, v[0], v[1], v[2]);
            }
        };
        draw(255);
        const std::vector<std::uint32_t> first = colour;
        // The rows not left open get the nearest depth in front.
        std::vector<bool> open(colour.size(), false);
        for (int row = 0; row < 4; ++row) {
            int drawn[2] = {0, 0};
            for (int x = 0; x < Size; ++x) {
                const size_t p = size_t((3 + row) * Size + x);
                if (first[p] == 0) {
                    continue;
                }
                const int side = x < Split ? 0 : 1;
                ++drawn[side];
                open[p] = ((side == 0 ? c.openLeft : c.openRight) >> row & 1) != 0;
                depth[p] = open[p] ? depth[p] : 0;
            }
            ASSERT_TRUE(drawn[0] > 0 && drawn[1] > 0) << c.name << ": row " << row << " lies on both sides";
        }
        draw(100);
        for (size_t p = 0; p < colour.size(); ++p) {
            ASSERT_EQ(colour[p] != first[p], open[p]) << c.name << ", pixel " << p % Size << "," << p / Size;
        }
    }
}

// A span whose pixels are all behind what the target holds draws nothing and is passed over; one pixel of
// it at the held depth, at either end of the span's part in a tile, must still draw. The target is split
// into two tiles at a column the triangles cross, so that spans start left of their tile.
TEST(SoftwareRaster, SpansWithOnePixelInFrontDraw) {
    constexpr int Size = 32;
    constexpr int Split = 13;
    std::vector<std::uint32_t> texels(16, 0xFF808080u);
    struct Case {
        const char* name;
        SpanFiller filler;
        TriangleSetup how;
        float width, height; // of a right triangle from (5, 3)
        float zLeft, zRight; // its depth grows or falls along x
    };
    const Case cases[] = {
        {"AlphaTestedFarRight", SpanFiller::LitAlphaTest, TriangleSetup::Full, 24, 20, 0.2f, 0.8f},
        {"AlphaTestedFarLeft", SpanFiller::LitAlphaTest, TriangleSetup::Full, 24, 20, 0.8f, 0.2f},
        {"AlphaTestedSmallFarRight", SpanFiller::LitAlphaTest, TriangleSetup::Fitting, 15, 3.5f, 0.2f, 0.8f},
        {"AlphaTestedSmallFarLeft", SpanFiller::LitAlphaTest, TriangleSetup::Fitting, 15, 3.5f, 0.8f, 0.2f},
        {"LitFarRight", SpanFiller::Lit, TriangleSetup::Full, 24, 20, 0.2f, 0.8f},
        {"LitSmallFarLeft", SpanFiller::Lit, TriangleSetup::Fitting, 15, 3.5f, 0.8f, 0.2f},
    };
    for (const Case& c : cases) {
        for (bool keepFirst : {true, false}) {
            DrawSetup setup;
            setup.filler = c.filler;
            setup.stage0.levels[0] = DescribeLevel(texels.data(), 4, 4, 16, 4);
            setup.stage0.levelCount = 1;
            std::vector<std::uint32_t> colour(Size * Size, 0), depth(Size * Size, 0xFFFFFFFFu);
            const TileTarget tiles[2] = {{colour.data(), Size, depth.data(), Size, Size, Size, 0, Size, 0, Split},
                                         {colour.data(), Size, depth.data(), Size, Size, Size, 0, Size, Split, Size}};
            auto draw = [&](float grey) {
                ClipVertex v[3] = {Projected(5, 3, c.zLeft), Projected(5 + c.width, 3, c.zRight),
                                   Projected(5, 3 + c.height, c.zLeft)};
                for (ClipVertex& p : v) {
                    SetColour(p, grey, grey, grey, 255);
                }
                FaceTheViewer(v);
                for (const TileTarget& tile : tiles) {
                    DrawTriangleInTile(tile, setup, v[0], v[1], v[2], c.how);
                }
            };
            draw(255);
            const std::vector<std::uint32_t> first = colour;
            // In each row of each tile, every drawn pixel but one gets something a step nearer in front.
            std::vector<bool> kept(colour.size(), false);
            for (int y = 0; y < Size; ++y) {
                for (const TileTarget& tile : tiles) {
                    int chosen = -1;
                    for (int x = tile.left; x < tile.right; ++x) {
                        if (first[size_t(y * Size + x)] != 0 && (chosen < 0 || !keepFirst)) {
                            chosen = x;
                        }
                    }
                    for (int x = tile.left; x < tile.right; ++x) {
                        const size_t p = size_t(y * Size + x);
                        if (first[p] != 0 && x != chosen) {
                            --depth[p];
                        }
                        kept[p] = x == chosen;
                    }
                }
            }
            draw(100);
            for (size_t p = 0; p < colour.size(); ++p) {
                ASSERT_EQ(colour[p] != first[p], kept[p])
                    << c.name << (keepFirst ? ", first" : ", last") << " pixel of the tile kept, pixel " << p % Size
                    << "," << p / Size;
            }
        }
    }
}

} // namespace
