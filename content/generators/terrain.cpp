// Ground textures and their detail textures. A ground texture spreads over a large stretch of the
// garden and carries its colour and broad variation; its detail texture repeats every few feet and adds
// the grain up close (blades, clods, pebbles, grains) as grey around mid grey, so that it shapes the
// ground's colour without changing its mean. Both tile seamlessly.
#include "common/GroundTone.h"
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"

#include <cmath>
#include <functional>
#include <string>

using namespace Content;

namespace {

constexpr int kGroundSize = 512;
constexpr int kDetailSize = 256;
constexpr float kTwoPi = 6.28318531f;

Rgba Grey(float v) { return Rgba{v, v, v, 1.0f}; }

Picture Ground(const GroundLook& look) { return GroundTone(look, kGroundSize); }

// Blades of grass seen from above: tapered strokes in every direction over a grainy base.
Picture Blades(uint32_t seed, int count, float minLength, float maxLength, float width) {
    Noise noise(seed);
    Picture picture = PaintTexels(kDetailSize, kDetailSize, [&](float u, float v) {
        return Grey(0.36f + 0.1f * noise.FractalValue(u, v, 32, Octaves{3, 0.6f}, true));
    });
    for (int i = 0; i < count; ++i) {
        float x0 = HashUnit(seed, i, 0) * kDetailSize;
        float y0 = HashUnit(seed, i, 1) * kDetailSize;
        float angle = HashUnit(seed, i, 2) * kTwoPi;
        float length = minLength + (maxLength - minLength) * HashUnit(seed, i, 3);
        float shade = 0.22f + 0.6f * HashUnit(seed, i, 4);
        float dx = std::cos(angle);
        float dy = std::sin(angle);
        auto blade = [=](float x, float y) {
            // Distance to a segment whose half width narrows from the root to the tip.
            float t = std::fmin(std::fmax(((x - x0) * dx + (y - y0) * dy) / length, 0.0f), 1.0f);
            float d = std::hypot(x - (x0 + dx * length * t), y - (y0 + dy * length * t));
            return d - width * 0.5f * (1.0f - 0.7f * t);
        };
        PixelBox box{
            int(std::floor(std::fmin(x0, x0 + dx * length) - 2)), int(std::floor(std::fmin(y0, y0 + dy * length) - 2)),
            int(std::ceil(std::fmax(x0, x0 + dx * length) + 2)), int(std::ceil(std::fmax(y0, y0 + dy * length) + 2))};
        FillShape(picture, blade, Grey(shade), box, Edges::Wrap);
    }
    SetMeanLevel(picture, 0.5f);
    return picture;
}

// A detail texture from a grey level function of the noise and (u, v), centred on mid grey.
Picture Detail(uint32_t seed, const std::function<float(const Noise& noise, float u, float v)>& level) {
    Noise noise(seed);
    Picture picture = PaintTexels(kDetailSize, kDetailSize, [&](float u, float v) { return Grey(level(noise, u, v)); });
    SetMeanLevel(picture, 0.5f);
    return picture;
}

// Clods of earth: cells with their own shade, darker toward their borders, with a fine grain.
Picture Clods(uint32_t seed) {
    return Detail(seed, [](const Noise& noise, float u, float v) {
        constexpr int kCells = 14;
        float warp = 0.5f * noise.FractalGradient(u, v, 4, Octaves{3, 0.5f}, true);
        CellSample cell = noise.Cells(u * kCells + warp, v * kCells - warp, Period{kCells, kCells});
        float shade = 0.42f + 0.16f * float(Hash32(cell.cell) >> 8) / 16777216.0f;
        float border = SmoothStep(0.0f, 0.3f, cell.second - cell.nearest);
        float grain = noise.FractalValue(u, v, 64, Octaves{2, 0.5f}, true);
        return shade * (0.82f + 0.18f * border) + 0.12f * grain;
    });
}

// Pebbles: rounded stones around the cell points, lit from the upper left, with dark gaps between.
Picture Pebbles(uint32_t seed) {
    return Detail(seed, [](const Noise& noise, float u, float v) {
        constexpr int kCells = 22;
        float warp = 0.12f * noise.FractalGradient(u, v, 8, Octaves{2, 0.5f}, true);
        CellSample cell = noise.Cells(u * kCells + warp, v * kCells - warp, Period{kCells, kCells});
        float stone = SmoothStep(0.04f, 0.2f, cell.second - cell.nearest) * SmoothStep(0.62f, 0.38f, cell.nearest);
        float tone = 0.42f + 0.3f * float(Hash32(cell.cell) >> 8) / 16777216.0f;
        // A dome around the point: the side facing the light is the side toward the upper left.
        float relief = 0.3f * (cell.dx + cell.dy) * 0.7071068f;
        float grain = 0.05f * noise.Value(u * 128.0f, v * 128.0f, Period{128, 128});
        return 0.16f + stone * (tone + relief - 0.16f) + grain;
    });
}

// Sand: fine grains over soft wind ripples. The ripples run a whole number of times across the tile.
Picture Grains(uint32_t seed) {
    return Detail(seed, [](const Noise& noise, float u, float v) {
        float wobble = 0.8f * noise.FractalGradient(u, v, 3, Octaves{3, 0.5f}, true);
        float ripple = std::sin(kTwoPi * (14.0f * u + 5.0f * v) + wobble * 3.0f);
        float grain = noise.Value(u * 256.0f, v * 256.0f, Period{256, 256});
        float coarse = noise.FractalValue(u, v, 64, Octaves{2, 0.5f}, true);
        return 0.5f + 0.035f * ripple + 0.13f * grain + 0.06f * coarse;
    });
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    auto save = [&](const std::string& name, const Picture& ground, const Picture& detail) {
        out.Save("terrain/" + name + ".jpg", EncodeJpeg(ground.ToImage(false)));
        out.Save("terrain/detail/" + name + "~d.jpg", EncodeJpeg(detail.ToImage(false)));
    };
    // The default ground of a new garden: a meadow-like grass with drier patches.
    save("terrain5",
         Ground({0x7465725au, Rgb8(58, 88, 34), Rgb8(96, 126, 50), Rgb8(132, 130, 70), 0.15f, 0.10f, 0.08f}),
         Blades(0x626c6164u, 9000, 6.0f, 14.0f, 1.6f));
    save("lawn", Ground({0x6c61776eu, Rgb8(66, 112, 40), Rgb8(88, 136, 52), Rgb8(104, 140, 58), 0.35f, 0.06f, 0.05f}),
         Blades(0x73686f72u, 16000, 3.0f, 7.0f, 1.3f));
    save("soil", Ground({0x736f696cu, Rgb8(78, 56, 38), Rgb8(118, 88, 60), Rgb8(62, 46, 34), 0.2f, 0.10f, 0.10f}),
         Clods(0x636c6f64u));
    save("gravel",
         Ground({0x67726176u, Rgb8(128, 122, 112), Rgb8(166, 160, 148), Rgb8(150, 138, 118), 0.25f, 0.08f, 0.14f}),
         Pebbles(0x7065626cu));
    save("sand",
         Ground({0x73616e64u, Rgb8(188, 166, 124), Rgb8(214, 196, 154), Rgb8(200, 178, 140), 0.3f, 0.05f, 0.05f}),
         Grains(0x6772616eu));
    return out.Finish();
}
