#include "common/GroundTone.h"

#include "common/Noise.h"
#include "common/Paint.h"

namespace Content {

namespace {

// Noise mapped from about [-1, 1] into [0, 1] with a contrast around the middle.
float Spread(float n, float contrast) { return Clamp01(0.5f + 0.5f * n * contrast); }

} // namespace

Picture GroundTone(const GroundLook& look, int size) {
    Noise noise(look.seed);
    const float fineFrequency = float(size) * 0.3125f;
    const int fine = int(fineFrequency);
    return PaintTexels(size, size, [&](float u, float v) {
        // No patch spans the tile: a tile-sized patch would mark out the repeat across a lawn.
        float broad = noise.FractalGradient(u, v, 8, Octaves{4, 0.55f}, true);
        float second = noise.FractalGradient(u + 0.5f, v, 12, Octaves{3, 0.5f}, true);
        float medium = noise.FractalGradient(u, v, 24, Octaves{3, 0.5f}, true);
        float speck = noise.Value(u * fineFrequency, v * fineFrequency, Period{fine, fine});
        Rgba c = Mix(look.dark, look.light, Spread(broad, 1.3f));
        c = Mix(c, look.accent, SmoothStep(look.accentFrom, look.accentFrom + 0.35f, second) * 0.8f);
        return Scale(c, 1.0f + look.mottle * medium + look.speckle * speck);
    });
}

} // namespace Content
