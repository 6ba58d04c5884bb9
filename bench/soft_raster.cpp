// Fill rate of the software rasteriser: two triangles covering a 1024 x 768 target with a 256 x 256
// texture, per span filler (items per second are pixels per second); and a lit grid of small triangles
// through the whole vertex pipeline (items per second are triangles per second).
#include "render/soft/RasterState.h"
#include "render/soft/SoftwarePipeline.h"
#include "render/soft/SoftwareRaster.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Both kinds of benchmark draw to this size. Rows are stored without padding, so the colour pitch
// below equals the width.
constexpr int Width = 1024;
constexpr int Height = 768;

// Sets up textures for all three stages whichever row is asked for, so that the runs differ only
// in the filler selected and the alpha flag.
void FillScreen(benchmark::State& bench, SoftRow row, bool alpha) {
    RasterState state;
    state.SetViewportSize(Width, Height);
    state.Reset();
    std::vector<std::uint32_t> colour(Width * Height, 0x00406080u);
    std::vector<std::uint32_t> depth(Width * Height, 0xFFFFFFFFu);
    std::vector<std::uint32_t> texels(256 * 256);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        // A multiplicative hash scatters the colours. Texel 1 gives 2654435761 >> 8 = 0x9E3779,
        // stored as 0x809E3779; the forced top bit keeps every alpha at 0x80 or more.
        texels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    std::vector<std::uint32_t> lightmap(64 * 64, 0x80A0A0A0u);
    std::vector<std::uint16_t> mask(64 * 64, 0xFFFF);
    state.colour = colour.data();
    state.colourPitch = Width;
    state.depth = depth.data();
    state.stage0.levels[0] = DescribeLevel(texels.data(), 256, 256, 256 * 4, 4);
    state.stage0.levelCount = 1;
    state.stage0.hasAlpha = alpha;
    state.stage1 = DescribeLevel(lightmap.data(), 64, 64, 64 * 4, 4);
    // The mask has 2 bytes a texel where the other two textures have 4, hence the different pitch
    // and size.
    state.stage2 = DescribeLevel(mask.data(), 64, 64, 64 * 2, 2);
    SoftwareRaster raster(state);
    raster.SelectFiller(static_cast<int>(row));

    // Perspective: 1 / w falls towards the right, so every span goes through the divide per chunk.
    auto vertex = [](float x, float y, float q, float u, float v) {
        ClipVertex c;
        c.x = x;
        c.y = y;
        c.z = 0.5f;
        c.w = q;
        c.u0 = u;
        c.v0 = v;
        c.u1 = u * 64 * q;
        c.v1 = v * 64 * q;
        c.u2 = u * 32 * q;
        c.v2 = v * 32 * q;
        c.c0 = 200;
        c.c1 = 180;
        c.c2 = 160;
        c.c3 = 128;
        return c;
    };
    // q is 1 along the left edge and 0.5 along the right, so it changes across a row and stays the
    // same down a column.
    const ClipVertex a = vertex(0, 0, 1.0f, 0, 0), b = vertex(Width, 0, 0.5f, 4, 0),
                     c = vertex(Width, Height, 0.5f, 4, 3), d = vertex(0, Height, 1.0f, 0, 3);
    for (auto _ : bench) {
        // The two triangles share the diagonal from a to c and together cover the whole target.
        raster.DrawTriangle(&a, &b, &c);
        raster.DrawTriangle(&a, &c, &d);
        raster.Finish();
        benchmark::ClobberMemory();
    }
    // Each pass counts 1024 * 768 = 786,432 pixels.
    bench.SetItemsProcessed(bench.iterations() * Width * Height);
}

void BM_Copy(benchmark::State& s) { FillScreen(s, SoftRow::Skybox, false); }
void BM_Lit(benchmark::State& s) { FillScreen(s, SoftRow::Model, false); }
// Differs from BM_Lit only in the alpha flag, so the gap between the two is the cost of that flag.
void BM_LitAlphaTest(benchmark::State& s) { FillScreen(s, SoftRow::Model, true); }
void BM_Lightmapped(benchmark::State& s) { FillScreen(s, SoftRow::ModelLmap, false); }
void BM_Water(benchmark::State& s) { FillScreen(s, SoftRow::Water, false); }
void BM_Billboard(benchmark::State& s) { FillScreen(s, SoftRow::Sprite3d, false); }
void BM_Region(benchmark::State& s) { FillScreen(s, SoftRow::Region, false); }

// A 128 x 128 grid of quads seen in perspective, lit, about 20 pixels per triangle on screen.
void BM_PipelineLitGrid(benchmark::State& bench) {
    // 129 * 129 = 16,641 vertices, which 16-bit indices can address; a grid of 256 cells would
    // need 66,049 and overflow them.
    constexpr int Cells = 128;
    RasterState state;
    state.SetViewportSize(Width, Height);
    state.Reset();
    std::vector<std::uint32_t> colour(Width * Height), depth(Width * Height);
    std::vector<std::uint8_t> codes(MaxDrawVertices);
    std::vector<std::uint32_t> texels(64 * 64, 0xFF808080u);
    state.colour = colour.data();
    state.colourPitch = Width;
    state.depth = depth.data();
    state.clipCodes = codes.data();
    state.stage0.levels[0] = DescribeLevel(texels.data(), 64, 64, 64 * 4, 4);
    state.stage0.levelCount = 1;

    std::vector<MeshVertex> vertices;
    for (int z = 0; z <= Cells; ++z) {
        for (int x = 0; x <= Cells; ++x) {
            // The grid is centred on x, lies 2 below the eye and runs from z = 2 to z = 130, with
            // normals pointing up.
            vertices.push_back({x - Cells * 0.5f, -2.0f, z + 2.0f, 0.0f, 1.0f, 0.0f, x * 0.25f, z * 0.25f});
        }
    }
    std::vector<std::uint16_t> indices;
    for (int z = 0; z < Cells; ++z) {
        for (int x = 0; x < Cells; ++x) {
            // Rows are Cells + 1 vertices long: the cell at x = 2, z = 1 has i = 131, and the
            // vertex one row further on is 260.
            const auto i = static_cast<std::uint16_t>(z * (Cells + 1) + x);
            const auto up = static_cast<std::uint16_t>(i + Cells + 1);
            indices.insert(indices.end(), {i, up, static_cast<std::uint16_t>(i + 1)});
            indices.insert(indices.end(), {static_cast<std::uint16_t>(i + 1), up, static_cast<std::uint16_t>(up + 1)});
        }
    }
    // The state points into the vector, so the vertices must not be added to after this.
    state.sources.meshVertices = vertices.data();
    state.sources.meshVertexCount = static_cast<int>(vertices.size());
    // A left-handed perspective projection with a 90-degree view; the view is the identity.
    const float n = 1.0f, f = 200.0f;
    // 0.75 is 768 / 1024, which keeps the picture's proportions. With near 1 and far 200, z = 2
    // gives a depth of about 0.50 and z = 130 about 0.997.
    state.worldViewProj = Matrix(0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0);
    state.row = static_cast<int>(SoftRow::Model);
    SoftwareRaster raster(state);
    SoftwarePipeline pipeline(state, raster);
    for (auto _ : bench) {
        // Depth is reset before each pass so the last one's values can't reject this one's
        // triangles. The fill is part of the measured time.
        std::fill(depth.begin(), depth.end(), 0xFFFFFFFFu);
        pipeline.DrawTriangleList(static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
        raster.Finish();
        benchmark::ClobberMemory();
    }
    // Three indices a triangle: 128 * 128 * 2 = 32,768 triangles a pass.
    bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(indices.size() / 3));
}

} // namespace

BENCHMARK(BM_PipelineLitGrid);
BENCHMARK(BM_Copy);
BENCHMARK(BM_Lit);
BENCHMARK(BM_LitAlphaTest);
BENCHMARK(BM_Lightmapped);
BENCHMARK(BM_Water);
BENCHMARK(BM_Billboard);
BENCHMARK(BM_Region);
