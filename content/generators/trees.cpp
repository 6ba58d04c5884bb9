// The trees and shrubs of the catalogue, each a row of numbers for one of a few forms: broadleaf trees
// with a crown of leafy clusters on branches, weeping trees, conifers in tiers, columnar evergreens,
// palms, and shrubs (in flower or not). Every species gets its own bark and foliage pictures; crowns are
// foliage cards turned outwards, so a tree stays a few hundred triangles. Crowns and fronds sway in the
// wind ("crown_wind0", "leaves_wind1", "fronds_wind1"); trunks stand still.
#include "common/ImageFiles.h"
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
using Kit::Uv;

namespace {

constexpr float Pi = 3.1415927f;

enum class Form { Broadleaf, Weeping, Conifer, Columnar, Palm, Shrub };

// The catalogue rows fill these fields by position, so a field added or moved here must be added
// or moved in each row too.
struct Species {
    const char* file; // below data/tree/, without ".qvm"
    Form form;
    float height; // inches
    float spread; // crown width
    float trunk;  // trunk radius at the ground
    Rgba barkDark;
    Rgba barkLight;
    Rgba leafDark;
    Rgba leafLight;
    Rgba blossom; // alpha 0 for none
    float blossomShare;
    // The palm rows give 0, since a palm's picture is drawn from a FrondLook and not from the leaf
    // settings.
    float leafSize; // leaf length on the card, pixels
    // Feeds both the pictures and the random draws of the shape, so a new seed changes bark,
    // foliage and branching together.
    uint32_t seed;
    // What this counts depends on the form: leafy clusters for broadleaf, weeping and shrub, tiers
    // of boughs for a conifer, fronds for a palm. The columnar builder does not read it, hence the
    // 0 in those rows.
    int clusters = 36;
};

Rgba C(int r, int g, int b) { return Rgb8(r, g, b); }
const Rgba None{0, 0, 0, 0};

// The list is built on the first call and lives until the program ends, so references to its rows
// stay valid.
const std::vector<Species>& Catalogue() {
    static const std::vector<Species> trees = {
        // The Add tool's default: an arching evergreen shrub with bronze new growth.
        {"Leucothoe1", Form::Shrub, 36, 48, 0.5f, C(70, 50, 36), C(110, 84, 60), C(30, 70, 36), C(80, 120, 60),
         C(170, 60, 40), 0.12f, 22, 201, 26},
        {"boxwood", Form::Shrub, 30, 34, 0.6f, C(80, 64, 44), C(120, 100, 70), C(34, 76, 30), C(90, 130, 50), None, 0,
         9, 202, 30},
        {"azalea", Form::Shrub, 36, 42, 0.6f, C(80, 60, 40), C(120, 96, 66), C(40, 80, 34), C(96, 136, 60),
         C(236, 96, 150), 0.45f, 14, 203, 30},
        {"hydrangea", Form::Shrub, 48, 54, 0.7f, C(90, 70, 50), C(130, 106, 76), C(50, 96, 40), C(110, 150, 70),
         C(120, 150, 230), 0.3f, 20, 204, 28},
        {"rhododendron", Form::Shrub, 60, 60, 0.9f, C(84, 64, 46), C(120, 96, 70), C(30, 64, 30), C(76, 110, 56),
         C(170, 96, 200), 0.3f, 24, 205, 32},
        {"holly", Form::Shrub, 84, 54, 1.4f, C(90, 86, 76), C(140, 134, 120), C(20, 56, 30), C(60, 100, 50),
         C(200, 30, 30), 0.1f, 14, 206, 34},
        {"japanese maple", Form::Broadleaf, 120, 132, 3, C(70, 54, 48), C(120, 100, 90), C(130, 24, 30), C(200, 60, 50),
         None, 0, 12, 211, 34},
        {"sugar maple", Form::Broadleaf, 420, 300, 9, C(70, 60, 50), C(120, 106, 90), C(50, 96, 34), C(110, 150, 60),
         None, 0, 16, 212, 40},
        {"red oak", Form::Broadleaf, 480, 420, 12, C(60, 54, 48), C(104, 96, 86), C(44, 84, 30), C(96, 130, 50), None,
         0, 18, 213, 44},
        {"white birch", Form::Broadleaf, 360, 180, 5, C(150, 146, 136), C(236, 232, 222), C(80, 120, 40),
         C(160, 190, 80), None, 0, 10, 214, 34},
        {"dogwood", Form::Broadleaf, 220, 240, 5, C(80, 66, 56), C(120, 104, 90), C(50, 96, 40), C(100, 140, 70),
         C(250, 248, 240), 0.35f, 14, 215, 36},
        {"flowering cherry", Form::Broadleaf, 240, 260, 6, C(90, 50, 44), C(140, 90, 80), C(80, 110, 60),
         C(140, 160, 100), C(250, 190, 210), 0.65f, 12, 216, 38},
        {"crabapple", Form::Broadleaf, 200, 220, 5, C(80, 60, 50), C(130, 104, 90), C(50, 90, 40), C(100, 140, 60),
         C(230, 110, 150), 0.45f, 12, 217, 36},
        {"magnolia", Form::Broadleaf, 260, 240, 6, C(110, 110, 104), C(160, 158, 150), C(40, 80, 36), C(90, 130, 60),
         C(250, 220, 230), 0.3f, 22, 218, 34},
        {"weeping willow", Form::Weeping, 420, 400, 12, C(80, 70, 56), C(130, 118, 96), C(110, 140, 50),
         C(180, 200, 100), None, 0, 10, 221, 30},
        {"blue spruce", Form::Conifer, 360, 160, 7, C(70, 56, 46), C(110, 92, 76), C(60, 96, 110), C(120, 160, 170),
         None, 0, 12, 231, 9},
        {"fir", Form::Conifer, 420, 150, 7, C(70, 56, 46), C(110, 92, 76), C(24, 60, 36), C(60, 100, 60), None, 0, 12,
         232, 11},
        {"white pine", Form::Broadleaf, 480, 280, 10, C(80, 64, 52), C(124, 104, 86), C(40, 80, 50), C(90, 130, 90),
         None, 0, 26, 233, 30},
        {"arborvitae", Form::Columnar, 180, 56, 3, C(100, 70, 50), C(150, 110, 80), C(40, 90, 40), C(100, 150, 60),
         None, 0, 8, 241, 0},
        {"juniper", Form::Columnar, 150, 64, 3, C(100, 80, 70), C(150, 126, 110), C(60, 96, 90), C(120, 160, 140), None,
         0, 8, 242, 0},
        {"italian cypress", Form::Columnar, 360, 50, 5, C(90, 70, 56), C(140, 112, 90), C(26, 60, 34), C(66, 100, 56),
         None, 0, 8, 243, 0},
        {"windmill palm", Form::Palm, 240, 140, 5, C(80, 60, 40), C(140, 110, 80), C(40, 90, 40), C(100, 150, 70), None,
         0, 0, 251, 14},
        {"sago palm", Form::Palm, 48, 80, 5, C(90, 70, 50), C(140, 110, 80), C(30, 76, 30), C(80, 120, 50), None, 0, 0,
         252, 18},
    };
    return trees;
}

// Gives the path as it is written inside a model: "tree/textures/boxwood_bark.jpg" becomes
// "data\tree\textures\boxwood_bark.jpg". Output::Save is given the relative form with forward
// slashes instead.
std::string DataPath(const std::string& relative) {
    std::string path = "data\\" + relative;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// Makes the stem of the texture names: "japanese maple" gives "japanese_maple" and "Leucothoe1"
// gives "leucothoe1". Two species must still differ after this, or one would save its pictures
// over the other's. The .qvm keeps the name as the catalogue spells it.
std::string Base(const Species& s) {
    std::string name;
    for (const char* c = s.file; *c != '\0'; ++c) {
        name += *c == ' ' ? '_' : char(std::tolower(*c));
    }
    return name;
}

// What a builder hands back to TreeModel, which turns each part into a node. A builder may leave
// crown or fill empty, and then no node is made for it; fillColour matters only when fill has
// geometry.
struct Built {
    Part trunk;
    Part crown;
    Part fill; // a solid core behind see-through foliage
    Rgba fillColour;
    std::string barkTexture;
    std::string crownTexture;
    const char* crownNode = "crown_wind0";
};

// Points spread evenly over a sphere (the Fibonacci spiral), each jittered by the seed.
Vec3 SpherePoint(int i, int n, uint32_t seed) {
    // Takes the middle of the i-th of n equal bands, so no point lands on a pole: n = 4 gives
    // 0.75, 0.25, -0.25 and -0.75.
    const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(n);
    // The radius of the unit sphere's circle at that height; the max keeps rounding from putting a
    // negative number under the root.
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    // 2.3999632 radians is the golden angle, about 137.5 degrees, which keeps successive points
    // from lining up in columns.
    const float a = 2.3999632f * float(i) + Kit::Random(seed, i, 90, -0.3f, 0.3f);
    return Vec3(std::cos(a) * r, y, std::sin(a) * r);
}

// A leafy cluster: two cards crossed about the direction from the crown's heart, so that the crown looks
// full from every side.
void Cluster(Part& part, const Vec3& at, const Vec3& outward, float size, uint32_t seed, int i) {
    Vec3 out = outward;
    out.Normalize();
    // A horizontal axis square to the outward direction. It shrinks to nothing when that direction
    // is straight up or down, and the fallback below then picks x.
    Vec3 side = out.Cross(Vec3(0, 1, 0));
    if (side.Normalize() < 1e-3f) {
        side = Vec3(1, 0, 0);
    }
    const Vec3 up = side.Cross(out);
    // Spins the cluster about the outward axis so that neighbours do not show the same picture the
    // same way up.
    const float turn = Kit::Random(seed, i, 91, 0.0f, Pi);
    const Vec3 r1 = side * std::cos(turn) + up * std::sin(turn);
    const Vec3 u1 = up * std::cos(turn) - side * std::sin(turn);
    // Starting half a height back along u1 centres the card on the cluster's point.
    Kit::Card(part, at - u1 * (size * 0.5f), r1 * size, u1 * size, {});
    // The second card stands across the first, tipped towards the outside.
    const Vec3 u2 = (u1 * 0.6f + out * 0.8f);
    Kit::Card(part, at - u2 * (size * 0.5f), r1.Cross(u2) * (size / std::max(0.01f, r1.Cross(u2).Length())), u2 * size,
              {});
}

// Builds both broadleaf and weeping trees: trunk and branches are made the same way, and the flag
// changes the crown's proportions and swaps its clusters for hanging curtains.
void BuildBroadleaf(const Species& s, Built& b, bool weeping) {
    // The crown is an ellipsoid from here to the full height. For the red oak, 480 high, it starts
    // at 182.4, has its centre at 331.2 and a half height of 148.8.
    const float crownBottom = s.height * (weeping ? 0.3f : 0.38f);
    const float crownCentre = (crownBottom + s.height) * 0.5f;
    const float crownHalf = (s.height - crownBottom) * 0.5f;
    const float radius = s.spread * 0.5f;
    // Shifts the tree sideways by up to 3% of its height on each axis. The trunk takes it up in
    // growing shares, 0.3, 0.6 and then all of it, so the foot stays at the origin.
    const Vec3 lean(Kit::Random(s.seed, 0, 1, -0.03f, 0.03f) * s.height, 0,
                    Kit::Random(s.seed, 0, 2, -0.03f, 0.03f) * s.height);
    // The trunk ends inside the crown, at about 376 for the red oak, where the clusters hide its
    // tip.
    const Vec3 top = Vec3(0, crownCentre + crownHalf * 0.3f, 0) + lean;
    Kit::Tube(b.trunk,
              {Vec3(), Vec3(0, crownBottom * 0.5f, 0) + lean * 0.3f, Vec3(0, crownBottom, 0) + lean * 0.6f, top},
              {s.trunk * 1.2f, s.trunk, s.trunk * 0.8f, s.trunk * 0.35f}, 7, 2, 1.0f / 48.0f);
    // Branches from the upper trunk out into the crown.
    const int branches = 5;
    for (int i = 0; i < branches; ++i) {
        // The jitter is a fifth of the 72 degree step either way, so branches look uneven but
        // cannot swap places.
        const float heading = 2 * Pi * (float(i) + Kit::Random(s.seed, i, 3, -0.2f, 0.2f)) / float(branches);
        const float from = crownBottom + (top.y - crownBottom) * Kit::Random(s.seed, i, 4, 0.05f, 0.5f);
        const Vec3 start = Vec3(0, from, 0) + lean * (from / s.height);
        // The tip stops at 0.7 of the crown's radius, so the foliage, set at 0.72 and beyond,
        // covers it.
        const Vec3 end = Vec3(0, crownCentre + crownHalf * Kit::Random(s.seed, i, 5, -0.1f, 0.5f), 0) +
                         Kit::TurnY(Vec3(radius * 0.7f, 0, 0), heading);
        // Raising the middle point bends the branch into a slight arch.
        Kit::Tube(b.trunk, {start, (start + end) * 0.5f + Vec3(0, crownHalf * 0.1f, 0), end},
                  {s.trunk * 0.45f, s.trunk * 0.3f, s.trunk * 0.12f}, 5, 1, 1.0f / 48.0f);
    }
    // The crown: clusters over a lumpy ellipsoid, bigger towards the outside.
    const float clusterSize = std::max(radius, crownHalf) * (weeping ? 0.55f : 0.62f);
    for (int i = 0; i < s.clusters; ++i) {
        const Vec3 d = SpherePoint(i, s.clusters, s.seed);
        // Pulls each cluster in from the ellipsoid by its own amount, which makes the outline
        // lumpy and leaves the middle free of cards.
        const float k = Kit::Random(s.seed, i, 6, 0.72f, 0.98f);
        const Vec3 at = Vec3(0, crownCentre, 0) + lean * 0.8f + Vec3(d.x * radius, d.y * crownHalf, d.z * radius) * k;
        if (weeping) {
            // Curtains of hanging shoots: two crossed cards each, so that a curtain seen from its side is
            // still a curtain and not a line.
            const float flat = std::sqrt(d.x * d.x + d.z * d.z);
            // The fallback guards the division near the poles. With the willow's 30 clusters, flat
            // stays above 0.25 and it is not needed.
            const Vec3 out = flat > 0.05f ? Vec3(d.x / flat, 0, d.z / flat) : Vec3(1, 0, 0);
            // Left at its natural length, which equals flat, so the curtains get narrower towards
            // the top and bottom of the crown.
            const Vec3 side = Vec3(d.z, 0, -d.x);
            // Covers 50 to 80% of the drop to a line at 6% of the height, so the shoots end clear
            // of the ground.
            const float length = (at.y - s.height * 0.06f) * Kit::Random(s.seed, i, 7, 0.5f, 0.8f);
            // The card is built upwards, so its base goes one length below the cluster's point; d
            // * 6 moves it six inches outwards.
            const Vec3 base = at - Vec3(0, length, 0) + d * 6;
            Kit::Card(b.crown, base, side * clusterSize, Vec3(0, length, 0), {0, 1, 1, 0});
            // The floor of 0.4 keeps this card some width where the first one has shrunk with
            // flat.
            Kit::Card(b.crown, base, out * (clusterSize * std::max(flat, 0.4f) * 0.7f), Vec3(0, length * 0.9f, 0),
                      {0, 1, 1, 0});
        } else {
            Cluster(b.crown, at, at - Vec3(0, crownCentre, 0), clusterSize * Kit::Random(s.seed, i, 8, 0.8f, 1.15f),
                    s.seed, i);
        }
    }
    // Ordinary clusters fill the upper middle of the crown, around the height where the trunk ends
    // and the curtains are narrow. The changed seed gives them a scatter of their own.
    if (weeping) {
        for (int i = 0; i < s.clusters / 2; ++i) {
            const Vec3 d = SpherePoint(i, s.clusters / 2, s.seed + 7);
            Cluster(b.crown,
                    Vec3(0, crownCentre + crownHalf * 0.3f, 0) +
                        Vec3(d.x * radius, d.y * crownHalf * 0.6f, d.z * radius) * 0.6f,
                    d, clusterSize * 0.8f, s.seed, i + 100);
        }
    }
}

// Stacks s.clusters tiers of seven sloping boughs round a straight trunk that runs to the full
// height. The reach of the tiers falls towards the top and gives the cone shape.
void BuildConifer(const Species& s, Built& b) {
    const float base = s.height * 0.12f;
    Kit::Tube(b.trunk, {Vec3(), Vec3(0, s.height * 0.5f, 0), Vec3(0, s.height, 0)},
              {s.trunk, s.trunk * 0.6f, s.trunk * 0.1f}, 6, 2, 1.0f / 48.0f);
    // A dark cone inside the tiers, so the tree is never see-through.
    std::vector<Vec2> cone;
    for (int k = 0; k <= 6; ++k) {
        const float t = float(k) / 6.0f;
        // At its foot the cone has 0.36 of the spread as radius, against about half for the
        // boughs, so it stays behind them: 57.6 to about 80 inches for the blue spruce.
        cone.push_back(Vec2(s.spread * 0.36f * (1.0f - t), base + (s.height - base) * t));
    }
    Kit::Lathe(b.fill, cone, 8, Matrix(), 0.02f, true, false);
    b.fillColour = Scale(s.leafDark, 0.8f);
    const int tiers = s.clusters;
    for (int t = 0; t < tiers; ++t) {
        // Stays below 1, so the highest tier sits short of the tip: at about 313 of 360 inches for
        // the blue spruce with its nine tiers.
        const float k = float(t) / float(tiers);
        const float y = base + (s.height - base) * k * 0.96f;
        // The added 6 inches keep the top tiers from shrinking to slivers.
        const float reach = s.spread * 0.5f * (1.0f - k) * Kit::Random(s.seed, t, 1, 0.9f, 1.1f) + 6;
        const int cards = 7;
        for (int i = 0; i < cards; ++i) {
            // Odd tiers turn by half a step, about 26 degrees, so their boughs cover the gaps of
            // the tier below. The draw number starts at i + 2 because 1 is used for the reach.
            const float heading =
                2 * Pi * (float(i) + 0.5f * float(t % 2)) / float(cards) + Kit::Random(s.seed, t, i + 2, -0.2f, 0.2f);
            const Vec3 out = Kit::TurnY(Vec3(1, 0, 0), heading);
            const Vec3 side = Kit::TurnY(Vec3(0, 0, 1), heading);
            // A bough: from the trunk out and down.
            Kit::Card(b.crown, Vec3(0, y + reach * 0.25f, 0), side * (reach * 0.9f),
                      out * reach - Vec3(0, reach * 0.45f, 0), {0, 0.05f, 1, 1});
        }
    }
    // Closes the tip, which the last tier of boughs does not reach.
    Kit::CrossedCards(b.crown, Vec3(0, s.height * 0.9f, 0), s.spread * 0.18f, s.height * 0.12f, 2, 0.3f, {});
}

void BuildColumnar(const Species& s, Built& b) {
    // A short stump is enough, because the foliage begins at 4% of the height and hides the rest.
    Kit::Tube(b.trunk, {Vec3(), Vec3(0, s.height * 0.15f, 0)}, {s.trunk, s.trunk * 0.8f}, 6, 1, 1.0f / 48.0f);
    // A teardrop of foliage round a solid core.
    std::vector<Vec2> outer;
    std::vector<Vec2> core;
    const int steps = 8;
    for (int k = 0; k <= steps; ++k) {
        const float t = float(k) / float(steps);
        // Zero at both ends and widest where t to the power 0.75 is one half, at t of about 0.4.
        // The max is needed at t = 1: Pi as a float is slightly too large, its sine comes out just
        // below zero, and pow of a negative number with a fractional exponent is NaN.
        const float r = s.spread * 0.5f * std::pow(std::max(0.0f, std::sin(Pi * std::pow(t, 0.75f))), 0.8f);
        outer.push_back(Vec2(std::max(r, 0.5f), s.height * (0.04f + 0.96f * t)));
        // Narrower than the shell, and starting above it and ending below it, so the core shows
        // through gaps in the foliage but does not poke out.
        core.push_back(Vec2(std::max(r * 0.86f, 0.3f), s.height * (0.05f + 0.94f * t)));
    }
    Kit::Lathe(b.crown, outer, 10, Matrix(), 1.0f / 36.0f, false, false);
    Kit::Lathe(b.fill, core, 8, Matrix(), 0.02f, true, false);
    b.fillColour = Scale(s.leafDark, 0.85f);
    // Tufts standing out of the surface break the silhouette.
    for (int i = 0; i < 14; ++i) {
        const float t = Kit::Random(s.seed, i, 1, 0.1f, 0.9f);
        const float heading = 2 * Pi * Kit::Random(s.seed, i, 2);
        // The same profile as the shell's; change both together, or the tufts will float off the
        // surface or sink into it.
        const float r = s.spread * 0.5f * std::pow(std::max(0.0f, std::sin(Pi * std::pow(t, 0.75f))), 0.8f);
        const Vec3 at = Kit::TurnY(Vec3(r, s.height * t, 0), heading);
        Cluster(b.crown, at, Kit::TurnY(Vec3(1, 0.2f, 0), heading), s.spread * 0.35f, s.seed, i);
    }
}

void BuildPalm(const Species& s, Built& b, Kit::ModelFile& file, const std::string& frondTexture) {
    // Separates two habits: the windmill palm, 240 high, gets a long trunk and hanging fronds; the
    // sago palm, 48 high, gets a stump and flatter ones.
    const bool tall = s.height > 100;
    const float trunkTop = tall ? s.height * 0.82f : s.height * 0.3f;
    const Vec3 bend(s.height * 0.05f, 0, 0);
    std::vector<Vec3> path;
    std::vector<float> radii;
    for (int k = 0; k <= 5; ++k) {
        const float t = float(k) / 5.0f;
        // The square makes the trunk leave the ground upright and curve more towards the top,
        // where it is 5% of the height off centre.
        path.push_back(Vec3(0, trunkTop * t, 0) + bend * (t * t));
        radii.push_back(s.trunk * (tall ? 1.0f - 0.25f * t : 1.2f - 0.2f * t));
    }
    Kit::Tube(b.trunk, path, radii, 7, 2, 1.0f / 12.0f);
    const Vec3 crown = path.back();
    Part fronds;
    for (int i = 0; i < s.clusters; ++i) {
        // Steps by the golden ratio of a turn, about 222 degrees, so the fronds spread evenly for
        // whatever count the row gives.
        const float heading = 2 * Pi * (float(i) * 0.618f);
        const float length = (tall ? s.spread * 0.55f : s.spread * 0.5f) * Kit::Random(s.seed, i, 1, 0.8f, 1.1f);
        const float rise = Kit::Random(s.seed, i, 2, -0.2f, 0.7f);
        std::vector<Vec3> spine;
        const int segments = 5;
        for (int k = 0; k <= segments; ++k) {
            const float t = float(k) / float(segments);
            // Each frond follows a parabola: rise lifts it and the t * t term pulls it down. In
            // the tall form the tip ends between 0.25 of the length above the root and 0.65 below
            // it.
            spine.push_back(
                crown + Kit::TurnY(Vec3(length * t, length * (rise * t - (tall ? 0.45f : 0.25f) * t * t), 0), heading));
        }
        std::vector<float> widths;
        for (int k = 0; k <= segments; ++k) {
            // Narrow at the root, so the fronds do not clump where they meet.
            widths.push_back(length * (tall ? 0.5f : 0.3f) * (k == 0 ? 0.3f : 1.0f));
        }
        Kit::Strap(fronds, spine, widths, Kit::TurnY(Vec3(0, 0, 1), heading), {});
    }
    file.AddNode("fronds_wind1", fronds, Kit::Textured(frondTexture));
}

void BuildShrub(const Species& s, Built& b) {
    // A few stems, and leafy clusters over a dome.
    for (int i = 0; i < 5; ++i) {
        const float heading = 2 * Pi * float(i) / 5.0f;
        const Vec3 top = Kit::TurnY(Vec3(s.spread * 0.2f, s.height * 0.55f, 0), heading);
        Kit::Tube(b.trunk, {Vec3(), top}, {s.trunk, s.trunk * 0.5f}, 4, 1, 1.0f / 24.0f);
    }
    const float radius = s.spread * 0.5f;
    const float half = s.height * 0.55f;
    // Chosen by the catalogue name, so renaming that species would lose its sprays.
    const bool arching = s.file == std::string("Leucothoe1");
    const int n = s.clusters;
    for (int i = 0; i < n; ++i) {
        // Takes the first n of 2n points, which are the ones on the upper half of the sphere, so
        // the clusters form a dome.
        Vec3 d = SpherePoint(i, n * 2, s.seed);
        if (d.y < -0.15f) {
            d.y = -d.y * 0.3f;
        }
        const float k = Kit::Random(s.seed, i, 6, 0.75f, 1.0f);
        const Vec3 at = Vec3(d.x * radius, half * 0.55f + d.y * half, d.z * radius) * k;
        // Nearly as large as the dome's own radius, 12 to 16 inches for the boxwood's 17, so the
        // clusters overlap into a closed surface.
        const float size = std::max(radius, half) * Kit::Random(s.seed, i, 7, 0.7f, 0.95f);
        // Facing is measured from a point low in the bush, which tips the clusters upwards as well
        // as outwards.
        Cluster(b.crown, at, at - Vec3(0, half * 0.3f, 0), size, s.seed, i);
    }
    if (arching) {
        // Arching sprays bending out and down all round.
        for (int i = 0; i < 12; ++i) {
            const float heading = 2 * Pi * (float(i) + 0.5f) / 12.0f;
            const Vec3 out = Kit::TurnY(Vec3(1, 0, 0), heading);
            const Vec3 side = Kit::TurnY(Vec3(0, 0, 1), heading);
            // Each spray is one card, from a quarter of the radius out to the full radius: for
            // this shrub from 6 to 24 inches out, and from 12.6 to 21.6 inches up.
            Kit::Card(b.crown, out * (radius * 0.25f) + Vec3(0, s.height * 0.35f, 0), side * (radius * 0.6f),
                      out * (radius * 0.75f) + Vec3(0, s.height * 0.25f, 0), {});
        }
    }
    b.crownNode = "leaves_wind1";
}

// Saves the species' pictures as it goes and returns the bytes of its model. In each case the look
// must be complete before its card is drawn, and the picture saved before the nodes are added,
// because they refer to it by path.
std::vector<uint8_t> TreeModel(const Species& s, Output& out) {
    // Foliage needs its alpha and goes out as TGA; bark is opaque and goes out as JPEG, which has
    // no alpha. The result is the path for the model to use.
    auto save = [&](const std::string& name, const Picture& picture, bool alpha) {
        const std::string relative = "tree/textures/" + name + (alpha ? ".tga" : ".jpg");
        out.Save(relative, alpha ? EncodeTga(picture.ToImage(true)) : EncodeJpeg(picture.ToImage(false)));
        return DataPath(relative);
    };
    Built b;
    Art::SurfaceLook bark{s.barkDark, s.barkLight, s.form == Form::Palm ? 3.0f : 6.0f, 0.6f};
    Picture barkPicture = Art::BarkTexture(128, bark, s.seed);
    if (s.form == Form::Palm) {
        // A palm's trunk is ringed with old leaf bases rather than ridged.
        Picture rings(128, 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                // Swapping x and y turns the ridges on their side. That works because the picture
                // is square, and it needs a second picture because writing in place would
                // overwrite texels still to be read.
                rings.At(x, y) = barkPicture.At(y, x);
            }
        }
        barkPicture = rings;
    }
    b.barkTexture = save(Base(s) + "_bark", barkPicture, false);

    Art::FoliageLook look;
    look.dark = s.leafDark;
    look.light = s.leafLight;
    look.leafLength = s.leafSize;
    // The floor takes effect below a leaf length of about 6 pixels.
    look.leafWidth = std::max(2.5f, s.leafSize * 0.42f);
    // Short leaves cover less of the card, so more are drawn: the boxwood at 9 pixels gets 520,
    // the azalea at 14 gets 300.
    look.leaves = s.leafSize < 12 ? 520 : 300;
    look.twig = s.barkDark;
    look.blossom = s.blossom;
    look.blossomShare = s.blossomShare;
    look.blossomSize = s.file == std::string("hydrangea") ? 9.0f : (s.file == std::string("magnolia") ? 6.0f : 3.5f);
    Kit::ModelFile file(DataPath(std::string("tree/") + s.file + ".qvm"));
    switch (s.form) {
    case Form::Broadleaf:
        // Has a broadleaf's shape but needles for leaves, so they are made thin and numerous.
        if (s.file == std::string("white pine")) {
            look.leafWidth = 1.5f;
            look.leaves = 700;
        }
        b.crownTexture = save(Base(s) + "_leaves", Art::FoliageCard(256, look, s.seed), true);
        BuildBroadleaf(s, b, false);
        break;
    case Form::Weeping: {
        // Hanging shoots are drawn as long strands on a tall card, so the leaf settings in look
        // are not used here.
        Art::GrassLook strands{s.leafDark, s.leafLight, 46, 2.0f, 0.12f, None, 0};
        b.crownTexture = save(Base(s) + "_strands", Art::GrassCard(128, 256, strands, s.seed), true);
        BuildBroadleaf(s, b, true);
        break;
    }
    case Form::Conifer:
        look.leafWidth = 1.6f;
        look.leaves = 900;
        look.rounded = false;
        look.twigs = false;
        b.crownTexture = save(Base(s) + "_needles", Art::FoliageCard(128, look, s.seed), true);
        BuildConifer(s, b);
        break;
    case Form::Columnar:
        look.leaves = 900;
        look.rounded = false;
        look.twigs = false;
        b.crownTexture = save(Base(s) + "_foliage", Art::FoliageCard(128, look, s.seed), true);
        BuildColumnar(s, b);
        break;
    case Form::Palm: {
        Art::FrondLook frond{s.leafDark, s.leafLight, Scale(s.leafDark, 0.8f), 24, 0.5f, 3.5f, 0.35f, false};
        b.crownTexture = save(Base(s) + "_frond", Art::FrondCard(64, 128, frond, s.seed), true);
        BuildPalm(s, b, file, b.crownTexture);
        break;
    }
    case Form::Shrub:
        b.crownTexture = save(Base(s) + "_leaves", Art::FoliageCard(256, look, s.seed), true);
        BuildShrub(s, b);
        break;
    }
    file.AddNode("trunk", b.trunk, Kit::Textured(b.barkTexture));
    // Only the conifer and columnar builders make a core.
    if (!b.fill.IsEmpty()) {
        file.AddNode("core", b.fill, Kit::Solid(b.fillColour.r, b.fillColour.g, b.fillColour.b));
    }
    if (!b.crown.IsEmpty()) {
        file.AddNode(b.crownNode, b.crown, Kit::Textured(b.crownTexture));
    }
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    for (const Species& s : Catalogue()) {
        // TreeModel runs before this Save, so a species' pictures are written ahead of its model.
        // The name must match the one TreeModel gives to ModelFile.
        out.Save(std::string("tree/") + s.file + ".qvm", TreeModel(s, out));
    }
    // The libraries are created before the first model and released after the last, so model
    // building belongs between the two calls.
    App::Get().DeleteLibraries();
    return out.Finish();
}
