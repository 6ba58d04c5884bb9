// A camera of the view: where it stands, what it looks at, which way is up and how wide it sees.
#pragma once

#include "geometry/Vector.h"

struct Camera {
    Vec3 eye{0.0f, 0.0f, 0.0f};
    // The look-at point.
    Vec3 at{0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    // Vertical field of view in radians (70 degrees by default).
    float fov = 1.2217305f;
};
