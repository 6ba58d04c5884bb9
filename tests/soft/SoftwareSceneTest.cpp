// A small scene through the whole software path, compared pixel for pixel with a numbered reference image:
// a lit floor in perspective that crosses the near plane and walks down the mip chain, a water sheet
// blended over it, a billboard and lines; through the pipeline as the draws come, and through the one
// that runs them on the pool when the frame is drawn. Run with QM_UPDATE_REFERENCE=1 to rewrite the reference after a
// reviewed change; a mismatch leaves the image it drew in the test's scratch folder, kept with
// QM_KEEP_SCRATCH set.
#include "render/soft/SoftwarePipeline.h"

#include "soft/SoftTestUtil.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

constexpr int Width = 96;
constexpr int Height = 64;

// A binary PPM of the pixels' red, green and blue.
std::string ToPpm(const std::vector<std::uint32_t>& pixels) {
    std::string out = "P6 " + std::to_string(Width) + " " + std::to_string(Height) + " 255\n";
    for (std::uint32_t p : pixels) {
        out += static_cast<char>((p >> 16) & 0xFF);
        out += static_cast<char>((p >> 8) & 0xFF);
        out += static_cast<char>(p & 0xFF);
    }
    return out;
}

Matrix Perspective(float aspect) {
    const float n = 1.0f, f = 100.0f, yScale = 1.0f / std::tan(0.5f);
    return Matrix(yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0);
}

// The draws of the scene, through either pipeline.
struct SceneDraws {
    SoftTarget& target;
    bool deferred;

    void List(int vertexCount, const std::uint16_t* indices, int indexCount) {
        deferred ? target.deferred.DrawTriangleList(vertexCount, indices, indexCount)
                 : target.pipeline.DrawTriangleList(vertexCount, indices, indexCount);
    }
    void Fan(int vertexCount) {
        deferred ? target.deferred.DrawFan(vertexCount) : target.pipeline.DrawFan(vertexCount);
    }
    void Lines(const ColorVertex* vertices, int count) {
        deferred ? target.deferred.DrawLineList(vertices, count) : target.pipeline.DrawLineList(vertices, count);
    }
};

std::vector<std::uint32_t> DrawScene(bool deferred) {
    SoftTarget target(Width, Height);
    SceneDraws draw{target, deferred};
    std::fill(target.colour.begin(), target.colour.end(), 0xFF203040u);

    // Checkers whose tint tells the mip level.
    constexpr std::uint32_t tints[] = {0xFFFFFF, 0xFFB0B0, 0xB0FFB0, 0xB0B0FF, 0xFFFFB0, 0xB0FFFF, 0xFFB0FF};
    for (int level = 0, size = 64; size >= 1; ++level, size >>= 1) {
        target.AddBaseLevel(size, size, [&](int x, int y) {
            const bool light = ((x * 8 / size) + (y * 8 / size)) % 2 == 0 || size < 8;
            return light ? 0xFF000000u | tints[level] : 0xFF303030u;
        });
    }
    Matrix view;
    view.LookAt({0, 3, -6}, {0, 0, 10}, {0, 1, 0});
    target.state.worldView = view;
    target.state.worldViewProj = view * Perspective(float(Width) / Height);
    target.state.lightDir = Vec3(0.3f, 0.8f, -0.5f);
    target.state.lightDir.Normalize();
    target.state.ambient = {40, 40, 60};
    target.state.diffuse = {0.9f, 0.8f, 0.7f};

    // The floor reaches behind the eye, so the near plane cuts it.
    const float e = 40.0f;
    std::vector<MeshVertex> floor = {
        {-e, 0, -e, 0, 1, 0, 0, 0}, {e, 0, -e, 0, 1, 0, 10, 0}, {e, 0, e, 0, 1, 0, 10, 10}, {-e, 0, e, 0, 1, 0, 0, 10}};
    target.state.sources.meshVertices = floor.data();
    target.state.sources.meshVertexCount = 4;
    target.state.row = static_cast<int>(SoftRow::Model);
    const std::uint16_t quad[] = {0, 3, 2, 0, 2, 1};
    draw.List(4, quad, 6);

    // A water sheet just above it, half transparent, reflecting a small blue texture.
    std::vector<MeshVertex> water = {{-3, 0.2f, 2, 0, 1, 0, 0, 0},
                                     {3, 0.2f, 2, 0, 1, 0, 0, 0},
                                     {3, 0.2f, 8, 0, 1, 0, 0, 0},
                                     {-3, 0.2f, 8, 0, 1, 0, 0, 0}};
    std::vector<std::uint32_t> waterColours(4, 0x80FFFFFFu);
    target.state.stage0 = {};
    target.AddBaseLevel(8, 8, [](int x, int y) { return 0xFF2060A0u + static_cast<std::uint32_t>((x ^ y) * 0x0808); });
    target.state.eyePos = {0, 3, -6};
    target.state.sources.meshVertices = water.data();
    target.state.sources.colours = waterColours.data();
    target.state.sources.colourCount = 4;
    target.state.row = static_cast<int>(SoftRow::Water);
    draw.List(4, quad, 6);

    // A billboard standing on the floor, its texture a disc in fading alpha.
    std::vector<SpriteVertex> sprite = {{-1, 2.5f, 5, 0xC0FFFFFF, 0, 0},
                                        {1, 2.5f, 5, 0xC0FFFFFF, 1, 0},
                                        {1, 0.5f, 5, 0xC0FFFFFF, 1, 1},
                                        {-1, 0.5f, 5, 0xC0FFFFFF, 0, 1}};
    target.state.stage0 = {};
    target.AddBaseLevel(16, 16, [](int x, int y) {
        const float dx = x - 7.5f, dy = y - 7.5f;
        const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f);
        return (static_cast<std::uint32_t>(a * 255) << 24) | 0xFFD040u;
    });
    target.state.sources.spriteVertices = sprite.data();
    target.state.sources.memoryVertexCount = 4;
    target.state.row = static_cast<int>(SoftRow::Sprite3d);
    draw.Fan(4);

    // Lines, one of them running behind the eye.
    const ColorVertex lines[] = {{-4, 0.05f, 1, 0xFFFF4040},
                                 {4, 0.05f, 12, 0xFFFF4040},
                                 {2, 0.05f, 3, 0xFF40FF40},
                                 {-2, 0.05f, -20, 0xFF40FF40}};
    draw.Lines(lines, 4);
    return target.Pixels();
}

class SoftwareScene : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(SoftwareScene, MatchesReference001) {
    PoolThreads threads(std::get<0>(GetParam()));
    const std::string actual = ToPpm(DrawScene(std::get<1>(GetParam())));
    const std::string reference = FixturePath("reference/scene001.ppm");
    if (std::getenv("QM_UPDATE_REFERENCE") != nullptr) {
        WriteWholeFile(reference, actual);
    }
    const std::string expected = ReadWholeFile(reference);
    ASSERT_EQ(expected.size(), actual.size()) << "no reference at " << reference;
    int differing = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        differing += actual[i] != expected[i] ? 1 : 0;
    }
    const ScratchFolder scratch;
    if (differing != 0) {
        WriteWholeFile(scratch.File("scene001_actual.ppm"), actual);
    }
    EXPECT_EQ(differing, 0) << "bytes differ; the drawn image is " << scratch.File("scene001_actual.ppm")
                            << ", kept when QM_KEEP_SCRATCH is set";
}

INSTANTIATE_TEST_SUITE_P(
    ThreadCounts, SoftwareScene, testing::Combine(testing::Values(1, 2, 3, 0), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<int, bool>>& param) {
        const int threads = std::get<0>(param.param);
        return ThreadCountName({threads, param.index}) + (std::get<1>(param.param) ? "Deferred" : "AsTheyCome");
    });

} // namespace
