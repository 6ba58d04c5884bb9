/*
 * A light's contribution is one factor, e, that starts at full and is cut down by distance and,
 * for spots, by angle, with the cheap squared-distance test first.
 */
#include "render/LightSource.h"

#include <algorithm>
#include <cmath>

BoundingBox GetLightBounds(const LightSource& light) {
    const float far = light.farDistance;
    const Vec3 reach(far, far, far);
    return {light.position - reach, light.position + reach};
}

Vec3 IlluminatePoint(const LightSource& light, const Vec3& point, const Vec3& normal) {
    (void)normal;
    const Vec3 black;
    Vec3 d = point - light.position;
    const float far = light.farDistance;
    // Written negated so that a NaN distance also gives black.
    if (!(d.LengthSquared() < far * far)) {
        return black;
    }
    const float length = d.Normalize();
    float e = 1.0f;
    if (length > light.nearDistance) {
        const float range = far - light.nearDistance;
        const float over = length - light.nearDistance;
        // With near 0 and far 10, a point 5 away gets 0.75, and one 9.8 away gets about 0.04,
        // which the cut-off turns black.
        e = 1.0f - (over * over) / (range * range);
    }
    if (!(e >= LightCutOff)) {
        return black;
    }
    if (light.type == LightType::Spot) {
        const float c = d.Dot(light.direction);
        if (c < 0.0f) {
            return black;
        }
        e *= c;
        if (e < LightCutOff) {
            return black;
        }
        // Rounding can push the cosine just past 1, where acos gives NaN and the next test would
        // blacken the beam's centre.
        const float a = std::acos(std::clamp(c, -1.0f, 1.0f));
        if (!(a < light.outerAngle)) {
            return black;
        }
        // Here the angle lies strictly between inner and outer, so cone is above zero.
        if (a > light.innerAngle) {
            const float cone = light.outerAngle - light.innerAngle;
            const float into = a - light.innerAngle;
            e *= 1.0f - (into * into) / (cone * cone);
            if (e < LightCutOff) {
                return black;
            }
        }
    }
    return light.color * (e * light.maxIntensity);
}
