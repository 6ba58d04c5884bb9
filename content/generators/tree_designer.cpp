// The parts the tree designer grows its trees from: four barks that wrap round a trunk, branch models whose
// shapes carry the markers where leaf clusters go, and foliage models of crossed leaf cards.
//
// - Barks ("tree/bark/NAME.jpg", 256 x 256): furrows running up the trunk between plates broken across,
//   seamless both ways, since the designer wraps a bark twice round the trunk and repeats it every foot.
// - Branch models ("tree/branch/NAME_branch.qvm"): shapes "branch0", "branch1", ..., each one mesh of a
//   tapering bark tube with its twigs, lying along +X from its base at the origin. Beside each shape lie
//   its markers "branch%d_attach%d": a small triangle whose centre is where a leaf cluster sits and whose
//   face points out along the branch and up, on the outer two thirds of the branch and at the twig tips.
// - Foliage models ("tree/foliage/NAME_foliage.qvm"): shapes "foliage0", ..., each two or three leaf cards
//   crossed about +X and growing along it from the origin; the designer turns +X onto a marker's normal.
//   The cards' pictures are 32-bit TGA cut-outs in "tree/foliage/textures/".
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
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
constexpr int BarkSize = 256;
constexpr int CardSize = 256;

Rgba C(int r, int g, int b) { return Rgb8(r, g, b); }

// ---- Barks ----

struct BarkLook {
    const char* name;
    Rgba deep;      // the bottom of a furrow
    Rgba mid;       // the flank of a plate
    Rgba light;     // the face of a plate
    int across;     // plates round the tile
    int up;         // plates up the tile; fewer than across makes them long
    float furrow;   // the width of a furrow between plates, in plate sizes
    float wander;   // how far the furrows wander sideways
    float streaks;  // the fine grain running up the plates
    bool lenticels; // dark dashes across the bark
    uint32_t seed;
};

const BarkLook s_barks[] = {
    // Grey-brown with shallow furrows that wander and meet.
    {"maple", C(40, 34, 30), C(84, 76, 68), C(124, 116, 104), 9, 4, 0.16f, 0.05f, 0.25f, false, 301},
    // Dark and deeply furrowed into long ridges.
    {"oak", C(24, 20, 18), C(62, 54, 46), C(100, 92, 82), 7, 2, 0.30f, 0.04f, 0.35f, false, 302},
    // Grey with the dark dashes of lenticels across it and fine furrows, as on an older trunk.
    {"birch", C(46, 44, 42), C(108, 104, 98), C(146, 142, 136), 10, 6, 0.08f, 0.03f, 0.12f, true, 303},
    // Red-brown plates between dark furrows.
    {"pine", C(34, 22, 18), C(90, 56, 38), C(128, 84, 58), 6, 4, 0.20f, 0.05f, 0.2f, false, 304},
};

Picture Bark(const BarkLook& look) {
    const Noise noise(look.seed);
    Picture picture(BarkSize, BarkSize);
    for (int y = 0; y < BarkSize; ++y) {
        for (int x = 0; x < BarkSize; ++x) {
            // u runs round the trunk, v up it; every term repeats over the unit square.
            const float u = (float(x) + 0.5f) / float(BarkSize);
            const float v = (float(y) + 0.5f) / float(BarkSize);
            const float wu = u + look.wander * noise.FractalGradient(u, v, 4, Octaves{3, 0.5f}, true);
            const float wv = v + look.wander * noise.FractalGradient(u + 0.37f, v + 0.61f, 4, Octaves{3, 0.5f}, true);
            // Plates are the cells of a tall cellular pattern; the furrows are where two cells meet.
            const CellSample cell =
                noise.Cells(wu * float(look.across), wv * float(look.up), Period{look.across, look.up});
            const float edge = cell.second - cell.nearest;
            const float plate = SmoothStep(0.0f, look.furrow, edge);
            // Each plate has a tone of its own, and is worn lighter on its face than at its rim.
            const float tone = 0.8f + 0.4f * HashUnit(cell.cell, 7);
            const float face = plate * tone * (0.75f + 0.25f * SmoothStep(0.0f, 0.5f, edge));
            const float streak = noise.Gradient(u * 64.0f, v * 6.0f, Period{64, 6}) +
                                 0.5f * noise.Gradient(u * 128.0f, v * 12.0f, Period{128, 12});
            float t =
                face * (1.0f + look.streaks * streak) + 0.08f * noise.FractalGradient(u, v, 32, Octaves{2, 0.5f}, true);
            if (look.lenticels) {
                const CellSample dots = noise.Cells(u * 6.0f, v * 32.0f, Period{6, 32});
                const float dash = (1.0f - SmoothStep(0.1f, 0.2f, std::fabs(dots.dy))) *
                                   (1.0f - SmoothStep(0.25f, 0.5f, std::fabs(dots.dx)));
                t *= 1.0f - 0.65f * dash;
            }
            t = Clamp01(t * 0.85f);
            picture.At(x, y) =
                t < 0.5f ? Mix(look.deep, look.mid, t * 2.0f) : Mix(look.mid, look.light, t * 2.0f - 1.0f);
        }
    }
    return picture;
}

std::string BarkPath(const char* name) { return std::string("data\\tree\\bark\\") + name + ".jpg"; }

// ---- Branches ----

struct BranchLook {
    const char* name;
    const char* bark;
    int shapes;
    float minLength; // inches
    float maxLength;
    float baseRadius;
    int markers; // per shape
    float crook; // how far the branch zigzags, as a share of its length
    float rise;  // how far it bends up towards its tip
    int twigs;   // per shape
    uint32_t seed;
};

const BranchLook s_branches[] = {
    {"maple", "maple", 4, 44, 66, 1.3f, 8, 0.04f, 0.08f, 3, 401},
    {"oak", "oak", 3, 48, 70, 1.6f, 7, 0.09f, 0.03f, 3, 402},
    {"pine", "pine", 3, 40, 60, 1.1f, 10, 0.02f, 0.02f, 4, 403},
};

// A marker: a triangle of about an inch round the point, facing along the normal.
void Marker(Part& part, const Vec3& at, const Vec3& facing) {
    Vec3 normal = facing;
    normal.Normalize();
    Vec3 side = normal.Cross(Vec3(0, 0, 1));
    if (side.Normalize() < 1e-3f) {
        side = Vec3(1, 0, 0);
    }
    const Vec3 other = normal.Cross(side);
    const uint16_t a = part.Vertex(at + side * 0.6f, normal, 0, 0);
    const uint16_t b = part.Vertex(at - side * 0.3f + other * 0.5f, normal, 1, 0);
    const uint16_t c = part.Vertex(at - side * 0.3f - other * 0.5f, normal, 0, 1);
    part.Triangle(a, b, c);
}

// Out along the branch and up, turned round the branch by the angle (0 straight up).
Vec3 OutAndUp(float around, float out) {
    Vec3 n(out, std::cos(around), std::sin(around));
    n.Normalize();
    return n;
}

void BuildBranchModel(const BranchLook& look, Output& out) {
    const std::string path = std::string("tree/branch/") + look.name + "_branch.qvm";
    Kit::ModelFile file("data\\" + std::string("tree\\branch\\") + look.name + "_branch.qvm");
    const Material bark = Kit::Textured(BarkPath(look.bark));
    for (int g = 0; g < look.shapes; ++g) {
        const uint32_t seed = look.seed * 31u + uint32_t(g);
        const float length = look.minLength + (look.maxLength - look.minLength) * float(g) / float(look.shapes - 1);
        // The limb: from its base at the origin out along +X, wandering a little and rising towards its tip.
        const int steps = 8;
        std::vector<Vec3> spine;
        std::vector<float> radii;
        for (int k = 0; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            const float zig = k == 0 ? 0.0f : Kit::Random(seed, k, 1, -1.0f, 1.0f) * look.crook * length;
            const float zag = k == 0 ? 0.0f : Kit::Random(seed, k, 2, -1.0f, 1.0f) * look.crook * length;
            spine.push_back(Vec3(length * t, look.rise * length * t * t + zig * 0.5f, zag));
            radii.push_back(look.baseRadius * (1.0f - 0.8f * t) + 0.12f);
        }
        Part limb;
        Kit::Tube(limb, spine, radii, 6, 1, 1.0f / 12.0f);

        // Markers on the outer two thirds, turning round the limb, and at the tip of every twig.
        std::vector<std::pair<Vec3, Vec3>> markers;
        const int onLimb = look.markers - look.twigs;
        for (int v = 0; v < onLimb; ++v) {
            const float t = 0.36f + 0.64f * float(v) / float(std::max(1, onLimb - 1));
            const int k = std::min(steps - 1, int(t * float(steps)));
            const float f = t * float(steps) - float(k);
            const Vec3 at = spine[size_t(k)] * (1.0f - f) + spine[size_t(k) + 1] * f;
            const float around = (v % 2 == 0 ? 1.0f : -1.0f) * Kit::Random(seed, v, 3, 0.3f, 1.1f);
            const Vec3 normal = OutAndUp(around, v + 1 == onLimb ? 1.6f : 0.45f);
            const float r = radii[size_t(k)] * (1.0f - f) + radii[size_t(k) + 1] * f;
            markers.emplace_back(at + normal * (r * 0.6f), normal);
        }
        // Twigs leave the limb on alternate sides, climbing and reaching out.
        for (int w = 0; w < look.twigs; ++w) {
            const float t = 0.4f + 0.45f * float(w) / float(std::max(1, look.twigs - 1));
            const int k = std::min(steps - 1, int(t * float(steps)));
            const Vec3 from = spine[size_t(k)];
            const float side = w % 2 == 0 ? 1.0f : -1.0f;
            const float reach = length * Kit::Random(seed, w, 4, 0.18f, 0.28f);
            const Vec3 direction = OutAndUp(side * Kit::Random(seed, w, 5, 0.6f, 1.2f), 1.1f);
            const Vec3 tip = from + direction * reach;
            Kit::Tube(limb, {from, (from + tip) * 0.5f + Vec3(0, reach * 0.06f, 0), tip},
                      {radii[size_t(k)] * 0.6f, radii[size_t(k)] * 0.4f, 0.12f}, 4, 1, 1.0f / 12.0f);
            markers.emplace_back(tip, OutAndUp(side * 0.5f, 1.0f));
        }
        file.AddNode("branch" + std::to_string(g), limb, bark);
        for (size_t v = 0; v < markers.size(); ++v) {
            Part marker;
            Marker(marker, markers[v].first, markers[v].second);
            file.AddNode("branch" + std::to_string(g) + "_attach" + std::to_string(v), marker, bark);
        }
    }
    out.Save(path, file.Bytes());
}

// ---- Foliage ----

struct FoliageLook {
    const char* name;
    Art::FoliageLook leaves;
    int shapes;
    int cards;       // crossed cards per shape
    float minLength; // inches along +X
    float maxLength;
    float widthShare; // a card's width as a share of its length
    uint32_t seed;
};

Art::FoliageLook Leaves(Rgba dark, Rgba light, float length, float width, int count, Rgba twig) {
    Art::FoliageLook look;
    look.dark = dark;
    look.light = light;
    look.leafLength = length;
    look.leafWidth = width;
    look.leaves = count;
    look.twig = twig;
    return look;
}

std::vector<FoliageLook> FoliageLooks() {
    std::vector<FoliageLook> looks = {
        {"maple", Leaves(C(38, 82, 30), C(118, 164, 62), 20, 10, 300, C(70, 56, 40)), 4, 3, 22, 34, 0.95f, 501},
        {"oak", Leaves(C(30, 66, 26), C(92, 130, 48), 17, 7, 360, C(60, 48, 36)), 3, 3, 24, 36, 0.9f, 502},
        {"pine", Leaves(C(22, 56, 40), C(70, 112, 70), 26, 1.6f, 1100, C(90, 56, 36)), 3, 3, 16, 26, 0.45f, 503},
        {"blossom", Leaves(C(60, 96, 44), C(130, 170, 80), 13, 7, 220, C(80, 50, 44)), 3, 3, 20, 30, 0.95f, 504},
    };
    looks[3].leaves.blossom = C(246, 180, 204);
    looks[3].leaves.blossomShare = 0.7f;
    looks[3].leaves.blossomSize = 6;
    return looks;
}

void BuildFoliageModel(const FoliageLook& look, Output& out) {
    const std::string picturePath = std::string("tree/foliage/textures/") + look.name + "_leaves.tga";
    out.Save(picturePath, EncodeTga(Art::FoliageCard(CardSize, look.leaves, look.seed).ToImage(true)));
    const Material material = Kit::Textured("data\\tree\\foliage\\textures\\" + std::string(look.name) + "_leaves.tga");
    Kit::ModelFile file("data\\tree\\foliage\\" + std::string(look.name) + "_foliage.qvm");
    for (int g = 0; g < look.shapes; ++g) {
        const float length = look.minLength + (look.maxLength - look.minLength) * float(g) / float(look.shapes - 1);
        const float twist = Kit::Random(look.seed, g, 1, 0.0f, Pi / float(look.cards));
        Part cards;
        for (int c = 0; c < look.cards; ++c) {
            // Each card holds the +X axis and stands turned about it; its lower edge (the twigs' end of
            // the picture) sits at the origin.
            const float a = twist + Pi * float(c) / float(look.cards);
            const Vec3 across(0, std::cos(a), std::sin(a));
            Kit::Card(cards, Vec3(), across * (length * look.widthShare), Vec3(length, 0, 0), {});
        }
        file.AddNode("foliage" + std::to_string(g), cards, material);
    }
    out.Save(std::string("tree/foliage/") + look.name + "_foliage.qvm", file.Bytes());
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    for (const BarkLook& look : s_barks) {
        out.Save(std::string("tree/bark/") + look.name + ".jpg", EncodeJpeg(Bark(look).ToImage(false)));
    }
    for (const BranchLook& look : s_branches) {
        BuildBranchModel(look, out);
    }
    for (const FoliageLook& look : FoliageLooks()) {
        BuildFoliageModel(look, out);
    }
    App::Get().DeleteLibraries();
    return out.Finish();
}
