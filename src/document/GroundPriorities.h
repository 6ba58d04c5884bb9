// The render priorities of the ground, drawn in ascending order: the sky, the terrain, the regions and
// paths painted on it (each with its own priority, new ones above the rest), the slopes and height grids,
// the terrain's lightmap pass over all of them, and then every other object.
#pragma once

#include <cstdint>

namespace GroundPriority {
constexpr uint32_t Sky = 0x1000000;
constexpr uint32_t Terrain = 0x2000000;
// The lowest a region or path may have, and the least a new one takes.
constexpr uint32_t FirstRegion = 0x3000001;
constexpr uint32_t NewRegion = 0x3800000;
constexpr uint32_t ShapedGround = 0x4000000;
constexpr uint32_t TerrainLightmap = 0x5000000;
} // namespace GroundPriority
