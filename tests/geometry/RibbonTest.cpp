#include "geometry/Ribbon.h"

#include "GeometryTestUtil.h"

TEST(Ribbon, OutlineAndEdgesOfAStraightStrip) {
    // A strip along +x, 10 wide. The perpendicular of +x is (0, 0, -1): the first edge runs at z = -5.
    const std::vector<Vec3> centre = {{0, 0, 0}, {100, 0, 0}};
    const float widths[] = {10, 10};
    const float sharp[] = {1, 1};
    std::vector<Vec3> outline;
    std::vector<Vec3> first;
    std::vector<Vec3> second;
    BuildRibbon(outline, centre, sharp, widths, nullptr, &first, &second, DrapeMode::None);
    ASSERT_EQ(outline.size(), 128u);
    ASSERT_EQ(first.size(), 32u);
    ASSERT_EQ(second.size(), 32u);
    ExpectNear(outline[0], Vec3(0, 0, -5));
    ExpectNear(first.back(), Vec3(100, 0, -5));
    ExpectNear(second.front(), Vec3(0, 0, 5));
    ExpectNear(second.back(), Vec3(100, 0, 5));
    for (const Vec3& p : first) {
        EXPECT_NEAR(p.z, -5.0f, 1e-4f);
    }

    // The edge builder puts its first edge on the other side.
    BuildRibbonEdges(first, second, centre, sharp, widths, false, nullptr, DrapeMode::None);
    ASSERT_EQ(first.size(), 32u);
    ExpectNear(first.front(), Vec3(0, 0, 5));
    ExpectNear(second.back(), Vec3(100, 0, -5));
}

TEST(Ribbon, MitreOfASharpTurnIsLimited) {
    // The line doubles back on itself: the corner's offset stops at four half widths (twice the width).
    const std::vector<Vec3> centre = {{0, 0, 0}, {100, 0, 0}, {0, 0, 1}};
    const float widths[] = {10, 10, 10};
    const float sharp[] = {1, 1, 1};
    std::vector<Vec3> outline;
    BuildRibbon(outline, centre, sharp, widths, nullptr, nullptr, nullptr, DrapeMode::None);
    ASSERT_EQ(outline.size(), 192u);
    const Vec3 corner = outline[32 * 1]; // the corner beside the turning point
    EXPECT_NEAR(corner.Distance(Vec3(100, 0, 0)), 20.0f, 1e-3f);
}

TEST(Ribbon, TooFewPointsGiveNothing) {
    std::vector<Vec3> outline{{1, 1, 1}};
    std::vector<Vec3> a{{1, 1, 1}};
    std::vector<Vec3> b{{1, 1, 1}};
    const float widths[] = {10};
    BuildRibbon(outline, {{0, 0, 0}}, nullptr, widths, nullptr, &a, &b, DrapeMode::None);
    EXPECT_TRUE(outline.empty());
    BuildRibbonEdges(a, b, {{0, 0, 0}}, nullptr, widths, true, nullptr, DrapeMode::None);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
}
