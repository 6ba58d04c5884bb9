// A view transform: the world-to-view matrix and its inverse, kept together so that points go both ways
// without inverting again.
#pragma once

#include "geometry/Matrix.h"

struct Transform {
    Matrix matrix;
    Matrix inverse;

    Transform() = default;
    // Takes the matrix and computes its inverse; the matrix must be invertible.
    explicit Transform(const Matrix& m) : matrix(m), inverse(m) { inverse.Invert(); }

    // A camera at the eye looking at the target.
    void SetLookAt(const Vec3& eye, const Vec3& at, const Vec3& up) {
        matrix.LookAt(eye, at, up);
        inverse = matrix;
        inverse.Invert();
    }
    // A camera at the position turned by yaw about Y and then pitched by pitch about X.
    void SetView(const Vec3& position, float yaw, float pitch) {
        matrix.SetIdentity();
        matrix.Translate(position.Negate());
        matrix.RotateY(-yaw);
        matrix.RotateX(-pitch);
        inverse = matrix;
        inverse.Invert();
    }
};
