// A stand-in for the view in tests: a top-down orthographic camera over an 1024 x 512 client area
// where one inch of the ground is one pixel, x to the right and z down the screen. Installed while the
// object lives.
#pragma once

#include "geometry/ScreenProjection.h"

class TopDownProjection final : public ScreenProjection {
public:
    TopDownProjection() { SetScreenProjection(this); }
    ~TopDownProjection() override { SetScreenProjection(nullptr); }

    Matrix GetViewProjection() const override {
        // Powers of two keep whole inches exact in pixels.
        return Matrix(1.0f / 512.0f, 0, 0, 0,  //
                      0, 0, 0, 0,              //
                      0, -1.0f / 256.0f, 0, 0, //
                      -1.0f, 1.0f, 0.5f, 1.0f);
    }
    Rect GetClientRect() const override { return {0, 0, 1024, 512}; }
};
