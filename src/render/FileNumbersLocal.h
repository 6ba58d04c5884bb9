// Numbers read from the model file that are not finite (nan, infinity): they read as a stand-in, so that no
// drawing, picking or lighting works on them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace RenderLocal {

// Replaces each of the count numbers that is not finite by the value; returns how many it replaced.
inline uint32_t ReplaceNonFinite(float* values, size_t count, float value) {
    uint32_t replaced = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            values[i] = value;
            ++replaced;
        }
    }
    return replaced;
}

} // namespace RenderLocal
