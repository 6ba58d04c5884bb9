// Ground materials of regions and paths, and the height images of height maps. A material repeats every
// 36 units of the garden (the texture's fixed repeat), so each texture is one 36-inch tile at about 14
// texels an inch: blades, needles, chips, stones, bricks and joints are painted at their real sizes, and
// every shape that crosses an edge comes back on the opposite one. Height images are grey, black at
// their borders, so that the ground they raise meets the ground around them.
#include "common/GroundTone.h"
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace Content;

namespace {

constexpr int kTile = 512;
// Texels per inch of a 36-inch tile.
constexpr float kInch = float(kTile) / 36.0f;
constexpr float kTwoPi = 6.28318531f;

float Hash01(uint32_t seed, int i, int salt) { return HashUnit(seed, i, salt); }

int Wrap(int v, int n) { return ((v % n) + n) % n; }

// A tapered stroke with a soft edge laid over the picture, wrapping at the edges: blades of grass and
// needles, and with no taper the capsules of chips.
void Stroke(Picture& picture, float x0, float y0, float angle, float length, float width, const Rgba& colour,
            float taper) {
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    const float half = width * 0.5f;
    const float reach = half + 1.0f;
    const int top = int(std::floor(std::fmin(y0, y0 + dy * length) - reach));
    const int bottom = int(std::ceil(std::fmax(y0, y0 + dy * length) + reach));
    for (int y = top; y <= bottom; ++y) {
        // The part of the stroke within reach of this row, and the columns it spans.
        const float cy = float(y) + 0.5f - y0;
        float t0 = 0.0f;
        float t1 = 1.0f;
        if (std::fabs(dy) > 1e-4f) {
            const float a = (cy - reach) / (dy * length);
            const float b = (cy + reach) / (dy * length);
            t0 = std::fmax(std::fmin(a, b), 0.0f);
            t1 = std::fmin(std::fmax(a, b), 1.0f);
            if (t0 > t1) {
                continue;
            }
        }
        const int left = int(std::floor(x0 + std::fmin(dx * length * t0, dx * length * t1) - reach));
        const int right = int(std::ceil(x0 + std::fmax(dx * length * t0, dx * length * t1) + reach));
        for (int x = left; x <= right; ++x) {
            const float px = float(x) + 0.5f - x0;
            const float t = std::clamp((px * dx + cy * dy) / length, 0.0f, 1.0f);
            const float ex = px - dx * length * t;
            const float ey = cy - dy * length * t;
            const float d = std::sqrt(ex * ex + ey * ey) - half * (1.0f - taper * t);
            const float coverage = Clamp01(0.5f - d);
            if (coverage <= 0.0f) {
                continue;
            }
            Rgba src = colour;
            src.a *= coverage;
            Rgba& dst = picture.At(Wrap(x, picture.Width()), Wrap(y, picture.Height()));
            dst = Over(src, dst);
        }
    }
}

// Blades of grass seen from above, each a tapered stroke in a shade between the two tones.
struct BladeLook {
    uint32_t seed;
    int count;
    float minLength; // inches
    float maxLength;
    float width; // texels
    Rgba dark;
    Rgba light;
    Rgba tip;       // the colour some blades take, toward their tips
    float tipShare; // the share of blades in the tip colour
    float sway;     // how far the blades lean from random directions toward one (0..1)
};

void Blades(Picture& picture, const BladeLook& look) {
    for (int i = 0; i < look.count; ++i) {
        const float x = Hash01(look.seed, i, 0) * kTile;
        const float y = Hash01(look.seed, i, 1) * kTile;
        const float random = Hash01(look.seed, i, 2) * kTwoPi;
        const float angle = random * (1.0f - look.sway) + look.sway * (0.6f + 0.5f * (Hash01(look.seed, i, 3) - 0.5f));
        const float length = (look.minLength + (look.maxLength - look.minLength) * Hash01(look.seed, i, 4)) * kInch;
        Rgba colour = Mix(look.dark, look.light, Hash01(look.seed, i, 5));
        if (Hash01(look.seed, i, 6) < look.tipShare) {
            colour = Mix(colour, look.tip, 0.4f + 0.5f * Hash01(look.seed, i, 7));
        }
        colour.a = 0.92f;
        Stroke(picture, x, y, angle, length, look.width * (0.8f + 0.4f * Hash01(look.seed, i, 8)), colour, 0.75f);
    }
}

// A lawn: soil and thatch under a dense cover of blades in two passes, the upper one lighter, then
// shaded in patches a few inches across, where the grass grows a little thicker or thinner, so that a
// lawn seen from a distance still shows its grain (and its lie on a slope) instead of one flat green.
// Six patches run across the tile, none of them large enough to mark out the repeat.
constexpr float LawnPatchShade = 0.16f;

Picture Lawn(uint32_t seed, const GroundLook& ground, BladeLook lower, BladeLook upper) {
    Picture picture = GroundTone(ground, kTile);
    lower.seed = seed;
    upper.seed = seed ^ 0x5bd1e995u;
    Blades(picture, lower);
    Blades(picture, upper);
    Noise noise(seed ^ 0x27d4eb2fu);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const float u = (float(x) + 0.5f) / float(kTile);
            const float v = (float(y) + 0.5f) / float(kTile);
            const float patch = noise.FractalGradient(u, v, 6, Octaves{3, 0.5f}, true);
            picture.At(x, y) = Scale(picture.At(x, y), 1.0f + LawnPatchShade * patch);
        }
    }
    return picture;
}

// Stones around the points of cellular noise: each cell a stone of its own tone, rounded by the
// distance to its point, shaded from the upper left, with joints of another colour between them.
struct StoneLook {
    uint32_t seed;
    int cells;     // stones across the tile
    float warp;    // how irregular the stones are
    float joint;   // the joint's half width, in cells
    float round;   // 0: stones fill their cells (angular), 1: round stones with wide gaps
    float relief;  // strength of the shading
    Rgba gap;      // the joints
    Rgba tones[3]; // the stones take a tone between these
    float grain;   // strength of the surface grain
};

Picture Stones(const StoneLook& look, const Picture* under) {
    Noise noise(look.seed);
    const int n = look.cells;
    return PaintTexels(kTile, kTile, [&](float u, float v) {
        const float warpX = look.warp * noise.FractalGradient(u, v, 6, Octaves{2, 0.5f}, true);
        const float warpY = look.warp * noise.FractalGradient(u + 0.37f, v + 0.71f, 6, Octaves{2, 0.5f}, true);
        CellSample cell = noise.Cells(u * float(n) + warpX, v * float(n) + warpY, Period{n, n});
        const float edge = cell.second - cell.nearest;
        float inside = SmoothStep(look.joint, look.joint + 0.06f, edge);
        if (look.round > 0.0f) {
            inside *= SmoothStep(0.75f - 0.3f * look.round + 0.05f, 0.75f - 0.3f * look.round - 0.05f, cell.nearest);
        }
        const uint32_t h = Hash32(cell.cell);
        const float pick = float(h >> 8) / 16777216.0f;
        Rgba stone = pick < 0.5f ? Mix(look.tones[0], look.tones[1], pick * 2.0f)
                                 : Mix(look.tones[1], look.tones[2], pick * 2.0f - 1.0f);
        const float relief = look.relief * (cell.dx + cell.dy) * 0.7071068f;
        const float grain = look.grain * noise.Value(u * 128.0f, v * 128.0f, Period{128, 128});
        stone = Scale(stone, 1.0f + relief + grain - 0.25f * look.relief * (1.0f - SmoothStep(0.0f, 0.25f, edge)));
        int x = std::min(int(u * kTile), kTile - 1);
        int y = std::min(int(v * kTile), kTile - 1);
        Rgba gap = under != nullptr ? under->At(x, y) : look.gap;
        return Mix(Scale(gap, 0.8f + 0.2f * SmoothStep(0.0f, look.joint + 0.05f, edge)), stone, inside);
    });
}

// Units laid in courses (bricks, pavers): each course of whole units, every other course shifted by a
// half, with joints between them and a slight bevel at their edges.
struct CourseLook {
    uint32_t seed;
    int across; // units along a course
    int courses;
    float joint; // joint width, in inches
    Rgba jointColour;
    Rgba tones[2];
    float bevel; // strength of the edge darkening
    float grain;
    bool stack; // courses in line instead of shifted
};

Picture Courses(const CourseLook& look) {
    Noise noise(look.seed);
    return PaintTexels(kTile, kTile, [&](float u, float v) {
        const float row = v * float(look.courses);
        const int course = int(row);
        const float shift = (!look.stack && (course & 1)) ? 0.5f : 0.0f;
        const float col = u * float(look.across) + shift;
        const int unit = int(std::floor(col));
        const float fx = col - float(unit);
        const float fy = row - float(course);
        const float unitW = 36.0f / float(look.across);
        const float unitH = 36.0f / float(look.courses);
        // Distance to the unit's nearest edge, in inches.
        const float edge = std::fmin(std::fmin(fx, 1.0f - fx) * unitW, std::fmin(fy, 1.0f - fy) * unitH);
        const float inside = SmoothStep(look.joint * 0.5f, look.joint * 0.5f + 0.15f, edge);
        const uint32_t h = Hash32(uint32_t(Wrap(unit, look.across)) * 7919u + uint32_t(course) * 104729u + look.seed);
        const float pick = float(h >> 8) / 16777216.0f;
        Rgba body = Mix(look.tones[0], look.tones[1], pick);
        const float grain = look.grain * noise.FractalValue(u, v, 96, Octaves{3, 0.5f}, true);
        const float mottle = 0.08f * noise.FractalGradient(u, v, 12, Octaves{3, 0.5f}, true);
        body = Scale(body, 1.0f + grain + mottle - look.bevel * (1.0f - SmoothStep(0.0f, 0.6f, edge)));
        const float sand = 0.1f * noise.Value(u * 256.0f, v * 256.0f, Period{256, 256});
        return Mix(Scale(look.jointColour, 1.0f + sand), body, inside);
    });
}

// Fine speckle over a ground tone: grains of sand, crumbs of soil, granite fines.
Picture Speckled(const GroundLook& ground, uint32_t seed, int count, float size, const Rgba& a, const Rgba& b) {
    Picture picture = GroundTone(ground, kTile);
    for (int i = 0; i < count; ++i) {
        const float x = Hash01(seed, i, 0) * kTile;
        const float y = Hash01(seed, i, 1) * kTile;
        Rgba colour = Mix(a, b, Hash01(seed, i, 2));
        colour.a = 0.7f;
        const float r = size * (0.5f + Hash01(seed, i, 3));
        Stroke(picture, x, y, Hash01(seed, i, 4) * kTwoPi, r * 0.6f, r, colour, 0.0f);
    }
    return picture;
}

// Chips of wood or bark: flat capsules in every direction, layer on layer over a dark ground.
struct ChipLook {
    uint32_t seed;
    int count;
    float minLength; // inches
    float maxLength;
    float minWidth; // inches
    float maxWidth;
    Rgba dark;
    Rgba light;
    float streaks; // the darker grain lines along a chip
};

void Chips(Picture& picture, const ChipLook& look) {
    for (int i = 0; i < look.count; ++i) {
        const float x = Hash01(look.seed, i, 0) * kTile;
        const float y = Hash01(look.seed, i, 1) * kTile;
        const float angle = Hash01(look.seed, i, 2) * kTwoPi;
        const float length = (look.minLength + (look.maxLength - look.minLength) * Hash01(look.seed, i, 3)) * kInch;
        const float width = (look.minWidth + (look.maxWidth - look.minWidth) * Hash01(look.seed, i, 4)) * kInch;
        Rgba colour = Mix(look.dark, look.light, Hash01(look.seed, i, 5));
        // Chips lower in the pile lie in shade.
        colour = Scale(colour, 0.7f + 0.3f * float(i) / float(look.count));
        Stroke(picture, x, y, angle, length, width, colour, 0.15f);
        if (look.streaks > 0.0f) {
            Rgba line = Scale(colour, 1.0f - look.streaks);
            line.a = 0.6f;
            const float offset = (Hash01(look.seed, i, 6) - 0.5f) * width * 0.5f;
            Stroke(picture, x - std::sin(angle) * offset, y + std::cos(angle) * offset, angle, length * 0.8f, 1.0f,
                   line, 0.0f);
        }
    }
}

// Moss: a dense cushion of tiny tufts, brighter where the cushions rise.
Picture Moss(uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(kTile, kTile, [&](float u, float v) {
        const float cushion = noise.FractalGradient(u, v, 9, Octaves{3, 0.55f}, true);
        const CellSample tuft = noise.Cells(u * 160.0f, v * 160.0f, Period{160, 160});
        const float tip = SmoothStep(0.5f, 0.0f, tuft.nearest);
        const float fine = noise.FractalValue(u, v, 64, Octaves{3, 0.5f}, true);
        Rgba c = Mix(Rgb8(46, 70, 26), Rgb8(92, 120, 40), Clamp01(0.5f + 0.9f * cushion));
        c = Mix(c, Rgb8(128, 150, 58), tip * 0.35f);
        return Scale(c, 0.85f + 0.25f * fine + 0.15f * cushion);
    });
}

// Clover: leaves of three round leaflets over short grass.
Picture Clover(uint32_t seed) {
    Picture picture =
        Lawn(seed, GroundLook{seed, Rgb8(60, 84, 34), Rgb8(80, 104, 42), Rgb8(96, 96, 52), 0.3f, 0.08f, 0.06f},
             BladeLook{0, 5000, 0.6f, 1.4f, 1.6f, Rgb8(58, 96, 34), Rgb8(86, 124, 46), Rgb8(120, 130, 60), 0.1f, 0.0f},
             BladeLook{0, 0, 1, 1, 1, Rgba{}, Rgba{}, Rgba{}, 0, 0});
    for (int i = 0; i < 2600; ++i) {
        const float x = Hash01(seed, i, 10) * kTile;
        const float y = Hash01(seed, i, 11) * kTile;
        const float turn = Hash01(seed, i, 12) * kTwoPi;
        const float leaflet = (0.22f + 0.1f * Hash01(seed, i, 13)) * kInch;
        Rgba colour = Mix(Rgb8(58, 104, 46), Rgb8(90, 138, 62), Hash01(seed, i, 14));
        for (int k = 0; k < 3; ++k) {
            const float a = turn + float(k) * kTwoPi / 3.0f;
            const float cx = x + std::cos(a) * leaflet * 0.9f;
            const float cy = y + std::sin(a) * leaflet * 0.9f;
            Rgba shade = Scale(colour, 0.9f + 0.2f * float(k) / 2.0f);
            Stroke(picture, cx, cy, a, 0.01f, leaflet * 2.0f, shade, 0.0f);
        }
    }
    return picture;
}

// Pine needles: long thin needles in rusty browns over dark soil.
Picture PineNeedles(uint32_t seed) {
    Picture picture =
        GroundTone(GroundLook{seed, Rgb8(58, 40, 26), Rgb8(86, 60, 38), Rgb8(70, 52, 34), 0.2f, 0.12f, 0.1f}, kTile);
    for (int i = 0; i < 7000; ++i) {
        const float x = Hash01(seed, i, 0) * kTile;
        const float y = Hash01(seed, i, 1) * kTile;
        const float length = (2.5f + 3.0f * Hash01(seed, i, 2)) * kInch;
        Rgba colour = Mix(Rgb8(120, 70, 34), Rgb8(176, 118, 62), Hash01(seed, i, 3));
        colour = Scale(colour, 0.65f + 0.35f * float(i) / 7000.0f);
        Stroke(picture, x, y, Hash01(seed, i, 4) * kTwoPi, length, 1.3f, colour, 0.3f);
    }
    return picture;
}

// A height image drawn by a function of the position from -1 to 1 across the image giving the share of
// the full height, faded to nothing toward the border. A height map lifts middle greys (a grey g stands
// for 1 - (1 - g)^2.4 of the height), so the greys are chosen to come out as the function's heights.
Platform::Image HeightImage(int size, const std::function<float(float x, float y)>& height) {
    Platform::Image image(size, size);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const float x = (float(i) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float y = (float(j) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float border = SmoothStep(1.0f, 0.75f, std::fmax(std::fabs(x), std::fabs(y)));
            const float share = Clamp01(height(x, y) * border);
            const float grey = 1.0f - std::pow(1.0f - share, 1.0f / 2.4f);
            const int level = int(std::lround(grey * 255.0f));
            image.At(i, j) = 0xFF000000u | uint32_t(level) * 0x010101u;
        }
    }
    return image;
}

// A dome that falls smoothly to nothing at the radius.
float Dome(float r, float radius) {
    const float t = Clamp01(1.0f - (r * r) / (radius * radius));
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    auto save = [&](const std::string& name, const Picture& picture) {
        out.Save("region/" + name + ".jpg", EncodeJpeg(picture.ToImage(false)));
    };

    // ---- Lawns ----
    const BladeLook none{0, 0, 1, 1, 1, Rgba{}, Rgba{}, Rgba{}, 0, 0};
    // The default region: a healthy lawn, mown to about two inches.
    save(
        "grass13",
        Lawn(0x67723133u,
             GroundLook{0x67723133u, Rgb8(52, 70, 30), Rgb8(70, 88, 36), Rgb8(84, 80, 44), 0.3f, 0.1f, 0.08f},
             BladeLook{0, 9000, 0.9f, 1.8f, 2.4f, Rgb8(44, 86, 28), Rgb8(70, 116, 40), Rgb8(118, 128, 58), 0.08f, 0.0f},
             BladeLook{0, 7000, 0.7f, 1.5f, 2.0f, Rgb8(70, 118, 42), Rgb8(98, 146, 56), Rgb8(142, 150, 70), 0.12f,
                       0.0f}));
    save(
        "lawn_fine",
        Lawn(0x66696e65u,
             GroundLook{0x66696e65u, Rgb8(40, 62, 28), Rgb8(56, 78, 32), Rgb8(60, 70, 34), 0.3f, 0.08f, 0.06f},
             BladeLook{0, 14000, 0.6f, 1.2f, 1.5f, Rgb8(40, 82, 32), Rgb8(66, 112, 44), Rgb8(96, 118, 52), 0.05f, 0.0f},
             BladeLook{0, 9000, 0.5f, 1.0f, 1.3f, Rgb8(62, 108, 44), Rgb8(90, 140, 58), Rgb8(118, 138, 64), 0.05f,
                       0.0f}));
    save("lawn_rye",
         Lawn(0x72796567u,
              GroundLook{0x72796567u, Rgb8(50, 72, 30), Rgb8(66, 90, 38), Rgb8(72, 84, 40), 0.3f, 0.1f, 0.07f},
              BladeLook{0, 8000, 1.0f, 2.0f, 2.8f, Rgb8(48, 94, 34), Rgb8(72, 124, 46), Rgb8(120, 136, 60), 0.06f,
                        0.35f},
              BladeLook{0, 6000, 0.8f, 1.6f, 2.4f, Rgb8(72, 126, 48), Rgb8(100, 152, 60), Rgb8(140, 154, 72), 0.08f,
                        0.35f}));
    save(
        "lawn_meadow",
        Lawn(0x6d656164u,
             GroundLook{0x6d656164u, Rgb8(70, 76, 38), Rgb8(96, 100, 50), Rgb8(120, 110, 60), 0.2f, 0.1f, 0.08f},
             BladeLook{0, 7000, 1.6f, 3.2f, 2.6f, Rgb8(60, 92, 36), Rgb8(96, 126, 50), Rgb8(170, 160, 84), 0.25f, 0.2f},
             BladeLook{0, 5000, 1.4f, 3.0f, 2.2f, Rgb8(88, 124, 48), Rgb8(124, 150, 62), Rgb8(190, 176, 96), 0.3f,
                       0.2f}));
    save("lawn_dry",
         Lawn(0x64727967u,
              GroundLook{0x64727967u, Rgb8(104, 90, 56), Rgb8(130, 116, 72), Rgb8(110, 96, 60), 0.3f, 0.1f, 0.08f},
              BladeLook{0, 8000, 0.9f, 1.8f, 2.4f, Rgb8(112, 112, 58), Rgb8(150, 140, 78), Rgb8(184, 166, 104), 0.4f,
                        0.0f},
              BladeLook{0, 6000, 0.8f, 1.6f, 2.0f, Rgb8(134, 128, 70), Rgb8(172, 158, 92), Rgb8(196, 180, 118), 0.4f,
                        0.0f}));
    save("lawn_shade",
         Lawn(0x73686164u,
              GroundLook{0x73686164u, Rgb8(60, 50, 36), Rgb8(78, 66, 46), Rgb8(64, 62, 40), 0.2f, 0.1f, 0.1f},
              BladeLook{0, 6000, 0.9f, 2.0f, 2.2f, Rgb8(34, 70, 36), Rgb8(52, 94, 48), Rgb8(80, 100, 56), 0.05f, 0.0f},
              none));

    // ---- Planted cover ----
    save("moss", Moss(0x6d6f7373u));
    save("clover", Clover(0x636c6f76u));
    save("pine_needles", PineNeedles(0x70696e65u));

    // ---- Mulches ----
    {
        Picture bark = GroundTone(
            GroundLook{0x6261726bu, Rgb8(34, 22, 14), Rgb8(50, 34, 22), Rgb8(42, 28, 18), 0.2f, 0.1f, 0.1f}, kTile);
        Chips(bark, ChipLook{0x6261726bu, 2600, 1.0f, 2.6f, 0.5f, 1.2f, Rgb8(58, 36, 22), Rgb8(104, 68, 42), 0.35f});
        save("bark_mulch", bark);
        Picture cedar = GroundTone(
            GroundLook{0x63656472u, Rgb8(60, 30, 20), Rgb8(80, 42, 28), Rgb8(70, 36, 24), 0.2f, 0.1f, 0.1f}, kTile);
        Chips(cedar, ChipLook{0x63656472u, 4200, 0.8f, 2.4f, 0.2f, 0.5f, Rgb8(110, 52, 32), Rgb8(156, 84, 52), 0.2f});
        save("cedar_mulch", cedar);
        Picture chips = GroundTone(
            GroundLook{0x63686970u, Rgb8(70, 52, 34), Rgb8(92, 70, 46), Rgb8(80, 60, 40), 0.2f, 0.1f, 0.1f}, kTile);
        Chips(chips,
              ChipLook{0x63686970u, 3000, 0.8f, 1.8f, 0.4f, 0.9f, Rgb8(150, 116, 74), Rgb8(200, 168, 118), 0.15f});
        save("wood_chips", chips);
    }

    // ---- Loose ground ----
    save("sand", Speckled(GroundLook{0x73616e64u, Rgb8(196, 176, 134), Rgb8(218, 200, 160), Rgb8(204, 184, 146), 0.3f,
                                     0.05f, 0.08f},
                          0x7361u, 9000, 1.2f, Rgb8(150, 130, 100), Rgb8(240, 228, 200)));
    save("soil",
         Speckled(GroundLook{0x736f696cu, Rgb8(70, 50, 34), Rgb8(96, 70, 48), Rgb8(62, 46, 32), 0.2f, 0.12f, 0.12f},
                  0x736fu, 9000, 3.0f, Rgb8(44, 30, 20), Rgb8(124, 96, 68)));
    save("decomposed_granite", Speckled(GroundLook{0x64676772u, Rgb8(164, 132, 96), Rgb8(190, 158, 116),
                                                   Rgb8(176, 140, 100), 0.3f, 0.06f, 0.1f},
                                        0x6467u, 14000, 1.6f, Rgb8(110, 90, 70), Rgb8(224, 210, 190)));

    // ---- Gravels ----
    {
        Picture soil = GroundTone(
            GroundLook{0x67726f75u, Rgb8(70, 60, 48), Rgb8(90, 78, 62), Rgb8(80, 70, 56), 0.3f, 0.1f, 0.1f}, kTile);
        // Pea gravel: rounded stones of about 3/8 inch in warm tones.
        save("gravel_pea", Stones(StoneLook{0x70656167u,
                                            96,
                                            0.05f,
                                            0.02f,
                                            0.6f,
                                            0.45f,
                                            Rgb8(80, 70, 56),
                                            {Rgb8(150, 128, 100), Rgb8(192, 170, 138), Rgb8(128, 112, 96)},
                                            0.05f},
                                  &soil));
        // Crushed gravel: angular grey stones of about 3/4 inch packed tight.
        save("gravel_crushed", Stones(StoneLook{0x63727368u,
                                                48,
                                                0.25f,
                                                0.03f,
                                                0.0f,
                                                0.35f,
                                                Rgb8(70, 70, 68),
                                                {Rgb8(120, 120, 118), Rgb8(156, 154, 150), Rgb8(104, 106, 108)},
                                                0.12f},
                                      nullptr));
        // River rock: smooth rounded stones of one and a half inches in greys and browns.
        save("gravel_river", Stones(StoneLook{0x72697672u,
                                              24,
                                              0.1f,
                                              0.02f,
                                              0.5f,
                                              0.5f,
                                              Rgb8(70, 64, 56),
                                              {Rgb8(112, 104, 96), Rgb8(150, 138, 120), Rgb8(96, 100, 104)},
                                              0.06f},
                                    &soil));
        // Cobbles: rounded setts of about four and a half inches in sand joints.
        save("cobbles", Stones(StoneLook{0x636f6262u,
                                         8,
                                         0.12f,
                                         0.05f,
                                         0.15f,
                                         0.4f,
                                         Rgb8(128, 116, 96),
                                         {Rgb8(104, 100, 96), Rgb8(136, 128, 116), Rgb8(116, 106, 96)},
                                         0.12f},
                               nullptr));
        // Flagstone: irregular slabs of about nine inches with mortar joints, in close tones so that no
        // one slab stands out to show the repeat.
        save("flagstone", Stones(StoneLook{0x666c6167u,
                                           4,
                                           0.35f,
                                           0.018f,
                                           0.0f,
                                           0.1f,
                                           Rgb8(122, 118, 110),
                                           {Rgb8(142, 134, 122), Rgb8(136, 128, 120), Rgb8(147, 139, 126)},
                                           0.2f},
                                 nullptr));
    }

    // ---- Pavers ----
    // Brick pavers of 9 x 4 1/2 inches in running bond with sand joints.
    save("brick_pavers", Courses(CourseLook{0x6272636bu,
                                            4,
                                            8,
                                            0.35f,
                                            Rgb8(150, 136, 112),
                                            {Rgb8(140, 62, 46), Rgb8(172, 88, 62)},
                                            0.3f,
                                            0.12f,
                                            false}));
    // The patio of paths, pond liners and streams: concrete pavers a foot square, in line.
    // The pavers are of one tone, each with a grain of its own: nine of them repeat in every tile, and
    // lighter and darker ones would lay the repeat out as a checker across the patio.
    save("patio3", Courses(CourseLook{0x70617469u,
                                      3,
                                      3,
                                      0.4f,
                                      Rgb8(120, 114, 104),
                                      {Rgb8(184, 177, 164), Rgb8(191, 184, 170)},
                                      0.22f,
                                      0.12f,
                                      true}));
    // Slate pavers of 18 x 12 inches in running bond.
    save("slate_pavers",
         Courses(CourseLook{
             0x736c6174u, 2, 3, 0.4f, Rgb8(84, 82, 78), {Rgb8(84, 92, 98), Rgb8(110, 108, 100)}, 0.2f, 0.16f, false}));

    // ---- Height images ----
    auto height = [&](const std::string& name, const std::function<float(float, float)>& f) {
        out.Save("heightmap/" + name + ".tga", EncodeGreyTga(HeightImage(256, f)));
    };
    // The default: a soft mound.
    height("sample1", [](float x, float y) { return Dome(std::hypot(x, y), 0.85f); });
    // A ridge along the diagonal, falling off to either side and toward its ends.
    height("ridge", [](float x, float y) {
        const float across = (x - y) * 0.7071068f;
        const float along = (x + y) * 0.7071068f;
        return Dome(std::fabs(across), 0.45f) * Dome(std::fabs(along), 1.25f);
    });
    // Terraces: a mound in three level steps with smooth risers.
    height("terraces", [](float x, float y) {
        const float h = Dome(std::hypot(x, y), 0.9f) * 3.0f;
        const float step = std::floor(h);
        return (step + SmoothStep(0.75f, 1.0f, h - step)) / 3.0f;
    });
    // Rolling ground of gentle hills and hollows.
    {
        Noise noise(0x726f6c6cu);
        height("rolling", [&](float x, float y) {
            return Clamp01(
                0.5f + 1.1f * noise.FractalGradient((x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, 3, Octaves{4, 0.5f}, true));
        });
    }
    // A ring, a berm around a hollow such as a pond.
    height("ring", [](float x, float y) { return Dome(std::fabs(std::hypot(x, y) - 0.55f), 0.28f); });
    return out.Finish();
}
