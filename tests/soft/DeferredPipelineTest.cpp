// Tests of the pipeline that keeps a frame's draws and runs them on the pool when the frame is drawn: the
// order of its work beside what the raster records itself, the memory vertices it copies, and the draws it
// refuses at once.
#include "render/soft/DeferredPipeline.h"

#include "soft/SoftTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

// The vertices of a grid of cells x cells lit, textured cells, row by row, from past the top and left
// edges of the screen to inside its bottom right corner, deeper row by row with a ripple; the left end
// (its first nearColumns columns) of the first rows lies behind the near plane. The texture repeats every
// cellsPerRepeat cells.
std::vector<MeshVertex> LitGrid(int cells, int nearColumns, int cellsPerRepeat) {
    std::vector<MeshVertex> grid;
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const float x = -1.1f + 2.05f * float(column) / float(cells);
            const float y = 1.15f - 2.1f * float(row) / float(cells);
            const float z = (column < nearColumns ? -0.3f : 0.1f) + 0.8f * float(row) / float(cells) +
                            0.03f * std::sin(float(column));
            grid.push_back({x, y, z, std::sin(float(row)), std::cos(float(column)), 1.0f,
                            float(column) / float(cellsPerRepeat), float(row) / float(cellsPerRepeat)});
        }
    }
    return grid;
}

// The triangle list of a grid of cells x cells, its vertices row by row: two triangles a cell.
std::vector<std::uint16_t> GridCells(int cells) {
    std::vector<std::uint16_t> list;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const auto a = std::uint16_t(row * (cells + 1) + column);
            const auto b = std::uint16_t(a + 1), c = std::uint16_t(a + cells + 1), d = std::uint16_t(c + 1);
            for (std::uint16_t index : {a, b, d, a, d, c}) {
                list.push_back(index);
            }
        }
    }
    return list;
}

// Models drawn lit from one side, with an 8 x 8 texture of blends of red and green.
void LightModels(SoftTarget& target) {
    target.state.row = static_cast<int>(SoftRow::Model);
    target.state.ambient = {40, 40, 40};
    target.state.diffuse = {0.8f, 0.7f, 0.6f};
    target.state.lightDir = {0.3f, 0.5f, 0.81f};
    target.AddBaseLevel(8, 8, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 0x1F0000 + y * 0x1F00); });
}

// A target whose draws are screen sprites: textured quads copied without depth, so that what is drawn last
// shows.
struct SpriteTarget : SoftTarget {
    SpriteTarget() : SoftTarget(150, 90) { state.row = static_cast<int>(SoftRow::Sprite2d); }

    // Stage 0 becomes one texel of the colour.
    void Paint(std::uint32_t texel) {
        state.stage0 = {};
        AddBaseLevel(1, 1, texel);
    }
    // A fan of four screen vertices round the rectangle, through the deferred pipeline (or the pipeline
    // alone).
    void Rectangle(float left, float top, float right, float bottom, bool later = true) {
        ScreenVertex quad[4] = {{left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {right, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                {right, bottom, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                {left, bottom, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
        state.sources.screenVertices = quad;
        state.sources.memoryVertexCount = 4;
        if (later) {
            deferred.DrawFan(4);
        } else {
            pipeline.DrawFan(4);
        }
        // The vertices were the caller's for the call only.
        for (ScreenVertex& corner : quad) {
            corner.x = 0.0f;
            corner.y = 0.0f;
        }
        state.sources = {};
    }
};

class DeferredThreads : public testing::TestWithParam<int> {};

TEST_P(DeferredThreads, KeepsTheOrderOfTheWorkBesideIt) {
    PoolThreads threads(GetParam());
    SpriteTarget target;
    // Deferred red over the whole target, then a green triangle the raster records itself, then a deferred
    // blue rectangle over part of both: each lands over what came before it.
    target.Paint(Red);
    target.Rectangle(0, 0, 150, 90);
    target.Paint(Green);
    target.raster.SelectFiller(static_cast<int>(SoftRow::Sprite2d));
    const ClipVertex a = Projected(0, 0), b = Projected(150, 0), c = Projected(0, 90);
    target.raster.DrawTriangle(&a, &b, &c);
    target.Paint(Blue);
    target.Rectangle(20, 20, 150, 90);
    EXPECT_EQ(target.Pixel(10, 10), Green);
    EXPECT_EQ(target.Pixel(140, 10), Red);
    EXPECT_EQ(target.Pixel(120, 70), Blue);
    EXPECT_EQ(target.Pixel(30, 30), Blue) << "inside the green triangle too";
}

TEST_P(DeferredThreads, DrawsLinesAsTheyWereWhenDrawn) {
    PoolThreads threads(GetParam());
    SpriteTarget target;
    std::vector<ColorVertex> lines = {{-0.9f, 0.0f, 0.5f, 0xFFFFFFFFu}, {0.9f, 0.0f, 0.5f, 0xFFFFFFFFu}};
    target.deferred.DrawLineList(lines.data(), 2);
    // A changed line and a freed one: neither may reach the frame.
    lines[0].y = 0.8f;
    lines[1].y = 0.8f;
    lines.clear();
    lines.shrink_to_fit();
    const std::vector<std::uint32_t>& pixels = target.Pixels();
    int lit = 0;
    for (int x = 0; x < target.Width(); ++x) {
        lit += pixels[size_t(45 * target.Width() + x)] == 0xFFFFFFFFu ? 1 : 0;
    }
    EXPECT_GT(lit, 120) << "the line across the middle row";
    EXPECT_EQ(target.Pixel(75, 9), SoftTarget::Background);
}

TEST_P(DeferredThreads, RefusesWhatThePipelineRefusesAtOnce) {
    PoolThreads threads(GetParam());
    SpriteTarget target;
    target.state.row = static_cast<int>(SoftRow::Skybox);
    target.Paint(Red);
    const std::vector<MeshVertex> mesh = {{-1, -1, 0.5f, 0, 0, 1, 0, 0},
                                          {-1, 1, 0.5f, 0, 0, 1, 0, 0},
                                          {1, 1, 0.5f, 0, 0, 1, 0, 0},
                                          {1, -1, 0.5f, 0, 0, 1, 0, 0}};
    target.state.sources.meshVertices = mesh.data();
    target.state.sources.meshVertexCount = 4;
    const std::uint16_t outside[] = {0, 1, 4};
    const std::uint16_t inside[] = {0, 1, 2, 0, 2, 3};
    // An index outside the vertices, more vertices than the sources hold, and a fan of eleven.
    target.deferred.DrawTriangleList(4, outside, 3);
    target.deferred.DrawTriangleList(5, inside, 6);
    target.deferred.DrawFan(11);
    EXPECT_FALSE(target.raster.HasWork());
    target.deferred.DrawTriangleList(4, inside, 6);
    EXPECT_TRUE(target.raster.HasWork());
    EXPECT_EQ(target.Pixel(75, 45), Red);
}

// Deferred rectangles, each a part of its own since the raster records a triangle of its own after each,
// overlapping one another and the triangles: a frame of more parts than threads, which go to the pool in
// batches while the frame is being made. Every one lands in its place in the order, as with one thread.
TEST_P(DeferredThreads, ManyPartsLandInTheirOrderAsWithOneThread) {
    auto draw = [](int threads) {
        PoolThreads pool(threads);
        SpriteTarget target;
        for (int i = 0; i < 60; ++i) {
            target.Paint(0xFF000000u | std::uint32_t(i * 0x030507 + 0x102030));
            const float left = float((i * 7) % 100);
            const float top = float((i * 11) % 60);
            target.Rectangle(left, top, left + 50, top + 30);
            target.Paint(0xFF000000u | std::uint32_t(0xFFFFFF - i * 0x040302));
            target.raster.SelectFiller(static_cast<int>(SoftRow::Sprite2d));
            const ClipVertex a = Projected(float((i * 13) % 140), float((i * 5) % 80));
            const ClipVertex b = Projected(a.x + 12, a.y), c = Projected(a.x, a.y + 12);
            target.raster.DrawTriangle(&a, &b, &c);
        }
        return target.Pixels();
    };
    const std::vector<std::uint32_t> alone = draw(1);
    EXPECT_EQ(draw(GetParam()), alone);
}

// A large draw is cut into pieces that transform only the vertices their triangles name, several threads
// at once. A grid of lit, textured cells that runs past the screen's edges and through the near plane;
// then two draws of some of its cells again with another texture, which may take over the vertices the
// draw before transformed: its last two cells, whose vertices its last piece transformed, and three rows
// near its start, whose vertices the draw before did not. Every thread count draws what the pipeline
// draws alone.
TEST_P(DeferredThreads, ALargeDrawCutIntoPiecesLandsAsOneDraw) {
    constexpr int Cells = 24;
    const std::vector<MeshVertex> grid = LitGrid(Cells, 6, 6);
    const std::vector<std::uint16_t> cells = GridCells(Cells);
    const int vertexCount = int(grid.size());
    const int rowIndices = Cells * 6;
    auto draw = [&](int threads, bool deferred) {
        PoolThreads pool(threads);
        SoftTarget target(200, 150);
        LightModels(target);
        VertexSources& sources = target.state.sources;
        sources.meshVertices = grid.data();
        sources.meshVertexCount = vertexCount;
        auto list = [&](const std::uint16_t* indices, std::size_t count) {
            if (deferred) {
                target.deferred.DrawTriangleList(vertexCount, indices, int(count));
            } else {
                target.pipeline.DrawTriangleList(vertexCount, indices, int(count));
            }
        };
        list(cells.data(), cells.size());
        target.state.stage0 = {};
        target.AddBaseLevel(4, 4, [](int x, int y) { return 0xFF0000FFu ^ std::uint32_t((x + y) & 1) * 0x00FFFF00u; });
        sources.sameStreams = true;
        list(cells.data() + cells.size() - 12, 12);
        list(cells.data() + rowIndices, 3 * rowIndices);
        return target.Pixels();
    };
    const std::vector<std::uint32_t> alone = draw(1, false);
    EXPECT_GT(std::count(alone.begin(), alone.end(), SoftTarget::Background), 0) << "the near plane cuts the grid";
    EXPECT_EQ(draw(GetParam(), true), alone);
}

// Small draws of lit, textured cells, each of its own vertices, a few pixels to a few tens across: in one
// tile, over two side by side or one above the other, over four, some partly off the screen and some with
// a position that is not a number. A draw in one tile or two is kept as a whole, each of its triangles
// drawn in the tiles it reaches. Every thread count draws what one thread draws, through the pool's parts
// and through the raster's own recording, wherever the target's rows start in a cache line (which moves
// the columns of tiles).
TEST_P(DeferredThreads, SmallDrawsOverOneTileOrTwoLandAsWithOneThread) {
    constexpr int Width = 2 * SoftwareRaster::TileWidth + 64; // rows of whole lines of 64 bytes
    constexpr int Height = 4 * SoftwareRaster::TileHeight + 20;
    constexpr std::uintptr_t Line = 64;
    std::mt19937 random(29);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    std::vector<std::vector<MeshVertex>> meshes;
    std::vector<std::vector<std::uint16_t>> cells;
    for (int i = 0; i < 160; ++i) {
        // Centred on a boundary between columns of tiles, between rows, on both, anywhere, or off an edge.
        float x = uniform(0, Width), y = uniform(0, Height);
        if (i % 5 == 0 || i % 5 == 2) {
            x = float(SoftwareRaster::TileWidth * (1 + i % 2)) + uniform(-8, 8);
        }
        if (i % 5 == 1 || i % 5 == 2) {
            y = float(SoftwareRaster::TileHeight * (1 + i % 4)) + uniform(-5, 5);
        }
        if (i % 5 == 4 && i % 3 == 0) {
            x = i % 2 == 0 ? -3.0f : Width + 3.0f;
        }
        float size = uniform(2, 30);
        int count = 1 + i % 3;
        if (i % 37 == 11) {
            // Three rows of cells over two tiles one above the other, the boundary below the second row, and
            // (below) a position that is not a number at the start of the third row: the rows before it
            // still count in where the draw lies.
            x = 100;
            y = float(SoftwareRaster::TileHeight * 2);
            size = 20;
            count = 3;
        }
        const float depth = uniform(0.1f, 0.9f);
        std::vector<MeshVertex> grid;
        for (int row = 0; row <= count; ++row) {
            for (int column = 0; column <= count; ++column) {
                const float px = x + size * (float(column) / float(count) - 0.5f);
                const float py = y + size * (float(row) / float(count) - 0.5f);
                grid.push_back({2.0f * px / Width - 1.0f, 1.0f - 2.0f * py / Height,
                                depth + 0.05f * std::sin(float(row + column + i)), std::sin(float(i + row)),
                                std::cos(float(i + column)), 1.0f, float(column) * 0.4f, float(row) * 0.4f});
            }
        }
        // A position that is not a number, at the first vertex or among the others, drops its triangles.
        if (i % 37 == 5) {
            grid.front().x = std::nanf("");
        } else if (i % 37 == 11) {
            grid[2 * (count + 1)].y = std::nanf("");
        }
        meshes.push_back(std::move(grid));
        cells.push_back(GridCells(count));
    }
    auto draw = [&](int threads, bool deferred, int into) {
        PoolThreads pool(threads);
        SoftTarget target(Width, Height);
        std::vector<std::uint32_t> placed(std::size_t(Width) * Height + Line, SoftTarget::Background);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(placed.data());
        target.state.colour = placed.data() + ((Line - at % Line) % Line + std::size_t(into) * 4) / 4;
        LightModels(target);
        VertexSources& sources = target.state.sources;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            sources.meshVertices = meshes[i].data();
            sources.meshVertexCount = int(meshes[i].size());
            if (deferred) {
                target.deferred.DrawTriangleList(int(meshes[i].size()), cells[i].data(), int(cells[i].size()));
            } else {
                target.pipeline.DrawTriangleList(int(meshes[i].size()), cells[i].data(), int(cells[i].size()));
            }
        }
        target.raster.Finish();
        return std::vector<std::uint32_t>(target.state.colour, target.state.colour + std::size_t(Width) * Height);
    };
    for (int into : {0, 4}) {
        SCOPED_TRACE(into);
        const std::vector<std::uint32_t> alone = draw(1, false, into);
        EXPECT_LT(std::count(alone.begin(), alone.end(), SoftTarget::Background), Width * Height * 9 / 10);
        EXPECT_EQ(draw(GetParam(), true, into), alone);
        EXPECT_EQ(draw(GetParam(), false, into), alone);
    }
}

// A draw whose vertices pass the vertex cache is drawn in pieces, as the hardware draws it whole: the same
// triangles, in the same order, give the pixels that the same mesh gives drawn in small draws of its own,
// whatever the thread count. A lit, textured grid of more vertices than the cache holds, running past the
// screen's edges and through the near plane, as a list and as one strip of its rows; and triangles whose
// corners lie too far apart for any piece (one in each of three copies of the grid), alone and between
// triangles of near corners.
TEST_P(DeferredThreads, ADrawPastTheVertexCacheMatchesTheMeshInSmallDraws) {
    constexpr int Cells = 190;
    constexpr int Side = Cells + 1;
    static_assert(Side * Side > MaxDrawVertices);
    const std::vector<MeshVertex> grid = LitGrid(Cells, 40, 20);
    auto at = [](int row, int column) { return std::uint16_t(row * Side + column); };
    std::vector<std::uint16_t> list;
    for (int row = 0; row < Cells; ++row) {
        for (int column = 0; column < Cells; ++column) {
            for (std::uint16_t i : {at(row, column), at(row, column + 1), at(row + 1, column + 1), at(row, column),
                                    at(row + 1, column + 1), at(row + 1, column)}) {
                list.push_back(i);
            }
        }
    }
    // Each row a run down its columns, joined to the next by repeating its last vertex and the next row's
    // first; the joins are empty triangles.
    std::vector<std::uint16_t> strip;
    for (int row = 0; row < Cells; ++row) {
        if (row > 0) {
            strip.push_back(strip.back());
            strip.push_back(at(row + 1, 0));
        }
        for (int column = 0; column <= Cells; ++column) {
            strip.push_back(at(row + 1, column));
            strip.push_back(at(row, column));
        }
    }
    // Three copies of the grid's first 20,000 vertices, one after the other: a triangle of the rows they
    // hold with a corner in each copy spans 40,000.
    constexpr int Copy = 20000;
    static_assert(2 * Copy >= MaxDrawVertices && 3 * Copy <= 65536);
    std::vector<MeshVertex> copies;
    for (int k = 0; k < 3; ++k) {
        copies.insert(copies.end(), grid.begin(), grid.begin() + Copy);
    }
    std::vector<std::uint16_t> apart;
    for (size_t i = 0; i < list.size() / 3; ++i) {
        if (std::max({list[3 * i], list[3 * i + 1], list[3 * i + 2]}) >= Copy) {
            break;
        }
        const bool far = i % 3 != 1; // two of every three
        for (int corner = 0; corner < 3; ++corner) {
            apart.push_back(std::uint16_t(list[3 * i + size_t(corner)] + (far ? corner * Copy : 0)));
        }
    }
    struct Case {
        const char* name;
        const std::vector<MeshVertex>& vertices;
        const std::vector<std::uint16_t>& indices;
        bool strip;
    };
    const Case cases[] = {
        {"list", grid, list, false}, {"strip", grid, strip, true}, {"far apart", copies, apart, false}};

    auto draw = [](int threads, bool deferred, const std::function<void(SoftTarget&, bool)>& drawing) {
        PoolThreads pool(threads);
        SoftTarget target(200, 150);
        LightModels(target);
        drawing(target, deferred);
        return target.Pixels();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Its triangles in draws of 900 each, every one with its own vertex array: a list's triangles one
        // after another, a strip's as strips that start at an even triangle, so that they wind as before.
        const int triangles = c.strip ? int(c.indices.size()) - 2 : int(c.indices.size()) / 3;
        const std::vector<std::uint32_t> small = draw(1, false, [&](SoftTarget& target, bool) {
            constexpr int Piece = 900;
            for (int first = 0; first < triangles; first += Piece) {
                const int end = std::min(first + Piece, triangles);
                const auto from = c.indices.begin() + (c.strip ? first : 3 * first);
                const auto to = c.indices.begin() + (c.strip ? end + 2 : 3 * end);
                std::vector<MeshVertex> vertices;
                std::vector<std::uint16_t> indices;
                std::map<std::uint16_t, std::uint16_t> local;
                for (auto index = from; index != to; ++index) {
                    const auto [found, added] = local.try_emplace(*index, std::uint16_t(vertices.size()));
                    if (added) {
                        vertices.push_back(c.vertices[*index]);
                    }
                    indices.push_back(found->second);
                }
                target.state.sources.meshVertices = vertices.data();
                target.state.sources.meshVertexCount = int(vertices.size());
                c.strip ? target.pipeline.DrawTriangleStrip(int(vertices.size()), indices.data(), int(indices.size()))
                        : target.pipeline.DrawTriangleList(int(vertices.size()), indices.data(), int(indices.size()));
            }
        });
        EXPECT_GT(
            std::count_if(small.begin(), small.end(), [](std::uint32_t p) { return p != SoftTarget::Background; }),
            200 * 150 / 4);
        // The whole draw in one call, kept for the pool or drawn by the pipeline at once.
        auto inOneCall = [&](SoftTarget& target, bool deferred) {
            target.state.sources.meshVertices = c.vertices.data();
            target.state.sources.meshVertexCount = int(c.vertices.size());
            const int count = int(c.vertices.size());
            const int indexCount = int(c.indices.size());
            if (c.strip) {
                deferred ? target.deferred.DrawTriangleStrip(count, c.indices.data(), indexCount)
                         : target.pipeline.DrawTriangleStrip(count, c.indices.data(), indexCount);
            } else {
                deferred ? target.deferred.DrawTriangleList(count, c.indices.data(), indexCount)
                         : target.pipeline.DrawTriangleList(count, c.indices.data(), indexCount);
            }
        };
        EXPECT_TRUE(draw(GetParam(), true, inOneCall) == small) << "drawn in one call on the pool";
        EXPECT_TRUE(draw(1, false, inOneCall) == small) << "drawn in one call by the pipeline alone";
    }
}

// Lines of more vertices than the cache holds: every segment of a strip and every pair of a list, as the
// same lines drawn in short draws.
TEST_P(DeferredThreads, LinesPastTheVertexCacheDrawEverySegment) {
    constexpr int Count = MaxDrawVertices + 7001;
    std::vector<ColorVertex> zigzag;
    for (int i = 0; i < Count; ++i) {
        const float t = float(i) / float(Count - 1);
        zigzag.push_back({-0.95f + 1.9f * t, (i % 2 == 0 ? -0.9f : 0.9f) * (1.0f - t), 0.5f,
                          0xFF000000u | std::uint32_t(i * 2654435761u >> 8)});
    }
    auto draw = [&](int threads, bool deferred, bool strip, int piece) {
        PoolThreads pool(threads);
        SpriteTarget target;
        const int step = strip ? piece - 1 : piece;
        for (int first = 0; first + 1 < Count; first += step) {
            const int count = std::min(piece, Count - first);
            if (strip) {
                deferred ? target.deferred.DrawLineStrip(zigzag.data() + first, count)
                         : target.pipeline.DrawLineStrip(zigzag.data() + first, count);
            } else {
                deferred ? target.deferred.DrawLineList(zigzag.data() + first, count)
                         : target.pipeline.DrawLineList(zigzag.data() + first, count);
            }
        }
        return target.Pixels();
    };
    for (const bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strip" : "list");
        const std::vector<std::uint32_t> pieces = draw(1, false, strip, 1000);
        EXPECT_TRUE(draw(GetParam(), true, strip, Count) == pieces);
        EXPECT_TRUE(draw(1, false, strip, Count) == pieces);
    }
}

// The pipeline keeps its draws, their copies of memory vertices and of the raster state from frame to
// frame, and writes over them only where a frame differs from the one before. Frames of other textures and
// rectangles in the same places, a line where the frames before had a rectangle and the other way round,
// and a frame of fewer draws: each draws only its own, as the pipeline alone draws it.
TEST_P(DeferredThreads, AFrameDrawsNothingOfTheFrameBefore) {
    auto frames = [](int threads, bool later) {
        PoolThreads pool(threads);
        SpriteTarget target;
        std::vector<std::vector<std::uint32_t>> shown;
        for (int frame = 0; frame < 4; ++frame) {
            target.Clear();
            const int draws = frame == 2 ? 3 : 8;
            for (int i = 0; i < draws; ++i) {
                if (i == 4 && frame % 2 == 1) {
                    const float y = -0.5f + 0.2f * float(frame);
                    const ColorVertex line[2] = {{-0.9f, y, 0.5f, 0xFFFFFF00u}, {0.9f, -y, 0.5f, 0xFFFFFF00u}};
                    target.state.row = static_cast<int>(SoftRow::Line2d);
                    if (later) {
                        target.deferred.DrawLineList(line, 2);
                    } else {
                        target.pipeline.DrawLineList(line, 2);
                    }
                    target.state.row = static_cast<int>(SoftRow::Sprite2d);
                    continue;
                }
                target.Paint(0xFF000000u | std::uint32_t((frame * 8 + i) * 0x050A0F + 0x203040));
                const float left = float((i * 17 + frame * 9) % 110);
                const float top = float((i * 13 + frame * 7) % 60);
                target.Rectangle(left, top, left + 40, top + 30, later);
            }
            shown.push_back(target.Pixels());
        }
        return shown;
    };
    EXPECT_EQ(frames(GetParam(), true), frames(1, false));
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, DeferredThreads, testing::Values(1, 2, 3, 0), ThreadCountName);

} // namespace
