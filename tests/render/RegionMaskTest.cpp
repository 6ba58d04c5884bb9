// Region masks: their size and texel mapping, the scan fill's spans, the transparent ring of every mip
// level and the blur.
#include "render/RegionMask.h"

#include "core/App.h"
#include "render/TextureLibrary.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Both corners lie at y 0, because the masks only look at x and z.
BoundingBox GroundBox(float x0, float z0, float x1, float z1) { return {Vec3(x0, 0, z0), Vec3(x1, 0, z1)}; }

// The corners go round from low x, low z by way of high z to high x, the same way round as the
// diamond of the blur test.
std::vector<Vec3> Rectangle(const BoundingBox& box) {
    return {Vec3(box.min.x, 0, box.min.z), Vec3(box.min.x, 0, box.max.z), Vec3(box.max.x, 0, box.max.z),
            Vec3(box.max.x, 0, box.min.z)};
}

// The row pointer is cast before it is indexed, so x counts 16-bit texels and not bytes. Nothing
// checks x and y against the level's size; the callers keep within width and height.
uint16_t TexelAt(const Surface& level, int32_t x, int32_t y) {
    return reinterpret_cast<const uint16_t*>(level.Row(y))[x];
}

// A device with plenty of video memory unless a test says otherwise.
class RegionMaskTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The first flag is the one the size cases pass lowMemory to. It is set after the base's
        // SetUp, and a test that wants little memory overrides it before it asks for a size.
        device->SetMemoryFlags(false, false);
    }
};

} // namespace

struct SizeCase {
    BoundingBox bounds;
    bool lowMemory;
    RegionMask::Size expected;
};

class RegionMaskSize : public RegionMaskTest, public ::testing::WithParamInterface<SizeCase> {};

// The matrix stretches the bounds over the whole rounded-up texture instead of keeping four texels
// a unit. For 10 units and a side of 64 they span 1.5 to 63.5, which is 62 texels or 6.2 a unit.
TEST_P(RegionMaskSize, FourTexelsAUnitWithinTheLimits) {
    const SizeCase& c = GetParam();
    device->SetMemoryFlags(c.lowMemory, false);
    Matrix m;
    EXPECT_EQ(RegionMask::ComputeSize(c.bounds, &m), c.expected);
    // The bounds land on 1.5 .. side - 0.5 on both axes.
    const Vec3 low = c.bounds.min.Transform(m);
    const Vec3 high = c.bounds.max.Transform(m);
    EXPECT_NEAR(low.x, 1.5f, 1e-3f);
    EXPECT_NEAR(low.z, 1.5f, 1e-3f);
    EXPECT_NEAR(high.x, c.expected.width - 0.5f, 1e-2f);
    EXPECT_NEAR(high.z, c.expected.height - 0.5f, 1e-2f);
}

// The sides fit four texels a unit rounded up to a power of two: 10 units need 40 and get 64, 24
// need 96 and get 128, 200 need 800 and stop at 512. Low memory halves this, so 16 units get 32
// instead of 64, and the limit falls to 256.
INSTANTIATE_TEST_SUITE_P(Sizes, RegionMaskSize,
                         ::testing::Values(SizeCase{GroundBox(0, 0, 10, 10), false, {64, 64}},
                                           SizeCase{GroundBox(100, 100, 300, 300), false, {512, 512}},
                                           SizeCase{GroundBox(0, 0, 10, 200), false, {64, 512}},
                                           SizeCase{GroundBox(0, 0, 40, 24), false, {256, 128}},
                                           SizeCase{GroundBox(0, 0, 16, 32), false, {64, 128}},
                                           SizeCase{GroundBox(0, 0, 16, 32), true, {32, 64}},
                                           SizeCase{GroundBox(0, 0, 5000, 5000), true, {256, 256}}));

// The line is 100 units long in x, so 400 texels become 512, but its z extent is zero and takes a
// side of 64. A scale got by dividing by that extent would be infinite.
TEST_F(RegionMaskTest, ACollinearOutlineMapsWithoutDividingByZero) {
    Matrix m;
    const BoundingBox line = GroundBox(0, 5, 100, 5);
    EXPECT_EQ(RegionMask::ComputeSize(line, &m), (RegionMask::Size{512, 64}));
    // These are the scales of x and z and their offsets, the elements a zero extent would spoil.
    for (float element : {m._11, m._33, m._41, m._43}) {
        EXPECT_TRUE(std::isfinite(element));
    }
    RegionMask mask;
    // Four blur passes are asked for as well, so the check below also shows that blurring an empty
    // mask brings no texel to life.
    mask.Build({Vec3(0, 0, 5), Vec3(50, 0, 5), Vec3(100, 0, 5)}, line, 4);
    const Surface* level = mask.GetTexture()->GetImage()->GetLevel(0);
    ASSERT_NE(level, nullptr);
    for (int32_t y = 0; y < level->height; ++y) {
        for (int32_t x = 0; x < level->width; ++x) {
            ASSERT_EQ(TexelAt(*level, x, y), 0) << x << ", " << y;
        }
    }
}

TEST_F(RegionMaskTest, SpansTakeTheTexelsWhoseCentresLieInside) {
    std::vector<uint16_t> texels(16 * 4, 0);
    const Vec2 square[] = {{2.0f, 0.0f}, {2.0f, 4.0f}, {6.0f, 4.0f}, {6.0f, 0.0f}};
    // In every row the square from 2 to 6 sets texels 2, 3 and 4, while texel 5 stays clear.
    ScanFillMask(texels.data(), 16, 4, 16, square, 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(texels[size_t(y) * 16 + x], (x >= 2 && x <= 4) ? 0xFFFF : 0) << x << ", " << y;
        }
    }
    // A triangle: row 0 (centre 0.5) crosses it from 0.5 to 7.5, row 3 from 3.5 to 4.5.
    std::fill(texels.begin(), texels.end(), 0);
    const Vec2 triangle[] = {{0.0f, 0.0f}, {8.0f, 0.0f}, {4.0f, 4.0f}};
    ScanFillMask(texels.data(), 16, 4, 16, triangle, 3);
    // The texels are captured by reference, so this counts what the latest fill left in the row
    // and serves both the triangle and the broken outline.
    auto filled = [&](int32_t y) {
        int32_t n = 0;
        for (int32_t x = 0; x < 16; ++x) {
            n += texels[size_t(y) * 16 + x] != 0;
        }
        return n;
    };
    // The crossings at 0.5 and 7.5 both fall on texel centres and only one of the two ends is
    // counted: 7.5 - 0.5 gives 7 texels, and in row 3 4.5 - 3.5 gives 1.
    EXPECT_EQ(filled(0), 7);
    EXPECT_EQ(filled(3), 1);
    // Not-a-number points leave the texels alone.
    std::fill(texels.begin(), texels.end(), 0);
    // The bad point belongs to two of the three edges; the edge from the last point back to the
    // first is still finite.
    const Vec2 broken[] = {{0.0f, 0.0f}, {NAN, 2.0f}, {4.0f, 4.0f}};
    ScanFillMask(texels.data(), 16, 4, 16, broken, 3);
    EXPECT_EQ(filled(1) + filled(2), 0);
}

TEST_F(RegionMaskTest, NamedFromTheAppCounter) {
    // The counter is read before the mask exists, because making the mask moves it on.
    const int32_t before = App::Get().GetNameCounter();
    RegionMask mask;
    char name[48];
    std::snprintf(name, sizeof name, "__RegionMask%d__", before + 1);
    EXPECT_EQ(FindTexture(name), mask.GetTexture());
    // Until Build is called the mask holds a small texture 4 texels wide.
    EXPECT_EQ(mask.GetTexture()->GetWidth(), 4);
}

// A document may name a texture as the program names those it makes (a region's ground
// "__RegionMask7__"): the next mask then takes the number after it, and the program goes on.
TEST_F(RegionMaskTest, AMaskTakesANameNoTextureHasYet) {
    char taken[48];
    std::snprintf(taken, sizeof taken, "__RegionMask%d__", App::Get().GetNameCounter() + 1);
    // This takes the very name the next mask would get. With the counter at 6 it is number 7, and
    // the mask must end up with number 8.
    Texture* named = GetTexture(taken, false);
    ASSERT_NE(named, nullptr);
    RegionMask mask;
    ASSERT_NE(mask.GetTexture(), nullptr);
    EXPECT_NE(mask.GetTexture(), named);
    char next[48];
    // Here the counter is read after the mask was made, so it stands at the number the mask really
    // took.
    std::snprintf(next, sizeof next, "__RegionMask%d__", App::Get().GetNameCounter());
    EXPECT_EQ(mask.GetTexture()->GetName(), next);
}

struct RingCase {
    BoundingBox bounds;
    bool software;
};

class RegionMaskRing : public RegionMaskTest, public ::testing::WithParamInterface<RingCase> {};

// Every level, square or not, has a transparent outermost ring, and levels one or two texels across
// are transparent whole; the inside of an outline that fills its bounds is opaque on level 0 and, where
// the mips are made, on the levels after it.
TEST_P(RegionMaskRing, EveryLevelHasATransparentBorder) {
    const RingCase& c = GetParam();
    // This has to be set before Build, which fills the levels.
    device->software = c.software;
    RegionMask mask;
    // No blur passes, so the opaque inside and the clear ring come from the fill and the mips
    // alone.
    mask.Build(Rectangle(c.bounds), c.bounds, 0);
    TextureImage* image = mask.GetTexture()->GetImage();
    ASSERT_NE(image, nullptr);
    // A side of 64 halves down to 1 in seven levels, the fewest of these shapes; a side of 512 has
    // ten.
    ASSERT_GT(image->GetLevelCount(), 6);
    for (int32_t l = 0; l < image->GetLevelCount(); ++l) {
        const Surface& level = *image->GetLevel(l);
        SCOPED_TRACE(::testing::Message() << "level " << l << ", " << level.width << " x " << level.height);
        ASSERT_GE(level.width, 1);
        ASSERT_GE(level.height, 1);
        // Such a level has no texel that is not on its edge. A 64 x 512 mask reaches this at level
        // 5, which is 2 x 16.
        const bool whole = level.width <= 2 || level.height <= 2;
        for (int32_t y = 0; y < level.height; ++y) {
            for (int32_t x = 0; x < level.width; ++x) {
                const bool ring = x == 0 || y == 0 || x == level.width - 1 || y == level.height - 1;
                if (whole || ring) {
                    ASSERT_EQ(TexelAt(level, x, y), 0) << x << ", " << y;
                }
            }
        }
        // With the software device only level 0 must be opaque inside, but the ring is checked on
        // all levels.
        if (!whole && (l == 0 || !c.software)) {
            EXPECT_EQ(TexelAt(level, level.width / 2, level.height / 2) >> 12, 15);
        }
    }
    // The chain goes on until the longer side is used up, with the shorter one held at 1.
    EXPECT_EQ(image->GetLevel(image->GetLevelCount() - 1)->width, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RegionMaskRing,
                         ::testing::Values(RingCase{GroundBox(0, 0, 16, 16), false},
                                           RingCase{GroundBox(0, 0, 16, 128), false},
                                           RingCase{GroundBox(0, 0, 128, 16), false},
                                           RingCase{GroundBox(0, 0, 16, 128), true}));

TEST_F(RegionMaskTest, BlurSoftensOnlyWhenAsked) {
    const BoundingBox box = GroundBox(0, 0, 20, 20);
    // A diamond inside the box, so that its edges cross the texels.
    const std::vector<Vec3> diamond = {Vec3(10, 0, 1), Vec3(1, 0, 10), Vec3(10, 0, 19), Vec3(19, 0, 10)};
    // Counts the texels of level 0 by their top four bits, the alpha, using a new mask for each
    // call so that no earlier result is blurred again.
    auto alphas = [&](int32_t passes) {
        RegionMask mask;
        mask.Build(diamond, box, passes);
        const Surface& level = *mask.GetTexture()->GetImage()->GetLevel(0);
        std::vector<int32_t> seen(16, 0);
        for (int32_t y = 0; y < level.height; ++y) {
            for (int32_t x = 0; x < level.width; ++x) {
                ++seen[TexelAt(level, x, y) >> 12];
            }
        }
        return seen;
    };
    std::vector<int32_t> hard = alphas(0);
    // Without blur a texel is either clear or full, even where the diamond's slanted edges cut
    // through it.
    for (int32_t a = 1; a < 15; ++a) {
        EXPECT_EQ(hard[size_t(a)], 0) << "alpha " << a;
    }
    // Without this an empty mask would pass the loop above.
    EXPECT_GT(hard[15], 0);
    std::vector<int32_t> soft = alphas(4);
    int32_t between = 0;
    for (int32_t a = 1; a < 15; ++a) {
        between += soft[size_t(a)];
    }
    EXPECT_GT(between, 0);
}
