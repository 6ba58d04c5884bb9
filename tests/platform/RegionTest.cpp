// Region arithmetic: rings, unions that overlap, and equality of differently cut regions.
#include "platform/window/Region.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Region, RingLeavesItsMiddleOut) {
    Region ring(Rect{0, 0, 20, 20});
    ring.Subtract(Rect{5, 5, 15, 15});
    EXPECT_TRUE(ring.Contains({0, 0}));
    EXPECT_TRUE(ring.Contains({19, 10}));
    EXPECT_FALSE(ring.Contains({10, 10}));
    EXPECT_FALSE(ring.Contains({20, 10})); // right edges are open
    EXPECT_EQ((Rect{0, 0, 20, 20}), ring.GetBounds());
    EXPECT_FALSE(ring.Intersects({6, 6, 14, 14}));
    EXPECT_TRUE(ring.Intersects({14, 14, 16, 16}));
}

TEST(Region, UnionIntersectionAndEquality) {
    Region a(Rect{0, 0, 10, 10});
    a.Add(Rect{5, 5, 15, 15}); // overlapping: the shared part is counted once
    Region b(Rect{0, 0, 10, 5});
    b.Add(Rect{0, 5, 15, 10});
    b.Add(Rect{5, 10, 15, 15});
    EXPECT_EQ(a, b);

    Region c = a;
    c.Intersect(Rect{8, 8, 20, 20});
    EXPECT_EQ(Region(Rect{8, 8, 15, 15}), c);
    c.Intersect(Region(Rect{100, 100, 101, 101}));
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(Rect{}, c.GetBounds());

    Region d(Rect{0, 0, 2, 2});
    d.Offset({3, 4});
    EXPECT_EQ(Region(Rect{3, 4, 5, 6}), d);
    EXPECT_FALSE(d == Region(Rect{3, 4, 5, 7}));
}
