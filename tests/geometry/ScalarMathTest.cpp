/*
 * Pins down the scalar helpers that work on plain numbers and angles: rounding and grid snapping,
 * powers of two, bit lookup, angle wrapping, stepping towards a target, and turning a direction
 * into angles. Expected values sit mostly on boundaries, such as halves, range ends and zero
 * vectors, where a small change of formula shows first. Two of the tests are parameterised,
 * running their body once for each row of a case table.
 */
#include "geometry/ScalarMath.h"

#include "geometry/Constants.h"
#include "GeometryTestUtil.h"

#include <cmath>
#include <limits>

TEST(ScalarMath, RoundingAndSnappingGoHalvesAwayFromZero) {
    EXPECT_EQ(RoundToInt(2.5f), 3);
    EXPECT_EQ(RoundToInt(-2.5f), -3);
    EXPECT_EQ(RoundToInt(0.0f), 0);
    EXPECT_EQ(RoundToInt(2.49f), 2);
    EXPECT_EQ(RoundToInt(-0.4f), 0);
    // 17 / 12 is about 1.42 and rounds to 1 step; -18 / 12 is exactly -1.5 and goes to -2 steps,
    // giving -24.
    EXPECT_FLOAT_EQ(SnapValue(17, 12), 12);
    EXPECT_FLOAT_EQ(SnapValue(-18, 12), -24);
    // Only x and z snap; the height 7.7 must come through unchanged.
    EXPECT_EQ(SnapToGrid(Vec3(13, 7.7f, -5), 6), Vec3(12, 7.7f, -6));
}

struct PowerCase {
    int value, start, limit, expected;
};

class NextPowerOfTwoCases : public testing::TestWithParam<PowerCase> {};

TEST_P(NextPowerOfTwoCases, DoublesUntilValueOrLimit) {
    const PowerCase& c = GetParam();
    EXPECT_EQ(NextPowerOfTwo(c.value, c.start, c.limit), c.expected);
}

// The start is also the minimum, so 3 gives 4, and the limit wins over the value, so 1000 gives
// 512.
INSTANTIATE_TEST_SUITE_P(ScalarMath, NextPowerOfTwoCases,
                         testing::Values(PowerCase{300, 4, 512, 512}, PowerCase{3, 4, 512, 4},
                                         PowerCase{1000, 64, 512, 512}, PowerCase{256, 4, 512, 256},
                                         PowerCase{257, 64, 512, 512}));

TEST(ScalarMath, BitsAndScreenDistances) {
    // Zero has no set bit yet answers 0, the same as 1, so the result alone cannot tell them
    // apart.
    EXPECT_EQ(LowestSetBit(0), 0);
    EXPECT_EQ(LowestSetBit(1), 0);
    EXPECT_EQ(LowestSetBit(0x50), 4);
    EXPECT_EQ(LowestSetBit(std::numeric_limits<int>::min()), 31);
    EXPECT_EQ(ScreenDistanceSquared(10, 10, 13, 14), 25);
}

TEST(ScalarMath, WrappingKeepsItsHalfOpenRanges) {
    EXPECT_FLOAT_EQ(WrapAnglePi(Pi), -Pi);
    EXPECT_FLOAT_EQ(WrapAnglePi(-Pi), -Pi);
    EXPECT_NEAR(WrapAnglePi(3 * TwoPi + 1), 1, 1e-5f);
    // Unlike Pi above, TwoPi is not folded: both 0 and TwoPi come back as they are.
    EXPECT_FLOAT_EQ(WrapAngle2Pi(TwoPi), TwoPi);
    EXPECT_NEAR(WrapAngle2Pi(-1), TwoPi - 1, 1e-6f);
    EXPECT_FLOAT_EQ(WrapAngle2Pi(0), 0);
}

TEST(ScalarMath, WrappingFarOrInfiniteAnglesEnds) {
    // Near 1e10 neighbouring floats are 1024 apart, so subtracting TwoPi repeatedly would never
    // change the value.
    float far = WrapAnglePi(1e10f);
    EXPECT_GE(far, -Pi);
    EXPECT_LT(far, Pi);
    float farPositive = WrapAngle2Pi(-3e9f);
    EXPECT_GE(farPositive, 0);
    EXPECT_LE(farPositive, TwoPi);
    EXPECT_TRUE(std::isinf(WrapAnglePi(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(WrapAngle2Pi(std::numeric_limits<float>::quiet_NaN())));
}

TEST(ScalarMath, AngleDifferenceTakesTheShortWayRound) {
    // Second minus first is -6, and adding TwoPi gives the shorter turn of about 0.283.
    EXPECT_NEAR(AngleDifference(3, -3), TwoPi - 6, 1e-5f);
    EXPECT_NEAR(AngleDifference(-3, 3), 6 - TwoPi, 1e-5f);
    EXPECT_NEAR(AngleDifference(0.5f, 1.5f), 1, 1e-6f);
}

TEST(ScalarMath, ApproachValueStopsAtTheTarget) {
    EXPECT_FLOAT_EQ(ApproachValue(1, 10, 2), 3);
    EXPECT_FLOAT_EQ(ApproachValue(9, 10, 2), 10);
    // The step carries its own sign, so a falling approach needs a negative one.
    EXPECT_FLOAT_EQ(ApproachValue(5, 0, -2), 3);
    EXPECT_FLOAT_EQ(ApproachValue(1, 0, -2), 0);
}

struct AngleCase {
    Vec3 direction;
    float heading;
    float pitch;
};

class DirectionAngles : public testing::TestWithParam<AngleCase> {};

TEST_P(DirectionAngles, HeadingFacingAndPitch) {
    const AngleCase& c = GetParam();
    EXPECT_NEAR(HeadingAngle(c.direction), c.heading, 1e-5f);
    // The sum is not wrapped: direction (-2, 0, 0) expects 1.5 Pi.
    EXPECT_NEAR(FacingAngle(c.direction), c.heading + HalfPi, 1e-5f);
    EXPECT_NEAR(PitchAngle(c.direction), c.pitch, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(ScalarMath, DirectionAngles,
                         testing::Values(AngleCase{{1, 0, 0}, 0, 0}, AngleCase{{0, 0, 5}, -HalfPi, 0},
                                         AngleCase{{0, 0, -1}, HalfPi, 0}, AngleCase{{-2, 0, 0}, Pi, 0},
                                         // Straight up has no horizontal part: the heading is acos(0).
                                         AngleCase{{0, 3, 0}, HalfPi, -HalfPi}, AngleCase{{1, 1, 0}, 0, -Pi / 4},
                                         AngleCase{{0, 0, 0}, HalfPi, 0}));

TEST(ScalarMath, FacingAngleTurnsModelForwardTowardsTheDirection) {
    Vec3 direction(3, 0, -4);
    float facing = FacingAngle(direction);
    // Rotating +Z about Y by the facing angle (row-vector form) gives (sin, 0, cos).
    ExpectNear(Vec3(std::sin(facing), 0, std::cos(facing)), Vec3(0.6f, 0, -0.8f));
}
