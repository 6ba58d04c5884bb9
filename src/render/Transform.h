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
};
