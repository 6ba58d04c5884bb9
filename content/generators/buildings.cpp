// The houses' materials and parts, in six styles that go together: a clapboard cottage under asphalt
// shingles, brick under slate, stucco under clay tile, cedar shingle under cedar shakes, board-and-batten
// under standing-seam metal, and stone under heavy stone slates. Each style has a roof and a wall texture,
// a door and a window; three house lights and the walls' and trim's detail textures go with all of them.
//
// Roof faces map 0.02 per inch (one tile is 50 inches) with u along the eave and v down the slope, from the
// ridge side towards the eave; the courses run along u and the shadow under each course's lower edge falls
// on the course below it. Walls map 1/48 per inch with u along the wall and v up it, from the floor: the wall
// painters paint top row first as seen on the wall, and the picture is turned upside down to match.
//
// Doors and windows face -Z with their origin at the bottom centre on the wall plane and every part in
// front of it (z at most -0.2). Their 32-bit TGA pictures code texels by alpha: trim (frames, casings,
// sashes) at 0xC0, glass at 0x60 (dark blue-grey), opaque paint, wood and stone at 0xFF. The house tints
// the trim in its own colour; dark opaque backing behind every pane lets the glass read as glass whether
// it blends or is drawn opaque.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "core/App.h"
#include "modelkit/Kit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

constexpr int TileSize = 512;
constexpr float Pi = 3.1415927f;

float Frac(float x) { return x - std::floor(x); }

// ---- Courses of roofs and walls ----

// Where a texel lies in a pattern of courses along u: the course number, the position down the course
// (0 at its top, 1 at its lower edge) and the unit number along it with the distance (in tile shares) to
// the nearest joint between units. Units have random lengths (1 +- spread of the mean) when spread is
// above 0; every other course shifts by half a unit otherwise.
struct CourseTexel {
    int course = 0;
    float down = 0;
    int unit = 0;
    float joint = 1;
};

class CoursePattern {
public:
    CoursePattern(int courseCount, int unitCount, float spread, uint32_t seed)
        : courses(courseCount), units(unitCount) {
        if (spread <= 0) {
            return;
        }
        // Random widths: each course's joints, from hashed lengths summed round the tile.
        joints.resize(size_t(courses));
        for (int c = 0; c < courses; ++c) {
            std::vector<float> lengths;
            float sum = 0;
            for (int k = 0; k < units; ++k) {
                lengths.push_back(1.0f - spread + 2.0f * spread * HashUnit(seed, c, k));
                sum += lengths.back();
            }
            const float shift = HashUnit(seed + 5u, c);
            float at = 0;
            for (float length : lengths) {
                joints[size_t(c)].push_back(Frac(shift + at / sum));
                at += length;
            }
            std::sort(joints[size_t(c)].begin(), joints[size_t(c)].end());
        }
    }

    CourseTexel Locate(float u, float v) const {
        CourseTexel t;
        const float row = v * float(courses);
        t.course = std::min(courses - 1, int(row));
        t.down = row - float(t.course);
        if (joints.empty()) {
            const float shifted = u * float(units) + 0.5f * float(t.course % 2);
            t.unit = int(std::floor(shifted)) % units;
            const float f = Frac(shifted);
            t.joint = std::min(f, 1.0f - f) / float(units);
            return t;
        }
        int count = 0;
        for (float j : joints[size_t(t.course)]) {
            count += j <= u ? 1 : 0;
            const float d = std::fabs(u - j);
            t.joint = std::min({t.joint, d, 1.0f - d});
        }
        t.unit = count == 0 ? units - 1 : count - 1;
        return t;
    }

private:
    int courses;
    int units;
    std::vector<std::vector<float>> joints;
};

// The shading of lapped units: the shadow that the course above casts across the top of this one, and
// the thick lower edge catching the light.
float LapShade(float down, float shadowShare) {
    const float shadow = 0.55f + 0.45f * SmoothStep(0.0f, shadowShare, down);
    const float butt = 1.0f + 0.08f * SmoothStep(0.75f, 0.97f, down) - 0.25f * SmoothStep(0.97f, 1.0f, down);
    return shadow * butt;
}

struct CourseLook {
    Rgba dark;
    Rgba light;
    int courses = 10;
    int units = 4;
    float spread = 0; // random unit widths (0: even, every other course shifted)
    float gap = 1.5f; // texels of joint between units
    float shadowShare = 0.3f;
    float granules = 0; // fine speckle of asphalt granules
    float grain = 0;    // wood grain running down the unit
    float toneSpread = 0.6f;
    float barrel = 0; // rounded tiles: how much the curve darkens their flanks
};

Picture Courses(const CourseLook& look, uint32_t seed) {
    Noise noise(seed);
    const CoursePattern pattern(look.courses, look.units, look.spread, seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const CourseTexel t = pattern.Locate(u, v);
        const float fine = noise.FractalValue(u, v, 96, Octaves{2, 0.6f}, true);
        const float broad = noise.FractalGradient(u, v, 6, Octaves{3, 0.5f}, true);
        const float tone = HashUnit(seed, t.course, t.unit);
        float k = Clamp01(0.5f + look.toneSpread * (tone - 0.5f) + 0.25f * broad);
        Rgba colour = Mix(look.dark, look.light, k);
        if (look.grain > 0) {
            const float streak = noise.FractalValue(Frac(u * 6.0f), v, 40, Octaves{3, 0.6f}, true);
            colour = Scale(colour, 1.0f + look.grain * 0.3f * streak);
        }
        if (look.granules > 0) {
            const float g = noise.FractalValue(u, v, 192, Octaves{1, 0.5f}, true);
            colour = Scale(colour, 1.0f + look.granules * 0.3f * g);
        }
        float shade = LapShade(t.down, look.shadowShare) * (0.94f + 0.08f * fine);
        if (look.barrel > 0) {
            // Across a rounded tile: lit on its crown, darker down its flanks.
            const float across = Frac(u * float(look.units) + 0.5f * float(t.course % 2));
            shade *= 1.0f - look.barrel * std::pow(std::fabs(std::cos(across * Pi)), 2.0f);
        }
        const float jointTexels = t.joint * TileSize;
        if (jointTexels < look.gap && t.down > 0.02f) {
            shade *= 0.35f + 0.3f * SmoothStep(0, look.gap, jointTexels);
        }
        return Scale(colour, shade);
    });
}

// Standing seams: flat pans running down the slope with raised seams along v, one side lit.
Picture MetalRoof(const Rgba& paint, int pans, uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const float across = Frac(u * float(pans));
        const float texels = across * float(TileSize) / float(pans);
        const float width = float(TileSize) / float(pans);
        const float fine = noise.FractalValue(u, v, 64, Octaves{2, 0.5f}, true);
        float shade = 0.92f + 0.04f * fine + 0.05f * std::sin(across * Pi);
        if (texels < 3.0f) {
            shade = 1.18f; // the seam's lit flank
        } else if (texels < 6.0f) {
            shade = 0.62f; // its shadow on the pan
        } else if (texels > width - 2.0f) {
            shade = 0.8f;
        }
        return Scale(paint, shade);
    });
}

// Painted lap siding: boards along u, each lower edge thick and lit, a shadow line under it.
Picture Clapboard(const Rgba& paint, int boards, uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const float down = Frac(v * float(boards));
        const float grain = noise.FractalValue(Frac(u * 3.0f), v, 48, Octaves{3, 0.6f}, true);
        float shade = 0.8f + 0.16f * SmoothStep(0.0f, 0.85f, down) + 0.03f * grain;
        if (down < 0.06f) {
            shade = 0.5f + 2.5f * down; // the shadow under the board above
        }
        return Scale(paint, shade);
    });
}

// Brick in running bond with recessed mortar.
Picture Brick(const Rgba& dark, const Rgba& light, const Rgba& mortar, uint32_t seed) {
    Noise noise(seed);
    constexpr int Courses = 18; // 2 2/3 inches each
    constexpr int Bricks = 6;   // 8 inches each
    const CoursePattern pattern(Courses, Bricks, 0, seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const CourseTexel t = pattern.Locate(u, v);
        const float fine = noise.FractalValue(u, v, 128, Octaves{2, 0.6f}, true);
        const float courseTexels = std::min(t.down, 1.0f - t.down) * float(TileSize) / float(Courses);
        const float d = std::min(courseTexels, t.joint * float(TileSize));
        if (d < 2.2f) {
            // Mortar, in shadow just under each brick.
            return Scale(mortar, (t.down < 0.5f ? 0.7f : 0.95f) + 0.1f * fine);
        }
        const float tone = HashUnit(seed, t.course, t.unit);
        const float broad = noise.FractalGradient(u, v, 12, Octaves{3, 0.5f}, true);
        Rgba colour = Mix(dark, light, Clamp01(0.2f + 0.7f * tone + 0.25f * broad + 0.1f * fine));
        return Scale(colour, 0.85f + 0.15f * SmoothStep(2.2f, 5.0f, d));
    });
}

// Stucco: a trowelled render of gentle swirls and fine sand.
Picture Stucco(const Rgba& base, uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const float swirl = noise.FractalGradient(u, v, 5, Octaves{4, 0.55f}, true);
        const float sand = noise.FractalValue(u, v, 160, Octaves{2, 0.5f}, true);
        const float trowel = std::fabs(noise.FractalGradient(u, v, 14, Octaves{2, 0.5f}, true));
        return Scale(base, 0.93f + 0.06f * swirl + 0.05f * sand + 0.05f * SmoothStep(0.3f, 0.6f, trowel));
    });
}

// Vertical boards with battens over their joints.
Picture BoardAndBatten(const Rgba& paint, int battens, uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const float across = Frac(u * float(battens));
        const float texels = across * float(TileSize) / float(battens);
        const float grain = noise.FractalValue(u, Frac(v * 3.0f), 48, Octaves{3, 0.6f}, true);
        float shade = 0.9f + 0.03f * grain;
        constexpr float Batten = 27.0f; // 2.5 inches
        if (texels < Batten) {
            shade = 1.02f + 0.03f * grain - 0.1f * SmoothStep(Batten - 5.0f, Batten, texels);
        } else if (texels < Batten + 6.0f) {
            shade = 0.66f + 0.2f * SmoothStep(Batten, Batten + 6.0f, texels); // the batten's shadow
        }
        return Scale(paint, shade);
    });
}

// Coursed stone: courses of three heights, stones of random length, deep joints.
Picture CoursedStone(const Rgba& dark, const Rgba& light, const Rgba& mortar, uint32_t seed) {
    Noise noise(seed);
    const CoursePattern pattern(6, 5, 0.45f, seed);
    return PaintTexels(TileSize, TileSize, [&](float u, float v) {
        const CourseTexel t = pattern.Locate(u, v);
        const float fine = noise.FractalValue(u, v, 96, Octaves{3, 0.6f}, true);
        const float courseTexels = std::min(t.down, 1.0f - t.down) * float(TileSize) / 6.0f;
        const float jointTexels = t.joint * float(TileSize);
        const float d = std::min(courseTexels, jointTexels);
        if (d < 4.0f) {
            // Deep joints, darkest under each stone's lower edge.
            const bool underStone = courseTexels < jointTexels && t.down < 0.5f;
            return Scale(mortar, (underStone ? 0.5f : 0.68f) + 0.1f * fine);
        }
        const float tone = HashUnit(seed, t.course, t.unit + 31);
        const float broad = noise.FractalGradient(u, v, 10, Octaves{4, 0.55f}, true);
        Rgba colour = Mix(dark, light, Clamp01(0.15f + 0.7f * tone + 0.35f * broad + 0.12f * fine));
        // Rough faces, darker towards their joints.
        return Scale(colour, 0.72f + 0.28f * SmoothStep(4.0f, 12.0f, d));
    });
}

// A detail texture of mid grey: fine grain for the walls, faint brushed grain along u for the trim.
Picture Detail(bool brushed, uint32_t seed) {
    Noise noise(seed);
    Picture picture = PaintTexels(256, 256, [&](float u, float v) {
        const float value = brushed ? noise.FractalValue(Frac(u * 2.0f), v, 64, Octaves{3, 0.6f}, true)
                                    : noise.FractalValue(u, v, 32, Octaves{4, 0.55f}, true);
        const float g = 0.5f + (brushed ? 0.06f : 0.1f) * value;
        return Rgba{g, g, g, 1};
    });
    SetMeanLevel(picture, 128.0f / 255.0f);
    return picture;
}

// A wall picture as the wall maps it: its first row at the floor.
Picture UpTheWall(const Picture& painted) {
    Picture turned(painted.Width(), painted.Height());
    for (int y = 0; y < painted.Height(); ++y) {
        for (int x = 0; x < painted.Width(); ++x) {
            turned.At(x, y) = painted.At(x, painted.Height() - 1 - y);
        }
    }
    return turned;
}

// ---- Doors and windows ----

// Texel codes of the door and window pictures.
constexpr float TrimAlpha = float(0xC0) / 255.0f;
constexpr float GlassAlpha = float(0x60) / 255.0f;
const Rgba GlassTint = Rgb8(46, 56, 66);
const Rgba Backing = Rgb8(18, 20, 24);

// A front of an opening: what each point of it is, in inches from its bottom centre.
struct Front {
    float width = 0;  // overall, casing included
    float height = 0; // overall, casing and sill included
};

// A rectangle of a front in inches.
struct Box2 {
    float x0, y0, x1, y1;
    bool Has(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct OpeningLook {
    float width = 36; // the opening (the door or the sash)
    float height = 80;
    float casing = 4; // trim round it
    float sill = 0;   // a window's sill below the casing
    int lightsX = 0;  // panes across, in the glazed part (0: no glass)
    int lightsY = 0;
    float glassFrom = 0; // the glazed part, as shares of the opening's height from its bottom
    float glassTo = 0;
    bool twoSashes = false; // a window of an upper and a lower sash, the upper one's panes above
    int upperX = 0;
    int upperY = 0;
    int panelsX = 0; // raised panels of a door (0: a plank or slab door)
    int panelsY = 0;
    int planks = 0;         // vertical planks of a plank door
    Rgba paint{0, 0, 0, 0}; // a door's own colour (opaque); none for a window
    bool lintel = false;    // a stone lintel and sill instead of a wooden head
    Rgba stone{};
};

Front FrontOf(const OpeningLook& look) {
    return Front{look.width + 2 * look.casing, look.height + look.casing + (look.sill > 0 ? look.sill : 0)};
}

// The bottom of the opening above the front's bottom edge.
float OpeningBottom(const OpeningLook& look) { return look.sill > 0 ? look.sill : 0; }

Box2 OpeningBox(const OpeningLook& look) {
    const float bottom = OpeningBottom(look);
    return Box2{-look.width / 2, bottom, look.width / 2, bottom + look.height};
}

// The colour of a grid of panes with muntins between them, inside the box; trim where there is no glass.
Rgba Panes(const Box2& box, int across, int up, float x, float y, float muntin, const Noise& noise) {
    const float fx = (x - box.x0) / (box.x1 - box.x0) * float(across);
    const float fy = (y - box.y0) / (box.y1 - box.y0) * float(up);
    const float w = (box.x1 - box.x0) / float(across);
    const float h = (box.y1 - box.y0) / float(up);
    const float dx = std::min(Frac(fx), 1.0f - Frac(fx)) * w;
    const float dy = std::min(Frac(fy), 1.0f - Frac(fy)) * h;
    const float edgeX = std::min(x - box.x0, box.x1 - x);
    const float edgeY = std::min(y - box.y0, box.y1 - y);
    const float half = muntin * 0.5f;
    if (std::min(dx, dy) < half || std::min(edgeX, edgeY) < muntin) {
        return Rgba{0.9f, 0.9f, 0.9f, TrimAlpha};
    }
    // A faint sky reflection, brighter towards each pane's top.
    const float sky = 0.08f * (Frac(fy)) + 0.04f * noise.Value(x * 0.05f, y * 0.05f);
    Rgba glass = Scale(GlassTint, 1.0f + sky);
    glass.a = GlassAlpha;
    return glass;
}

Rgba FrontTexel(const OpeningLook& look, float x, float y, const Noise& noise) {
    const Box2 opening = OpeningBox(look);
    const float grain = noise.FractalValue(x * 0.02f, y * 0.3f, 4, Octaves{3, 0.6f}, false);
    const Rgba trim{0.9f + 0.03f * grain, 0.9f + 0.03f * grain, 0.9f + 0.03f * grain, TrimAlpha};
    if (!opening.Has(x, y)) {
        if (look.lintel && (y >= opening.y1 || y < opening.y0)) {
            Rgba s =
                Scale(look.stone, 0.9f + 0.1f * noise.FractalValue(x * 0.1f, y * 0.1f, 4, Octaves{3, 0.6f}, false));
            s.a = 1;
            return s;
        }
        // The casing, with a bead near its inner edge.
        const float inner = std::min(std::fabs(x - opening.x0), std::fabs(x - opening.x1));
        const float bead = y >= opening.y0 && y < opening.y1 && inner < 0.6f ? 0.8f : 1.0f;
        return Scale(trim, bead);
    }
    // Inside the opening.
    if (look.twoSashes) {
        const float meet = opening.y0 + 0.5f * (opening.y1 - opening.y0);
        const Box2 lower{opening.x0, opening.y0, opening.x1, meet};
        const Box2 upper{opening.x0, meet, opening.x1, opening.y1};
        return lower.Has(x, y) ? Panes(lower, look.lightsX, look.lightsY, x, y, 1.0f, noise)
                               : Panes(upper, look.upperX, look.upperY, x, y, 1.0f, noise);
    }
    const float share = (y - opening.y0) / (opening.y1 - opening.y0);
    if (look.lightsX > 0 && share >= look.glassFrom && share < look.glassTo) {
        const float inset = look.paint.a > 0 ? 3.0f : 0.0f; // a door's stile round its glass
        const Box2 glazed{opening.x0 + inset, opening.y0 + look.glassFrom * look.height, opening.x1 - inset,
                          opening.y0 + look.glassTo * look.height};
        if (glazed.Has(x, y)) {
            return Panes(glazed, look.lightsX, look.lightsY, x, y, 1.2f, noise);
        }
    }
    if (look.paint.a <= 0) {
        return trim; // a window's frame
    }
    // A door leaf: planks, raised panels or a plain slab in its paint.
    float shade = 0.95f + 0.04f * grain;
    if (look.planks > 0) {
        const float f = Frac((x - opening.x0) / look.width * float(look.planks));
        shade *= f < 0.04f ? 0.6f : 1.0f;
    }
    if (look.panelsX > 0) {
        const float stile = 5.0f;
        const float px = (x - opening.x0 - stile) / (look.width - 2 * stile) * float(look.panelsX);
        const float py = (y - opening.y0 - stile) / (look.height - 2 * stile) * float(look.panelsY);
        if (px >= 0 && px < float(look.panelsX) && py >= 0 && py < float(look.panelsY)) {
            const float cellW = (look.width - 2 * stile) / float(look.panelsX);
            const float cellH = (look.height - 2 * stile) / float(look.panelsY);
            const float ex = std::min(Frac(px), 1.0f - Frac(px)) * cellW;
            const float ey = std::min(Frac(py), 1.0f - Frac(py)) * cellH;
            const float e = std::min(ex, ey);
            if (e < 1.0f) {
                shade *= 0.72f; // the rail's shadow round the panel
            } else if (e < 2.2f) {
                shade *= Frac(py) < 0.5f || Frac(px) > 0.5f ? 0.88f : 1.08f; // the bevel
            }
        }
    }
    Rgba leaf = Scale(look.paint, shade);
    leaf.a = 1;
    return leaf;
}

Picture FrontPicture(const OpeningLook& look, uint32_t seed) {
    Noise noise(seed);
    const Front front = FrontOf(look);
    return PaintTexels(256, 512, [&](float u, float v) {
        return FrontTexel(look, (u - 0.5f) * front.width, (1.0f - v) * front.height, noise);
    });
}

// A quad of the front at depth z (negative, in front of the wall), mapped from the front's picture.
void FrontQuad(Part& part, const Front& front, const Box2& box, float z) {
    const Vec3 n(0, 0, -1);
    auto uv = [&](float x, float y) { return Vec2(x / front.width + 0.5f, 1.0f - y / front.height); };
    const Vec2 a = uv(box.x0, box.y0);
    const Vec2 c = uv(box.x1, box.y1);
    const uint16_t i0 = part.Vertex(Vec3(box.x0, box.y0, z), n, a.x, a.y);
    const uint16_t i1 = part.Vertex(Vec3(box.x1, box.y0, z), n, c.x, a.y);
    const uint16_t i2 = part.Vertex(Vec3(box.x1, box.y1, z), n, c.x, c.y);
    const uint16_t i3 = part.Vertex(Vec3(box.x0, box.y1, z), n, a.x, c.y);
    part.Quad(i0, i1, i2, i3);
}

// A raised block of the front (a casing leg, a head, a sill): its front mapped from the picture, its sides
// in one texel of the picture at the given point of it.
void RaisedBlock(Part& part, const Front& front, const Box2& box, float z0, float z1, float sideX, float sideY) {
    FrontQuad(part, front, box, z1);
    const float u = sideX / front.width + 0.5f;
    const float v = 1.0f - sideY / front.height;
    auto side = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
        part.Quad(part.Vertex(a, n, u, v), part.Vertex(b, n, u, v), part.Vertex(c, n, u, v), part.Vertex(d, n, u, v));
    };
    side(Vec3(box.x0, box.y1, z0), Vec3(box.x1, box.y1, z0), Vec3(box.x1, box.y1, z1), Vec3(box.x0, box.y1, z1),
         Vec3(0, 1, 0));
    side(Vec3(box.x0, box.y0, z0), Vec3(box.x1, box.y0, z0), Vec3(box.x1, box.y0, z1), Vec3(box.x0, box.y0, z1),
         Vec3(0, -1, 0));
    side(Vec3(box.x0, box.y0, z0), Vec3(box.x0, box.y1, z0), Vec3(box.x0, box.y1, z1), Vec3(box.x0, box.y0, z1),
         Vec3(-1, 0, 0));
    side(Vec3(box.x1, box.y0, z0), Vec3(box.x1, box.y1, z0), Vec3(box.x1, box.y1, z1), Vec3(box.x1, box.y0, z1),
         Vec3(1, 0, 0));
}

// The model of a door or window: the dark backing inside the opening nearest the wall, the leaf or sash
// (with its glass) a little in front of it, and the casing, head and sill standing out further.
std::vector<uint8_t> OpeningModel(const std::string& modelPath, const std::string& texturePath,
                                  const OpeningLook& look) {
    const Front front = FrontOf(look);
    const Box2 opening = OpeningBox(look);
    const Material picture = Kit::Textured(texturePath);

    Part backing;
    {
        const Vec3 n(0, 0, -1);
        backing.Quad(backing.Vertex(Vec3(opening.x0, opening.y0, -0.25f), n, 0, 0),
                     backing.Vertex(Vec3(opening.x1, opening.y0, -0.25f), n, 0, 0),
                     backing.Vertex(Vec3(opening.x1, opening.y1, -0.25f), n, 0, 0),
                     backing.Vertex(Vec3(opening.x0, opening.y1, -0.25f), n, 0, 0));
    }
    Part leaf;
    FrontQuad(leaf, front, opening, -0.9f);

    Part frame;
    const float casingDepth = -1.6f;
    const float sideY = opening.y0 + 0.5f * look.height;
    const float sideX = opening.x0 - 0.5f * look.casing;
    // The two legs, the head across the top and, for windows, the sill.
    const Box2 left{-front.width / 2, opening.y0, opening.x0, opening.y1};
    const Box2 right{opening.x1, opening.y0, front.width / 2, opening.y1};
    const Box2 head{-front.width / 2, opening.y1, front.width / 2, front.height};
    const float headSideY = opening.y1 + 0.5f * look.casing;
    const float stoneX = 0.0f;
    RaisedBlock(frame, front, left, -0.2f, casingDepth, sideX, sideY);
    RaisedBlock(frame, front, right, -0.2f, casingDepth, -sideX, sideY);
    RaisedBlock(frame, front, head, -0.2f, casingDepth - (look.lintel ? 0.8f : 0.3f), look.lintel ? stoneX : sideX,
                headSideY);
    if (look.sill > 0) {
        const Box2 sill{-front.width / 2 - 1.0f, 0, front.width / 2 + 1.0f, look.sill};
        RaisedBlock(frame, front, sill, -0.2f, casingDepth - 1.6f, look.lintel ? stoneX : sideX, 0.5f * look.sill);
    }

    Kit::ModelFile file(modelPath);
    file.AddNode("backing", backing, Kit::Solid(Backing.r, Backing.g, Backing.b));
    file.AddNode("leaf", leaf, picture);
    file.AddNode("frame", frame, picture);
    return file.Bytes();
}

// ---- House lights ----

// A marker square of side 2 centred on the point, its first triangle facing the direction.
Part LightMarker(const Vec3& centre, const Vec3& facing) {
    Vec3 n = facing;
    n.Normalize();
    Vec3 side = n.Cross(std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    side.Normalize();
    const Vec3 up = side.Cross(n);
    Part part;
    part.Quad(part.Vertex(centre - side - up, n, 0, 1), part.Vertex(centre + side - up, n, 1, 1),
              part.Vertex(centre + side + up, n, 1, 0), part.Vertex(centre - side + up, n, 0, 0));
    return part;
}

Material Iron() { return Kit::Solid(0.09f, 0.09f, 0.1f); }
Material Brass() { return Kit::Solid(0.42f, 0.33f, 0.18f); }
Material LampGlass() { return Kit::Solid(0.96f, 0.9f, 0.74f); }

// The lantern: a four-sided glass lantern with a pyramid cap, on an arm from a wall plate.
std::vector<uint8_t> Lantern() {
    Kit::ModelFile file("data\\building\\light\\House Light5.qvm");
    Part plate;
    Kit::Box(plate, BoundingBox(Vec3(-2.5f, 2, -0.8f), Vec3(2.5f, 12, -0.2f)), Matrix(), 0.1f);
    Part arm;
    Kit::Box(arm, BoundingBox(Vec3(-0.5f, 6, -4.5f), Vec3(0.5f, 7, -0.8f)), Matrix(), 0.1f);
    Part body;
    // Corner posts, the floor of the lantern and its pyramid cap.
    for (float x : {-3.0f, 2.4f}) {
        for (float z : {-10.6f, -5.0f}) {
            Kit::Box(body, BoundingBox(Vec3(x, 1, z), Vec3(x + 0.6f, 12, z + 0.6f)), Matrix(), 0.1f);
        }
    }
    Kit::Box(body, BoundingBox(Vec3(-3.4f, 0, -11), Vec3(3.4f, 1, -4.6f)), Matrix(), 0.1f);
    Matrix capAt;
    capAt.SetIdentity();
    capAt = Matrix::RotationY(Pi / 4);
    capAt.Translate(0, 0, -7.8f);
    Kit::Lathe(body, {{5.0f, 12}, {5.0f, 12.6f}, {0.6f, 16}, {0.3f, 17.2f}}, 4, capAt, 0.1f, true, true);
    Part glass;
    Kit::Box(glass, BoundingBox(Vec3(-2.8f, 1, -10.4f), Vec3(2.8f, 12, -5.2f)), Matrix(), 0.1f);
    file.AddNode("plate", plate, Iron());
    file.AddNode("arm", arm, Iron());
    file.AddNode("lantern", body, Iron());
    file.AddNode("lantern_glass", glass, LampGlass());
    file.AddNode("light_wall", LightMarker(Vec3(0, 6, -7.8f), Vec3(0, -0.6f, -1)), LampGlass());
    return file.Bytes();
}

// The barn light: a wide shade on a gooseneck arm, shining down.
std::vector<uint8_t> BarnLight() {
    Kit::ModelFile file("data\\building\\light\\House Light1.qvm");
    Matrix plateAt = Matrix::RotationX(-Pi / 2);
    plateAt.Translate(0, 4, -0.2f);
    Part mount;
    Kit::Lathe(mount, {{2.8f, 0}, {2.8f, 0.6f}, {0.01f, 0.62f}}, 16, plateAt, 0.1f, false, false);
    Part arm;
    std::vector<Vec3> path;
    for (int i = 0; i <= 8; ++i) {
        const float a = float(i) / 8.0f * Pi / 2;
        path.push_back(Vec3(0, 4 + 7 * std::sin(a), -0.8f - 8 * (1 - std::cos(a))));
    }
    path.push_back(Vec3(0, 11, -10.5f));
    Kit::Tube(arm, path, std::vector<float>(path.size(), 0.45f), 8, 1, 0.1f);
    Part shade;
    Matrix shadeAt;
    shadeAt.SetIdentity();
    shadeAt.Translate(0, 0, -11.5f);
    Kit::Lathe(shade, {{7.0f, 5.5f}, {6.6f, 6.2f}, {3.0f, 9.0f}, {1.2f, 10.4f}, {0.5f, 11.2f}}, 20, shadeAt, 0.1f,
               false, true);
    Part glass;
    Kit::Lathe(glass, {{2.2f, 7.0f}, {2.6f, 8.4f}}, 16, shadeAt, 0.1f, true, false);
    file.AddNode("mount", mount, Iron());
    file.AddNode("arm", arm, Iron());
    file.AddNode("shade", shade, Kit::Solid(0.16f, 0.22f, 0.17f));
    file.AddNode("bulb_glass", glass, LampGlass());
    file.AddNode("light_path", LightMarker(Vec3(0, 6.5f, -11.5f), Vec3(0, -1, 0)), LampGlass());
    return file.Bytes();
}

// The sconce: a short brass cylinder on the wall, glowing at both ends and washing the wall above.
std::vector<uint8_t> Sconce() {
    Kit::ModelFile file("data\\building\\light\\House Light3.qvm");
    Part back;
    Kit::Box(back, BoundingBox(Vec3(-1.8f, 0, -0.9f), Vec3(1.8f, 12, -0.2f)), Matrix(), 0.1f);
    Matrix bodyAt;
    bodyAt.SetIdentity();
    bodyAt.Translate(0, 0, -3.6f);
    Part body;
    Kit::Lathe(body, {{2.6f, 1.4f}, {2.6f, 10.6f}}, 20, bodyAt, 0.1f, false, false);
    Part glass;
    Kit::Lathe(glass, {{2.4f, 0.2f}, {2.5f, 1.4f}}, 20, bodyAt, 0.1f, true, false);
    Kit::Lathe(glass, {{2.5f, 10.6f}, {2.4f, 11.8f}}, 20, bodyAt, 0.1f, false, true);
    file.AddNode("back", back, Brass());
    file.AddNode("body", body, Brass());
    file.AddNode("ring_glass", glass, LampGlass());
    file.AddNode("light_spot", LightMarker(Vec3(0, 12.5f, -3.6f), Vec3(0, 1, -0.25f)), LampGlass());
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();

    // Roofs: the cottage's asphalt shingles (the default), slate, clay barrel tile, cedar shakes, standing
    // seam metal and heavy stone slates.
    CourseLook shingles{Rgb8(58, 56, 54), Rgb8(104, 98, 92), 10, 4, 0, 1.6f, 0.28f, 1.0f, 0, 0.5f};
    out.Save("building/roof/roof46.jpg", EncodeJpeg(Courses(shingles, 4601).ToImage(false)));
    CourseLook slate{Rgb8(44, 48, 56), Rgb8(86, 92, 104), 8, 5, 0, 2.0f, 0.22f, 0.2f, 0, 0.7f};
    out.Save("building/roof/roof42.jpg", EncodeJpeg(Courses(slate, 4201).ToImage(false)));
    CourseLook clay{Rgb8(136, 60, 34), Rgb8(196, 104, 58), 5, 6, 0, 1.0f, 0.2f, 0.15f, 0, 0.45f, 0.45f};
    out.Save("building/roof/roof43.jpg", EncodeJpeg(Courses(clay, 4301).ToImage(false)));
    CourseLook shakes{Rgb8(84, 62, 44), Rgb8(150, 122, 96), 10, 7, 0.45f, 2.0f, 0.35f, 0, 1.0f, 0.8f};
    out.Save("building/roof/roof44.jpg", EncodeJpeg(Courses(shakes, 4401).ToImage(false)));
    out.Save("building/roof/roof45.jpg", EncodeJpeg(MetalRoof(Rgb8(62, 66, 70), 4, 4501).ToImage(false)));
    CourseLook stone{Rgb8(70, 68, 62), Rgb8(128, 122, 110), 6, 4, 0.4f, 2.5f, 0.3f, 0.4f, 0, 0.8f};
    out.Save("building/roof/roof41.jpg", EncodeJpeg(Courses(stone, 4101).ToImage(false)));

    // Walls: the cottage's painted clapboard (the default, an opaque TGA), brick, stucco, cedar shingle,
    // board-and-batten and coursed stone.
    out.Save("building/wall/wall1.tga", EncodeTga(UpTheWall(Clapboard(Rgb8(196, 208, 206), 8, 101)).ToImage(false)));
    out.Save(
        "building/wall/wall2.jpg",
        EncodeJpeg(UpTheWall(Brick(Rgb8(112, 44, 32), Rgb8(170, 82, 58), Rgb8(180, 172, 160), 201)).ToImage(false)));
    out.Save("building/wall/wall3.jpg", EncodeJpeg(UpTheWall(Stucco(Rgb8(222, 204, 170), 301)).ToImage(false)));
    CourseLook cedar{Rgb8(110, 74, 46), Rgb8(168, 120, 80), 8, 7, 0.5f, 1.8f, 0.3f, 0, 1.0f, 0.7f};
    out.Save("building/wall/wall4.jpg", EncodeJpeg(UpTheWall(Courses(cedar, 401)).ToImage(false)));
    out.Save("building/wall/wall5.jpg",
             EncodeJpeg(UpTheWall(BoardAndBatten(Rgb8(226, 224, 216), 4, 501)).ToImage(false)));
    out.Save(
        "building/wall/wall6.jpg",
        EncodeJpeg(
            UpTheWall(CoursedStone(Rgb8(104, 98, 88), Rgb8(176, 166, 146), Rgb8(120, 114, 104), 601)).ToImage(false)));
    out.Save("building/wall/detail/wall_detail.jpg", EncodeJpeg(Detail(false, 701).ToImage(false)));
    out.Save("building/wall/detail/trim_detail.jpg", EncodeJpeg(Detail(true, 702).ToImage(false)));

    // Doors: a six-panel cottage door, a brick house's four-panel door with a glazed top, a stucco house's
    // plank door, a craftsman door with three lites, a modern slab with a tall lite, a heavy oak plank door
    // under a stone lintel.
    std::vector<OpeningLook> doors(6);
    doors[0] = OpeningLook{36, 80, 4, 0, 0, 0, 0, 0, false, 0, 0, 2, 3, 0, Rgb8(46, 70, 104)};
    doors[1] = OpeningLook{36, 80, 4.5f, 0, 2, 2, 0.62f, 0.92f, false, 0, 0, 2, 2, 0, Rgb8(120, 30, 30)};
    doors[2] = OpeningLook{38, 80, 4, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 7, Rgb8(92, 58, 36)};
    doors[3] = OpeningLook{36, 80, 5, 0, 3, 1, 0.74f, 0.9f, false, 0, 0, 1, 2, 0, Rgb8(70, 84, 60)};
    doors[4] = OpeningLook{36, 82, 3, 0, 1, 4, 0.1f, 0.9f, false, 0, 0, 0, 0, 0, Rgb8(40, 42, 46)};
    doors[5] = OpeningLook{40, 80, 6, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 6, Rgb8(84, 60, 40), true, Rgb8(150, 142, 126)};
    // Windows: double-hung six-over-six, two-over-two under a stone lintel, a tall casement of three by
    // two, a craftsman four-over-one, a tall single pane, and a small casement of three by three.
    std::vector<OpeningLook> windows(6);
    windows[0] = OpeningLook{30, 48, 3.5f, 2.5f, 3, 2, 0, 0, true, 3, 2};
    windows[1] =
        OpeningLook{34, 50, 5, 3, 1, 2, 0, 0, true, 1, 2, 0, 0, 0, Rgba{0, 0, 0, 0}, true, Rgb8(168, 158, 140)};
    windows[2] = OpeningLook{30, 50, 3, 2.5f, 2, 3, 0.02f, 0.98f};
    windows[3] = OpeningLook{34, 50, 4, 3, 1, 1, 0, 0, true, 4, 1};
    windows[4] = OpeningLook{30, 54, 2.5f, 2, 1, 1, 0.02f, 0.98f};
    windows[5] = OpeningLook{
        28, 40, 5, 3, 3, 3, 0.02f, 0.98f, false, 0, 0, 0, 0, 0, Rgba{0, 0, 0, 0}, true, Rgb8(150, 142, 126)};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string doorTexture = "data\\building\\door\\door" + n + ".tga";
        out.Save("building/door/door" + n + ".tga",
                 EncodeTga(FrontPicture(doors[size_t(i)], 800u + uint32_t(i)).ToImage(true)));
        out.Save("building/door/door" + n + ".qvm",
                 OpeningModel("data\\building\\door\\door" + n + ".qvm", doorTexture, doors[size_t(i)]));
        const std::string windowTexture = "data\\building\\window\\window" + n + ".tga";
        out.Save("building/window/window" + n + ".tga",
                 EncodeTga(FrontPicture(windows[size_t(i)], 900u + uint32_t(i)).ToImage(true)));
        out.Save("building/window/window" + n + ".qvm",
                 OpeningModel("data\\building\\window\\window" + n + ".qvm", windowTexture, windows[size_t(i)]));
    }

    out.Save("building/light/House Light5.qvm", Lantern());
    out.Save("building/light/House Light1.qvm", BarnLight());
    out.Save("building/light/House Light3.qvm", Sconce());

    App::Get().DeleteLibraries();
    return out.Finish();
}
