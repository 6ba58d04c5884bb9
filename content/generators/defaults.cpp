// The default files the program falls back to: the missing-texture pattern, the plain white texture,
// the neutral light map and detail textures, the neutral cube map and the default sound.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "common/Wave.h"

#include <cmath>

using namespace Content;

// A calm two-tone checker with a ring and a cross in each 64-pixel block: plainly a stand-in, and easy
// to tell from any real surface, without glaring at the user.
static Picture MissingTexture() {
    constexpr int kSize = 128;
    constexpr int kCell = 16;
    const Rgba light = Rgb8(196, 178, 196);
    const Rgba dark = Rgb8(138, 112, 142);
    Picture picture(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            picture.At(x, y) = ((x / kCell + y / kCell) % 2) ? dark : light;
        }
    }
    const Rgba mark = Rgb8(250, 246, 236, 230);
    for (float cy : {32.0f, 96.0f}) {
        for (float cx : {32.0f, 96.0f}) {
            DrawRing(picture, cx, cy, 17.0f, 3.0f, mark);
            FillShape(
                picture,
                [=](float x, float y) {
                    float u = std::fabs((x - cx) + (y - cy)) * 0.7071068f;
                    float v = std::fabs((x - cx) - (y - cy)) * 0.7071068f;
                    // Two crossing bars, 3 pixels wide and 20 long.
                    float bar1 = std::max(u - 1.5f, v - 10.0f);
                    float bar2 = std::max(v - 1.5f, u - 10.0f);
                    return std::min(bar1, bar2);
                },
                mark);
        }
    }
    return picture;
}

static Picture Flat(int size, Rgba colour) { return Picture(size, size, colour); }

// Grey grain around mid grey that tiles seamlessly: fine for the near detail, broad for the far one.
static Picture NeutralDetail(uint32_t seed, int baseFrequency, int octaves, float amplitude) {
    constexpr int kSize = 256;
    Noise noise(seed);
    Picture picture(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float n = noise.FractalGradient((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize, baseFrequency,
                                            Octaves{octaves, 0.6f}, true);
            float v = 0.5f + amplitude * n;
            picture.At(x, y) = Rgba{v, v, v, 1.0f};
        }
    }
    SetMeanLevel(picture, 128.0f / 255.0f);
    return picture;
}

// A soft short tone: a sine with a little of its octave, a quick swell and a gentle decay that ends
// exactly at silence.
static std::vector<int16_t> SoftTone() {
    constexpr int kRate = 22050;
    constexpr int kCount = kRate * 3 / 10;
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kPitch = 660.0;
    std::vector<int16_t> samples(kCount);
    for (int i = 0; i < kCount; ++i) {
        double t = double(i) / kRate;
        double attack = std::min(1.0, t / 0.008);
        double release = std::min(1.0, double(kCount - 1 - i) / (0.04 * kRate));
        double envelope = std::sin(attack * kPi * 0.5) * std::exp(-t / 0.09) * std::sin(release * kPi * 0.5);
        double wave = std::sin(2.0 * kPi * kPitch * t) + 0.2 * std::sin(4.0 * kPi * kPitch * t);
        samples[size_t(i)] = ToPcm16(float(0.3 * envelope * wave));
    }
    return samples;
}

int main(int argc, char** argv) {
    Output out(argc, argv);
    out.Save("default/default.jpg", EncodeJpeg(MissingTexture().ToImage(false)));
    // Flat textures at the highest quality, so that they decode to exactly their colour.
    out.Save("default/default_white.jpg", EncodeJpeg(Flat(8, Rgb8(255, 255, 255)).ToImage(false), 100));
    // A light map texel of mid grey leaves the surface it lights unchanged.
    out.Save("default/default_lmap.jpg", EncodeJpeg(Flat(8, Rgb8(128, 128, 128)).ToImage(false), 100));
    out.Save("default/default_near_detail.jpg", EncodeJpeg(NeutralDetail(0x6e656172u, 16, 4, 0.14f).ToImage(false)));
    out.Save("default/default_far_detail.jpg", EncodeJpeg(NeutralDetail(0x66617221u, 4, 5, 0.12f).ToImage(false)));
    CubeFaces cube;
    cube.fill(Flat(8, Rgb8(128, 128, 128)).ToImage(false));
    out.Save("default/default_cube.dds", EncodeDdsCube(cube));
    out.Save("default/default.wav", EncodeWav(SoftTone(), 1, 22050));
    return out.Finish();
}
