// Forward declarations of the geometry library's types.
#pragma once

struct Vec2;
struct Vec3;
struct Vec4;
struct Matrix;
struct Color;
struct Plane;
struct BoundingBox;
struct Rect;
template <typename T> class OwningPtrVector;
