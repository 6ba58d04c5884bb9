// The geometry of the terrain's drawing tiles: a tile covers 32 x 32 grid cells and is drawn at one of
// three levels of detail (every 8th, 2nd or every vertex). Shared index lists draw a tile whole or, next to
// a coarser neighbour, as its interior and four seam strips that meet the neighbour's coarser edge, so
// that no cracks open between tiles. These are plain arrays; the terrain copies them into device buffers.
#pragma once

#include "render/VertexFormats.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t TileCells = 32;
constexpr int32_t TileLevelCount = 3;
constexpr uint8_t NoTileLevel = 0xFF;

// Vertex step, vertices on a side and buffer pool size of each level.
constexpr std::array<int32_t, TileLevelCount> TileLevelStep = {8, 2, 1};
constexpr std::array<int32_t, TileLevelCount> TileLevelSide = {5, 17, 33};
constexpr std::array<int32_t, TileLevelCount> TileLevelPoolSize = {196, 196, 64};

// Sides of a tile: 0 the last row (+z), 1 the first row (-z), 2 the first column (-x), 3 the last column (+x).
constexpr int32_t TileSideCount = 4;
constexpr std::array<int32_t, TileSideCount> TileSideDx = {0, 0, -1, 1};
constexpr std::array<int32_t, TileSideCount> TileSideDz = {1, -1, 0, 0};

// The 25 index lists: 0 level 0 whole; 1 level 1 whole, 2 its interior, 3..6 its seams against level 1
// or finer, 7..10 against level 0; 11 level 2 whole, 12 its interior, 13..16 its seams against level 2,
// 17..20 against level 1, 21..24 against level 0.
constexpr int32_t TileIndexListCount = 25;
const std::vector<std::vector<uint16_t>>& GetTileIndexLists();

// The index lists that draw a tile of the level whose four neighbours (by side) want the given levels
// (NoTileLevel for a hidden neighbour): the whole tile, or, when a visible neighbour is coarser, its interior
// and a seam on each of the four sides.
std::vector<int32_t> SelectTileIndexLists(uint8_t level, const std::array<uint8_t, TileSideCount>& neighbours);
