#include "geometry/ScalarMath.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace {

// Numbers beyond an int's range are held at its ends and nan reads as 0, so that a value from a file
// never converts to an integer it does not fit. 2147483520 is the largest float below 2^31.
bool OutsideInt(float x, int& held) {
    if (!(x == x)) {
        held = 0;
        return true;
    }
    if (x >= 2147483520.0f) {
        held = INT_MAX;
        return true;
    }
    if (x <= -2147483648.0f) {
        held = INT_MIN;
        return true;
    }
    return false;
}

} // namespace

int RoundToInt(float x) {
    int held = 0;
    if (OutsideInt(x, held)) {
        return held;
    }
    return x > 0.0f ? static_cast<int>(x + 0.5f) : static_cast<int>(x - 0.5f);
}

int TruncateToInt(float x) {
    int held = 0;
    return OutsideInt(x, held) ? held : static_cast<int>(x);
}

float SnapValue(float x, float step) { return step * static_cast<float>(RoundToInt(x / step)); }

Vec3 SnapToGrid(const Vec3& v, float step) { return {SnapValue(v.x, step), v.y, SnapValue(v.z, step)}; }

int NextPowerOfTwo(int value, int start, int limit) {
    while (start < limit && start < value) {
        start *= 2;
    }
    return start;
}

int LowestSetBit(int v) { return v == 0 ? 0 : std::countr_zero(static_cast<unsigned>(v)); }

int ScreenDistanceSquared(int x0, int y0, int x1, int y1) {
    int dx = x1 - x0;
    int dy = y1 - y0;
    return dx * dx + dy * dy;
}

namespace {

// Brings a far-out angle near the range first, so that the wrapping loops stay short: they would take millions
// of turns for an angle in the millions, and beyond about 1e8 subtracting 2pi no longer changes a float at all.
float ReduceFarAngle(float angle) {
    constexpr float Far = 64.0f * TwoPi;
    if (std::fabs(angle) > Far) {
        return std::fmod(angle, TwoPi);
    }
    return angle;
}

} // namespace

float WrapAnglePi(float angle) {
    if (!std::isfinite(angle)) {
        return angle;
    }
    angle = ReduceFarAngle(angle);
    while (angle >= Pi) {
        angle -= TwoPi;
    }
    while (angle < -Pi) {
        angle += TwoPi;
    }
    return angle;
}

float WrapAngle2Pi(float angle) {
    if (!std::isfinite(angle)) {
        return angle;
    }
    angle = ReduceFarAngle(angle);
    while (angle < 0.0f) {
        angle += TwoPi;
    }
    while (angle > TwoPi) {
        angle -= TwoPi;
    }
    return angle;
}

float AngleDifference(float a, float b) {
    float difference = WrapAngle2Pi(b) - WrapAngle2Pi(a);
    if (difference > Pi) {
        difference -= TwoPi;
    } else if (difference < -Pi) {
        difference += TwoPi;
    }
    return difference;
}

float ApproachValue(float value, float target, float step) {
    float next = value + step;
    return step >= 0.0f ? std::min(next, target) : std::max(next, target);
}

float HeadingAngle(const Vec3& direction) {
    float x = direction.x;
    float z = direction.z;
    float length = std::sqrt(x * x + z * z);
    if (length > Tolerance) {
        x /= length;
        z /= length;
    }
    float heading = std::acos(std::clamp(x, -1.0f, 1.0f));
    return z > 0.0f ? -heading : heading;
}

float FacingAngle(const Vec3& direction) { return HeadingAngle(direction) + HalfPi; }

float PitchAngle(const Vec3& direction) {
    float y = direction.y;
    float length = direction.Length();
    if (length > Tolerance) {
        y /= length;
    }
    if (std::fabs(y) < Tolerance) {
        return 0.0f;
    }
    return -std::asin(std::clamp(y, -1.0f, 1.0f));
}
