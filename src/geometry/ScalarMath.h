// Free functions on numbers and directions shared by the whole program: rounding and snapping to a grid,
// texture-size powers of two, angle wrapping and differences, stepping towards a target, and the angles that
// turn a model towards a direction. Angles are radians.
#pragma once

#include "geometry/Vector.h"

// The nearest integer, halves away from zero; beyond an int's range the nearest end of it, and 0 for nan.
int RoundToInt(float x);
// The integer part, towards zero; beyond an int's range the nearest end of it, and 0 for nan.
int TruncateToInt(float x);
// The nearest multiple of step, halves away from zero.
float SnapValue(float x, float step);
// Snaps x and z to the grid; y is kept.
Vec3 SnapToGrid(const Vec3& v, float step);
// start doubled while it is below both the limit and the value.
int NextPowerOfTwo(int value, int start, int limit);
// The number of trailing zero bits; 0 for 0.
int LowestSetBit(int v);
int ScreenDistanceSquared(int x0, int y0, int x1, int y1);

// Into [-pi, pi).
float WrapAnglePi(float angle);
// Into [0, 2pi]; 2pi itself stays.
float WrapAngle2Pi(float angle);
// The signed turn from a to b, the short way round, in [-pi, pi].
float AngleDifference(float a, float b);
// value + step, but never past the target.
float ApproachValue(float value, float target, float step);

// The rotation about Y that turns +X into the direction's horizontal part, in (-pi, pi].
float HeadingAngle(const Vec3& direction);
// The rotation about Y that turns +Z (where models face) towards the direction.
float FacingAngle(const Vec3& direction);
// The rotation about X that tilts +Z to the direction's elevation; straight up gives -pi/2.
float PitchAngle(const Vec3& direction);
