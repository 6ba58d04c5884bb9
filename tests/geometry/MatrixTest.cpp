/*
 * Checks matrices mostly by sending points through them and comparing where they land with values
 * worked out by hand. In a product the left matrix acts first, and the fourth column holds the
 * projective part. The tests go from single rotations through composition and inversion to the
 * view, object, wall and map matrices built from points and directions.
 */
#include "geometry/Matrix.h"

#include "geometry/Constants.h"
#include "GeometryTestUtil.h"

#include <cmath>

namespace {

// Unit length and right angles show that the 3 x 3 part neither scales nor skews. A mirrored
// matrix would pass too, so the tests also send points through.
void ExpectOrthonormalColumns(const Matrix& m) {
    Vec3 x(m._11, m._21, m._31);
    Vec3 y(m._12, m._22, m._32);
    Vec3 z(m._13, m._23, m._33);
    EXPECT_NEAR(x.Length(), 1, 1e-5f);
    EXPECT_NEAR(y.Length(), 1, 1e-5f);
    EXPECT_NEAR(z.Length(), 1, 1e-5f);
    EXPECT_NEAR(x.Dot(y), 0, 1e-5f);
    EXPECT_NEAR(y.Dot(z), 0, 1e-5f);
    EXPECT_NEAR(x.Dot(z), 0, 1e-5f);
}

} // namespace

TEST(Matrix, RotationsFollowTheLeftHandedConvention) {
    // Seen from above in the left-handed world with Y up, a positive turn about Y takes +X to -Z.
    ExpectNear(Vec3(1, 0, 0).Transform(Matrix::RotationY(HalfPi)), Vec3(0, 0, -1));
    ExpectNear(Vec3(0, 1, 0).Transform(Matrix::RotationX(HalfPi)), Vec3(0, 0, 1));
    ExpectNear(Vec3(1, 0, 0).Transform(Matrix::RotationZ(HalfPi)), Vec3(0, 1, 0));
}

TEST(Matrix, OperationsApplyAfterWhatTheMatrixAlreadyDoes) {
    Matrix m;
    // The point goes from (1, 0, 0) to (6, 0, 0), then (0, 0, -6), then (0, 0, -12). Applied in
    // the opposite order, the steps would end at (5, 0, -2).
    m.SetTranslation(5, 0, 0);
    m.RotateY(HalfPi);
    m.Scale(2, 2, 2);
    // Translate first, then rotate, then scale.
    ExpectNear(Vec3(1, 0, 0).Transform(m), Vec3(0, 0, -12));

    Matrix t;
    t.Translate(Vec3(1, 2, 3));
    t.Translate(1, 1, 1);
    EXPECT_EQ(t.GetTranslation(), Vec3(2, 3, 4));
}

TEST(Matrix, SetDiagonalChangesOnlyTheDiagonal) {
    Matrix m = Matrix::RotationY(0.7f);
    m.SetTranslation(1, 2, 3);
    // Copied after the rotation and translation are set, so that the other twelve elements hold
    // values a stray write would change.
    Matrix expected = m;
    expected._11 = 4;
    expected._22 = 5;
    expected._33 = 6;
    m.SetDiagonal(4, 5, 6);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(m.m[row][col], expected.m[row][col]) << row << "," << col;
        }
    }
}

TEST(Matrix, InvertUndoesTheTransform) {
    // The scales multiply to a determinant of 0.06, small but still invertible.
    Matrix m = Matrix::RotationX(0.3f) * Matrix::RotationY(1.1f) * Matrix::Scaling(0.01f, 3, 2);
    m.SetTranslation(100, -50, 7);
    Matrix inverse = m;
    inverse.Invert();
    EXPECT_TRUE((m * inverse).NearlyEqual(Matrix(), 1e-5f));
    // Undoing the 0.01 scale enlarges rounding errors a hundredfold, hence the wider tolerance.
    ExpectNear(Vec3(3, 4, 5).Transform(m).Transform(inverse), Vec3(3, 4, 5), 1e-3f);

    // A general matrix with a projective fourth column: every element of the product must be the identity's.
    Matrix general(2, 1, 0, 1, -1, 3, 2, 0, 0, 1, 4, 2, 1, 0, -2, 3);
    Matrix generalInverse = general;
    generalInverse.Invert();
    Matrix product = general * generalInverse;
    // NearlyEqual skips the fourth column, so the elements are compared one by one here.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_NEAR(product.m[row][col], row == col ? 1.0f : 0.0f, 1e-5f) << row << "," << col;
        }
    }
}

TEST(Matrix, InvertOfSingularMatrixIsFatal) {
    // The threadsafe style runs the test binary anew for the death test instead of carrying on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A zero scale on Y flattens space, so the determinant is 0 and no inverse exists.
    Matrix flat = Matrix::Scaling(1, 0, 1);
    EXPECT_EXIT(flat.Invert(), testing::ExitedWithCode(1), "Matrix is non-invertable");
}

TEST(Matrix, NearlyEqualIgnoresTheFourthColumnAndIsStrict) {
    Matrix a;
    Matrix b;
    b._14 = 5;
    b._44 = 9;
    EXPECT_TRUE(a.NearlyEqual(b, 1e-6f));
    // 0.5 is exact in binary, so the difference equals the tolerance and only a strict comparison
    // refuses it.
    b._43 = 0.5f;
    EXPECT_FALSE(a.NearlyEqual(b, 0.5f));
    EXPECT_TRUE(a.NearlyEqual(b, 0.5001f));
}

TEST(Matrix, LookAtMapsTheTargetOntoPositiveZ) {
    Vec3 eye(10, 5, -3);
    Vec3 target(2, 1, 8);
    Matrix view;
    view.LookAt(eye, target, Vec3(0, 1, 0));
    ExpectOrthonormalColumns(view);
    ExpectNear(eye.Transform(view), Vec3(0, 0, 0), 1e-4f);
    // The offset to the target is (-8, -4, 11), so the expected depth is the square root of 201,
    // about 14.18.
    ExpectNear(target.Transform(view), Vec3(0, 0, eye.Distance(target)), 1e-4f);
    // Left-handed: looking along +Z with Y up, +X is to the right.
    Matrix plain;
    plain.LookAt(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    ExpectNear(Vec3(1, 0, 0).Transform(plain), Vec3(1, 0, 0));
}

TEST(Matrix, LookAtWithUpAlongTheLineOfSightStaysOrthonormal) {
    Matrix view;
    // Here up and the line of sight are parallel and their cross product is zero, so the side axis
    // has to come from some other direction.
    view.LookAt(Vec3(0, 0, 0), Vec3(0, 10, 0), Vec3(0, 1, 0));
    ExpectOrthonormalColumns(view);
    ExpectNear(Vec3(0, 10, 0).Transform(view), Vec3(0, 0, 10));
}

TEST(Matrix, OrientTowardsPlacesTheObjectFacingTheTarget) {
    Matrix m;
    // This goes the opposite way to LookAt, from object space to the world: the local origin lands
    // on the first point and local +Z runs towards the second. The distance to the target, 10
    // here, does not scale the result.
    m.OrientTowards(Vec3(1, 2, 3), Vec3(1, 2, 13), Vec3(0, 1, 0));
    ExpectNear(Vec3(0, 0, 1).Transform(m), Vec3(1, 2, 4));
    ExpectNear(Vec3(1, 0, 0).Transform(m), Vec3(2, 2, 3));
    m.OrientTowards(Vec3(0, 0, 0), Vec3(5, 0, 0), Vec3(0, 1, 0));
    ExpectNear(Vec3(0, 0, 2).Transform(m), Vec3(2, 0, 0));
}

TEST(Matrix, AlongSegmentMapsTheEdgeToTextureX) {
    // A wall face standing on the edge (0,0,0)-(10,0,0) with its normal towards -Z.
    Matrix m;
    m.AlongSegment(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 0, -1), 0.5f);
    // The scale applies within the face, 10 x 0.5 = 5, while the depth checked below stays
    // unscaled.
    ExpectNear(Vec3(10, 0, 0).Transform(m), Vec3(5, 0, 0));
    Vec3 up = Vec3(0, 4, 0).Transform(m);
    EXPECT_NEAR(up.x, 0, 1e-5f);
    // Only the size is checked, so either direction of texture y passes.
    EXPECT_NEAR(std::fabs(up.y), 2, 1e-5f);
    EXPECT_NEAR(up.z, 0, 1e-5f);
    // A point off the face, along the normal, maps to depth -1 (z runs into the face).
    ExpectNear(Vec3(0, 0, -1).Transform(m), Vec3(0, 0, -1));

    // A zero-length edge falls back to the X axis rather than producing NaNs.
    Matrix degenerate;
    degenerate.AlongSegment(Vec3(3, 3, 3), Vec3(3, 3, 3), Vec3(0, 1, 0), 1);
    Vec3 p = Vec3(4, 3, 3).Transform(degenerate);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The start point maps to 0, so one unit along the fallback X axis gives 1.
    EXPECT_NEAR(p.x, 1, 1e-5f);
}

TEST(Matrix, MapProjectionSendsTheGroundRectangleToTheUnitSquare) {
    Matrix m;
    m.SetMapProjection(Vec3(100, 10, 200), Vec2(50, 20));
    ExpectNear(Vec3(100, 10, 200).Transform(m), Vec3(0, 0, 0));
    ExpectNear(Vec3(150, 10, 220).Transform(m), Vec3(1, 1, 0));
    // (125 - 100) / 50 = 0.5 and (205 - 200) / 20 = 0.25. The height comes out negated, 10 - 13 =
    // -3.
    ExpectNear(Vec3(125, 13, 205).Transform(m), Vec3(0.5f, 0.25f, -3));
}

TEST(Matrix, TransformPointsKeepsUndividedCoordinates) {
    Matrix projective;
    // These two elements make w equal to z. Dividing by it would turn (1, 2, 3) into (1/3, 2/3,
    // 1), so unchanged points show that no division takes place.
    projective._34 = 1;
    projective._44 = 0;
    Vec3 points[2] = {{1, 2, 3}, {-4, 0, 8}};
    projective.TransformPoints(points, 2);
    EXPECT_EQ(points[0], Vec3(1, 2, 3));
    EXPECT_EQ(points[1], Vec3(-4, 0, 8));
}
