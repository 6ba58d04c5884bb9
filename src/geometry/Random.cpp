#include "geometry/Random.h"

#include "geometry/Matrix.h"
#include "platform/system/Diagnostics.h"

#include <cmath>

std::uint32_t RandomSeed = 0;

int RandomRaw() {
    RandomSeed = RandomSeed * 214013u + 2531011u;
    return static_cast<int>((RandomSeed >> 16) & 0x7FFF);
}

float RandomFloat(float a, float b) { return a + (b - a) * static_cast<float>(RandomRaw()) * (1.0f / 32767.0f); }

int RandomInt(int a, int b) {
    int r = RandomRaw();
    if (b < a) {
        Platform::Logf("RandomInt: upper bound %d is below lower bound %d", b, a);
        return a;
    }
    // In 64 bits, so that a range as wide as the whole int neither overflows nor divides by zero.
    std::int64_t range = static_cast<std::int64_t>(b) - a + 1;
    return static_cast<int>(a + r % range);
}

Vec3 DeviateDirection(const Vec3& direction, float maxHeading, float maxPitch) {
    // A direction too short to turn, or one whose length is no finite number (data that reached an
    // emitter unchecked), is given back as it is: a look-at frame cannot be built along it.
    const float lengthSquared = direction.Dot(direction);
    if (!(lengthSquared >= 1e-12f) || !std::isfinite(lengthSquared)) {
        return direction;
    }
    Matrix toView;
    toView.LookAt(Vec3(0, 0, 0), direction, Vec3(0, 1, 0));
    Matrix toWorld = toView;
    if (!toWorld.TryInvert()) {
        Platform::Logf("DeviateDirection: no frame along the direction (%g, %g, %g)", direction.x, direction.y,
                       direction.z);
        return direction;
    }
    float pitch = RandomFloat(-maxPitch, maxPitch);
    toView.RotateX(pitch);
    float heading = RandomFloat(-maxHeading, maxHeading);
    toView.RotateY(heading);
    return direction.Transform(toView * toWorld);
}
