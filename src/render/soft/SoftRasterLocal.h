// Private to the rasteriser: the stepping state of one span and the span fillers that consume it.
#pragma once

#include "render/soft/RasterState.h"

#include <cstdint>

// Fixed-point stepping of one span. Depth is z * 2^24; texture coordinates are texels with 12 fraction
// bits; colour lanes hold a channel c (0 ... 255) as c * 64 in the byte order of a pixel (blue, green,
// red, alpha) and step with signed saturation.
struct SpanState {
    std::uint32_t* colour = nullptr;
    std::uint32_t* depth = nullptr;
    std::uint32_t z = 0;
    std::uint32_t dz = 0; // a signed step added modulo 2^32
    std::int32_t lanes[4] = {};
    std::int32_t laneSteps[4] = {};
    std::uint32_t u0 = 0, v0 = 0, du0 = 0, dv0 = 0;
    std::uint32_t u1 = 0, v1 = 0, du1 = 0, dv1 = 0;
    std::uint32_t u2 = 0, v2 = 0, du2 = 0, dv2 = 0;
};

// Which stepped values a filler reads, so that the span set-up computes only those.
bool FillerUsesLightmap(SpanFiller filler);
bool FillerUsesMask(SpanFiller filler);
bool FillerUsesColour(SpanFiller filler);

// Runs the filler over n pixels from the span state's addresses, advancing every address and step.
void RunSpanFiller(SpanFiller filler, SpanState& span, int n, const RasterState& state);
// The same filler in plain channel-by-channel arithmetic, which the vector one must match bit for bit.
void RunReferenceFiller(SpanFiller filler, SpanState& span, int n, const RasterState& state);
