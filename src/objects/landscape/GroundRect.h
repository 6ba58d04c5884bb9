// The placement of the ground rectangles of height grids and height maps: a centre, an extent along the
// local x and z axes and a turn about the vertical axis, with the transform edits of a drag and the
// document keys they share.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Vector.h"

#include <vector>

class Persist;

struct GroundRect {
    Vec3 pos;
    float width = 0.0f;
    float length = 0.0f;
    float angle = 0.0f;

    // The identity turned about Y by the angle, then moved to the centre.
    Matrix GetTransform() const;
    // The local corners (-w/2, -l/2), (-w/2, +l/2), (+w/2, +l/2), (+w/2, -l/2).
    std::vector<Vec3> LocalCorners() const;
    // The transform edits of a drag, from the values the drag started with.
    void Turn(const Vec3& centre, const Vec3& startPosition, float startAngle, float delta);
    void Stretch(const Vec3& centre, const Vec3& startPosition, const Vec3& startSize, const Vec3& factors,
                 float minimum, float maximum);
    // The keys "Pos", "Width", "Length" and "Angle" (radians).
    void Read(Persist& reader);
    void Write(Persist& writer) const;
};

// An extent held to the limits; not-a-number gives the minimum.
float LimitExtent(float value, float minimum, float maximum);
