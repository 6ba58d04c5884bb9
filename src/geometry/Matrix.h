// The 4 x 4 transform in row-vector form: a point p maps to p x M, the translation sits in the fourth row
// (_41 _42 _43), and A x B applies A first. Building operations change the receiver in place; a rotation or a
// scale is applied after whatever the matrix already does.
#pragma once

#include "geometry/Vector.h"

struct Matrix {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    // A new matrix is the identity.
    Matrix();
    Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31, float m32,
           float m33, float m34, float m41, float m42, float m43, float m44);

    static Matrix Identity() { return Matrix(); }
    static Matrix RotationX(float angle);
    static Matrix RotationY(float angle);
    static Matrix RotationZ(float angle);
    static Matrix Scaling(float x, float y, float z);

    void SetIdentity();
    void Translate(const Vec3& v) { Translate(v.x, v.y, v.z); }
    void Translate(float x, float y, float z);
    void SetTranslation(const Vec3& v) { SetTranslation(v.x, v.y, v.z); }
    void SetTranslation(float x, float y, float z);
    Vec3 GetTranslation() const { return {_41, _42, _43}; }
    // Sets _11, _22 and _33 and leaves every other element as it was.
    void SetDiagonal(float x, float y, float z);
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    void Scale(const Vec3& v) { Scale(v.x, v.y, v.z); }
    void Scale(float x, float y, float z);
    // Replaces the matrix by its inverse. Callers never pass a singular matrix; one that does ends the program.
    void Invert();
    // Inverts when the matrix has an inverse; otherwise returns false and leaves the matrix as it was.
    // For matrices that come from outside, such as the node matrices of model files.
    bool TryInvert();
    // Each point becomes the x, y, z of (x, y, z, 1) x M; w is not divided out.
    void TransformPoints(Vec3* points, int count) const {
        for (int i = 0; i < count; ++i) {
            points[i] = points[i].Transform(*this);
        }
    }
    // Compares the first three columns of all four rows; each difference must be strictly below the tolerance.
    bool NearlyEqual(const Matrix& other, float tolerance) const;

    // A left-handed view matrix looking from the eye at the target.
    void LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    // An object-to-world matrix at the position whose Z axis points at the target.
    void OrientTowards(const Vec3& position, const Vec3& target, const Vec3& up);
    // The planar texture mapping of a face with normal up and an edge from a to b: x runs along the edge,
    // y across the face, both times the scale; z goes into the face.
    void AlongSegment(const Vec3& a, const Vec3& b, const Vec3& up, float scale);
    // The top-down mapping that sends the ground rectangle at origin with the given size to the unit square.
    void SetMapProjection(const Vec3& origin, const Vec2& size);

    Matrix operator*(const Matrix& other) const;
    Matrix& operator*=(const Matrix& other);
};
static_assert(sizeof(Matrix) == 64);

// The orthonormal axes of a frame looking from eye towards target: z along the line of sight, y the up vector
// made orthogonal to it (a permuted up when the two are parallel), x = y x z. OrientTowards' first three rows
// and LookAt's first three columns; inline, since the lighting takes a frame for every point it lights.
struct FrameAxes {
    Vec3 x;
    Vec3 y;
    Vec3 z;

    static FrameAxes Towards(const Vec3& eye, const Vec3& target, const Vec3& up) {
        const auto orthogonalTo = [](const Vec3& axis, const Vec3& v) {
            return v.Subtract(axis.MulScalar(axis.Dot(v)));
        };
        FrameAxes frame;
        frame.z = target.Subtract(eye);
        frame.z.Normalize();
        frame.y = orthogonalTo(frame.z, up);
        if (frame.y.Normalize() < Vec3::ShortestNormalized) {
            frame.y = orthogonalTo(frame.z, Vec3(up.z, up.x, up.y));
            frame.y.Normalize();
        }
        frame.x = frame.y.Cross(frame.z);
        return frame;
    }
};

inline Vec3 Vec3::Transform(const Matrix& m) const {
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43};
}

inline Vec3 Vec3::TransformDirection(const Matrix& m) const {
    return {x * m._11 + y * m._21 + z * m._31, x * m._12 + y * m._22 + z * m._32, x * m._13 + y * m._23 + z * m._33};
}
