#include "geometry/Vector.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"

#include <bit>
#include <cmath>

float Vec2::DistanceSquared(const Vec2& o) const {
    float dx = x - o.x;
    float dy = y - o.y;
    return dx * dx + dy * dy;
}

void Vec3::AddAssign(const Vec3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
}

void Vec3::SubtractAssign(const Vec3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
}

Vec3 Vec3::DivScalar(float s) const { return MulScalar(1.0f / s); }

float Vec3::Length() const { return std::sqrt(LengthSquared()); }

float Vec3::Normalize() {
    float length = Length();
    if (length > Tolerance) {
        float inverse = 1.0f / length;
        x *= inverse;
        y *= inverse;
        z *= inverse;
    }
    return length;
}

float Vec3::Distance(const Vec3& p) const { return std::sqrt(DistanceSquared(p)); }

float Vec3::DistanceSquared(const Vec3& p) const { return Subtract(p).LengthSquared(); }

Vec3 Vec3::Transform(const Matrix& m) const {
    Vec3 point = *this;
    m.TransformPoints(&point, 1);
    return point;
}

Vec3 Vec3::TransformDirection(const Matrix& m) const {
    return {x * m._11 + y * m._21 + z * m._31, x * m._12 + y * m._22 + z * m._32, x * m._13 + y * m._23 + z * m._33};
}

Vec4 Vec4::WithFloat(const Vec3& v, float value) { return Vec4(v, std::bit_cast<std::uint32_t>(value)); }

float Vec4::GetFloatW() const { return std::bit_cast<float>(w); }
