// Streams: the strip of water between the banks over a height function of the test's own (its alpha over
// other water, the climb rules and the cut-off), and the streams themselves: drawn either way they run
// downhill, their ends stay sharp, a strip of no length builds nothing, the water is picked from above,
// and the ends are coupled to the ponds they run between.
#include "WaterFixture.h"

#include "document/RayQuery.h"
#include "geometry/ScalarMath.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "render/BufferLock.h"

#include <algorithm>
#include <cmath>

namespace water {
namespace {

// Straight banks along +z from z = 0 to the length, x from -w/2 to w/2 (bank A on +x).
void StraightBanks(float width, float length, std::vector<Vec3>& a, std::vector<Vec3>& b) {
    a = {{width * 0.5f, 0, 0}, {width * 0.5f, 0, length}};
    b = {{-width * 0.5f, 0, 0}, {-width * 0.5f, 0, length}};
}

uint32_t AlphaAt(const StreamStrip& strip, int32_t column, int32_t row) {
    return strip.colors[size_t(row * strip.columns + column)] >> 24;
}

TEST(StreamStrip, OverOtherWaterTheStripHidesAndFadesOutOverItsLastUnits) {
    std::vector<Vec3> a;
    std::vector<Vec3> b;
    StraightBanks(20, 200, a, b);
    // The last 20 units lie over a pond; before that, ground at 0.
    const StreamGroundProbe probe = [](const Vec3& p) { return StreamGround{p.z > 180 ? -5.0f : 0.0f, p.z > 180}; };
    StreamStrip strip;
    ASSERT_TRUE(BuildStreamStrip(a, b, probe, strip));
    ASSERT_EQ(strip.columns, 10);
    ASSERT_EQ(strip.rows, 100);
    const float rowStep = 200.0f / 99.0f;
    for (int32_t r = 1; r < strip.rows; ++r) {
        const float d = float(r) * rowStep;
        if (d <= 180.0f) {
            continue;
        }
        // trunc((1 - (24 - (200 - d)) / 24) x 255), over the border columns too.
        const uint32_t expected = uint32_t(int32_t((1.0f - (24.0f - (200.0f - d)) * 0.041666668f) * 255.0f));
        EXPECT_EQ(AlphaAt(strip, 0, r), expected) << d;
        EXPECT_EQ(AlphaAt(strip, 5, r), expected) << d;
        // Hidden below the other water.
        EXPECT_FLOAT_EQ(strip.vertices[size_t(r * strip.columns + 5)].y, -5.0f - 1.75f + 2.0f);
    }
    EXPECT_EQ(AlphaAt(strip, 5, 99), 0u) << "none at the end";
    EXPECT_EQ(AlphaAt(strip, 5, 50), 255u);
    EXPECT_EQ(AlphaAt(strip, 0, 50), 0u) << "the border";
    EXPECT_FALSE(strip.cutOff);
    // A strip over water that is farther than 24 units from its end: hidden.
    const StreamGroundProbe allWater = [](const Vec3&) { return StreamGround{0.0f, true}; };
    ASSERT_TRUE(BuildStreamStrip(a, b, allWater, strip));
    EXPECT_EQ(AlphaAt(strip, 5, 50), 0u);
}

TEST(StreamStrip, WaterCannotClimbAColumn) {
    struct Case {
        float riseAt;
        float rise;
        bool hidden;
    };
    // Within the first 48 units a rise of more than 12 hides the water, farther on one of more than 6.
    const Case cases[] = {{20, 13, true}, {20, 11, false}, {100, 7, true}, {100, 5, false}};
    for (const Case& c : cases) {
        std::vector<Vec3> a;
        std::vector<Vec3> b;
        StraightBanks(20, 200, a, b);
        // Flat ground with a narrow bump in the middle columns only.
        const StreamGroundProbe probe = [&](const Vec3& p) {
            const bool bump = std::fabs(p.x) < 3.0f && std::fabs(p.z - c.riseAt) < 1.5f;
            return StreamGround{bump ? c.rise : 0.0f, false};
        };
        StreamStrip strip;
        ASSERT_TRUE(BuildStreamStrip(a, b, probe, strip));
        const int32_t row = RoundToInt(c.riseAt / (200.0f / float(strip.rows - 1)));
        EXPECT_EQ(AlphaAt(strip, strip.columns / 2, row) == 0, c.hidden) << c.riseAt << " " << c.rise;
        EXPECT_FALSE(strip.cutOff);
    }
}

TEST(StreamStrip, ARowHiddenWholeCutsTheRestOff) {
    std::vector<Vec3> a;
    std::vector<Vec3> b;
    StraightBanks(20, 200, a, b);
    // A dam across the whole strip at 100 units.
    const StreamGroundProbe probe = [](const Vec3& p) {
        return StreamGround{std::fabs(p.z - 100.0f) < 1.5f ? 30.0f : -0.1f * p.z, false};
    };
    StreamStrip strip;
    ASSERT_TRUE(BuildStreamStrip(a, b, probe, strip));
    EXPECT_TRUE(strip.cutOff);
    EXPECT_EQ(AlphaAt(strip, 5, 40), 255u);
    EXPECT_EQ(AlphaAt(strip, 5, 70), 0u) << "downstream of the dam";
    EXPECT_EQ(AlphaAt(strip, 5, 98), 0u);
}

TEST(StreamStrip, ATinyStripIsAllBorderAndNoStripBuildsNothing) {
    std::vector<Vec3> a;
    std::vector<Vec3> b;
    StraightBanks(3, 3, a, b);
    const StreamGroundProbe flat = [](const Vec3&) { return StreamGround{}; };
    StreamStrip strip;
    ASSERT_TRUE(BuildStreamStrip(a, b, flat, strip));
    EXPECT_EQ(strip.columns, 2);
    EXPECT_EQ(strip.rows, 2);
    for (uint32_t color : strip.colors) {
        EXPECT_EQ(color >> 24, 0u);
    }
    EXPECT_EQ(strip.pickPoints.size(), 4u);
    EXPECT_EQ(strip.pickIndices.size(), 6u);
    // A click and a right-click on the same spot: banks of no length.
    const std::vector<Vec3> spot = {{5, 0, 5}, {5, 0, 5}};
    EXPECT_FALSE(BuildStreamStrip(spot, spot, flat, strip));
    EXPECT_TRUE(strip.vertices.empty());
    EXPECT_TRUE(strip.pickPoints.empty());
}

class StreamTest : public WaterTest {
protected:
    static std::vector<Vec3> Positions(Stream& stream) {
        std::vector<Vec3> out;
        BufferLock lock(stream.GetWaterSurface()->GetVertexBuffer(), LockReadOnly);
        for (int32_t i = 0; i < stream.GetWaterSurface()->GetVertexCount(); ++i) {
            const MeshVertex& v = lock.As<const MeshVertex>()[i];
            out.emplace_back(v.x, v.y, v.z);
        }
        return out;
    }
};

TEST_F(StreamTest, DrawnUphillOrDownhillTheStripRunsDownhill) {
    AddRamp(BoundingBox(Vec3(0, 0, 0), Vec3(2688, 0, 2688)), 0.0f, 0.05f);
    Settle();
    Stream* down = MakeStream({{1000, 0, 1400}, {1000, 0, 1000}}, 40.0f);
    Stream* up = MakeStream({{1200, 0, 1000}, {1200, 0, 1400}}, 40.0f);
    Settle();
    ASSERT_NE(down->GetWaterSurface(), nullptr);
    ASSERT_NE(up->GetWaterSurface(), nullptr);
    const std::vector<Vec3> a = Positions(*down);
    const std::vector<Vec3> b = Positions(*up);
    ASSERT_EQ(a.size(), b.size());
    // The first row is the higher end in both, and the grids match but for the 200 units between them.
    EXPECT_GT(a.front().y, a.back().y);
    EXPECT_GT(b.front().y, b.back().y);
    for (size_t i = 0; i < a.size(); i += 37) {
        EXPECT_NEAR(a[i].x + 200.0f, b[i].x, 0.01f);
        EXPECT_NEAR(a[i].y, b[i].y, 0.01f);
        EXPECT_NEAR(a[i].z, b[i].z, 0.01f);
    }
    // The ends are sharp corners whatever the user set.
    down->GetOutline()->SetPointSharpness(0, 0.0f);
    down->Rebuild(3);
    EXPECT_EQ(down->GetOutline()->GetPointSharpness(0), 1.0f);
    EXPECT_EQ(down->GetOutline()->GetPointSharpness(1), 1.0f);
}

TEST_F(StreamTest, AStreamOfNoLengthHasNoWaterAndIsPickedAsGround) {
    Stream* stream = MakeStream({{1000, 0, 1000}, {1000, 0, 1000}}, 40.0f);
    Settle();

    EXPECT_EQ(stream->GetWaterSurface(), nullptr);
    EXPECT_TRUE(stream->GetPickPoints().empty());
    RayQuery probe(Vec3(1000, 500, 1000), Vec3(1000, -500, 1000), RayQueryFlags::Water);
    stream->RayPick(probe);
    EXPECT_FALSE(probe.HasHit());
}

TEST_F(StreamTest, TheWaterIsPickedFromAboveOnItsBanks) {
    Stream* stream = MakeStream({{1000, 0, 1000}, {1000, 0, 1300}}, 40.0f);
    Settle();
    ASSERT_NE(stream->GetWaterSurface(), nullptr);
    RayQuery fromAbove(Vec3(1000, 500, 1150), Vec3(1000, -500, 1150), RayQueryFlags::Water);
    stream->RayPick(fromAbove);
    ASSERT_TRUE(fromAbove.HasHit());
    EXPECT_EQ(fromAbove.hitObject, stream);
    EXPECT_EQ(fromAbove.subIndex, 1);
    RayQuery beside(Vec3(1100, 500, 1150), Vec3(1100, -500, 1150), RayQueryFlags::Water);
    stream->RayPick(beside);
    EXPECT_FALSE(beside.HasHit());
}

TEST_F(StreamTest, TheEndsAreCoupledToThePondsTheStreamRunsBetween) {
    AddRamp(BoundingBox(Vec3(0, 0, 0), Vec3(2688, 0, 2688)), 0.0f, 0.05f);
    Settle();
    Pond* upper = MakePond({{900, 0, 1500}, {1100, 0, 1500}, {1100, 0, 1700}, {900, 0, 1700}});
    Pond* lower = MakePond({{900, 0, 800}, {1100, 0, 800}, {1100, 0, 1000}, {900, 0, 1000}});
    Stream* stream = MakeStream({{1000, 0, 1560}, {1000, 0, 940}}, 40.0f);
    Settle();
    ASSERT_TRUE(StartWalkthrough());
    ASSERT_NE(stream->GetWaterSurface(), nullptr);
    ASSERT_NE(upper->GetWaterSurface(), nullptr);
    EXPECT_GT(upper->GetWaterSurface()->GetLinkCount(), 0u) << "the upper pond hands its ripples on";
    EXPECT_GT(stream->GetWaterSurface()->GetLinkCount(), 0u) << "the stream hands its ripples on";
    EXPECT_EQ(lower->GetWaterSurface()->GetLinkCount(), 0u);
    scene->StopRealtime();
    EXPECT_EQ(stream->GetWaterSurface()->GetLinkCount(), 0u) << "the end of the walkthrough drops the links";
}

} // namespace
} // namespace water
