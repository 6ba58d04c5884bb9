/*
 * Checks the vector types' arithmetic, normalising, transform and packed colour against values
 * worked out by hand.
 */
#include "geometry/Vector.h"

#include "geometry/Matrix.h"
#include "GeometryTestUtil.h"

TEST(Vector, BasicArithmetic) {
    Vec3 a(1, 2, 3);
    Vec3 b(4, -5, 6);
    EXPECT_EQ(a.Add(b), Vec3(5, -3, 9));
    EXPECT_EQ(a.Subtract(b), Vec3(-3, 7, -3));
    EXPECT_EQ(a.MulComponents(b), Vec3(4, -10, 18));
    EXPECT_EQ(a.Cross(b), Vec3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    EXPECT_FLOAT_EQ(a.Dot(b), 12.0f);
    EXPECT_FLOAT_EQ(a.DistanceSquared(b), 9 + 49 + 9);
    ExpectNear(Vec3(2, 4, 8).DivScalar(4), Vec3(0.5f, 1, 2));
    // Changes a in place, so it follows the checks that need a's first value.
    a.SubtractAssign(b);
    EXPECT_EQ(a, Vec3(-3, 7, -3));
    EXPECT_FLOAT_EQ(Vec2(1, 2).DistanceSquared(Vec2(4, 6)), 25.0f);
    EXPECT_EQ(Vec2(6, 8).DivEach(Vec2(2, 4)), Vec2(3, 2));
}

TEST(Vector, NormalizeReturnsLengthAndLeavesTinyVectors) {
    Vec3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    ExpectNear(v, Vec3(0.6f, 0, 0.8f));

    Vec3 tiny(5e-7f, 0, 0);
    // The length still comes back, but a vector this short is not scaled to unit length.
    EXPECT_FLOAT_EQ(tiny.Normalize(), 5e-7f);
    EXPECT_EQ(tiny, Vec3(5e-7f, 0, 0));
}

TEST(Vector, TransformDoesNotDivideByW) {
    Matrix m;
    m.SetTranslation(10, 20, 30);
    m._14 = 1; // a projective matrix: w = x + 1
    m._44 = 1;
    // Here x is 2 + 10 = 12 and w is 2 + 1 = 3; dividing by w would give an x of 4.
    ExpectNear(Vec3(2, 0, 0).Transform(m), Vec3(12, 20, 30));
}

TEST(Vector, Vec4CarriesAColourWord) {
    Vec4 colour(Vec3(1, 2, 3), 0x80FF0000u);
    EXPECT_EQ(colour.w, 0x80FF0000u);
    EXPECT_EQ(colour.GetXYZ(), Vec3(1, 2, 3));
}
