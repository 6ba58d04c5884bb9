// The water features' content: the grey streaks that animate falling water, the break-up textures of the
// fountain shader, the sprites of droplets, mist and splash foam, the lamps' corona, the two looping water
// sounds, and the models: three waterfalls of natural rock with their pools and perches, four fountain
// nozzles (bell, trumpet, tiered cascade, mist) and the jumping jet. The models carry the markers the
// program turns into water: "fx_wfallN_F" corners and "fx_pool" surfaces on the waterfalls, "fx_bell",
// "fx_trumpet", "fx_waterfall", "fx_mist" and "fx_ripple" on the fountains, "fx_jet" on the jet, "fx_bird"
// perches, and "preview" parts that only the editor shows.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "common/Wave.h"
#include "core/App.h"
#include "modelkit/Art.h"
#include "modelkit/Kit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

constexpr float Pi = 3.1415927f;
constexpr const char* RockTexture = "data\\rock\\rock35.jpg";
constexpr const char* StoneTexture = "data\\accessory\\textures\\stone.jpg";
constexpr const char* WaterTexture = "data\\envmap\\noon_env.jpg";

// ---- Textures ----

// Grey streaks that run along v, tiling both ways: the noise that ripples falling sheets and sprays.
Picture WaterfallBump() {
    constexpr int size = 256;
    Noise noise(7101);
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size;
            const float v = (float(y) + 0.5f) / size;
            // Fine across, long along: the lattice has 32 cells across and 4 along.
            const float streak = noise.FractalGradient(u * 8.0f, v, 4, Octaves{4, 0.55f}, true);
            const float ripple = noise.FractalGradient(u, v * 4.0f, 4, Octaves{3, 0.5f}, true);
            const float level = Clamp01(0.5f + 0.42f * streak + 0.12f * ripple);
            picture.At(x, y) = Rgba{level, level, level, 1};
        }
    }
    SetMeanLevel(picture, 0.5f);
    return picture;
}

// The fountain's break-up: where the sheet of a spray tears into strands (mask) and the strands that
// scroll down it (scroll); white, the shape in the alpha.
Picture BreakupMask() {
    constexpr int size = 128;
    Noise noise(7102);
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size;
            const float v = (float(y) + 0.5f) / size;
            const float n = noise.FractalValue(u, v, 6, Octaves{4, 0.5f}, true);
            picture.At(x, y) = Rgba{1, 1, 1, SmoothStep(-0.35f, 0.45f, n) * 0.85f + 0.15f};
        }
    }
    return picture;
}

Picture BreakupScroll() {
    constexpr int size = 128;
    Noise noise(7103);
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size;
            const float v = (float(y) + 0.5f) / size;
            const float strands = noise.FractalGradient(u * 4.0f, v, 4, Octaves{3, 0.5f}, true);
            picture.At(x, y) = Rgba{0.92f, 0.96f, 1.0f, Clamp01(0.55f + 0.6f * strands)};
        }
    }
    return picture;
}

// A soft round sprite of the colour, its alpha falling off with the distance from the centre.
Picture SoftSprite(int size, const Rgba& colour, float falloff, float grain, uint32_t seed) {
    Noise noise(seed);
    Picture picture(size, size, Rgba{colour.r, colour.g, colour.b, 0});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f) / size * 2 - 1;
            const float dy = (float(y) + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float n = noise.FractalGradient(dx * 2 + 3, dy * 2 + 3, 0.0f, 2.0f, Octaves{3, 0.5f});
            const float a = Clamp01(std::pow(Clamp01(1.0f - r), falloff) * (1.0f + grain * n));
            picture.At(x, y) = Rgba{colour.r, colour.g, colour.b, a * colour.a};
        }
    }
    return picture;
}

// A droplet: a bright core with a glint, soft at its rim.
Picture Droplet() {
    Picture picture = SoftSprite(64, Rgba{0.86f, 0.93f, 1.0f, 1.0f}, 1.6f, 0.0f, 7104);
    Art::PaintDot(picture, 25, 24, 5, Rgba{1, 1, 1, 0.8f});
    return picture;
}

// One frame of splash foam: a ring of spatter that opens and thins as the frame number grows.
Picture SplashFrame(int frame, int frames) {
    constexpr int size = 64;
    const float t = float(frame) / float(frames - 1);
    Picture picture(size, size, Rgba{0.9f, 0.95f, 1.0f, 0});
    const float ring = 8.0f + 18.0f * t;
    const int drops = 26;
    for (int i = 0; i < drops; ++i) {
        const float angle = (float(i) + HashUnit(7105, i)) / drops * 2 * Pi;
        const float reach = ring * (0.8f + 0.4f * HashUnit(7106, i));
        const float radius = (3.2f - 2.2f * t) * (0.6f + 0.8f * HashUnit(7107, i));
        const float x = 32 + std::cos(angle) * reach;
        const float y = 32 + std::sin(angle) * reach * 0.8f;
        Art::PaintDot(picture, x, y, radius, Rgba{1, 1, 1, 0.95f - 0.6f * t});
    }
    // The foam in the middle, fading as the splash opens.
    const Picture foam =
        SoftSprite(size, Rgba{0.95f, 0.98f, 1.0f, 0.9f * (1.0f - t)}, 2.0f, 0.8f, 7108 + uint32_t(frame));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            picture.At(x, y) = Over(foam.At(x, y), picture.At(x, y));
        }
    }
    Art::BleedEdges(picture);
    return picture;
}

// The glow of a garden lamp, black around it, for additive drawing.
Picture Corona() {
    constexpr int size = 64;
    Picture picture(size, size, Rgba{0, 0, 0, 1});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f) / size * 2 - 1;
            const float dy = (float(y) + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float glow = std::pow(Clamp01(1.0f - r), 2.2f);
            const float core = std::pow(Clamp01(1.0f - r * 3.0f), 1.5f);
            const float level = Clamp01(glow * 0.75f + core);
            picture.At(x, y) = Rgba{level, level * 0.96f, level * 0.88f, 1};
        }
    }
    return picture;
}

// ---- Sounds ----

// A one-pole low-pass filter.
struct LowPass {
    float k;
    float state = 0;
    float operator()(float x) { return state += k * (x - state); }
};

// Moving water, seamless as a loop: noise shaped into a rush with slowly wandering brightness, and
// droplets that plink at random; the last half second is blended over the first so the loop has no seam.
std::vector<int16_t> WaterSound(float seconds, float rush, float plinksPerSecond, float brightness, uint32_t seed) {
    constexpr int rate = 22050;
    const int length = int(seconds * rate);
    const int blend = rate / 2;
    std::vector<float> signal(size_t(length + blend), 0.0f);
    LowPass body{0.08f * brightness};
    LowPass lower{0.015f};
    LowPass surge{0.0004f};
    for (size_t i = 0; i < signal.size(); ++i) {
        const float white = HashUnit(seed, int32_t(i)) * 2 - 1;
        const float b = body(white);
        const float low = lower(white);
        // The rush swells and settles a few times a second.
        const float swell = 0.75f + 0.5f * std::fabs(surge(HashUnit(seed + 1, int32_t(i / 64)) * 2 - 1)) * 8.0f;
        signal[i] = rush * swell * (b * 2.5f + low * 4.0f) + (white - b) * 0.05f * brightness;
    }
    // Droplets: short rising chirps that die away.
    const int drops = int(seconds * plinksPerSecond);
    for (int d = 0; d < drops; ++d) {
        const int start = int(HashUnit(seed + 2, d) * float(length));
        const float freq = 700.0f + 1800.0f * HashUnit(seed + 3, d);
        const float level = 0.05f + 0.12f * HashUnit(seed + 4, d);
        const int span = rate / 12;
        float phase = 0;
        for (int k = 0; k < span && size_t(start + k) < signal.size(); ++k) {
            const float t = float(k) / rate;
            phase += 2 * Pi * freq * (1.0f + 3.0f * t) / rate;
            signal[size_t(start + k)] += level * std::sin(phase) * std::exp(-t * 60.0f);
        }
    }
    // The tail blended over the head with equal power, then the tail dropped.
    for (int i = 0; i < blend; ++i) {
        const float t = float(i) / blend;
        signal[size_t(i)] = signal[size_t(i)] * std::sqrt(t) + signal[size_t(length + i)] * std::sqrt(1 - t);
    }
    signal.resize(size_t(length));
    float peak = 0;
    for (float s : signal) {
        peak = std::max(peak, std::fabs(s));
    }
    std::vector<int16_t> samples;
    samples.reserve(signal.size());
    for (float s : signal) {
        samples.push_back(ToPcm16(s / peak * 0.7f));
    }
    return samples;
}

// ---- Models ----

// A marker: a square of side 2 centred on the point, its first triangle facing along the direction.
Part Marker(const Vec3& centre, const Vec3& facing) {
    Vec3 n = facing;
    n.Normalize();
    Vec3 side = n.Cross(std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    side.Normalize();
    const Vec3 up = side.Cross(n);
    Part part;
    const uint16_t a = part.Vertex(centre - side - up, n, 0, 1);
    const uint16_t b = part.Vertex(centre + side - up, n, 1, 1);
    const uint16_t c = part.Vertex(centre + side + up, n, 1, 0);
    const uint16_t d = part.Vertex(centre - side + up, n, 0, 0);
    part.Quad(a, b, c, d);
    return part;
}

Part Corner(const Vec3& at) {
    Part part;
    Kit::Box(part, BoundingBox(at - Vec3(0.5f, 0.5f, 0.5f), at + Vec3(0.5f, 0.5f, 0.5f)), Matrix(), 1.0f);
    return part;
}

// A flat rectangle facing up at the height.
Part Surface(float x0, float z0, float x1, float z1, float y) {
    Part part;
    const Vec3 up(0, 1, 0);
    const uint16_t a = part.Vertex(Vec3(x0, y, z0), up, 0, 0);
    const uint16_t b = part.Vertex(Vec3(x1, y, z0), up, 1, 0);
    const uint16_t c = part.Vertex(Vec3(x1, y, z1), up, 1, 1);
    const uint16_t d = part.Vertex(Vec3(x0, y, z1), up, 0, 1);
    part.Quad(a, b, c, d);
    return part;
}

// A stone: a displaced sphere flattened underneath, lumpy and a little faceted.
struct Stone {
    Vec3 centre;
    Vec3 radii;
    float roughness;
};

Part StonePart(const Stone& stone, uint32_t seed) {
    Noise noise(seed);
    Part part;
    Kit::Blob(
        part, Vec3(), stone.radii, 2,
        [&](const Vec3& d) {
            const float n = noise.FractalGradient(d.x * 1.4f + 3, d.y * 1.4f, d.z * 1.4f, 1.0f, Octaves{4, 0.5f});
            return stone.roughness * (std::round(n * 4.0f) / 4.0f * 0.6f + n * 0.4f);
        },
        1.0f / 20.0f);
    const float floor = -stone.radii.y * 0.6f;
    for (MeshVertex& v : part.vertices) {
        if (v.y < floor) {
            v.y = floor + (v.y - floor) * 0.1f;
            v.ny = std::min(v.ny, -0.5f);
        }
    }
    Part placed;
    Matrix m;
    m.SetTranslation(stone.centre);
    placed.Append(part, m);
    return placed;
}

Material Rock() { return Kit::Textured(RockTexture); }
Material Hidden() { return Kit::Solid(1, 1, 1); }
Material PreviewWater() { return Kit::Solid(0.55f, 0.72f, 0.86f, 0.55f); }
Material StillWater() { return Kit::Textured(WaterTexture, ShaderRow::Water); }

// A falling sheet: its lip (top corners 0 and 1) and where it lands (bottom corners 3 and 2).
struct Sheet {
    Vec3 topLeft;
    Vec3 topRight;
    Vec3 bottomRight;
    Vec3 bottomLeft;
};

struct Pool {
    float x0, z0, x1, z1, y;
};

struct Fall {
    const char* file;
    std::vector<Stone> stones;
    std::vector<Sheet> sheets;
    std::vector<Pool> pools;
    std::vector<Vec3> perches;
    uint32_t seed;
};

// A part turned half round about the vertical. The falls are laid out with their water toward +Z and
// turned so that it faces -Z: toward the camera that first sees a newly placed model, in the editor's
// first view and in the model's picture.
Part HalfTurned(const Part& part) {
    Part turned = part;
    for (MeshVertex& v : turned.vertices) {
        v.x = -v.x;
        v.z = -v.z;
        v.nx = -v.nx;
        v.nz = -v.nz;
    }
    return turned;
}

std::vector<uint8_t> WaterfallModel(const Fall& fall) {
    Kit::ModelFile file(std::string("data\\waterfall\\") + fall.file + ".qvm");
    auto add = [&file](const std::string& name, const Part& part, const Material& material) {
        file.AddNode(name, HalfTurned(part), material);
    };
    Part rocks;
    for (size_t i = 0; i < fall.stones.size(); ++i) {
        rocks.Append(StonePart(fall.stones[i], fall.seed * 31 + uint32_t(i)), Matrix());
    }
    add("rocks", rocks, Rock());
    for (size_t n = 0; n < fall.sheets.size(); ++n) {
        const Sheet& s = fall.sheets[n];
        // Corners 0 and 1 along the lip and 3 and 2 below them, in the order that turns the generated sheet's
        // face toward whoever looks at the fall from its front.
        const Vec3 corners[4] = {s.topRight, s.topLeft, s.bottomLeft, s.bottomRight};
        for (int f = 0; f < 4; ++f) {
            add("fx_wfall" + std::to_string(n) + "_" + std::to_string(f), Corner(corners[f]), Hidden());
        }
        // What the editor shows in the sheet's place.
        Part preview;
        const Vec3 normal(0, 0.5f, 1);
        const uint16_t a = preview.Vertex(s.topLeft, normal, 0, 0);
        const uint16_t b = preview.Vertex(s.topRight, normal, 1, 0);
        const uint16_t c = preview.Vertex(s.bottomRight + Vec3(0, 0.5f, 0), normal, 1, 1);
        const uint16_t d = preview.Vertex(s.bottomLeft + Vec3(0, 0.5f, 0), normal, 0, 1);
        preview.Quad(a, b, c, d);
        add("preview_sheet" + std::to_string(n), preview, PreviewWater());
    }
    for (size_t p = 0; p < fall.pools.size(); ++p) {
        const Pool& pool = fall.pools[p];
        add("fx_pool" + std::to_string(p + 1), Surface(pool.x0, pool.z0, pool.x1, pool.z1, pool.y), Hidden());
        add("preview_pool" + std::to_string(p + 1), Surface(pool.x0, pool.z0, pool.x1, pool.z1, pool.y), StillWater());
    }
    for (size_t b = 0; b < fall.perches.size(); ++b) {
        add("fx_bird" + std::to_string(b + 1), Marker(fall.perches[b], Vec3(0, 1, 0)), Hidden());
    }
    return file.Bytes();
}

// A ring of stones round a pool of the rectangle, the front low and the back under the fall.
void PoolRing(std::vector<Stone>& stones, const Pool& pool, float size, int count) {
    const Vec3 centre((pool.x0 + pool.x1) * 0.5f, 0, (pool.z0 + pool.z1) * 0.5f);
    const float rx = (pool.x1 - pool.x0) * 0.5f + size * 0.6f;
    const float rz = (pool.z1 - pool.z0) * 0.5f + size * 0.6f;
    for (int i = 0; i < count; ++i) {
        const float angle = float(i) / count * 2 * Pi;
        const float s = size * (0.75f + 0.5f * HashUnit(7200, i));
        stones.push_back({Vec3(centre.x + std::cos(angle) * rx, pool.y + s * 0.15f, centre.z + std::sin(angle) * rz),
                          Vec3(s, s * 0.55f, s * 0.8f), 0.18f});
    }
}

std::vector<Fall> Falls() {
    std::vector<Fall> falls;
    {
        // One sheet from a lip stone into a round pool at its foot.
        Fall f{"waterfall1", {}, {}, {}, {}, 71};
        f.stones = {{{0, 20, -34}, {56, 26, 24}, 0.22f},  {{-40, 14, -6}, {22, 16, 22}, 0.24f},
                    {{40, 12, -4}, {20, 14, 20}, 0.24f},  {{0, 31, -2}, {24, 6, 22}, 0.12f},
                    {{-16, 44, -40}, {22, 12, 16}, 0.2f}, {{22, 40, -36}, {18, 10, 14}, 0.2f}};
        const Pool pool{-26, 28, 26, 72, 3};
        PoolRing(f.stones, pool, 12, 11);
        f.pools = {pool};
        f.sheets = {{{-11, 36.2f, 17}, {11, 36.2f, 17}, {13, 3, 40}, {-13, 3, 40}}};
        f.perches = {{-16, 56, -40}, {30, 14, -4}};
        falls.push_back(f);
    }
    {
        // Two lips side by side at two heights over one wide pool.
        Fall f{"waterfall2", {}, {}, {}, {}, 72};
        f.stones = {{{0, 22, -40}, {80, 28, 26}, 0.22f}, {{-30, 30, -6}, {24, 6, 20}, 0.12f},
                    {{30, 20, -4}, {22, 6, 18}, 0.12f},  {{-66, 16, -2}, {22, 18, 22}, 0.24f},
                    {{66, 14, -2}, {22, 16, 22}, 0.24f}, {{0, 12, -8}, {12, 14, 14}, 0.22f}};
        const Pool pool{-56, 26, 56, 80, 3};
        PoolRing(f.stones, pool, 13, 15);
        f.pools = {pool};
        f.sheets = {{{-40, 35.2f, 13}, {-20, 35.2f, 13}, {-18, 3, 40}, {-42, 3, 40}},
                    {{22, 25.2f, 14}, {38, 25.2f, 14}, {40, 3, 38}, {20, 3, 38}}};
        f.perches = {{0, 50, -44}, {-66, 32, -2}};
        falls.push_back(f);
    }
    {
        // A tall narrow fall in two tiers: into a basin half way down, then out of it into the pool.
        Fall f{"waterfall3", {}, {}, {}, {}, 73};
        f.stones = {{{0, 30, -44}, {44, 36, 24}, 0.22f},   {{0, 48, -14}, {16, 5, 16}, 0.12f},
                    {{-30, 22, -10}, {16, 24, 18}, 0.24f}, {{30, 20, -10}, {16, 22, 18}, 0.24f},
                    {{0, 20, 14}, {22, 5, 16}, 0.12f},     {{-22, 24, 16}, {8, 5, 10}, 0.2f},
                    {{22, 24, 16}, {8, 5, 10}, 0.2f}};
        const Pool middle{-12, 8, 12, 24, 25.5f};
        const Pool lower{-24, 40, 24, 80, 3};
        PoolRing(f.stones, lower, 11, 11);
        f.pools = {middle, lower};
        f.sheets = {{{-6, 53.2f, -1}, {6, 53.2f, -1}, {7, 25.5f, 14}, {-7, 25.5f, 14}},
                    {{-8, 25.7f, 28}, {8, 25.7f, 28}, {10, 3, 50}, {-10, 3, 50}}};
        f.perches = {{0, 66, -44}};
        falls.push_back(f);
    }
    return falls;
}

// Weathered bronze, light enough that a nozzle reads in its picture and against the water.
Material Bronze() { return Kit::Solid(0.6f, 0.48f, 0.32f); }

std::vector<uint8_t> BellNozzle() {
    Kit::ModelFile file("data\\fountain\\bell.qvm");
    // A flange under the water that gives the bell its reach, a stem and the bell-shaped head.
    Part flange;
    Kit::Lathe(flange, {{14, 0}, {14, 0.6f}, {3, 1.2f}}, 24, Matrix(), 0.1f, true, true);
    Part stem;
    Kit::Lathe(stem, {{1.2f, 1}, {1.0f, 11}, {1.6f, 12}}, 12, Matrix(), 0.1f, false, false);
    Part head;
    Kit::Lathe(head, {{1.6f, 12}, {3.0f, 13.2f}, {2.6f, 14}, {0.4f, 14.3f}}, 16, Matrix(), 0.1f, false, true);
    file.AddNode("Nozzle_flange", flange, Bronze());
    file.AddNode("Nozzle_stem", stem, Bronze());
    file.AddNode("Nozzle_head", head, Bronze());
    file.AddNode("fx_bell", Marker(Vec3(0, 14.5f, 0), Vec3(0, 1, 0)), Hidden());
    file.AddNode("fx_ripple", Marker(Vec3(0, 2, 0), Vec3(0, 1, 0)), Hidden());
    return file.Bytes();
}

std::vector<uint8_t> TrumpetNozzle() {
    Kit::ModelFile file("data\\fountain\\trumpet.qvm");
    Part flange;
    Kit::Lathe(flange, {{10, 0}, {10, 0.6f}, {3, 1.2f}}, 24, Matrix(), 0.1f, true, true);
    Part stem;
    Kit::Lathe(stem, {{1.2f, 1}, {1.0f, 18}, {1.4f, 19}}, 12, Matrix(), 0.1f, false, false);
    Part bell;
    Kit::Lathe(bell, {{1.4f, 19}, {1.8f, 21}, {3.4f, 22.4f}, {0.3f, 22.6f}}, 16, Matrix(), 0.1f, false, true);
    file.AddNode("Nozzle_flange", flange, Bronze());
    file.AddNode("Nozzle_stem", stem, Bronze());
    file.AddNode("Nozzle_mouth", bell, Bronze());
    file.AddNode("fx_trumpet", Marker(Vec3(0, 22.8f, 0), Vec3(0, 1, 0)), Hidden());
    file.AddNode("fx_ripple", Marker(Vec3(0, 2, 0), Vec3(0, 1, 0)), Hidden());
    return file.Bytes();
}

// Three stone basins on a column, the water spilling from the top one down over the others.
std::vector<uint8_t> TieredCascade() {
    Kit::ModelFile file("data\\fountain\\cascade.qvm");
    const Material stone = Kit::Textured(StoneTexture);
    Part basins;
    Kit::Lathe(basins, {{30, 0}, {34, 1}, {35, 10}, {36, 12}, {33, 12.5f}, {31, 4}, {0.1f, 3}}, 40, Matrix(), 1.0f / 24,
               true, false);
    Kit::Lathe(basins, {{6, 3}, {4.5f, 10}, {4, 26}, {5, 28}}, 20, Matrix(), 1.0f / 24, false, false);
    Kit::Lathe(basins, {{4, 27}, {20, 30}, {22, 33}, {20, 33.5f}, {0.1f, 30.5f}}, 32, Matrix(), 1.0f / 24, false,
               false);
    Kit::Lathe(basins, {{3.5f, 31}, {3, 44}, {4, 45}}, 16, Matrix(), 1.0f / 24, false, false);
    Kit::Lathe(basins, {{3, 44}, {10, 46}, {11.5f, 48.5f}, {10, 49}, {0.1f, 46.5f}}, 24, Matrix(), 1.0f / 24, false,
               false);
    Kit::Lathe(basins, {{2.2f, 47}, {2.6f, 50}, {1.4f, 51.5f}, {0.1f, 52.5f}}, 12, Matrix(), 1.0f / 24, false, true);
    file.AddNode("basins", basins, stone);
    // Still water in the basins.
    Part water;
    Kit::Disc(water, Vec3(0, 10.5f, 0), 33.5f, 40, false, Kit::Uv{});
    Kit::Disc(water, Vec3(0, 32.6f, 0), 20.5f, 32, false, Kit::Uv{});
    Kit::Disc(water, Vec3(0, 48.0f, 0), 10.2f, 24, false, Kit::Uv{});
    file.AddNode("basin_water", water, StillWater());
    file.AddNode("fx_waterfall", Marker(Vec3(0, 52.8f, 0), Vec3(0, 1, 0)), Hidden());
    // A bird perches on the lowest basin's rim, outside its water.
    file.AddNode("fx_bird", Marker(Vec3(34.6f, 12.6f, 0), Vec3(0, 1, 0)), Hidden());
    return file.Bytes();
}

// A low stone breathing mist over the water.
std::vector<uint8_t> MistStone() {
    Kit::ModelFile file("data\\fountain\\mist.qvm");
    file.AddNode("stone", StonePart({{0, 3, 0}, {10, 6, 9}, 0.2f}, 7301), Rock());
    file.AddNode("Nozzle", Marker(Vec3(0, 7.0f, 0), Vec3(0, 1, 0)), Bronze());
    file.AddNode("fx_mist", Marker(Vec3(0, 7.5f, 0), Vec3(0, 1, 0)), Hidden());
    file.AddNode("fx_ripple", Marker(Vec3(0, 3, 0), Vec3(0, 1, 0)), Hidden());
    return file.Bytes();
}

// The jet's housing, a low bronze drum; the arc leaves along the marker's facing (the model's +Y, tilted
// by the jet's angle).
std::vector<uint8_t> JumpingJet() {
    Kit::ModelFile file("data\\jumpingjet\\jumping_jet.qvm");
    Part housing;
    Kit::Lathe(housing, {{4, 0}, {4, 2}, {3.2f, 2.6f}, {1, 2.8f}}, 20, Matrix(), 0.1f, true, true);
    Part tip;
    Kit::Lathe(tip, {{0.9f, 2.8f}, {0.7f, 3.6f}, {0.4f, 3.7f}}, 12, Matrix(), 0.1f, false, true);
    file.AddNode("housing", housing, Bronze());
    file.AddNode("Nozzle_tip", tip, Bronze());
    file.AddNode("fx_jet", Marker(Vec3(0, 3.9f, 0), Vec3(0, 1, 0)), Hidden());
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();

    out.Save("effect/waterfallbump.jpg", EncodeJpeg(WaterfallBump().ToImage(false)));
    out.Save("fountain/waterbreakup_mask.tga", EncodeTga(BreakupMask().ToImage(true)));
    out.Save("fountain/waterbreakup_scroll.tga", EncodeTga(BreakupScroll().ToImage(true)));
    out.Save("effect/droplet.tga", EncodeTga(Droplet().ToImage(true)));
    out.Save("effect/mist.tga",
             EncodeTga(SoftSprite(128, Rgba{0.94f, 0.97f, 1.0f, 0.7f}, 2.4f, 0.9f, 7109).ToImage(true)));
    constexpr int SplashFrames = 6;
    for (int frame = 0; frame < SplashFrames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "effect/splash%02d.tga", frame);
        out.Save(name, EncodeTga(SplashFrame(frame, SplashFrames).ToImage(true)));
    }
    out.Save("ui/corona_garden_point.bmp", EncodeBmp(Corona().ToImage(false)));

    out.Save("sound/water/waterfall.wav", EncodeWav(WaterSound(10.0f, 1.0f, 14.0f, 1.0f, 7401), 1, 22050));
    out.Save("sound/water/splash.wav", EncodeWav(WaterSound(8.0f, 0.55f, 40.0f, 1.6f, 7402), 1, 22050));

    for (const Fall& fall : Falls()) {
        out.Save(std::string("waterfall/") + fall.file + ".qvm", WaterfallModel(fall));
    }
    out.Save("fountain/bell.qvm", BellNozzle());
    out.Save("fountain/trumpet.qvm", TrumpetNozzle());
    out.Save("fountain/cascade.qvm", TieredCascade());
    out.Save("fountain/mist.qvm", MistStone());
    out.Save("jumpingjet/jumping_jet.qvm", JumpingJet());
    App::Get().DeleteLibraries();
    return out.Finish();
}
