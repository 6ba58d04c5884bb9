// The vector span fillers against the plain ones: the same spans of random texels, destinations,
// depths, colours and steps must give the same pixels, depths and end state.
#include "render/soft/SoftRasterLocal.h"

#include "soft/SoftTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string FillerName(const testing::TestParamInfo<SpanFiller>& param) {
    static const char* const names[] = {
        "None",        "Copy", "Textured",  "Lightmapped", "LightmappedAlphaTest", "FrameTimesTexel",    "Water",
        "Billboard",   "Lit",  "VertexLit", "Text",        "LitAlphaTest",         "VertexLitAlphaTest", "Region",
        "ScreenSprite"};
    return names[static_cast<int>(param.param)];
}

class FillerAgreement : public testing::TestWithParam<SpanFiller> {};

TEST_P(FillerAgreement, VectorMatchesPlain) {
    const SpanFiller filler = GetParam();
    constexpr int Pixels = 37;
    std::mt19937 random(1234 + static_cast<int>(filler));
    auto word = [&] { return static_cast<std::uint32_t>(random()); };
    auto lane = [&](int limit) { return static_cast<std::int32_t>(random() % (2 * limit + 1)) - limit; };

    SoftTarget target(Pixels, 1);
    target.AddBaseLevel(8, 8, [&](int, int) { return word(); });
    target.textures.emplace_back(64);
    for (auto& texel : target.textures.back()) {
        texel = word();
    }
    target.state.stage1 = DescribeLevel(target.textures.back().data(), 8, 8, 32, 4);
    target.SetMask(8, 8, 0);
    for (auto& texel : target.mask) {
        texel = static_cast<std::uint16_t>(word());
    }
    const FillerSamplers samplers{target.state.stage0.levels[0], target.state.stage1, target.state.stage2};

    for (int round = 0; round < 50; ++round) {
        SpanState start;
        std::vector<std::uint32_t> colour(Pixels), depth(Pixels);
        for (int i = 0; i < Pixels; ++i) {
            colour[i] = word();
            depth[i] = 0x800000u + (word() & 0xFFFFu);
        }
        start.z = 0x800000u + (word() & 0xFFFFu);
        start.dz = static_cast<std::uint32_t>(lane(200));
        for (int c = 0; c < 4; ++c) {
            // Lanes anywhere in the 16-bit range in some rounds, to exercise the saturating steps.
            start.lanes[c] = static_cast<std::int16_t>(round % 5 == 0 ? lane(32767) : lane(16320));
            start.laneSteps[c] = static_cast<std::int16_t>(round % 5 == 0 ? lane(32767) : lane(600));
        }
        for (std::uint32_t* value : {&start.u0, &start.v0, &start.du0, &start.dv0, &start.u1, &start.v1, &start.du1,
                                     &start.dv1, &start.u2, &start.v2}) {
            *value = word();
        }
        start.du2 = word() % 0x2000u;
        start.dv2 = word() % 0x2000u;
        start.u2 = word() % 0x10000u; // mostly inside the 8-texel mask, sometimes beyond it
        start.v2 = word() % 0x10000u;

        std::vector<std::uint32_t> plainColour = colour, plainDepth = depth;
        SpanState plain = start;
        plain.colour = plainColour.data();
        plain.depth = plainDepth.data();
        // Spans of every length parity, short ones and one of a whole chunk among them.
        constexpr int Lengths[] = {Pixels, 1, 2, 3, 32};
        const int length = Lengths[(round / 5) % 5];
        RunReferenceFiller(filler, plain, length, samplers);

        SpanState fast = start;
        fast.colour = colour.data();
        fast.depth = depth.data();
        RunSpanFiller(filler, fast, length, samplers);

        ASSERT_EQ(colour, plainColour) << "round " << round;
        ASSERT_EQ(depth, plainDepth) << "round " << round;
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(fast.lanes[c], plain.lanes[c]) << "round " << round;
        }
        ASSERT_EQ(fast.u0, plain.u0);
        ASSERT_EQ(fast.v0, plain.v0);
        ASSERT_EQ(fast.z, plain.z);
        ASSERT_EQ(fast.colour - colour.data(), plain.colour - plainColour.data());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFiller, FillerAgreement,
                         testing::Values(SpanFiller::Copy, SpanFiller::Textured, SpanFiller::Lightmapped,
                                         SpanFiller::LightmappedAlphaTest, SpanFiller::FrameTimesTexel,
                                         SpanFiller::Water, SpanFiller::Billboard, SpanFiller::Lit,
                                         SpanFiller::VertexLit, SpanFiller::Text, SpanFiller::LitAlphaTest,
                                         SpanFiller::VertexLitAlphaTest, SpanFiller::Region, SpanFiller::ScreenSprite),
                         FillerName);

// The alpha-tested lit fillers test depth and alpha on groups of pixels: at the bounds of both tests, and
// with values on both sides of the unsigned numbers' halfway point, they must keep and drop the pixels the
// plain fillers keep and drop.
TEST(FillerAgreement, AlphaTestedFillersAgreeAtTheBounds) {
    // Co-prime counts, so that the span meets every texel beside every depth, at every place of a group.
    constexpr std::uint32_t Texels[] = {0x7FFFFFFFu, 0x7FFFFFFEu, 0x80000000u, 0xFFFFFFFFu,
                                        0x00000000u, 0x80FEDCBAu, 0x7F123456u};
    constexpr int TexelCount = static_cast<int>(std::size(Texels));
    constexpr int DepthCases = 6;
    constexpr int Pixels = TexelCount * DepthCases;
    auto heldDepth = [](std::uint32_t z, int i) {
        const std::uint32_t held[DepthCases] = {z, z - 1u, z + 1u, 0u, 0xFFFFFFFFu, z ^ 0x80000000u};
        return held[i % DepthCases];
    };
    SoftTarget target(Pixels, 1);
    target.AddBaseLevel(64, 1, [&](int x, int) { return Texels[x % TexelCount]; });
    const FillerSamplers samplers{target.state.stage0.levels[0], {}, {}};
    for (SpanFiller filler : {SpanFiller::LitAlphaTest, SpanFiller::VertexLitAlphaTest}) {
        for (std::uint32_t z : {0x00800000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
            for (int length : {Pixels, 4, 5, 7}) {
                SpanState start;
                start.z = z;
                start.du0 = 1u << 12; // one texel a pixel
                const std::int16_t lanes[4] = {16320, 8000, -300, 16320};
                const std::int16_t steps[4] = {-200, 150, 400, -7};
                std::copy(std::begin(lanes), std::end(lanes), start.lanes);
                std::copy(std::begin(steps), std::end(steps), start.laneSteps);
                std::vector<std::uint32_t> colour(Pixels, 0x12345678u), depth(Pixels);
                for (int i = 0; i < Pixels; ++i) {
                    depth[i] = heldDepth(z, i);
                }
                std::vector<std::uint32_t> plainColour = colour, plainDepth = depth;
                SpanState plain = start;
                plain.colour = plainColour.data();
                plain.depth = plainDepth.data();
                RunReferenceFiller(filler, plain, length, samplers);
                SpanState fast = start;
                fast.colour = colour.data();
                fast.depth = depth.data();
                RunSpanFiller(filler, fast, length, samplers);
                const std::string what = "filler " + std::to_string(static_cast<int>(filler)) + ", z " +
                                         std::to_string(z) + ", " + std::to_string(length) + " pixels";
                EXPECT_EQ(colour, plainColour) << what;
                EXPECT_EQ(depth, plainDepth) << what;
                EXPECT_EQ(fast.z, plain.z) << what;
                EXPECT_EQ(fast.u0, plain.u0) << what;
                for (int c = 0; c < 4; ++c) {
                    EXPECT_EQ(fast.lanes[c], plain.lanes[c]) << what;
                }
                // The texels at the bound and above it draw where the depth is equal.
                EXPECT_NE(plainColour[0], 0x12345678u) << what;
            }
        }
    }
}

} // namespace
