// What every object that shapes the ground gives the terrain: a row-major grid of signed 16-bit height
// deltas in sixteenths of a length unit over the grid rectangle that Terrain::BoxToGridRect gives for the
// object's bounds. The object owns the grid and keeps it until its next change; the terrain adds it over
// that rectangle and checks that the sizes agree before it does.
#pragma once

#include "geometry/GridRaster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class HeightDeltaGrid {
public:
    HeightDeltaGrid() = default;
    HeightDeltaGrid(int32_t columns, int32_t rows) { Resize(columns, rows); }

    // Every delta back to 0 at the new size; negative sizes give an empty grid.
    void Resize(int32_t columns, int32_t rows) {
        width = columns > 0 && rows > 0 ? columns : 0;
        height = columns > 0 && rows > 0 ? rows : 0;
        deltas.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool IsEmpty() const { return deltas.empty(); }
    int16_t& At(int32_t column, int32_t row) { return deltas[static_cast<size_t>(row) * width + column]; }
    int16_t At(int32_t column, int32_t row) const { return deltas[static_cast<size_t>(row) * width + column]; }
    const int16_t* GetData() const { return deltas.data(); }
    // The grid as the rasteriser and the smoothing write it.
    Grid16 AsGrid16() { return {deltas.data(), width, height}; }

private:
    std::vector<int16_t> deltas;
    int32_t width = 0;
    int32_t height = 0;
};
