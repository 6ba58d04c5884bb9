// The sky for each time of day, and everything made from it: the six faces the sky box is textured
// with, the environment cube map and the flat environment map that water and shiny surfaces reflect,
// the sun's glow and the moon. One sky function of the view direction serves them all, so that the
// reflections match the sky around them.
//
// Directions are in the world frame: y up, and the sun (or moon) stands in the x-y plane at the time
// of day's sun angle above the +x horizon.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Content;

namespace {

constexpr float kPi = 3.14159265f;

struct Vec {
    float x = 0;
    float y = 0;
    float z = 0;
};

float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec Normalised(const Vec& v) {
    float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vec{v.x / length, v.y / length, v.z / length} : Vec{0, 1, 0};
}

Rgba Add(const Rgba& a, const Rgba& b, float k) { return Rgba{a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, a.a}; }

struct TimeOfDay {
    const char* name;
    float sunAngle; // degrees above the +x horizon; at night the moon's
    bool night;
    uint32_t seed;
    Rgba zenith;
    Rgba horizon;
    Rgba sunHorizon; // the horizon toward the sun
    Rgba glow;       // the light around the sun
    float glowStrength;
    Rgba cloudLit;
    Rgba cloudShade;
    float cloudCover;   // 0 clear .. 1 overcast
    float cloudStretch; // along x; long thin clouds at dawn and dusk
    Rgba below;         // the lower half, under the haze of the horizon
    Rgba water;         // still water's own colour looked into from above at this time
    // How water reflects the sky (the flat environment map): from how far above the horizon's haze it
    // takes the sky at a grazing view, how much of the clouds it keeps, and how strongly the low sun's
    // warm light lies on it along its own reflection.
    float waterLift = 18.0f; // degrees
    float waterClouds = 0.45f;
    float waterSunLight = 0.0f;
};

// At sunrise and sunset the sky just above the horizon is a pale pink and lavender haze with grey clouds in
// it; water mirroring that at a walker's view reads as grey gravel. Their water takes its sky from higher up,
// with few clouds, is a deeper blue of its own, and carries the low sun's warm light.
const TimeOfDay s_times[] = {
    {"sunrise", 15, false, 0x73756e72u, Rgb8(72, 98, 152), Rgb8(214, 170, 160), Rgb8(252, 178, 112),
     Rgb8(255, 196, 130), 0.9f, Rgb8(255, 196, 160), Rgb8(132, 112, 132), 0.42f, 2.2f, Rgb8(96, 84, 88),
     Rgb8(24, 56, 108), 40.0f, 0.12f, 0.5f},
    {"morning", 45, false, 0x6d6f726eu, Rgb8(62, 112, 192), Rgb8(186, 210, 232), Rgb8(222, 226, 228),
     Rgb8(255, 246, 220), 0.55f, Rgb8(255, 255, 252), Rgb8(170, 182, 200), 0.38f, 1.3f, Rgb8(108, 118, 124),
     Rgb8(24, 66, 100)},
    {"noon", 90, false, 0x6e6f6f6eu, Rgb8(48, 104, 202), Rgb8(176, 206, 236), Rgb8(176, 206, 236), Rgb8(255, 252, 236),
     0.5f, Rgb8(255, 255, 255), Rgb8(176, 186, 204), 0.34f, 1.0f, Rgb8(110, 120, 130), Rgb8(20, 68, 106)},
    {"afternoon", 135, false, 0x61667465u, Rgb8(58, 106, 190), Rgb8(192, 206, 222), Rgb8(228, 218, 198),
     Rgb8(255, 238, 204), 0.55f, Rgb8(255, 250, 238), Rgb8(172, 176, 192), 0.4f, 1.3f, Rgb8(112, 114, 116),
     Rgb8(24, 66, 98)},
    {"sunset", 165, false, 0x73756e73u, Rgb8(58, 66, 122), Rgb8(190, 128, 138), Rgb8(255, 146, 74), Rgb8(255, 166, 96),
     1.0f, Rgb8(255, 170, 120), Rgb8(104, 80, 110), 0.46f, 2.6f, Rgb8(78, 62, 70), Rgb8(24, 52, 112), 40.0f, 0.12f,
     0.5f},
    {"evening", 135, true, 0x6576656eu, Rgb8(6, 10, 28), Rgb8(26, 36, 66), Rgb8(34, 44, 76), Rgb8(120, 136, 170), 0.12f,
     Rgb8(58, 66, 90), Rgb8(20, 24, 40), 0.25f, 1.5f, Rgb8(12, 14, 22), Rgb8(5, 9, 22)},
};

enum class Stars { Without, With };

class Sky {
public:
    explicit Sky(const TimeOfDay& timeOfDay)
        : time(timeOfDay), noise(timeOfDay.seed), sun{std::cos(timeOfDay.sunAngle * kPi / 180.0f),
                                                      std::sin(timeOfDay.sunAngle * kPi / 180.0f), 0.0f} {}

    const Vec& Sun() const { return sun; }

    // cloudAmount scales the clouds' cover: reflections take the sky with less of them. texel is the size
    // of a texel of the picture being made, in units of a unit direction, which sets the size of the stars.
    Rgba Colour(const Vec& direction, Stars stars, float cloudAmount = 1.0f, float texel = 2.0f / 256.0f) const {
        Vec d = Normalised(direction);
        float toSun = Dot(d, sun);
        float up = d.y;
        if (up < 0.0f) {
            // Under the horizon: the haze deepens into the colour of the lower half.
            Rgba haze = Colour(Vec{d.x, 0.0f, d.z}, Stars::Without);
            return Mix(haze, time.below, SmoothStep(0.0f, 0.25f, -up));
        }
        // Blue at the top, paler toward the horizon; the horizon warms toward the sun.
        float towardSunFlat =
            Clamp01(0.5f + 0.5f * Dot(Normalised(Vec{d.x, 0.0f, d.z}), Normalised(Vec{sun.x, 0.0f, sun.z})));
        Rgba horizon = Mix(time.horizon, time.sunHorizon, towardSunFlat * towardSunFlat);
        float height = 1.0f - up;
        Rgba sky = Mix(time.zenith, horizon, height * height * height);
        // Glow around the sun: a wide soft part and a brighter core.
        float s = Clamp01(toSun);
        sky = Add(sky, time.glow, time.glowStrength * (0.35f * std::pow(s, 6.0f) + 0.65f * std::pow(s, 90.0f)));
        if (stars == Stars::With && time.night && up > 0.02f) {
            sky = Add(sky, Rgb8(255, 250, 235), Star(d, texel) * SmoothStep(0.02f, 0.2f, up));
        }
        // Clouds on a flat layer overhead, seen in perspective and thinning toward the horizon.
        float nearHorizon = SmoothStep(0.0f, 0.18f, up);
        if (nearHorizon <= 0.0f) {
            return sky;
        }
        float k = 1.0f / (up + 0.12f);
        float cx = d.x * k / time.cloudStretch;
        float cz = d.z * k;
        float n = noise.FractalGradient(cx * 0.35f, cz * 0.35f, 1, Octaves{5, 0.5f}, false);
        float billow = noise.FractalGradient(cx * 0.9f + 3.1f, cz * 0.9f, 1, Octaves{3, 0.5f}, false);
        float from = 0.35f - time.cloudCover * 0.8f;
        float cover = SmoothStep(from, from + 0.35f, n + 0.35f * billow) * nearHorizon * cloudAmount;
        Rgba cloud = Mix(time.cloudShade, time.cloudLit, Clamp01(0.35f + 0.5f * s + 0.3f * billow));
        return Mix(sky, cloud, cover * 0.92f);
    }

private:
    // Stars: at most one in each cell of a grid over the directions, a round point of light some two
    // texels across with a soft rim, so that it reads as a point seen through the nearest texel as well as
    // through a filtered one, and not as a square. Fainter stars are smaller as well as dimmer.
    float Star(const Vec& d, float texel) const {
        constexpr float kScale = 90.0f;
        float px = d.x * kScale;
        float py = d.y * kScale;
        float pz = d.z * kScale;
        int ix = int(std::floor(px));
        int iy = int(std::floor(py));
        int iz = int(std::floor(pz));
        // A texel in cell units.
        const float cellTexel = texel * kScale;
        float light = 0.0f;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    uint32_t h =
                        Hash32(time.seed ^ Hash32(uint32_t(ix + dx) * 73856093u ^ uint32_t(iy + dy) * 19349663u ^
                                                  uint32_t(iz + dz) * 83492791u));
                    if ((h & 0xFF) > 12) { // about one cell in twenty holds a star
                        continue;
                    }
                    float sx = float(ix + dx) + float((h >> 8) & 0xFF) / 256.0f - px;
                    float sy = float(iy + dy) + float((h >> 16) & 0xFF) / 256.0f - py;
                    float sz = float(iz + dz) + float(h >> 24) / 256.0f - pz;
                    float brightness = float(Hash32(h) & 0xFF) / 255.0f;
                    float radius = (0.55f + 0.6f * brightness) * cellTexel;
                    float r = std::sqrt(sx * sx + sy * sy + sz * sz);
                    float disc = 1.0f - SmoothStep(radius * 0.45f, radius, r);
                    light += (0.25f + 0.75f * brightness * brightness * brightness) * disc;
                }
            }
        }
        return light;
    }

    const TimeOfDay& time;
    Noise noise;
    Vec sun;
};

// The direction through texel (x, y) of a cube face, faces in the order +x, -x, +y, -y, +z, -z with
// the usual cube-map orientation.
Vec FaceDirection(int face, int x, int y, int size) {
    float u = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
    float v = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
    switch (face) {
    case 0:
        return Vec{1.0f, -v, -u};
    case 1:
        return Vec{-1.0f, -v, u};
    case 2:
        return Vec{u, 1.0f, v};
    case 3:
        return Vec{u, -1.0f, -v};
    case 4:
        return Vec{u, -v, 1.0f};
    default:
        return Vec{-u, -v, -1.0f};
    }
}

Picture Face(const Sky& sky, int face, int size, Stars stars) {
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            picture.At(x, y) = sky.Colour(FaceDirection(face, x, y, size), stars, 1.0f, 2.0f / float(size));
        }
    }
    return picture;
}

// The flat environment map is looked up with the reflected direction's x and z, each taken from [-1, 1] to [0, 1],
// by water seen from any height: its colour is what the water shows along that reflection. Looking straight down
// (the middle of the disc) water shows mostly its own colour; toward a grazing view (the rim) it reflects more and
// more of the sky, as the Fresnel factor of water says (Schlick's approximation): seen 30 degrees down water
// mirrors a fourteenth of the sky, 20 degrees down a sixth, 10 degrees down two fifths. The disc's radius is the
// cosine of the view's elevation, so all of that happens in its outer few per cent: the map is as fine as a texture
// may be (FlatMapSize) so that those few per cent are many texels, and the reflectance never rises by more than
// SteepestRisePerTexel from one texel to the next, so that no texel steps out of its neighbours where a texel is
// magnified over many pixels (the software device samples the nearest one) and the smaller mip levels of the rim
// hold the same colours as the largest (the software device takes one level per triangle). The last few degrees
// above the horizon, where real water would mirror the sky almost wholly, rise no faster than that. The reflected
// sky is taken from above the horizon's haze, lifted by the time's waterLift at the rim and by nothing straight up,
// with its clouds thinned as ripples would blur them. The corners, which no unit direction reaches, repeat the rim.
constexpr int FlatMapSize = 512;
constexpr float WaterF0 = 0.04f;
constexpr float SteepestRisePerTexel = 0.06f;

// The reflectance at a distance from the disc's middle (0 to 1): Schlick's, held to the steepest rise
// per texel of the map's radius. Schlick's rises ever faster toward the rim, so the bounded curve follows
// it out to where it would become steeper and keeps that rise to the rim.
float WaterReflectance(float across) {
    constexpr int Steps = FlatMapSize * 4;
    static const std::vector<float> s_table = [] {
        std::vector<float> table(Steps + 1);
        const float steepest = SteepestRisePerTexel * float(FlatMapSize / 2) / float(Steps);
        for (int i = 0; i <= Steps; ++i) {
            const float radius = float(i) / float(Steps);
            const float up = std::sqrt(std::fmax(0.0f, 1.0f - radius * radius));
            const float schlick = WaterF0 + (1.0f - WaterF0) * std::pow(1.0f - up, 5.0f);
            table[size_t(i)] = i == 0 ? schlick : std::fmin(schlick, table[size_t(i - 1)] + steepest);
        }
        return table;
    }();
    const float at = Clamp01(across) * float(Steps);
    const int i = std::min(int(at), Steps - 1);
    return s_table[size_t(i)] + (s_table[size_t(i + 1)] - s_table[size_t(i)]) * (at - float(i));
}

Rgba WaterSeenAlong(const Sky& sky, const TimeOfDay& time, float rx, float rz) {
    float across = std::sqrt(rx * rx + rz * rz);
    if (across > 1.0f) {
        rx /= across;
        rz /= across;
        across = 1.0f;
    }
    float up = std::sqrt(std::fmax(0.0f, 1.0f - across * across));
    float elevation = std::asin(up);
    const float lift = time.waterLift * kPi / 180.0f;
    float lifted = elevation + lift * (1.0f - elevation / (0.5f * kPi));
    Vec flat = across > 0.0f ? Vec{rx / across, 0.0f, rz / across} : Vec{1.0f, 0.0f, 0.0f};
    Vec reflected{flat.x * std::cos(lifted), std::sin(lifted), flat.z * std::cos(lifted)};
    Rgba skyColour = sky.Colour(reflected, Stars::Without, time.waterClouds);
    if (time.waterSunLight > 0.0f) {
        // The low sun's light along the reflection as it is, not lifted: a warm path on the water toward it.
        const float s = Clamp01(Dot(Vec{rx, up, rz}, sky.Sun()));
        skyColour = Add(skyColour, time.glow, time.waterSunLight * std::pow(s, 12.0f));
    }
    return Mix(time.water, skyColour, WaterReflectance(across));
}

Picture FlatEnvironment(const Sky& sky, const TimeOfDay& time, int size) {
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float rx = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
            float rz = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
            picture.At(x, y) = WaterSeenAlong(sky, time, rx, rz);
        }
    }
    return picture;
}

// The sun's glow for additive drawing: black all round, a white-hot core fading through warm light.
Picture SunGlow() {
    constexpr int kSize = 128;
    Picture picture(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float r = std::hypot(float(x) + 0.5f - kSize * 0.5f, float(y) + 0.5f - kSize * 0.5f) / (kSize * 0.5f);
            float core = 1.0f - SmoothStep(0.08f, 0.16f, r);
            float halo = std::exp(-r * 5.0f) * (1.0f - SmoothStep(0.75f, 1.0f, r));
            picture.At(x, y) = Add(Scale(Rgb8(255, 226, 170), halo), Rgb8(255, 252, 240), core);
        }
    }
    return picture;
}

// The moon: a pale disc with darker seas, a few craters and a darkening limb, transparent around it.
Picture Moon() {
    constexpr int kSize = 64;
    constexpr float kRadius = 28.0f;
    constexpr float kCentre = kSize * 0.5f;
    Noise noise(0x6d6f6f6eu);
    const Rgba surface = Rgb8(236, 234, 222);
    const Rgba sea = Rgb8(170, 172, 172);
    Picture picture(kSize, kSize, Rgba{surface.r, surface.g, surface.b, 0.0f});
    Picture disc(kSize, kSize, Rgba{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float dx = (float(x) + 0.5f - kCentre) / kRadius;
            float dy = (float(y) + 0.5f - kCentre) / kRadius;
            float n = noise.FractalGradient(dx * 0.9f, dy * 0.9f, 1, Octaves{4, 0.55f}, false);
            Rgba c = Mix(surface, sea, SmoothStep(0.0f, 0.3f, n));
            float limb = std::sqrt(std::fmax(0.0f, 1.0f - dx * dx - dy * dy));
            disc.At(x, y) = Scale(c, 0.72f + 0.28f * limb);
        }
    }
    for (int i = 0; i < 7; ++i) {
        float angle = HashUnit(0x63726174u, i, 0) * 2.0f * kPi;
        float distance = std::sqrt(HashUnit(0x63726174u, i, 1)) * kRadius * 0.75f;
        float radius = 1.5f + 2.5f * HashUnit(0x63726174u, i, 2);
        float cx = kCentre + std::cos(angle) * distance;
        float cy = kCentre + std::sin(angle) * distance;
        DrawDisc(disc, cx, cy, radius, Rgba{0.62f, 0.62f, 0.62f, 0.35f});
        DrawRing(disc, cx, cy, radius, 1.0f, Rgba{0.95f, 0.95f, 0.92f, 0.3f});
    }
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float coverage = Clamp01(kRadius + 0.5f - std::hypot(float(x) + 0.5f - kCentre, float(y) + 0.5f - kCentre));
            Rgba c = disc.At(x, y);
            picture.At(x, y) = Rgba{c.r, c.g, c.b, coverage};
        }
    }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    static const char* const s_faceNames[6] = {"right", "left", "top", "bottom", "front", "back"};
    for (const TimeOfDay& time : s_times) {
        Sky sky(time);
        std::string name = time.name;
        // The night's faces are finer, so that its stars are small round points rather than blocks.
        const int faceSize = time.night ? 512 : 256;
        for (int face = 0; face < 6; ++face) {
            out.Save("skybox/" + name + "_" + s_faceNames[face] + ".jpg",
                     EncodeJpeg(Face(sky, face, faceSize, Stars::With).ToImage(false)));
        }
        CubeFaces cube;
        for (int face = 0; face < 6; ++face) {
            cube[size_t(face)] = Face(sky, face, 64, Stars::Without).ToImage(false);
        }
        out.Save("envmap/" + name + "_env.dds", EncodeDdsCube(cube));
        out.Save("envmap/" + name + "_env.jpg", EncodeJpeg(FlatEnvironment(sky, time, FlatMapSize).ToImage(false)));
        // The time's picture in the environment settings: the sky ahead with the horizon.
        out.Save("skybox/" + name + ".jpg", EncodeJpeg(Face(sky, 4, 128, Stars::With).ToImage(false)));
    }
    out.Save("skybox/sun.bmp", EncodeBmp(SunGlow().ToImage(false)));
    out.Save("skybox/moon.tga", EncodeTga(Moon().ToImage(true)));
    return out.Finish();
}
