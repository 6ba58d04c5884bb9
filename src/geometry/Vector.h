// Two-, three- and four-component vectors: ground positions, points, directions, sizes and Euler angles.
// Plain values copied around freely; lengths are inches, the world is left-handed with Y up.
#pragma once

#include <cmath>
#include <cstdint>

struct Matrix;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 Add(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 Subtract(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 MulEach(const Vec2& o) const { return {x * o.x, y * o.y}; }
    Vec2 DivEach(const Vec2& o) const { return {x / o.x, y / o.y}; }
    Vec2 MulScalar(float s) const { return {x * s, y * s}; }
    Vec2 Negate() const { return {-x, -y}; }
    float DistanceSquared(const Vec2& o) const;

    Vec2 operator+(const Vec2& o) const { return Add(o); }
    Vec2 operator-(const Vec2& o) const { return Subtract(o); }
    Vec2 operator*(float s) const { return MulScalar(s); }
    Vec2 operator-() const { return Negate(); }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // The geometry's Tolerance (geometry/Constants.h), here so that this header does not bring its names.
    static constexpr float ShortestNormalized = 1e-6f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void AddAssign(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void SubtractAssign(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    Vec3 Add(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vec3 Subtract(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vec3 MulScalar(float s) const { return {x * s, y * s, z * s}; }
    Vec3 Negate() const { return {-x, -y, -z}; }
    Vec3 MulComponents(const Vec3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    Vec3 DivComponents(const Vec3& v) const { return {x / v.x, y / v.y, z / v.z}; }
    // Multiplies by the reciprocal, so a division costs one divide for the three components.
    Vec3 DivScalar(float s) const;
    Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float LengthSquared() const { return Dot(*this); }
    // Scales to unit length and returns the length it had; a vector of length Tolerance or less is left as it is.
    float Normalize() {
        const float length = Length();
        if (length > ShortestNormalized) {
            const float inverse = 1.0f / length;
            x *= inverse;
            y *= inverse;
            z *= inverse;
        }
        return length;
    }
    float Distance(const Vec3& p) const;
    float DistanceSquared(const Vec3& p) const;
    // The point (x, y, z, 1) times the matrix, without dividing by w (exact for affine matrices). Both are
    // defined with the matrix (geometry/Matrix.h), inline: they sit in the lighting's innermost loops.
    inline Vec3 Transform(const Matrix& m) const;
    // The direction times the matrix without its translation; the length is what the matrix makes it.
    inline Vec3 TransformDirection(const Matrix& m) const;

    Vec3 operator+(const Vec3& v) const { return Add(v); }
    Vec3 operator-(const Vec3& v) const { return Subtract(v); }
    Vec3 operator*(float s) const { return MulScalar(s); }
    Vec3 operator-() const { return Negate(); }
    Vec3& operator+=(const Vec3& v) {
        AddAssign(v);
        return *this;
    }
    Vec3& operator-=(const Vec3& v) {
        SubtractAssign(v);
        return *this;
    }
    bool operator==(const Vec3&) const = default;
};

// Three floats and one 32-bit word, which holds either a float (a plane's d) or a packed 0xAARRGGBB colour.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint32_t w = 0;

    constexpr Vec4() = default;
    Vec4(const Vec3& v, std::uint32_t word) : x(v.x), y(v.y), z(v.z), w(word) {}

    Vec3 GetXYZ() const { return {x, y, z}; }
};
static_assert(sizeof(Vec4) == 16);
