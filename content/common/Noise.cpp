// Lattice noise. Lattice points get their random values and gradients from an integer hash of their
// coordinates and the seed; a period wraps the coordinates before hashing, which is all it takes to
// make the noise repeat.
#include "common/Noise.h"

#include <cmath>

namespace Content {

uint32_t Hash32(uint32_t x) {
    // Alternating xor-shifts and odd multiplications; every input bit reaches every output bit.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float HashUnit(uint32_t seed, int32_t a, int32_t b) {
    uint32_t h = Hash32(seed ^ Hash32(uint32_t(a) * 0x9e3779b9u ^ Hash32(uint32_t(b) + 0x632be5abu)));
    return float(h >> 8) * (1.0f / 16777216.0f);
}

uint32_t Noise::Lattice(int x, int y, int z) const {
    // Distinct odd multipliers spread the three coordinates before the mix.
    uint32_t key = uint32_t(x) * 0x8da6b343u + uint32_t(y) * 0xd8163841u + uint32_t(z) * 0xcb1ab31fu;
    return Hash32(Hash32(key) ^ seedKey);
}

static int Wrap(int v, int period) {
    if (period <= 0) {
        return v;
    }
    v %= period;
    return v < 0 ? v + period : v;
}

// Quintic fade: zero first and second derivatives at the lattice points, so no creases show.
static float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

static float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Noise::Value(float x, float y, Period period) const { return Value(x, y, period, 0); }

// Blends the four lattice corners around (x, y) with the fade weights. The corner function gets the
// corner's lattice coordinates and the offset of (x, y) from it.
template <typename Corner> static float Bilinear(float x, float y, Corner corner) {
    float fx = std::floor(x);
    float fy = std::floor(y);
    int ix = int(fx);
    int iy = int(fy);
    float rx = x - fx;
    float ry = y - fy;
    float tx = Fade(rx);
    float ty = Fade(ry);
    return Lerp(Lerp(corner(ix, iy, rx, ry), corner(ix + 1, iy, rx - 1.0f, ry), tx),
                Lerp(corner(ix, iy + 1, rx, ry - 1.0f), corner(ix + 1, iy + 1, rx - 1.0f, ry - 1.0f), tx), ty);
}

float Noise::Value(float x, float y, Period period, int layer) const {
    return Bilinear(x, y, [&](int cx, int cy, float, float) {
        uint32_t h = Lattice(Wrap(cx, period.x), Wrap(cy, period.y), layer);
        return float(h >> 8) * (2.0f / 16777216.0f) - 1.0f;
    });
}

// Sixteen evenly spread unit directions for the 2D gradients, written out so that no library sine
// takes part in the result.
static constexpr float s_directions[16][2] = {
    {1.0f, 0.0f},  {0.9238795f, 0.3826834f},   {0.7071068f, 0.7071068f},   {0.3826834f, 0.9238795f},
    {0.0f, 1.0f},  {-0.3826834f, 0.9238795f},  {-0.7071068f, 0.7071068f},  {-0.9238795f, 0.3826834f},
    {-1.0f, 0.0f}, {-0.9238795f, -0.3826834f}, {-0.7071068f, -0.7071068f}, {-0.3826834f, -0.9238795f},
    {0.0f, -1.0f}, {0.3826834f, -0.9238795f},  {0.7071068f, -0.7071068f},  {0.9238795f, -0.3826834f},
};

float Noise::Gradient(float x, float y, Period period) const { return Gradient(x, y, period, 0); }

float Noise::Gradient(float x, float y, Period period, int layer) const {
    // The raw range is about +-0.71; scale it to about +-1.
    return 1.41f * Bilinear(x, y, [&](int cx, int cy, float ox, float oy) {
               const float* d = s_directions[Lattice(Wrap(cx, period.x), Wrap(cy, period.y), layer) >> 28];
               return d[0] * ox + d[1] * oy;
           });
}

// The twelve edge midpoints of a cube (each repeated to make sixteen): gradients without bias.
static constexpr int8_t s_cubeEdges[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1},
};

float Noise::Gradient(float x, float y, float z) const {
    float fx = std::floor(x);
    float fy = std::floor(y);
    float fz = std::floor(z);
    int ix = int(fx);
    int iy = int(fy);
    int iz = int(fz);
    float rx = x - fx;
    float ry = y - fy;
    float rz = z - fz;
    auto at = [&](int dx, int dy, int dz) {
        const int8_t* g = s_cubeEdges[Lattice(ix + dx, iy + dy, iz + dz) >> 28];
        return float(g[0]) * (rx - float(dx)) + float(g[1]) * (ry - float(dy)) + float(g[2]) * (rz - float(dz));
    };
    float tx = Fade(rx);
    float ty = Fade(ry);
    float tz = Fade(rz);
    float z0 = Lerp(Lerp(at(0, 0, 0), at(1, 0, 0), tx), Lerp(at(0, 1, 0), at(1, 1, 0), tx), ty);
    float z1 = Lerp(Lerp(at(0, 0, 1), at(1, 0, 1), tx), Lerp(at(0, 1, 1), at(1, 1, 1), tx), ty);
    return 0.95f * Lerp(z0, z1, tz);
}

CellSample Noise::Cells(float x, float y, Period period) const {
    float fx = std::floor(x);
    float fy = std::floor(y);
    int ix = int(fx);
    int iy = int(fy);
    CellSample sample{1e9f, 1e9f, 0.0f, 0.0f, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The point's position is taken from the wrapped cell, its distance from the unwrapped one.
            uint32_t h = Lattice(Wrap(ix + dx, period.x), Wrap(iy + dy, period.y), 0x5eed);
            float px = float(ix + dx) + float(h & 0xFFFF) * (1.0f / 65536.0f);
            float py = float(iy + dy) + float(h >> 16) * (1.0f / 65536.0f);
            float d = std::hypot(px - x, py - y);
            if (d < sample.nearest) {
                sample.second = sample.nearest;
                sample.nearest = d;
                sample.dx = px - x;
                sample.dy = py - y;
                sample.cell = h;
            } else if (d < sample.second) {
                sample.second = d;
            }
        }
    }
    return sample;
}

template <typename Sample> static float Fractal(Octaves octaves, Sample sample) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves.count; ++i) {
        sum += amplitude * sample(i);
        total += amplitude;
        amplitude *= octaves.gain;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

// Each octave has its own lattice (its layer) and is shifted by a fraction of a cell, so that the lattice
// points of the octaves neither share values nor line up. A shift keeps a periodic octave periodic.
static float OctaveShift(int octave) { return float(octave) * 0.371f; }

float Noise::FractalValue(float x, float y, int baseFrequency, Octaves octaves, bool tile) const {
    return Fractal(octaves, [&](int i) {
        int f = baseFrequency << i;
        Period p = tile ? Period{f, f} : Period{};
        return Value(x * float(f) + OctaveShift(i), y * float(f) + OctaveShift(i), p, i);
    });
}

float Noise::FractalGradient(float x, float y, int baseFrequency, Octaves octaves, bool tile) const {
    return Fractal(octaves, [&](int i) {
        int f = baseFrequency << i;
        Period p = tile ? Period{f, f} : Period{};
        return Gradient(x * float(f) + OctaveShift(i), y * float(f) + OctaveShift(i), p, i);
    });
}

float Noise::FractalGradient(float x, float y, float z, float baseFrequency, Octaves octaves) const {
    return Fractal(octaves, [&](int i) {
        float f = baseFrequency * float(1 << i);
        float shift = OctaveShift(i) + float(i) * 11.0f;
        return Gradient(x * f + shift, y * f + shift, z * f + shift);
    });
}

} // namespace Content
