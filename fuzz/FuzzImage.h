// Shared by the image and sound fuzz targets: silence the log (refusals are expected by the
// thousand) and check what a reader hands out when it accepts its input.
#pragma once

#include "platform/decode/Image.h"
#include "platform/system/Diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace FuzzImage {

inline void Quiet() {
    static const bool once = (Platform::SetLogSink([](const char*) {}), true);
    (void)once;
}

inline std::span<const uint8_t> Input(const uint8_t* data, size_t size) {
    Quiet();
    return {data, size};
}

// An accepted image must be as large as it says and within the size limit; an refused one empty.
inline void Check(bool accepted, const Platform::Image& image) {
    bool sound = accepted ? image.width > 0 && image.height > 0 && image.width <= 16384 && image.height <= 16384 &&
                                image.pixels.size() == size_t(image.width) * size_t(image.height)
                          : image.IsEmpty() && image.pixels.empty();
    if (!sound) {
        __builtin_trap();
    }
}

} // namespace FuzzImage
