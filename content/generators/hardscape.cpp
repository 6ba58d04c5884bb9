// The built garden's materials and parts: masonry for retaining walls, their caps and edging; woods for
// decks and fences, each with the boards of a deck top; the detail texture of boards; and the small part
// models that fences and deck posts are made of (boards of five shapes, a post, a rail and three caps).
//
// Wall textures repeat every 48 inches up and along a wall (the program maps 1/48 per inch), so every
// course pattern holds a whole number of courses per tile and the courses stay level from tile to tile.
// Deck boards repeat every 33.3 inches: six boards of about 5.5 inches with a dark gap between them. Plain
// woods carry their grain along u; the part models map u along their length at 1/24 per inch.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "core/App.h"
#include "geometry/MeshHelpers.h"
#include "modelkit/Kit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

constexpr int WallSize = 512;
constexpr int WoodSize = 512;
constexpr int DetailSize = 256;
constexpr float Pi = 3.1415927f;

Rgba Grey(float v) { return Rgba{v, v, v, 1.0f}; }

float Frac(float x) { return x - std::floor(x); }

// The distance from u to the nearest of the sorted positions in [0, 1), around the tile.
float WrappedDistance(float u, const std::vector<float>& joints, int& unit) {
    float best = 2.0f;
    unit = 0;
    const size_t n = joints.size();
    for (size_t i = 0; i < n; ++i) {
        const float d = std::fabs(u - joints[i]);
        best = std::min({best, d, 1.0f - d});
    }
    // The unit is the number of joints at or left of u (the one before the first joint wraps to the last).
    int count = 0;
    for (float j : joints) {
        count += j <= u ? 1 : 0;
    }
    unit = count == 0 ? int(n) - 1 : count - 1;
    return best;
}

// ---- Masonry ----

// One course of a wall: its band of v and the u positions of the joints between its units.
struct Course {
    float v0 = 0;
    float v1 = 1;
    std::vector<float> joints;
};

struct MasonryLook {
    Rgba mortar;
    Rgba dark;
    Rgba light;
    float joint = 4.0f;      // texels of mortar (or gap) between units
    float grain = 0.5f;      // fine surface noise
    float rough = 0.3f;      // broad variation across a unit (split faces, rough stone)
    float speckle = 0.0f;    // dark and light grains
    bool gapShadow = false;  // dry-laid: the joints are shadows rather than mortar
    float toneSpread = 1.0f; // how much the units differ in tone
};

// Courses of equal height with units of equal length, every other course shifted by the bond.
std::vector<Course> EvenCourses(int courses, int units, float bond) {
    std::vector<Course> out(static_cast<size_t>(courses));
    for (int r = 0; r < courses; ++r) {
        Course& c = out[size_t(r)];
        c.v0 = float(r) / float(courses);
        c.v1 = float(r + 1) / float(courses);
        const float shift = (r % 2) * bond;
        for (int k = 0; k < units; ++k) {
            c.joints.push_back(Frac((float(k) + shift) / float(units)));
        }
        std::sort(c.joints.begin(), c.joints.end());
    }
    return out;
}

// Courses of the given heights (summing to any total, scaled to the tile) with units of random length
// between the two shares of the tile.
std::vector<Course> RandomCourses(const std::vector<float>& heights, float minLength, float maxLength, uint32_t seed) {
    float total = 0;
    for (float h : heights) {
        total += h;
    }
    std::vector<Course> out;
    float v = 0;
    for (size_t r = 0; r < heights.size(); ++r) {
        Course c;
        c.v0 = v / total;
        v += heights[r];
        c.v1 = v / total;
        std::vector<float> lengths;
        float sum = 0;
        for (int k = 0; sum < 1.0f - 0.5f * (minLength + maxLength) || lengths.empty(); ++k) {
            const float length = minLength + (maxLength - minLength) * HashUnit(seed, int32_t(r), k);
            lengths.push_back(length);
            sum += length;
        }
        const float shift = HashUnit(seed + 17, int32_t(r));
        float u = 0;
        for (float length : lengths) {
            c.joints.push_back(Frac(shift + u / sum));
            u += length;
        }
        std::sort(c.joints.begin(), c.joints.end());
        out.push_back(std::move(c));
    }
    return out;
}

Picture Masonry(const std::vector<Course>& courses, const MasonryLook& look, uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(WallSize, WallSize, [&](float u, float v) {
        size_t r = 0;
        while (r + 1 < courses.size() && v >= courses[r].v1) {
            ++r;
        }
        const Course& c = courses[r];
        int unit = 0;
        const float du = WrappedDistance(u, c.joints, unit) * WallSize;
        const float dv = std::min(v - c.v0, c.v1 - v) * WallSize;
        const float d = std::min(du, dv);
        const float half = look.joint * 0.5f;
        const float fine = noise.FractalValue(u, v, 64, Octaves{3, 0.6f}, true);
        if (d < half) {
            if (look.gapShadow) {
                return Scale(look.dark, 0.25f + 0.1f * fine);
            }
            return Scale(look.mortar, 0.92f + 0.12f * fine);
        }
        const uint32_t id = uint32_t(r) * 977u + uint32_t(unit);
        const float tone = 0.5f + look.toneSpread * (HashUnit(seed, int32_t(id), 3) - 0.5f);
        const float broad = noise.FractalGradient(u, v, 8, Octaves{4, 0.55f}, true);
        float t = Clamp01(tone + look.rough * broad + look.grain * 0.25f * fine);
        Rgba colour = Mix(look.dark, look.light, t);
        if (look.speckle > 0) {
            const float s = noise.FractalValue(u, v, 96, Octaves{2, 0.5f}, true);
            colour =
                Scale(colour, 1.0f + look.speckle * 0.25f * SmoothStep(0.35f, 0.7f, std::fabs(s)) * (s > 0 ? 1 : -1));
        }
        // The arris of every unit is a little darker than its face.
        const float edge = SmoothStep(half, half + 3.0f, d);
        return Scale(colour, 0.78f + 0.22f * edge);
    });
}

// Fieldstone: rounded stones of many sizes set in mortar.
Picture Fieldstone(uint32_t seed) {
    Noise noise(seed);
    const MasonryLook look{Rgb8(150, 144, 132), Rgb8(92, 84, 74), Rgb8(176, 160, 138), 0, 0.5f, 0.3f, 0.4f};
    return PaintTexels(WallSize, WallSize, [&](float u, float v) {
        // Stones a little wider than high, as they are laid.
        const CellSample cells = noise.Cells(u * 7.0f, v * 9.0f, Period{7, 9});
        const float gap = (cells.second - cells.nearest);
        const float fine = noise.FractalValue(u, v, 64, Octaves{3, 0.6f}, true);
        if (gap < 0.09f) {
            return Scale(look.mortar, 0.9f + 0.1f * fine);
        }
        const float tone = HashUnit(cells.cell, 1);
        const float broad = noise.FractalGradient(u, v, 16, Octaves{3, 0.5f}, true);
        Rgba colour = Mix(look.dark, look.light, Clamp01(0.25f + 0.6f * tone + 0.3f * broad + 0.15f * fine));
        // Domed: darker towards the mortar.
        return Scale(colour, 0.7f + 0.3f * SmoothStep(0.09f, 0.3f, gap));
    });
}

// ---- Wood ----

struct WoodLook {
    Rgba dark;
    Rgba light;
    float contrast = 1.0f; // of the grain lines
    float rings = 14.0f;   // growth lines across one tile
    float weather = 0.0f;  // fine checks and silvering
};

// Grain along u: growth lines of roughly constant v that wander with the noise, and fine streaks.
Rgba Grain(const Noise& noise, const WoodLook& look, float u, float v, float offset) {
    const float warp = noise.FractalGradient(u, Frac(v + offset), 2, Octaves{3, 0.5f}, true);
    const float ring = Frac((v + offset) * look.rings + 0.45f * warp);
    const float line = std::pow(std::fabs(std::sin(ring * Pi)), 6.0f);
    // Streaks many times longer along the grain than across it.
    const float streak = noise.FractalValue(u, Frac((v + offset) * 8.0f), 12, Octaves{4, 0.6f}, true);
    float t = Clamp01(0.62f - look.contrast * 0.45f * (1.0f - line) * 0.6f + 0.18f * streak);
    Rgba c = Mix(look.dark, look.light, t);
    if (look.weather > 0) {
        const float check = noise.FractalValue(u, Frac((v + offset) * 8.0f), 24, Octaves{2, 0.5f}, true);
        c = Scale(c, 1.0f - look.weather * (check > 0.6f ? 0.3f : 0.0f));
    }
    return c;
}

Picture PlainWood(const WoodLook& look, uint32_t seed) {
    Noise noise(seed);
    return PaintTexels(WoodSize, WoodSize, [&](float u, float v) { return Grain(noise, look, u, v, 0.0f); });
}

// Six boards across the tile with dark gaps between them; each board its own piece of the grain and one
// butt joint somewhere along it.
Picture DeckBoards(const WoodLook& look, uint32_t seed) {
    Noise noise(seed);
    constexpr int Boards = 6;
    // 33.3 inches a tile: a gap of a quarter inch in every 5.55 inches.
    constexpr float GapShare = 0.25f / 5.55f;
    return PaintTexels(WoodSize, WoodSize, [&](float u, float v) {
        const float across = v * Boards;
        const int board = std::min(int(across), Boards - 1);
        const float in = across - float(board);
        if (in < GapShare) {
            return Scale(look.dark, 0.18f);
        }
        const float butt = HashUnit(seed, board, 1);
        const float toButt = std::min(std::fabs(u - butt), 1.0f - std::fabs(u - butt)) * WoodSize;
        if (toButt < 1.5f) {
            return Scale(look.dark, 0.3f);
        }
        const float offset = HashUnit(seed, board, 2) * 7.0f;
        Rgba c = Grain(noise, look, u, v, offset);
        c = Scale(c, 0.9f + 0.18f * HashUnit(seed, board, 3));
        // The rounded edges of each board catch less light.
        const float edge = std::min(in - GapShare, 1.0f - in) * WoodSize / Boards;
        return Scale(c, 0.75f + 0.25f * SmoothStep(0.0f, 4.0f, edge));
    });
}

Picture BoardDetail(uint32_t seed) {
    Noise noise(seed);
    Picture picture = PaintTexels(DetailSize, DetailSize, [&](float u, float v) {
        const float streak = noise.FractalValue(u, Frac(v * 8.0f), 16, Octaves{4, 0.6f}, true);
        const float speck = noise.FractalValue(u, v, 64, Octaves{2, 0.5f}, true);
        return Grey(0.5f + 0.14f * streak + 0.04f * speck);
    });
    SetMeanLevel(picture, 128.0f / 255.0f);
    return picture;
}

// ---- Fence parts ----

constexpr float PartUv = 1.0f / 24.0f;

// A flat piece of the outline in the xy plane between z0 and z1: both faces and the sides. The grain runs
// along y (the part's length), so u follows y and v follows x.
void Extrude(Part& part, const std::vector<Vec3>& outline, float z0, float z1) {
    std::vector<Vec3> triangles;
    TriangulateConcavePolygon(outline, Vec3(0, 0, 1), triangles);
    for (size_t k = 0; k + 2 < triangles.size(); k += 3) {
        for (const float z : {z0, z1}) {
            const Vec3 n(0, 0, z == z1 ? 1.0f : -1.0f);
            uint16_t idx[3];
            for (int j = 0; j < 3; ++j) {
                const Vec3& p = triangles[k + size_t(j)];
                idx[j] = part.Vertex(Vec3(p.x, p.y, z), n, p.y * PartUv, p.x * PartUv);
            }
            part.Triangle(idx[0], idx[1], idx[2]);
        }
    }
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = outline[i];
        const Vec3& b = outline[(i + 1) % n];
        Vec3 side(b.y - a.y, a.x - b.x, 0);
        if (side.Normalize() < 1e-6f) {
            continue;
        }
        // Outward, since the outline runs anticlockwise seen from +z.
        const float along = (b - a).Length() * PartUv;
        const uint16_t p0 = part.Vertex(Vec3(a.x, a.y, z0), side, a.y * PartUv, 0);
        const uint16_t p1 = part.Vertex(Vec3(b.x, b.y, z0), side, a.y * PartUv + along, 0);
        const uint16_t p2 = part.Vertex(Vec3(b.x, b.y, z1), side, a.y * PartUv + along, (z1 - z0) * PartUv);
        const uint16_t p3 = part.Vertex(Vec3(a.x, a.y, z1), side, a.y * PartUv, (z1 - z0) * PartUv);
        part.Quad(p0, p1, p2, p3);
    }
}

// A board's outline from x -3 to 3 and y 0 to 72, anticlockwise, with the top of its shape.
std::vector<Vec3> BoardOutline(const std::string& shape) {
    std::vector<Vec3> top;
    constexpr int Steps = 12;
    if (shape == "round") {
        // A semicircle over the full width.
        for (int i = 0; i <= Steps; ++i) {
            const float a = Pi * float(i) / float(Steps);
            top.emplace_back(3.0f * std::cos(a), 69.0f + 3.0f * std::sin(a), 0);
        }
    } else if (shape == "dogear") {
        top = {Vec3(3, 70.5f, 0), Vec3(1.5f, 72, 0), Vec3(-1.5f, 72, 0), Vec3(-3, 70.5f, 0)};
    } else if (shape == "gothic") {
        // A pointed arch: two arcs meeting at the top.
        for (int i = 0; i <= Steps; ++i) {
            const float a = 0.5f * Pi * float(i) / float(Steps);
            top.emplace_back(3.0f - 3.0f * (1.0f - std::cos(a)), 66.0f + 6.0f * std::sin(a), 0);
        }
        for (int i = Steps - 1; i >= 0; --i) {
            const float a = 0.5f * Pi * float(i) / float(Steps);
            top.emplace_back(-3.0f + 3.0f * (1.0f - std::cos(a)), 66.0f + 6.0f * std::sin(a), 0);
        }
    } else if (shape == "frenchgothic") {
        // A spear point over two notched shoulders.
        top = {Vec3(3, 64, 0),       Vec3(2.2f, 65, 0),  Vec3(2.2f, 66, 0),     Vec3(3, 66.6f, 0),
               Vec3(0.2f, 71.8f, 0), Vec3(0, 72, 0),     Vec3(-0.2f, 71.8f, 0), Vec3(-3, 66.6f, 0),
               Vec3(-2.2f, 66, 0),   Vec3(-2.2f, 65, 0), Vec3(-3, 64, 0)};
    } else {
        top = {Vec3(3, 72, 0), Vec3(-3, 72, 0)};
    }
    std::vector<Vec3> outline = {Vec3(-3, 0, 0), Vec3(3, 0, 0)};
    outline.insert(outline.end(), top.begin(), top.end());
    return outline;
}

std::vector<uint8_t> FenceBoard(const std::string& shape) {
    Kit::ModelFile file("data\\deck_fence\\fence_model\\fence_board_" + shape + ".qvm");
    Part board;
    Extrude(board, BoardOutline(shape), -0.375f, 0.375f);
    file.AddNode("board", board, Kit::Textured("data\\deck_fence\\wood1.jpg"));
    return file.Bytes();
}

// A box whose grain runs along its longest side: on every face u follows that side (or, on the end faces,
// the first other axis) and v the remaining axis of the face.
void Timber(Part& part, const Vec3& low, const Vec3& high) {
    const Vec3 size = high - low;
    const int length = size.y >= size.x && size.y >= size.z ? 1 : (size.x >= size.z ? 0 : 2);
    auto component = [](const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
    const Vec3 corners[8] = {Vec3(low.x, low.y, low.z),    Vec3(high.x, low.y, low.z), Vec3(high.x, high.y, low.z),
                             Vec3(low.x, high.y, low.z),   Vec3(low.x, low.y, high.z), Vec3(high.x, low.y, high.z),
                             Vec3(high.x, high.y, high.z), Vec3(low.x, high.y, high.z)};
    struct Face {
        int corner[4];
        int normalAxis;
        Vec3 normal;
    };
    const Face faces[6] = {{{0, 3, 2, 1}, 2, Vec3(0, 0, -1)}, {{4, 5, 6, 7}, 2, Vec3(0, 0, 1)},
                           {{0, 4, 7, 3}, 0, Vec3(-1, 0, 0)}, {{1, 2, 6, 5}, 0, Vec3(1, 0, 0)},
                           {{3, 7, 6, 2}, 1, Vec3(0, 1, 0)},  {{0, 1, 5, 4}, 1, Vec3(0, -1, 0)}};
    for (const Face& f : faces) {
        const int p = (f.normalAxis + 1) % 3;
        const int q = (f.normalAxis + 2) % 3;
        const int uAxis = q == length ? q : p;
        const int vAxis = uAxis == p ? q : p;
        uint16_t idx[4];
        for (int j = 0; j < 4; ++j) {
            const Vec3& c = corners[f.corner[j]];
            idx[j] = part.Vertex(c, f.normal, component(c, uAxis) * PartUv, component(c, vAxis) * PartUv);
        }
        part.Quad(idx[0], idx[1], idx[2], idx[3]);
    }
}

std::vector<uint8_t> FencePost() {
    Kit::ModelFile file("data\\deck_fence\\fence_model\\fence_post.qvm");
    Part post;
    Timber(post, Vec3(-1.75f, 0, -1.75f), Vec3(1.75f, 72, 1.75f));
    file.AddNode("post", post, Kit::Textured("data\\deck_fence\\wood1.jpg"));
    return file.Bytes();
}

std::vector<uint8_t> FenceRail() {
    Kit::ModelFile file("data\\deck_fence\\fence_model\\fence_rail.qvm");
    Part rail;
    Timber(rail, Vec3(0, -1.75f, -0.75f), Vec3(72, 1.75f, 0.75f));
    file.AddNode("rail", rail, Kit::Textured("data\\deck_fence\\wood1.jpg"));
    return file.Bytes();
}

// Caps of about 4.5 inches over a post of 3.5: a flat board with a chamfer, a ball on a neck, a pyramid.
std::vector<uint8_t> FenceCap(const std::string& shape) {
    Kit::ModelFile file("data\\deck_fence\\fence_model\\fence_cap_" + shape + ".qvm");
    Part cap;
    if (shape == "square") {
        Timber(cap, Vec3(-2.25f, 0, -2.25f), Vec3(2.25f, 0.75f, 2.25f));
        Kit::Lathe(cap, {{2.25f * 1.4142f, 0.75f}, {1.6f * 1.4142f, 1.25f}, {0.01f, 1.3f}}, 4,
                   Matrix::RotationY(Pi * 0.25f), PartUv, false, false);
    } else if (shape == "round") {
        Timber(cap, Vec3(-2.25f, 0, -2.25f), Vec3(2.25f, 0.75f, 2.25f));
        std::vector<Vec2> profile = {{0.9f, 0.75f}, {0.7f, 1.4f}};
        for (int i = 0; i <= 10; ++i) {
            const float a = -0.5f * Pi + Pi * float(i) / 10.0f;
            profile.push_back({std::max(0.01f, 1.8f * std::cos(a)), 3.2f + 1.8f * std::sin(a)});
        }
        Kit::Lathe(cap, profile, 14, Matrix(), PartUv, false, false);
    } else {
        Timber(cap, Vec3(-2.25f, 0, -2.25f), Vec3(2.25f, 0.75f, 2.25f));
        Kit::Lathe(cap, {{2.25f * 1.4142f, 0.75f}, {0.01f, 3.5f}}, 4, Matrix::RotationY(Pi * 0.25f), PartUv, false,
                   false);
    }
    file.AddNode("cap", cap, Kit::Textured("data\\deck_fence\\wood1.jpg"));
    return file.Bytes();
}

struct WoodEntry {
    const char* name;
    WoodLook look;
};

const WoodEntry Woods[] = {
    {"wood1", {Rgb8(140, 110, 70), Rgb8(204, 174, 124), 1.0f, 14, 0}},         // pressure-treated pine, the default
    {"cedar", {Rgb8(140, 82, 48), Rgb8(204, 140, 92), 1.0f, 18, 0}},           // western red cedar
    {"redwood", {Rgb8(104, 48, 32), Rgb8(168, 88, 60), 0.9f, 16, 0}},          // redwood
    {"weathered", {Rgb8(108, 106, 100), Rgb8(176, 172, 162), 1.1f, 12, 0.6f}}, // silvered by the weather
    {"white", {Rgb8(214, 212, 204), Rgb8(244, 243, 238), 0.25f, 10, 0}},       // painted white
    {"darkstain", {Rgb8(56, 36, 24), Rgb8(104, 70, 44), 0.8f, 14, 0}},         // dark stain
};

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    auto wall = [&](const std::string& name, const Picture& picture) {
        out.Save("retwall/" + name + ".jpg", EncodeJpeg(picture.ToImage(false)));
    };
    // Red brick in running bond: 18 courses of 2 2/3 inches, bricks of 8.
    wall("brick19", Masonry(EvenCourses(18, 6, 0.5f),
                            MasonryLook{Rgb8(178, 170, 156), Rgb8(120, 52, 36), Rgb8(170, 84, 58), 4.0f, 0.6f, 0.15f,
                                        0.4f, false, 0.8f},
                            191));
    // The cap's default: dark engineering brick laid on edge across the wall, a joint every 3 inches.
    wall("brick7", Masonry(EvenCourses(1, 16, 0.0f),
                           MasonryLook{Rgb8(150, 144, 134), Rgb8(78, 34, 28), Rgb8(120, 58, 44), 4.0f, 0.5f, 0.1f, 0.3f,
                                       false, 0.7f},
                           71));
    wall("fieldstone", Fieldstone(303));
    // Split-face block: 8 by 16 inches, rough faces.
    wall("splitface_tan", Masonry(EvenCourses(6, 3, 0.5f),
                                  MasonryLook{Rgb8(168, 158, 140), Rgb8(150, 126, 96), Rgb8(206, 184, 150), 4.0f, 0.9f,
                                              0.45f, 0.6f, false, 0.25f},
                                  404));
    wall("splitface_grey", Masonry(EvenCourses(6, 3, 0.5f),
                                   MasonryLook{Rgb8(150, 150, 146), Rgb8(104, 104, 102), Rgb8(168, 166, 160), 4.0f,
                                               0.9f, 0.45f, 0.6f, false, 0.25f},
                                   405));
    // Dry-stacked slate: thin layers of many thicknesses, long pieces, shadowed gaps.
    {
        std::vector<float> layers;
        for (int i = 0; i < 22; ++i) {
            layers.push_back(1.2f + 2.2f * HashUnit(506, i));
        }
        wall("slate_drystack", Masonry(RandomCourses(layers, 0.16f, 0.42f, 507),
                                       MasonryLook{Rgb8(40, 40, 44), Rgb8(52, 56, 62), Rgb8(104, 108, 112), 3.0f, 0.7f,
                                                   0.25f, 0.2f, true, 0.9f},
                                       508));
    }
    // Sandstone ashlar: courses of 12 inches, blocks of 12 to 30.
    wall("sandstone_ashlar", Masonry(RandomCourses({12, 12, 12, 12}, 0.25f, 0.6f, 609),
                                     MasonryLook{Rgb8(196, 184, 160), Rgb8(176, 142, 98), Rgb8(222, 196, 150), 3.0f,
                                                 0.6f, 0.3f, 0.3f, false, 0.5f},
                                     610));
    // Timber sleepers: six 8-inch timbers, their grain along the wall and a dark joint between them.
    {
        const WoodLook sleeper{Rgb8(86, 66, 46), Rgb8(138, 110, 78), 1.0f, 30, 0.5f};
        Noise noise(711);
        wall("timber_sleepers", PaintTexels(WallSize, WallSize, [&](float u, float v) {
                 const float row = v * 6.0f;
                 const int index = int(row);
                 const float in = row - float(index);
                 if (in < 0.035f || in > 0.985f) {
                     return Scale(sleeper.dark, 0.3f);
                 }
                 const float butt = HashUnit(712, index);
                 if (std::min(std::fabs(u - butt), 1.0f - std::fabs(u - butt)) * WallSize < 2.0f) {
                     return Scale(sleeper.dark, 0.35f);
                 }
                 return Scale(Grain(noise, sleeper, u, v, HashUnit(713, index) * 5.0f),
                              0.85f + 0.2f * HashUnit(714, index));
             }));
    }
    // Board-formed concrete: eight 6-inch board marks with the boards' grain printed in the grey.
    {
        Noise noise(815);
        wall("boardformed_concrete", PaintTexels(WallSize, WallSize, [&](float u, float v) {
                 const float row = v * 8.0f;
                 const int index = int(row);
                 const float in = row - float(index);
                 const float grain = noise.FractalValue(Frac(u * 2.0f), Frac(v * 1.0f + float(index) * 0.37f), 64,
                                                        Octaves{3, 0.6f}, true);
                 const float broad = noise.FractalGradient(u, v, 4, Octaves{3, 0.5f}, true);
                 float level = 0.6f + 0.03f * (HashUnit(816, index) - 0.5f) + 0.05f * grain + 0.05f * broad;
                 if (in < 0.02f || in > 0.99f) {
                     level -= 0.12f;
                 }
                 return Rgba{level * 0.98f, level * 0.97f, level * 0.94f, 1};
             }));
    }
    // Caps: flagstone lengths of 24 inches along the wall.
    wall("bluestone_cap", Masonry(EvenCourses(1, 2, 0.0f),
                                  MasonryLook{Rgb8(90, 94, 100), Rgb8(74, 86, 100), Rgb8(116, 128, 140), 3.0f, 0.6f,
                                              0.3f, 0.3f, false, 0.4f},
                                  917));
    wall("limestone_cap", Masonry(EvenCourses(1, 2, 0.0f),
                                  MasonryLook{Rgb8(200, 194, 180), Rgb8(196, 186, 160), Rgb8(232, 226, 206), 3.0f, 0.5f,
                                              0.2f, 0.5f, false, 0.3f},
                                  918));
    // Edging: bricks on edge (upright, 2 2/3 inches wide, 8 high) and granite setts of 4 inches.
    wall("brick_edge", Masonry(EvenCourses(6, 18, 0.0f),
                               MasonryLook{Rgb8(178, 170, 156), Rgb8(122, 56, 38), Rgb8(176, 92, 62), 3.0f, 0.6f, 0.15f,
                                           0.4f, false, 0.8f},
                               1019));
    wall("granite_setts", Masonry(EvenCourses(12, 12, 0.5f),
                                  MasonryLook{Rgb8(140, 136, 128), Rgb8(98, 98, 100), Rgb8(160, 156, 152), 3.0f, 0.9f,
                                              0.3f, 1.0f, false, 0.6f},
                                  1120));

    for (size_t i = 0; i < std::size(Woods); ++i) {
        const WoodEntry& wood = Woods[i];
        out.Save(std::string("deck_fence/") + wood.name + ".jpg",
                 EncodeJpeg(PlainWood(wood.look, uint32_t(1200 + i)).ToImage(false)));
        out.Save(std::string("deck_fence/board/") + wood.name + "_boards.jpg",
                 EncodeJpeg(DeckBoards(wood.look, uint32_t(1300 + i)).ToImage(false)));
    }
    out.Save("deck_fence/board/board_detail.jpg", EncodeJpeg(BoardDetail(1400).ToImage(false)));

    App::Get().CreateLibraries();
    for (const char* shape : {"square", "round", "dogear", "gothic", "frenchgothic"}) {
        out.Save(std::string("deck_fence/fence_model/fence_board_") + shape + ".qvm", FenceBoard(shape));
    }
    out.Save("deck_fence/fence_model/fence_post.qvm", FencePost());
    out.Save("deck_fence/fence_model/fence_rail.qvm", FenceRail());
    for (const char* shape : {"square", "round", "point"}) {
        out.Save(std::string("deck_fence/fence_model/fence_cap_") + shape + ".qvm", FenceCap(shape));
    }
    App::Get().DeleteLibraries();
    return out.Finish();
}
