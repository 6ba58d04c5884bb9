// Fuzz target: the roof skeleton on outlines made from arbitrary bytes. The first byte gives the number of
// corners (up to 64) and whether they are read as doubles of eight bytes each (x, z, slope; any bit pattern,
// so also infinities and not-a-number) or as two 16-bit coordinates in eighths of an inch and a slope byte.
// Every construction must end, and a roof it accepts must trace a face over every outline edge.
#include "geometry/RoofSkeleton.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool raw = (data[0] & 0x80) != 0;
    const size_t count = data[0] & 0x3f;
    const size_t stride = raw ? 24 : 5;
    std::vector<SkeletonInputVertex> polygon;
    for (size_t i = 0; i <= count && 1 + (i + 1) * stride <= size; ++i) {
        const uint8_t* p = data + 1 + i * stride;
        if (raw) {
            double values[3];
            std::memcpy(values, p, sizeof(values));
            polygon.push_back({values[0], 0.0, values[1], values[2]});
        } else {
            int16_t x = 0;
            int16_t z = 0;
            std::memcpy(&x, p, 2);
            std::memcpy(&z, p + 2, 2);
            polygon.push_back({x / 8.0, 0.0, z / 8.0, p[4] * (1.6 / 255.0)});
        }
    }
    RoofSkeleton skeleton;
    skeleton.Build(polygon);
    std::vector<SkeletonLine> lines;
    if (!skeleton.Result(lines, polygon)) {
        if (!lines.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    std::vector<SkeletonPoint> face;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const SkeletonInputVertex& a = polygon[i];
        const SkeletonInputVertex& b = polygon[(i + 1) % polygon.size()];
        if (a.x.Equals(b.x) && a.z.Equals(b.z)) {
            continue;
        }
        if (!RoofSkeleton::TraceFace(lines, a.x.value, a.z.value, b.x.value, b.z.value, face) || face.size() < 3) {
            __builtin_trap();
        }
    }
    return 0;
}
