// Seeded lattice noise for procedural textures: value noise and gradient noise in two dimensions, with
// an optional period so that a texture made from it tiles without a seam, gradient noise in three
// dimensions for patterns on directions (skies, cube maps), and fractal sums of octaves. The same seed
// gives the same numbers on every build: only integer hashing and plain float arithmetic are used.
#pragma once

#include <cstdint>

namespace Content {

// A well-mixed 32-bit hash of a value; the basis of every random choice the generators make.
uint32_t Hash32(uint32_t x);
// A float in [0, 1) from a hash of the three inputs.
float HashUnit(uint32_t seed, int32_t a, int32_t b = 0);

// A lattice repeats every period cells along each axis; 0 means no repeat.
struct Period {
    int x = 0;
    int y = 0;
};

// Parameters of a fractal sum: the first octave has the base frequency (in lattice cells per unit of
// the input), each further one doubles the frequency and multiplies the amplitude by gain. With a
// period, the base frequency must be a whole number for the sum to tile over one unit.
struct Octaves {
    int count = 4;
    float gain = 0.5f;
};

// The distances to the nearest and second-nearest feature points of cellular noise, in lattice cells,
// the offset from the sample to the nearest point, and a hash of that point's cell that tells the
// cells apart.
struct CellSample {
    float nearest = 0;
    float second = 0;
    float dx = 0;
    float dy = 0;
    uint32_t cell = 0;
};

class Noise {
public:
    explicit Noise(uint32_t seed) : seedKey(Hash32(seed + 0x68e31da4u)) {}

    // Smoothly interpolated random lattice values, in [-1, 1].
    float Value(float x, float y, Period period = {}) const;
    // Gradient noise, about [-1, 1], zero on the lattice points.
    float Gradient(float x, float y, Period period = {}) const;
    float Gradient(float x, float y, float z) const;

    // Cellular noise: one randomly placed feature point per lattice cell; pebbles, cracks and clods.
    CellSample Cells(float x, float y, Period period = {}) const;

    // Fractal sums over the unit square (tiling when tile is set), normalised to about [-1, 1]:
    // x and y run over [0, 1) for one copy of the tile.
    float FractalValue(float x, float y, int baseFrequency, Octaves octaves, bool tile) const;
    float FractalGradient(float x, float y, int baseFrequency, Octaves octaves, bool tile) const;
    float FractalGradient(float x, float y, float z, float baseFrequency, Octaves octaves) const;

private:
    float Value(float x, float y, Period period, int layer) const;
    float Gradient(float x, float y, Period period, int layer) const;
    uint32_t Lattice(int x, int y, int z) const;

    uint32_t seedKey;
};

} // namespace Content
