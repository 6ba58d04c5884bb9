// The rocks of the catalogue: boulders, flat stones, angular rocks, stacks and long stones, each a row of
// numbers for a displaced sphere (several for a stack), flattened underneath and set a little into the
// ground so that it never floats. The rock textures that paint them (a rock wears the texture its panel
// names, whatever its file says), the rocks' detail texture, and the two rock-border models: a row of rocks
// along +X from x = 0, made for a rock of 12 inches, the second smoother than the first.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"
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

constexpr const char* RockTexture = "data\\rock\\rock30.jpg";

// One stone of a rock: its half sizes, where it sits, how rough and how faceted it is.
struct Stone {
    Vec3 radii;
    Vec3 centre;
    float roughness;
    bool faceted;
};

struct RockDesign {
    const char* file; // below data/rock/model/
    std::vector<Stone> stones;
    uint32_t seed;
};

const std::vector<RockDesign>& Catalogue() {
    static const std::vector<RockDesign> rocks = {
        {"rock1", {{{16, 12, 14}, {0, 0, 0}, 0.26f, false}}, 301},
        {"rock2", {{{14, 10, 12}, {0, 0, 0}, 0.2f, true}}, 302},
        {"rock3", {{{24, 18, 20}, {0, 0, 0}, 0.24f, false}}, 303},
        {"rock4", {{{34, 26, 30}, {0, 0, 0}, 0.22f, false}}, 304},
        {"rock5", {{{18, 4, 14}, {0, 0, 0}, 0.12f, false}}, 305},
        {"rock6", {{{24, 5, 18}, {0, 0, 0}, 0.1f, true}}, 306},
        {"rock7", {{{12, 3, 10}, {0, 0, 0}, 0.14f, false}}, 307},
        {"rock8", {{{30, 6, 22}, {0, 0, 0}, 0.1f, true}}, 308},
        {"rock9", {{{12, 14, 10}, {0, 0, 0}, 0.3f, true}}, 309},
        {"rock10", {{{20, 16, 16}, {0, 0, 0}, 0.28f, true}}, 310},
        {"rock11", {{{8, 22, 8}, {0, 0, 0}, 0.22f, true}}, 311},
        {"rock12",
         {{{20, 8, 16}, {0, 0, 0}, 0.12f, false},
          {{13, 7, 11}, {2, 13, 1}, 0.14f, false},
          {{8, 5, 7}, {-1, 23, 0}, 0.16f, false}},
         312},
        {"rock13",
         {{{18, 12, 16}, {0, 0, 0}, 0.18f, true},
          {{10, 8, 9}, {14, 0, 8}, 0.2f, true},
          {{7, 6, 6}, {-12, 0, 10}, 0.2f, true}},
         313},
        {"rock14", {{{36, 9, 10}, {0, 0, 0}, 0.14f, false}}, 314},
        {"rock15", {{{28, 10, 8}, {0, 0, 0}, 0.2f, true}}, 315},
    };
    return rocks;
}

// The noise that shapes a stone: broad lumps and finer knobs; faceted stones are cut into planes by
// quantising the lumps.
float Shape(const Noise& noise, const Vec3& d, float roughness, bool faceted) {
    float n = noise.FractalGradient(d.x * 1.3f + 5, d.y * 1.3f, d.z * 1.3f, 1.0f, Octaves{4, 0.5f});
    if (faceted) {
        n = std::round(n * 3.0f) / 3.0f * 0.8f + n * 0.2f;
    }
    return roughness * n;
}

// The stone's triangles with their own corners, each face its own normal: the look of split rock.
Part Faceted(const Part& smooth) {
    Part out;
    for (size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
        const MeshVertex& a = smooth.vertices[smooth.indices[i]];
        const MeshVertex& b = smooth.vertices[smooth.indices[i + 1]];
        const MeshVertex& c = smooth.vertices[smooth.indices[i + 2]];
        const Vec3 pa(a.x, a.y, a.z);
        Vec3 n = (Vec3(b.x, b.y, b.z) - pa).Cross(Vec3(c.x, c.y, c.z) - pa);
        n.Normalize();
        const uint16_t ia = out.Vertex(pa, n, a.u, a.v);
        const uint16_t ib = out.Vertex(Vec3(b.x, b.y, b.z), n, b.u, b.v);
        const uint16_t ic = out.Vertex(Vec3(c.x, c.y, c.z), n, c.u, c.v);
        out.Triangle(ia, ib, ic);
    }
    return out;
}

// A stone on its flat underside: points below the ground line are pressed up to it.
Part StonePart(const Stone& stone, uint32_t seed, int subdivisions) {
    Noise noise(seed);
    Part part;
    Kit::Blob(
        part, Vec3(), stone.radii, subdivisions,
        [&](const Vec3& d) { return Shape(noise, d, stone.roughness, stone.faceted); }, 1.0f / 24.0f);
    const float floor = -stone.radii.y * 0.55f;
    for (MeshVertex& v : part.vertices) {
        if (v.y < floor) {
            v.y = floor + (v.y - floor) * 0.08f;
            v.nx *= 0.3f;
            v.nz *= 0.3f;
            v.ny = std::min(v.ny, -0.5f);
        }
    }
    return stone.faceted ? Faceted(part) : part;
}

// The model's lowest point a little below the ground: a tenth of the height, so the rock sits in it.
Matrix Settle(const Part& part, float height, const Vec3& at) {
    float lowest = 1e9f;
    for (const MeshVertex& v : part.vertices) {
        lowest = std::min(lowest, v.y);
    }
    Matrix m;
    m.SetTranslation(at.x, at.y - lowest - height * 0.1f, at.z);
    return m;
}

std::vector<uint8_t> RockModel(const RockDesign& design) {
    Kit::ModelFile file(std::string("data\\rock\\model\\") + design.file + ".qvm");
    Part all;
    for (size_t i = 0; i < design.stones.size(); ++i) {
        const Stone& stone = design.stones[i];
        const Part part = StonePart(stone, design.seed * 7 + uint32_t(i), stone.faceted ? 1 : 2);
        all.Append(part, Settle(part, stone.radii.y * 2, stone.centre));
    }
    file.AddNode("rock", all, Kit::Textured(RockTexture));
    return file.Bytes();
}

// A border: rocks of about 12 inches side by side along +X, each its own "rock" node.
std::vector<uint8_t> BorderModel(const char* name, bool smooth) {
    Kit::ModelFile file(std::string("data\\rock\\rockborder\\") + name + ".qvm");
    const float sizes[6][3] = {{6.5f, 4.5f, 5.5f}, {5.5f, 5.0f, 6.0f}, {7.0f, 4.0f, 5.0f},
                               {6.0f, 5.5f, 6.5f}, {5.0f, 4.0f, 5.5f}, {6.5f, 5.0f, 6.0f}};
    // Each rock's left side a little right of the last one's right side, the first a little right of 0.
    float x = 0.5f;
    for (int i = 0; i < 6; ++i) {
        const Stone stone{Vec3(sizes[i][0], sizes[i][1], sizes[i][2]), Vec3(), smooth ? 0.08f : 0.22f, !smooth};
        const Part part = StonePart(stone, (smooth ? 420u : 410u) + uint32_t(i), 1);
        float left = 1e9f;
        float right = -1e9f;
        for (const MeshVertex& v : part.vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
        }
        Part placed;
        placed.Append(
            part, Settle(part, stone.radii.y * 2, Vec3(x - left, 0, Kit::Random(smooth ? 9 : 8, i, 0, -1.0f, 1.0f))));
        x += right - left + 0.5f;
        file.AddNode("rock" + std::to_string(i + 1), placed, Kit::Textured(RockTexture));
    }
    return file.Bytes();
}

struct RockLook {
    const char* file;
    Rgba dark;
    Rgba light;
    float roughness;
    float speckle; // share of dark and light specks (granite)
    float layers;  // bands across the tile (slate, sandstone)
    uint32_t seed;
};

Picture RockPicture(const RockLook& look) {
    constexpr int size = 256;
    Picture picture = Art::StoneTexture(size, {look.dark, look.light, 0, look.roughness}, look.seed);
    Noise noise(look.seed + 1);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size;
            const float v = (float(y) + 0.5f) / size;
            Rgba& p = picture.At(x, y);
            if (look.layers > 0) {
                const float band = std::sin((v + 0.05f * noise.FractalGradient(u, v, 4, Octaves{3, 0.5f}, true)) *
                                            6.2831853f * look.layers);
                p = Scale(p, 1.0f + 0.12f * band);
            }
            if (look.speckle > 0) {
                const float h = HashUnit(look.seed, x, y);
                if (h < look.speckle * 0.5f) {
                    p = Scale(p, 0.55f);
                } else if (h > 1.0f - look.speckle * 0.5f) {
                    p = Mix(p, Rgba{1, 1, 1, 1}, 0.5f);
                }
            }
        }
    }
    BoxBlur(picture, 1, Edges::Wrap);
    return picture;
}

Picture RockDetail() {
    constexpr int size = 256;
    Noise noise(399);
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size;
            const float v = (float(y) + 0.5f) / size;
            const float grain = noise.FractalValue(u, v, 48, Octaves{3, 0.6f}, true);
            const CellSample cells = noise.Cells(u * 12.0f, v * 12.0f, Period{12, 12});
            const float pit = Clamp01(cells.nearest * 2.0f);
            const float level = 0.5f + 0.1f * grain + 0.06f * (pit - 0.5f);
            picture.At(x, y) = Rgba{level, level, level, 1};
        }
    }
    SetMeanLevel(picture, 128.0f / 255.0f);
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    for (const RockDesign& design : Catalogue()) {
        out.Save(std::string("rock/model/") + design.file + ".qvm", RockModel(design));
    }
    out.Save("rock/rockborder/rock border1.qvm", BorderModel("rock border1", false));
    out.Save("rock/rockborder/rock border2.qvm", BorderModel("rock border2", true));
    const RockLook looks[] = {
        {"rock30", Rgb8(96, 94, 92), Rgb8(176, 172, 166), 0.6f, 0.25f, 0, 330},    // granite
        {"rock31", Rgb8(150, 112, 78), Rgb8(210, 176, 134), 0.4f, 0.02f, 5, 331},  // sandstone
        {"rock32", Rgb8(58, 64, 72), Rgb8(110, 118, 126), 0.5f, 0, 9, 332},        // slate
        {"rock33", Rgb8(170, 164, 146), Rgb8(222, 216, 196), 0.5f, 0.04f, 0, 333}, // limestone
        {"rock34", Rgb8(40, 40, 42), Rgb8(92, 90, 88), 0.7f, 0.08f, 0, 334},       // basalt
        {"rock35", Rgb8(110, 96, 80), Rgb8(170, 160, 140), 0.7f, 0.1f, 0, 335},    // fieldstone
    };
    for (const RockLook& look : looks) {
        out.Save(std::string("rock/") + look.file + ".jpg", EncodeJpeg(RockPicture(look).ToImage(false)));
    }
    out.Save("rock/detail/rock_detail.jpg", EncodeJpeg(RockDetail().ToImage(false)));
    App::Get().DeleteLibraries();
    return out.Finish();
}
