/*
 * Samples outlines with SampleSpline and compares the points it writes with known ones. Each
 * SplineCase of the table runs through the one parameterised test, which checks the sample count
 * and a few chosen samples. Separate tests set a sharp corner against a smooth one, and check the
 * matrix and the drape, which reads heights from a globally installed probe.
 */
#include "geometry/Spline.h"

#include "GeometryTestUtil.h"

#include <string>
#include <utility>
#include <vector>

namespace {

struct KnownSample {
    int index;
    Vec3 point;
};

struct SplineCase {
    std::string name;
    std::vector<Vec3> points;
    std::vector<float> sharpness; // empty: no sharpness array
    bool closed;
    size_t count;
    std::vector<KnownSample> known;
};

const std::vector<Vec3> Square = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};

class SplineSampling : public testing::TestWithParam<SplineCase> {};

TEST_P(SplineSampling, GivesTheKnownSamples) {
    const SplineCase& c = GetParam();
    // The stale point has to be replaced, not added to: the open single point expects a size of 0.
    std::vector<Vec3> out{{9, 9, 9}};
    SampleSpline(c.points, c.sharpness.empty() ? nullptr : c.sharpness.data(), out, c.closed, nullptr, DrapeMode::None,
                 SplineSamplesPerSegment);
    // Fatal, so that a short result ends the test before the known indices are read.
    ASSERT_EQ(out.size(), c.count);
    for (const KnownSample& k : c.known) {
        SCOPED_TRACE(k.index);
        ExpectNear(out[static_cast<size_t>(k.index)], k.point, 1e-3f);
    }
}

// Each segment gives 32 samples at t = k / 31, both ends included, so a joint appears twice, as at
// 31 and 32 of the three open points. Closing adds the segment back to the first point: 3 * 32 =
// 96. Between sharp corners the spacing still eases: sample 42 is k = 10 of the second segment,
// and 3t² - 2t³ puts it at 24.5, not at 32.3.
INSTANTIATE_TEST_SUITE_P(
    Outlines, SplineSampling,
    testing::Values(
        SplineCase{"OpenOnePoint", {{5, 0, 5}}, {}, false, 0, {}},
        SplineCase{"ClosedOnePoint", {{5, 1, 5}}, {}, true, 32, {{0, {5, 1, 5}}, {17, {5, 1, 5}}}},
        // Two points: each end stands in for its missing neighbour.
        SplineCase{"OpenTwoPoints",
                   {{0, 0, 0}, {31, 0, 0}},
                   {},
                   false,
                   32,
                   {{0, {0, 0, 0}}, {1, {0.54735f, 0, 0}}, {10, {8.79813f, 0, 0}}, {31, {31, 0, 0}}}},
        SplineCase{"OpenThreePoints",
                   {{0, 0, 0}, {50, 0, 0}, {50, 0, 50}},
                   {},
                   false,
                   64,
                   {{31, {50, 0, 0}}, {32, {50, 0, 0}}, {63, {50, 0, 50}}}},
        SplineCase{"ClosedTriangle", {{0, 0, 0}, {50, 0, 0}, {50, 0, 50}}, {}, true, 96, {{95, {0, 0, 0}}}},
        // A smooth closed square bulges outside its edges between the corners.
        SplineCase{"ClosedSmoothSquare",
                   Square,
                   {},
                   true,
                   128,
                   {{0, {0, 0, 0}}, {15, {47.98429f, 0, -12.48699f}}, {32, {100, 0, 0}}}},
        // All corners sharp: every segment runs straight from corner to corner.
        SplineCase{
            "ClosedSharpSquare", Square, {1, 1, 1, 1}, true, 128, {{42, {100, 0, 24.50404f}}, {127, {0, 0, 0}}}}),
    [](const testing::TestParamInfo<SplineCase>& param) { return param.param.name; });

TEST(Spline, SharpCornerKeepsBothLegsStraight) {
    const std::vector<Vec3> corner = {{0, 0, 0}, {60, 0, 0}, {60, 0, 60}};
    std::vector<Vec3> out;
    const float sharp[] = {0, 1, 0};
    SampleSpline(corner, sharp, out, false, nullptr, DrapeMode::None, SplineSamplesPerSegment);
    ASSERT_EQ(out.size(), 64u);
    // Samples 0 to 31 are the leg along x, 32 to 63 the leg along z.
    for (size_t k = 0; k < 32; ++k) {
        EXPECT_NEAR(out[k].z, 0.0f, 1e-4f) << k;
        EXPECT_NEAR(out[32 + k].x, 60.0f, 1e-4f) << k;
    }
    // Without the sharp corner the curve rounds it and leaves the first leg.
    SampleSpline(corner, nullptr, out, false, nullptr, DrapeMode::None, SplineSamplesPerSegment);
    // Here t = 25 / 31 and z is 30 * (t³ - t²), about -3.8.
    EXPECT_LT(out[25].z, -0.5f);
}

TEST(Spline, MatrixAndDrapeApplyToEverySample) {
    struct FlatGround final : SurfaceProbe {
        // The heights differ by mode, so a 7 shows that Terrain reached the probe.
        float SurfaceHeightAt(const Vec3&, DrapeMode mode) override { return mode == DrapeMode::Terrain ? 7.0f : 9.0f; }
    } ground;
    Matrix move;
    move.Translate(10, 20, 30);
    std::vector<Vec3> out;
    SampleSpline({{0, 0, 0}, {31, 0, 0}}, nullptr, out, false, &move, DrapeMode::None, SplineSamplesPerSegment);
    ExpectNear(out.back(), Vec3(41, 20, 30));

    SetSurfaceProbe(&ground);
    SampleSpline({{0, 0, 0}, {31, 0, 0}}, nullptr, out, false, &move, DrapeMode::Terrain, SplineSamplesPerSegment);
    // Uninstalled here because the probe is a local of this test.
    SetSurfaceProbe(nullptr);
    for (const Vec3& p : out) {
        // The drape replaces the height after the matrix has moved the point, so y is 7 and not 20
        // or 27.
        EXPECT_EQ(p.y, 7.0f);
    }
    ExpectNear(out.back(), Vec3(41, 7, 30));
}

} // namespace
