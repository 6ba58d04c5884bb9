/*
 * Checks the axis-aligned box from its empty state onwards: growing by points, overlap,
 * containment and the bounds of a transformed box. An empty box starts inverted at the far value,
 * so the first point replaces both ends without a special case, and the invalid state is also what
 * an empty point list gives. Faces belong to the box, both for overlap and for containment.
 */
#include "geometry/BoundingBox.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "GeometryTestUtil.h"

TEST(BoundingBox, EmptyBoxBecomesTheFirstPoint) {
    BoundingBox box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.min, Vec3(FarValue, FarValue, FarValue));
    box.Extend(Vec3(1, -2, 3));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.min, Vec3(1, -2, 3));
    EXPECT_EQ(box.max, Vec3(1, -2, 3));

    BoundingBox points = BoundsOfPoints({{1, 5, 0}, {-1, 2, 4}, {0, 9, -4}});
    EXPECT_EQ(points, BoundingBox(Vec3(-1, 2, -4), Vec3(1, 9, 4)));
    // The centre is the mean of the ends, in y (2 + 9) / 2 = 5.5.
    EXPECT_EQ(points.GetCenter(), Vec3(0, 5.5f, 0));
    EXPECT_EQ(points.GetSize(), Vec3(2, 7, 8));
    EXPECT_FALSE(BoundsOfPoints({}).IsValid());
}

TEST(BoundingBox, BoxesThatTouchOverlap) {
    BoundingBox a(Vec3(0, 0, 0), Vec3(1, 1, 1));
    // The two share only the face at x = 1.
    EXPECT_TRUE(a.Overlaps(BoundingBox(Vec3(1, 0, 0), Vec3(2, 1, 1))));
    EXPECT_TRUE(a.Overlaps(BoundingBox(Vec3(0.5f, 0.5f, 0.5f), Vec3(0.6f, 0.6f, 0.6f))));
    EXPECT_FALSE(a.Overlaps(BoundingBox(Vec3(0, 0, 1.01f), Vec3(1, 1, 2))));
    EXPECT_FALSE(a.Overlaps(BoundingBox(Vec3(0, -2, 0), Vec3(1, -0.5f, 1))));
}

TEST(BoundingBox, ContainsItsFacesAndNothingWhenEmpty) {
    const BoundingBox unit(Vec3(0, 0, 0), Vec3(1, 1, 1));
    EXPECT_TRUE(BoxContains(unit, Vec3(1, 1, 1)));
    EXPECT_FALSE(BoxContains(unit, Vec3(1.01f, 0, 0)));
    // The inverted ends exclude even the origin.
    EXPECT_FALSE(BoxContains(BoundingBox(), Vec3(0, 0, 0)));
}

TEST(BoundingBox, SceneBoundsBoundsTheTransformedCorners) {
    BoundingBox box(Vec3(0, 0, 0), Vec3(2, 1, 4));
    Matrix m = Matrix::RotationY(HalfPi);
    m.SetTranslation(10, 0, 0);
    Vec3 corners[8];
    // Replaces the box with its new bounds and fills in the eight corners. After the quarter turn
    // the depth of 4 gives x from 10 to 14, and the width of 2 gives z from -2 to 0.
    SceneBounds(box, m, corners);
    // +X turns to -Z and +Z to +X.
    EXPECT_NEAR(box.min.x, 10, 1e-5f);
    EXPECT_NEAR(box.max.x, 14, 1e-5f);
    EXPECT_NEAR(box.min.z, -2, 1e-5f);
    EXPECT_NEAR(box.max.z, 0, 1e-5f);
    EXPECT_NEAR(box.max.y, 1, 1e-5f);
    // Corner order: the bottom face from (min.x, min.z) round to (max.x, min.z), then the top face.
    ExpectNear(corners[1], Vec3(0, 0, 4).Transform(m));
    ExpectNear(corners[3], Vec3(2, 0, 0).Transform(m));
    ExpectNear(corners[6], Vec3(2, 1, 4).Transform(m));
}

TEST(BoundingBox, ExtendRectTakesInThePoint) {
    Rect rect{10, 10, 20, 20};
    ExtendRect(rect, 5, 25);
    EXPECT_EQ(rect, (Rect{5, 10, 20, 25}));
    // A point already inside changes nothing.
    ExtendRect(rect, 12, 12);
    EXPECT_EQ(rect, (Rect{5, 10, 20, 25}));
}
