#include "geometry/Random.h"

#include "GeometryTestUtil.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Every test starts from the program's start state and leaves the seed as it found it.
class Random : public testing::Test {
protected:
    void SetUp() override {
        saved = RandomSeed;
        RandomSeed = 0;
    }
    void TearDown() override { RandomSeed = saved; }

    std::uint32_t saved = 0;
};

} // namespace

TEST_F(Random, RawSequenceFromSeedZero) {
    EXPECT_EQ(RandomRaw(), 38);
    EXPECT_EQ(RandomSeed, 2531011u);
    EXPECT_EQ(RandomRaw(), 7719);
    EXPECT_EQ(RandomRaw(), 21238);
    EXPECT_EQ(RandomRaw(), 2437);
    EXPECT_EQ(RandomSeed, 159719620u);

    // Replacing the seed reproduces a stored sequence.
    RandomSeed = 12345;
    EXPECT_EQ(RandomRaw(), 7584);
    EXPECT_EQ(RandomRaw(), 19164);
    EXPECT_EQ(RandomRaw(), 25795);
}

TEST_F(Random, IntAndFloatAdvanceTheSeedOncePerCall) {
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomSeed, 2531011u);
    EXPECT_EQ(RandomInt(0, 99), 7719 % 100);
    EXPECT_NEAR(RandomFloat(0, 1), 21238.0f / 32767.0f, 1e-6f);
    // Reversed ends scale the same raw number from the other end.
    EXPECT_NEAR(RandomFloat(10, 0), 10 - 10 * 2437.0f / 32767.0f, 1e-5f);
    EXPECT_EQ(RandomSeed, 159719620u);
}

TEST_F(Random, IntStaysWithinItsRange) {
    for (int i = 0; i < 2000; ++i) {
        int v = RandomInt(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 4);
        float f = RandomFloat(2, -2);
        ASSERT_GE(f, -2);
        ASSERT_LE(f, 2);
    }
    // The widest range neither overflows nor divides by zero.
    int wide = RandomInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_GE(wide, std::numeric_limits<int>::min());
}

TEST_F(Random, IntWithReversedBoundsReturnsTheLowerBound) {
    // b = a - 1 would make an empty range; the draw still happens so the sequence stays in step.
    EXPECT_EQ(RandomInt(5, 4), 5);
    EXPECT_EQ(RandomSeed, 2531011u);
}

TEST_F(Random, DeviateDirectionKeepsLengthAndStaysWithinTheCone) {
    Vec3 direction(3, 1, -2);
    Vec3 unchanged = DeviateDirection(direction, 0, 0);
    ExpectNear(unchanged, direction, 1e-4f);
    EXPECT_EQ(RandomSeed, 505908858u); // two draws even with both limits zero

    const float maxAngle = 0.2f;
    for (int i = 0; i < 200; ++i) {
        Vec3 turned = DeviateDirection(direction, maxAngle, maxAngle);
        ASSERT_NEAR(turned.Length(), direction.Length(), 1e-4f);
        float cosine = turned.Dot(direction) / (direction.Length() * turned.Length());
        // A pitch and a heading of at most 0.2 each turn the direction by at most their combined angle.
        ASSERT_GT(cosine, std::cos(2 * maxAngle) - 1e-5f);
    }
    // Straight up still deviates without a singular frame.
    Vec3 up = DeviateDirection(Vec3(0, 2, 0), maxAngle, maxAngle);
    EXPECT_NEAR(up.Length(), 2, 1e-4f);

    std::uint32_t seed = RandomSeed;
    EXPECT_EQ(DeviateDirection(Vec3(0, 0, 0), 1, 1), Vec3(0, 0, 0));
    EXPECT_EQ(RandomSeed, seed);
}

// Directions along which no frame can be built come back as they are, and draw nothing: an emitter's
// velocity read from a shared definition must not end the walkthrough.
TEST_F(Random, DeviateDirectionGivesBackADirectionOfNoFiniteLength) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec3& direction : {Vec3(inf, 0, 0), Vec3(0, -inf, 0), Vec3(std::nanf(""), 1, 0), Vec3(1e30f, 0, 0)}) {
        const std::uint32_t seed = RandomSeed;
        const Vec3 turned = DeviateDirection(direction, 0.5f, 0.5f);
        EXPECT_EQ(std::memcmp(&turned, &direction, sizeof turned), 0) << direction.x << "," << direction.y;
        EXPECT_EQ(RandomSeed, seed);
    }
}
