// Tests of the pipeline that keeps a frame's draws and runs them on the pool when the frame is drawn: the
// order of its work beside what the raster records itself, the memory vertices it copies, and the draws it
// refuses at once.
#include "render/soft/DeferredPipeline.h"

#include "soft/SoftTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

// A target whose draws are screen sprites: textured quads copied without depth, so that what is drawn last
// shows.
struct SpriteTarget : SoftTarget {
    SpriteTarget() : SoftTarget(150, 90) { state.row = static_cast<int>(SoftRow::Sprite2d); }

    // Stage 0 becomes one texel of the colour.
    void Paint(std::uint32_t texel) {
        state.stage0 = {};
        AddBaseLevel(1, 1, texel);
    }
    // A fan of four screen vertices round the rectangle, through the deferred pipeline.
    void Rectangle(float left, float top, float right, float bottom) {
        ScreenVertex quad[4] = {{left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {right, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                {right, bottom, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                {left, bottom, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
        state.sources.screenVertices = quad;
        state.sources.memoryVertexCount = 4;
        deferred.DrawFan(4);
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

INSTANTIATE_TEST_SUITE_P(ThreadCounts, DeferredThreads, testing::Values(1, 2, 3, 0), ThreadCountName);

} // namespace
