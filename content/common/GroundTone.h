// The broad colouring of a stretch of ground, shared by the terrain's ground textures and the region
// materials: large patches blend two base tones, a third tone shows where a second broad noise runs
// high, and finer mottling and speckle shade the result. Seamless over one tile.
#pragma once

#include "common/Picture.h"

#include <cstdint>

namespace Content {

struct GroundLook {
    uint32_t seed;
    Rgba dark;
    Rgba light;
    Rgba accent;
    float accentFrom; // broad noise value where the accent tone begins
    float mottle;     // strength of the medium-scale shading
    float speckle;    // strength of the texel-scale shading
};

Picture GroundTone(const GroundLook& look, int size);

} // namespace Content
