/*
 * Builds and combines 4 x 4 transforms for row vectors, with the translation in the fourth row.
 * The elements are set by name (_11 to _44) and multiplied and inverted through m[row][column], so
 * both must refer to the same storage. Rotate and Scale calls multiply on the right and so act
 * after what the matrix already does, which makes their order matter. The view and map builders
 * rest on this: they place the origin first, then turn and scale.
 */
#include "geometry/Matrix.h"

#include "geometry/Constants.h"
#include "platform/system/Diagnostics.h"

#include <cmath>

Matrix::Matrix() : Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) {}

Matrix::Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : _11(m11), _12(m12), _13(m13), _14(m14), _21(m21), _22(m22), _23(m23), _24(m24), _31(m31), _32(m32), _33(m33),
      _34(m34), _41(m41), _42(m42), _43(m43), _44(m44) {}

// A positive angle turns y towards z: at a quarter turn (0, 1, 0) becomes (0, 0, 1).
Matrix Matrix::RotationX(float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    return Matrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

// A positive angle turns z towards x, hence the sine signs opposite to those in the other two
// rotations.
Matrix Matrix::RotationY(float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    return Matrix(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Matrix Matrix::RotationZ(float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    return Matrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix Matrix::Scaling(float x, float y, float z) { return Matrix(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1); }

void Matrix::SetIdentity() { *this = Matrix(); }

// Moves along the outer axes, not the matrix's own. For a matrix whose fourth column is 0, 0, 0, 1
// this equals multiplying by a translation on the right.
void Matrix::Translate(float x, float y, float z) {
    _41 += x;
    _42 += y;
    _43 += z;
}

void Matrix::SetTranslation(float x, float y, float z) {
    _41 = x;
    _42 = y;
    _43 = z;
}

void Matrix::SetDiagonal(float x, float y, float z) {
    _11 = x;
    _22 = y;
    _33 = z;
}

// The translation turns along with the axes: a matrix that moves by (0, 1, 0) moves by (0, 0, 1)
// after a quarter turn.
void Matrix::RotateX(float angle) { *this *= RotationX(angle); }

void Matrix::RotateY(float angle) { *this *= RotationY(angle); }

void Matrix::RotateZ(float angle) { *this *= RotationZ(angle); }

// Scales the columns, and with them any translation already set.
void Matrix::Scale(float x, float y, float z) { *this *= Scaling(x, y, z); }

// A row vector passes through this matrix first and the other second. The separate result keeps
// both operands intact, so a matrix can also be multiplied by itself.
Matrix Matrix::operator*(const Matrix& other) const {
    Matrix result;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            result.m[row][col] = m[row][0] * other.m[0][col] + m[row][1] * other.m[1][col] +
                                 m[row][2] * other.m[2][col] + m[row][3] * other.m[3][col];
        }
    }
    return result;
}

Matrix& Matrix::operator*=(const Matrix& other) {
    *this = *this * other;
    return *this;
}

// On failure the matrix keeps its old elements, because m is written only after the determinant
// has passed its test.
bool Matrix::TryInvert() {
    // The inverse by cofactors, computed in double so that matrices with small scales keep their precision.
    double a[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = m[i / 4][i % 4];
    }
    double inv[16];
    // The signed cofactors are stored already transposed, so dividing them by the determinant is
    // all that remains.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];

    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero counts as singular; a tiny determinant still gives an inverse. The second
    // test catches infinite and not-a-number input.
    if (det == 0.0 || !std::isfinite(det)) {
        return false;
    }
    double scale = 1.0 / det;
    for (int i = 0; i < 16; ++i) {
        m[i / 4][i % 4] = static_cast<float>(inv[i] * scale);
    }
    return true;
}

void Matrix::Invert() {
    if (!TryInvert()) {
        Platform::Fatal("Matrix is non-invertable");
    }
}

// The fourth column is not compared, so matrices differing only there count as equal.
bool Matrix::NearlyEqual(const Matrix& other, float tolerance) const {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Written as a negated less-than so that not-a-number counts as a difference. The
            // tolerance itself is excluded: with 0, even identical matrices fail.
            if (!(std::fabs(m[row][col] - other.m[row][col]) < tolerance)) {
                return false;
            }
        }
    }
    return true;
}

// The axes form the columns, so a point's coordinates become its dot products with them. The
// fourth row subtracts the eye's own, which puts the eye at the origin.
void Matrix::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const FrameAxes f = FrameAxes::Towards(eye, target, up);
    *this = Matrix(f.x.x, f.y.x, f.z.x, 0, f.x.y, f.y.y, f.z.y, 0, f.x.z, f.y.z, f.z.z, 0, -f.x.Dot(eye), -f.y.Dot(eye),
                   -f.z.Dot(eye), 1);
}

// Here the axes form the rows and the position the translation; with perpendicular unit axes this
// is the inverse of LookAt for the same arguments.
void Matrix::OrientTowards(const Vec3& position, const Vec3& target, const Vec3& up) {
    const FrameAxes f = FrameAxes::Towards(position, target, up);
    *this = Matrix(f.x.x, f.x.y, f.x.z, 0, f.y.x, f.y.y, f.y.z, 0, f.z.x, f.z.y, f.z.z, 0, position.x, position.y,
                   position.z, 1);
}

void Matrix::AlongSegment(const Vec3& a, const Vec3& b, const Vec3& up, float scale) {
    Vec3 dir = b.Subtract(a);
    // Nearly coinciding points give no direction, so the x axis stands in.
    if (dir.Normalize() < Tolerance) {
        dir = {1, 0, 0};
    }
    Vec3 side = dir.Cross(up);
    // A segment parallel to up leaves no usable cross product, and LookAt needs a side vector.
    if (side.Normalize() < Tolerance) {
        side = {0, 1, 0};
    }
    // The view looks from a against up, with the side vector as its upward hint. Scaling
    // afterwards leaves a at the origin and depth unscaled.
    LookAt(a, a.Subtract(up), side);
    Scale(scale, scale, 1);
}

// Maps the ground plane to x and y in units of the size, neither part of which may be 0. The turn
// brings world z onto y and world height onto negative z. With origin (10, 0, 20) and size (100,
// 50), the point (60, 0, 45) moves to (50, 0, 25), turns to (50, 25, 0) and ends at (0.5, 0.5, 0).
void Matrix::SetMapProjection(const Vec3& origin, const Vec2& size) {
    SetIdentity();
    SetTranslation(origin.Negate());
    RotateX(-HalfPi);
    Scale(1.0f / size.x, 1.0f / size.y, 1);
}
