// The numbers every geometry routine agrees on: the tolerance below which a length or a determinant counts as
// zero, the value that stands for "none" or "infinitely far", and single-precision pi.
#pragma once

// A vector this short is not normalised, two directions this close are parallel, a shape this thin is degenerate.
constexpr float Tolerance = 1e-6f;

// Stands for none or infinitely far: the corners of the empty box, the distance of a ray that hit nothing.
constexpr float FarValue = 9999999.0f;

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.28318531f;
constexpr float HalfPi = 1.57079633f;
