// The build as a whole: the same bytes whatever the number of workers, the progress bar over long builds,
// how often it pumps, cancel and quit, the counts that reach the mesh interface, and its two log lines.
#include "support/LightmapTestSupport.h"

#include "core/WorkerPool.h"
#include "platform/resource/ResourceStore.h"
#include "support/RenderTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

using namespace lightmaptest;

namespace {

class LightmapBuildTest : public RenderTest {
protected:
    LightmapSetup Afternoon(int32_t quality, int32_t workers) {
        LightmapSetup setup;
        setup.shadowQuality = quality;
        setup.sunDirection = Vec3(0.5f, -0.6f, 0.35f);
        setup.sunDirection.Normalize();
        setup.ambient = Vec3(0.25f, 0.27f, 0.3f);
        setup.sunColor = Vec3(0.8f, 0.75f, 0.6f);
        setup.sceneBounds = BoundingBox(Vec3(-10, -5, -10), Vec3(210, 80, 210));
        setup.workerCount = workers;
        setup.pool = &pool;
        LightSource lamp;
        lamp.type = LightType::Point;
        lamp.position = Vec3(60, 20, 60);
        lamp.color = Vec3(0.9f, 0.7f, 0.3f);
        lamp.maxIntensity = 1.5f;
        lamp.nearDistance = 10;
        lamp.farDistance = 90;
        LightSource spot = lamp;
        spot.type = LightType::Spot;
        spot.position = Vec3(150, 60, 150);
        spot.direction = Vec3(0, -1, 0);
        spot.innerAngle = 0.3f;
        spot.outerAngle = 0.7f;
        spot.farDistance = 120;
        setup.lights = {lamp, spot};
        return setup;
    }

    // Every reading of the clock is due for a pump, and the first pump once armed is true cancels.
    static void CancelAtFirstPumpOnce(FakeProgress& progress, const bool& armed) {
        progress.step = 40;
        progress.onPump = [&progress, &armed] {
            if (armed) {
                progress.cancelled = true;
            }
        };
    }

    // Stops the pool's threads, joining them, and starts new ones: whatever a worker was doing is over.
    void JoinWorkers() { pool.SetThreadCount(pool.GetThreadCount()); }

    WorkerPool pool{8};
};

// A small garden: ground, three charted boxes, a vertex-lit sphere. Crowded, it also has a mesh whose
// large chart fills a sheet, so that the mesh moves to a new one where its small chart is shrunk into the
// strip beside the large one (and lit again at that size), and after it level quads that each light
// alike and share one block, and tilted ones that do not.
struct Garden {
    explicit Garden(bool crowded = false)
        : ground(Grid(41, 41)), box1(Box(BoundingBox(Vec3(20, 0, 20), Vec3(60, 40, 50)))),
          box2(Box(BoundingBox(Vec3(120, 0, 40), Vec3(140, 70, 90)))),
          box3(Box(BoundingBox(Vec3(50, 0, 130), Vec3(110, 15, 160)))), sphere(Sphere(Vec3(150, 30, 150), 18, 12, 16)) {
        pieces = {{ground.get(), Matrix::Scaling(5, 1, 5), false, true},
                  {box1.get(), Matrix::Identity()},
                  {box2.get(), Matrix::Identity()},
                  {box3.get(), Matrix::Identity()},
                  {sphere.get(), Matrix::Identity()}};
        if (!crowded) {
            return;
        }
        auto large = Quads({Vec3(100, 1, 100)}, 2100, 0.5f);
        auto small = Quads({Vec3(100, 2, 100)}, 24, 0.5f);
        std::vector<MeshVertex> vertices = large->GetVertices();
        std::vector<uint16_t> indices = large->GetIndices();
        for (const MeshVertex& v : small->GetVertices()) {
            vertices.push_back(v);
        }
        for (uint16_t i : small->GetIndices()) {
            indices.push_back(uint16_t(i + 4));
        }
        both = std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()),
                                      int32_t(indices.size()), Material(), false);
        pieces.push_back({both.get(), Matrix::Identity(), false, true});
        for (int i = 0; i < 40; ++i) {
            quads.push_back(Quads({Vec3(float(i % 8) * 25, 90, float(i / 8) * 25)}, 12, i % 3 == 0 ? 0.6f : 0.0f));
            pieces.push_back({quads.back().get(), Matrix::Identity(), false, true});
        }
    }
    std::unique_ptr<Mesh> ground, box1, box2, box3, sphere, both;
    std::vector<std::unique_ptr<Mesh>> quads;
    std::vector<Piece> pieces;
};

// Everything a build leaves: each sheet, each mesh's lightmap coordinates and colours, and a band of
// points lit in one batch, and the same points lit as rows that are worked out as they are lit.
struct Result {
    std::vector<std::vector<uint32_t>> sheets;
    std::vector<std::vector<uint8_t>> uvs;
    std::vector<std::vector<uint8_t>> colours;
    std::vector<uint32_t> band;
    std::vector<uint32_t> rows;
    bool operator==(const Result&) const = default;
};

// The band's 3000 points as 50 rows of 60, written 64 apart as a texture's rows are.
constexpr int32_t BandRowLength = 60;
constexpr int32_t BandRowPitch = 64;
constexpr uint32_t BetweenRows = 0x5A5A5A5Au;

Result Capture(const LightmapBuilder& builder, const Garden& garden) {
    Result r;
    for (const auto& sheet : builder.GetSheets()) {
        r.sheets.push_back(TexelsOf(sheet.Get()));
    }
    for (const Piece& piece : garden.pieces) {
        r.uvs.push_back(BytesOf(piece.mesh->GetLightmapUVBuffer()));
        r.colours.push_back(BytesOf(piece.mesh->GetColorBuffer()));
    }
    return r;
}

// With before, those pieces are visited first, and left out of the result.
Result BuildGarden(const LightmapSetup& setup, FakeProgress& progress, bool crowded = false,
                   const std::vector<Piece>& before = {}) {
    Garden garden(crowded);
    garden.pieces.insert(garden.pieces.begin(), before.begin(), before.end());
    LightmapBuilder builder(setup, progress);
    // The terrain lights its rows in its own pass-3 visit; a band of ground points stands in for it.
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
    for (int i = 0; i < 3000; ++i) {
        points.emplace_back(float(i % 60) * 3.3f, 0.0f, float(i / 60) * 4.1f);
        normals.emplace_back(0.0f, 1.0f, 0.0f);
    }
    std::vector<uint32_t> band(points.size(), 0);
    const int32_t rowCount = int32_t(points.size()) / BandRowLength;
    std::vector<uint32_t> rows(size_t(rowCount * BandRowPitch), BetweenRows);
    const LightmapBuilder::Visit pieces = VisitPieces(builder, garden.pieces);
    EXPECT_TRUE(builder.Build([&](int32_t pass) {
        pieces(pass);
        if (pass == LightmapPass::Light) {
            builder.CollectLightsInBox(BoundingBox(Vec3(-10, -5, -10), Vec3(210, 80, 210)));
            EXPECT_TRUE(builder.LightPoints(points.data(), normals.data(), int32_t(points.size()), band.data()));
            EXPECT_TRUE(builder.LightRows(
                rowCount, BandRowLength,
                [&](int32_t row, Vec3* p, Vec3* n) {
                    std::copy_n(points.begin() + row * BandRowLength, BandRowLength, p);
                    std::copy_n(normals.begin() + row * BandRowLength, BandRowLength, n);
                },
                [&](int32_t row) { return rows.data() + row * BandRowPitch; }));
        }
    }));
    garden.pieces.erase(garden.pieces.begin(), garden.pieces.begin() + std::ptrdiff_t(before.size()));
    Result r = Capture(builder, garden);
    r.band = band;
    r.rows = rows;
    return r;
}

TEST_F(LightmapBuildTest, AnyNumberOfWorkersGivesTheSameBytes) {
    FakeProgress progress;
    const Result one = BuildGarden(Afternoon(2, 1), progress);
    ASSERT_FALSE(one.sheets.empty());
    ASSERT_FALSE(one.sheets[0].empty());
    // Something was lit, with shadows and the lamps: more than a handful of distinct colours.
    std::set<uint32_t> distinct(one.sheets[0].begin(), one.sheets[0].end());
    EXPECT_GT(distinct.size(), 50u);
    EXPECT_FALSE(one.colours[4].empty()) << "the sphere is vertex-lit";
    // The rows hold the band's colours at their places, and nothing between them.
    for (size_t i = 0; i < one.band.size(); ++i) {
        ASSERT_EQ(one.rows[i / BandRowLength * BandRowPitch + i % BandRowLength], one.band[i]) << i;
    }
    EXPECT_EQ(std::count(one.rows.begin(), one.rows.end(), BetweenRows),
              (BandRowPitch - BandRowLength) * int32_t(one.band.size()) / BandRowLength);
    for (const int32_t workers : {2, 7}) {
        EXPECT_TRUE(BuildGarden(Afternoon(2, workers), progress) == one) << workers << " workers";
    }
    EXPECT_TRUE(BuildGarden(Afternoon(2, 1), progress) == one) << "built again in the same process";

    // Charts that move to a new sheet, shrink, and collapse into shared blocks, at quality 1.
    const Result crowded = BuildGarden(Afternoon(1, 1), progress, true);
    ASSERT_GE(crowded.sheets.size(), 2u);
    for (const int32_t workers : {3, 8}) {
        EXPECT_TRUE(BuildGarden(Afternoon(1, workers), progress, true) == crowded) << workers << " workers";
    }
}

// Once more vertices wait than the build lets wait, the calling thread places the oldest mesh and its work
// record serves the next one. Lit after balls that fill the queue (and cast no shadow and take no room on a
// sheet), the garden's meshes get the bytes they get on their own.
TEST_F(LightmapBuildTest, MeshesLitAfterAFullQueueGetTheBytesTheyGetAlone) {
    std::vector<std::unique_ptr<Mesh>> balls;
    std::vector<Piece> before;
    for (int i = 0; i < 6; ++i) {
        balls.push_back(Ball(Vec3(float(i) * 30, 10, 180), Vec3(12, 8, 12), 240, 250, true));
        ASSERT_GT(balls.back()->GetVertexCount(), 60000);
        before.push_back({balls.back().get(), Matrix::Identity(), false, true});
    }
    FakeProgress progress;
    const Result alone = BuildGarden(Afternoon(1, 1), progress);
    for (const int32_t workers : {1, 4}) {
        EXPECT_TRUE(BuildGarden(Afternoon(1, workers), progress, false, before) == alone) << workers << " workers";
    }
    for (const auto& ball : balls) {
        EXPECT_FALSE(BytesOf(ball->GetColorBuffer()).empty());
    }
}

// Copies of a model share its vertex buffer, and the build keeps one copy of those vertices for all of
// them. Copies of two balls with as many vertices each, interleaved and placed apart, get the colours their
// own vertices give where they stand (LightPoints on their world points), as meshes with buffers of their
// own do.
TEST_F(LightmapBuildTest, CopiesSharingAVertexBufferAreLitFromTheirOwnVertices) {
    const auto round = Ball(Vec3(0, 10, 0), Vec3(8, 8, 8), 10, 12, true);
    const auto flat = Ball(Vec3(0, 6, 0), Vec3(12, 4, 9), 10, 12, true);
    ASSERT_EQ(round->GetVertexCount(), flat->GetVertexCount());
    for (const bool shared : {true, false}) {
        for (const int32_t workers : {1, 4}) {
            std::vector<std::unique_ptr<Mesh>> meshes;
            std::vector<std::vector<MeshVertex>> sources;
            std::vector<Piece> pieces;
            for (int i = 0; i < 9; ++i) {
                const Mesh& source = i % 3 == 1 ? *flat : *round;
                sources.push_back(source.GetVertices());
                if (shared) {
                    meshes.push_back(std::make_unique<Mesh>(source));
                    meshes.back()->ReleaseLighting();
                } else {
                    const std::vector<uint16_t> indices = source.GetIndices();
                    meshes.push_back(std::make_unique<Mesh>(sources.back().data(), indices.data(), 0,
                                                            int32_t(sources.back().size()), int32_t(indices.size()),
                                                            Material(), true));
                }
                Matrix world;
                world.SetTranslation(float(i % 3) * 60 + 20, 0, float(i / 3) * 60 + 20);
                pieces.push_back({meshes.back().get(), world});
            }
            FakeProgress progress;
            LightmapBuilder builder(Afternoon(2, workers), progress);
            const LightmapBuilder::Visit visit = VisitPieces(builder, pieces);
            std::vector<std::vector<uint32_t>> expected(pieces.size());
            EXPECT_TRUE(builder.Build([&](int32_t pass) {
                visit(pass);
                if (pass != LightmapPass::Light) {
                    return;
                }
                for (size_t i = 0; i < pieces.size(); ++i) {
                    std::vector<Vec3> points;
                    std::vector<Vec3> normals;
                    builder.CollectLightsInBox(
                        WorldVertices(sources[i].data(), sources[i].size(), pieces[i].world, points, normals));
                    expected[i].resize(points.size());
                    EXPECT_TRUE(
                        builder.LightPoints(points.data(), normals.data(), int32_t(points.size()), expected[i].data()));
                }
            }));
            for (size_t i = 0; i < meshes.size(); ++i) {
                const std::vector<uint8_t> bytes = BytesOf(meshes[i]->GetColorBuffer());
                std::vector<uint32_t> colours(bytes.size() / 4);
                std::memcpy(colours.data(), bytes.data(), colours.size() * 4);
                EXPECT_EQ(colours, expected[i])
                    << "mesh " << i << (shared ? ", shared" : ", own") << ", " << workers << " workers";
            }
            EXPECT_NE(expected[0], expected[3]) << "copies of one ball are lit where they stand";
        }
    }
}

TEST_F(LightmapBuildTest, TheBarRisesSteadilyToFullPastTheThirtyTwoBitRange) {
    // 5 million charted triangles are worth 2.5 billion units, more than the bar's 32-bit range.
    const int64_t total = int64_t(5'000'000) * LightmapBuilder::TriangleWork + 1234;
    const int32_t range = LightmapBarRange(total);
    EXPECT_EQ(range, std::numeric_limits<int32_t>::max());
    int32_t last = -1;
    for (int64_t step = 0; step <= 1000; ++step) {
        const int32_t position = LightmapBarPosition(total * step / 1000, total);
        ASSERT_GE(position, last) << step;
        ASSERT_GE(position, 0);
        last = position;
    }
    EXPECT_EQ(last, range);
    EXPECT_EQ(LightmapBarPosition(total + 5, total), range) << "more work than expected stays at the end";
    EXPECT_EQ(LightmapBarPosition(1000, 5000), 1000) << "small builds use their sums as they are";

    // The builder hands the bar the scaled range.
    FakeProgress progress;
    LightmapSetup setup = Afternoon(1, 1);
    LightmapBuilder builder(setup, progress);
    builder.Build([&](int32_t pass) {
        if (pass == LightmapPass::CountReceivers) {
            builder.AddExpectedCounts(5'000'000, 0, 0);
        }
    });
    ASSERT_EQ(progress.ranges.size(), 1u);
    EXPECT_EQ(progress.ranges[0], std::numeric_limits<int32_t>::max());
}

TEST_F(LightmapBuildTest, PumpingIsSpacedByTheClockNotByTheWork) {
    // 100,352 triangles in one chart, on a clock that moves 1 ms at every reading.
    auto grid = Grid(225, 225);
    ASSERT_EQ(grid->GetTriangleCount(), 100352);
    std::vector<Piece> pieces{{grid.get(), Matrix::Scaling(1, 1, 1)}};
    FakeProgress progress;
    progress.step = 1;
    LightmapSetup setup = Afternoon(1, 4);
    setup.sceneBounds = BoundingBox(Vec3(0, -5, 0), Vec3(225, 5, 225));
    LightmapBuilder builder(setup, progress);
    ASSERT_TRUE(builder.Build(VisitPieces(builder, pieces)));
    EXPECT_EQ(builder.GetCounts().litTriangles, 100352);
    EXPECT_EQ(builder.GetCounts().shadowCasters, 100352);
    // At most one pump per 30 ms of the clock, plus the four at the ends of the passes.
    EXPECT_LE(progress.pumps, int32_t(progress.now / LightmapBuilder::PumpIntervalMs) + 5);
    EXPECT_GE(progress.pumps, 4);
    EXPECT_LT(progress.pumps, 100352 / 10) << "not one per triangle";
    EXPECT_EQ(progress.pumps, builder.GetPumpCount());
    // The bar only rises, and ends full.
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_EQ(progress.positions.back(), progress.ranges.back());
}

TEST_F(LightmapBuildTest, CancelAtTheThirdPumpStopsTheBuild) {
    Garden garden;
    FakeProgress progress;
    progress.step = 5;
    progress.cancelAtPump = 3;
    LightmapBuilder builder(Afternoon(3, 7), progress);
    EXPECT_FALSE(builder.Build(VisitPieces(builder, garden.pieces)));
    EXPECT_TRUE(builder.IsCancelled());
    EXPECT_EQ(progress.pumps, 3) << "nothing pumps once cancelled";
    // The passes' entries do nothing more.
    EXPECT_EQ(builder.LightVertices(Vec3(0, 0, 0), Vec3(0, 1, 0), 1, 9), 0u);
    uint32_t out = 0x1234;
    const Vec3 p(0, 0, 0), n(0, 1, 0);
    EXPECT_FALSE(builder.LightPoints(&p, &n, 1, &out));
    EXPECT_EQ(out, 0x1234u) << "a cancelled batch leaves its output as it was";
}

TEST_F(LightmapBuildTest, CancelWhileWorkersLightStopsThemAllAndLeavesTheRestUnwritten) {
    // Whole chunks, and so many that the other workers cannot finish them all while the calling thread
    // lights its first chunk, even on a busy machine: as one batch of points, and as rows of a chunk each.
    for (const bool asRows : {false, true}) {
        SCOPED_TRACE(asRows ? "rows" : "points");
        constexpr int32_t Length = LightmapBuilder::ChunkPoints;
        std::vector<Vec3> points(size_t(Length) * 1000, Vec3(10, 0, 10));
        std::vector<Vec3> normals(points.size(), Vec3(0, 1, 0));
        constexpr uint32_t Untouched = 0xABCDEF01u;
        std::vector<uint32_t> out(points.size(), Untouched);
        FakeProgress progress;
        bool inBatch = false;
        // The first pump of the batch comes after the calling thread's first chunk, with most chunks to go.
        CancelAtFirstPumpOnce(progress, inBatch);
        LightmapBuilder builder(Afternoon(3, 7), progress);
        bool batchResult = true;
        EXPECT_FALSE(builder.Build([&](int32_t pass) {
            if (pass == LightmapPass::Light) {
                inBatch = true;
                if (asRows) {
                    batchResult = builder.LightRows(
                        int32_t(points.size()) / Length, Length,
                        [&](int32_t row, Vec3* p, Vec3* n) {
                            std::copy_n(points.begin() + row * Length, Length, p);
                            std::copy_n(normals.begin() + row * Length, Length, n);
                        },
                        [&](int32_t row) { return out.data() + row * Length; });
                } else {
                    batchResult =
                        builder.LightPoints(points.data(), normals.data(), int32_t(points.size()), out.data());
                }
                inBatch = false;
            }
        }));
        EXPECT_FALSE(batchResult);
        auto written = [&] { return std::count_if(out.begin(), out.end(), [](uint32_t c) { return c != Untouched; }); };
        const int64_t done = written();
        EXPECT_GT(done, 0);
        EXPECT_LT(done, int64_t(points.size()));
        EXPECT_EQ(builder.GetCounts().litVertices, done);
        EXPECT_EQ(done % Length, 0) << "whole chunks were lit or left alone";
        // Every worker had stopped when Build returned: once the pool's threads are joined, a write that
        // came after it would show.
        JoinWorkers();
        EXPECT_EQ(written(), done);
    }
}

TEST_F(LightmapBuildTest, CancelWhileVertexLitMeshesAreLitLeavesEachWholeOrAsItWas) {
    // Forty vertex-lit spheres of 825 vertices each, their points lit on the workers while the calling
    // thread goes on visiting.
    struct Spheres {
        Spheres() {
            for (int i = 0; i < 40; ++i) {
                meshes.push_back(Sphere(Vec3(20 + float(i % 8) * 22, 25, 20 + float(i / 8) * 35), 9, 24, 32));
                pieces.push_back({meshes.back().get(), Matrix::Identity()});
            }
        }
        std::vector<std::vector<uint8_t>> Colours() const {
            std::vector<std::vector<uint8_t>> colours;
            for (const auto& mesh : meshes) {
                colours.push_back(BytesOf(mesh->GetColorBuffer()));
            }
            return colours;
        }
        std::vector<std::unique_ptr<Mesh>> meshes;
        std::vector<Piece> pieces;
    };
    Spheres lit;
    const std::vector<std::vector<uint8_t>> unlit = lit.Colours();
    const int32_t unlitShader = lit.meshes[0]->material.shader;
    FakeProgress quiet;
    {
        LightmapBuilder builder(Afternoon(3, 1), quiet);
        ASSERT_TRUE(builder.Build(VisitPieces(builder, lit.pieces)));
    }
    const int32_t litShader = lit.meshes[0]->material.shader;
    ASSERT_NE(litShader, unlitShader);

    // The cancel comes at the first pump once all are visited, when the calling thread waits for the
    // sphere at the front.
    Spheres cancelled;
    FakeProgress progress;
    bool visited = false;
    CancelAtFirstPumpOnce(progress, visited);
    LightmapBuilder builder(Afternoon(3, 7), progress);
    const LightmapBuilder::Visit visitSpheres = VisitPieces(builder, cancelled.pieces);
    EXPECT_FALSE(builder.Build([&](int32_t pass) {
        visitSpheres(pass);
        visited = pass == LightmapPass::Light;
    }));
    // Each sphere has all its colours and the vertex-lit shader, or none of them.
    const std::vector<std::vector<uint8_t>> after = cancelled.Colours();
    const std::vector<std::vector<uint8_t>> whole = lit.Colours();
    int32_t asTheyWere = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const int32_t shader = cancelled.meshes[i]->material.shader;
        const bool isWhole = after[i] == whole[i] && shader == litShader;
        const bool isAsItWas = after[i] == unlit[i] && shader == unlitShader;
        EXPECT_TRUE(isWhole || isAsItWas) << "sphere " << i;
        asTheyWere += isAsItWas ? 1 : 0;
    }
    EXPECT_GT(asTheyWere, 0) << "the sphere waited for when the cancel came keeps its colours";
    // Every worker had stopped when Build returned: once the pool's threads are joined, a colour written
    // after it would show.
    JoinWorkers();
    EXPECT_EQ(cancelled.Colours(), after);
}

TEST_F(LightmapBuildTest, AQuitAskedForWhileBuildingCancelsTheBuild) {
    Garden garden;
    FakeProgress progress;
    progress.quitAtPump = 2;
    LightmapBuilder builder(Afternoon(1, 2), progress);
    EXPECT_FALSE(builder.Build(VisitPieces(builder, garden.pieces)));
    EXPECT_TRUE(builder.IsCancelled());
    EXPECT_FALSE(progress.cancelled) << "the user did not press Cancel";
}

TEST_F(LightmapBuildTest, StartsTheWindowWithItsTitleAndLogsTimesAndCounts) {
    // A charted quad and a vertex-lit triangle, both casting.
    auto quad = Quads({Vec3(20, 0, 20)}, 16, 0.3f);
    std::vector<MeshVertex> v{Vertex({0, 5, 0}, {0, 1, 0}, 0, 0), Vertex({0, 5, 9}, {0, 1, 0}, 0, 1),
                              Vertex({9, 5, 9}, {0, 1, 0}, 1, 1)};
    const uint16_t i[] = {0, 1, 2};
    Mesh lit(v.data(), i, 0, 3, 3, Material(), true);
    std::vector<Piece> pieces{{quad.get(), Matrix::Identity()}, {&lit, Matrix::Identity()}};
    ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    FakeProgress progress;
    LightmapBuilder* running = nullptr;
    // The clock stands still within a pass and jumps between them: 9.999 s in all, 2.6 s of preparation.
    progress.clock = [&] {
        static constexpr uint32_t times[] = {0, 400, 2600, 9999};
        return running != nullptr ? times[running->GetPass()] : 0u;
    };
    LightmapBuilder builder(Afternoon(2, 1), progress);
    running = &builder;
    EXPECT_EQ(progress.title, "Calculating shadows & lighting...");
    ASSERT_TRUE(builder.Build(VisitPieces(builder, pieces)));
    EXPECT_TRUE(LogHas(" Lightmap build time: 9 seconds (prep = 2, lighting = 7)\r\n")) << Log();
    EXPECT_TRUE(LogHas(" 3 lit verts (expected=3), 2 lit tris (expected=2), 3 shadow casters (expected=3)\r\n"))
        << Log();
    Platform::GetResources().Clear();
}

} // namespace
