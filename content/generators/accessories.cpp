// The accessories of the catalogue: an arched footbridge (the Add tool's default), benches of wood and of
// stone, a picnic table, planters, a bird bath, stepping stones, a stone lantern and an arbour, built of
// boxes and lathed shapes in wood, stone and terracotta, with the pictures they wear.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "core/App.h"
#include "modelkit/Art.h"
#include "modelkit/Kit.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

// Generates garden furniture models and the textures they wear, and saves both through one Output.
// Each builder collects boxes and turned shapes in Parts, adds each Part to a ModelFile as a node
// with its own material, and returns the file's bytes. Shapes stand on the ground at y = 0, with x
// along the length and z across the depth, and neighbouring pieces mostly overlap a little so that
// joints stay closed. The models name their textures by path, so main has to save pictures under
// the matching names.
constexpr float Pi = 3.1415927f;
// At 24 units to two feet, one model unit is an inch; a 72-unit table board carries the picture
// three times along its length.
constexpr float Uv = 1.0f / 24.0f; // textures repeat every two feet

// These paths are written into the models. Each needs its counterpart among the files main saves
// under accessory/textures, so a renamed picture has to change in both places.
const char* const Cedar = "data\\accessory\\textures\\cedar.jpg";
const char* const Teak = "data\\accessory\\textures\\teak.jpg";
const char* const Stone = "data\\accessory\\textures\\stone.jpg";
const char* const Terracotta = "data\\accessory\\textures\\terracotta.jpg";
const char* const Soil = "data\\accessory\\textures\\soil.jpg";
const char* const Leaves = "data\\accessory\\textures\\planter_leaves.tga";

BoundingBox B(float x0, float y0, float z0, float x1, float y1, float z1) {
    return BoundingBox(Vec3(x0, y0, z0), Vec3(x1, y1, z1));
}

// A box of the given size centred at the point and turned about Z (to follow an arch) and Y.
void Beam(Part& part, const Vec3& centre, const Vec3& size, float rollZ = 0, float yaw = 0) {
    // The box is built around the origin and turned there before it moves, so it tilts about its
    // own middle and the given centre stays its centre.
    Matrix m = Matrix::RotationZ(rollZ);
    m.RotateY(yaw);
    m.Translate(centre);
    Kit::Box(part, BoundingBox(size * -0.5f, size * 0.5f), m, Uv);
}

// Deck and frame are separate Parts because each node takes a single material: cedar for the
// planks, teak for the rest. Both follow the same parabola, archY, which is 6 at the ends (x = -60
// and 60) and 20 in the middle.
std::vector<uint8_t> Bridge() {
    Kit::ModelFile file("data\\accessory\\bridge1.qvm");
    Part deck;
    Part frame;
    const float span = 120.0f;
    const float rise = 14.0f;
    const float width = 40.0f;
    auto archY = [&](float x) { return 6.0f + rise * (1.0f - (x / (span * 0.5f)) * (x / (span * 0.5f))); };
    // The derivative of archY, whose arctangent is a plank's tilt: at x = -60 it is about 0.47, or
    // 25 degrees uphill, and at the middle it is 0.
    auto archSlope = [&](float x) { return -2.0f * rise * x / (span * 0.5f * span * 0.5f); };
    // Planks across the deck, each tilted with the arch.
    const int planks = 26;
    for (int i = 0; i < planks; ++i) {
        // The half step centres each plank in its share of the span: 120 / 26 is about 4.6, so the
        // first lies at x = -57.7. The half unit taken off the plank's width leaves the gap to the
        // next.
        const float x = -span * 0.5f + (float(i) + 0.5f) * span / planks;
        Beam(deck, Vec3(x, archY(x), 0), Vec3(span / planks - 0.5f, 1.5f, width), std::atan(archSlope(x)));
    }
    // Stringers under the deck and hand rails above it, in straight pieces along the arch.
    const int pieces = 8;
    for (float z : {-width * 0.5f + 2, width * 0.5f - 2}) {
        for (int i = 0; i < pieces; ++i) {
            const float x0 = -span * 0.5f + float(i) * span / pieces;
            const float x1 = x0 + span / pieces;
            // Lowered by 3 so that the stringer, 5 thick, has its top half a unit under the arch
            // line, just inside the planks' undersides.
            const Vec3 a(x0, archY(x0) - 3, z);
            const Vec3 b(x1, archY(x1) - 3, z);
            const float angle = std::atan2(b.y - a.y, b.x - a.x);
            // The extra half unit of length makes neighbouring pieces overlap where their angles
            // differ; cut to the exact chord, they would show a wedge at each joint.
            Beam(frame, (a + b) * 0.5f, Vec3((b - a).Length() + 0.5f, 5, 3), angle);
            Beam(frame, (a + b) * 0.5f + Vec3(0, 33, 0), Vec3((b - a).Length() + 0.5f, 2.5f, 3.5f), angle);
            Beam(frame, (a + b) * 0.5f + Vec3(0, 19, 0), Vec3((b - a).Length() + 0.5f, 1.5f, 1.5f), angle);
        }
        for (int i = 0; i <= 4; ++i) {
            // Five posts 30 apart, so each stands at a joint between the 15-unit rail pieces.
            const float x = -span * 0.5f + float(i) * span / 4.0f;
            // The end posts go down to the ground, while the inner ones start inside the stringer.
            // At x = -30 the arch is at 16.5, so that post runs from 11.5 to 48.5, a little above
            // the hand rail.
            const float bottom = i == 0 || i == 4 ? 0.0f : archY(x) - 5;
            const float top = archY(x) + 32;
            Beam(frame, Vec3(x, (bottom + top) * 0.5f, z), Vec3(3.5f, top - bottom, 3.5f));
        }
    }
    file.AddNode("deck", deck, Kit::Textured(Cedar));
    file.AddNode("frame", frame, Kit::Textured(Teak));
    return file.Bytes();
}

std::vector<uint8_t> WoodenBench() {
    Kit::ModelFile file("data\\accessory\\bench1.qvm");
    Part wood;
    for (int i = 0; i < 4; ++i) {
        // Slats 3.6 wide set 4.6 apart leave gaps of one unit; their tops are at 17.6.
        Beam(wood, Vec3(0, 17, -8 + i * 4.6f), Vec3(58, 1.2f, 3.6f));
    }
    for (int i = 0; i < 3; ++i) {
        // The back leans by steps: each slat is upright but sits 0.9 further back than the one
        // below.
        Beam(wood, Vec3(0, 22 + i * 4.5f, 10.5f + i * 0.9f), Vec3(56, 3.2f, 1.0f), 0, 0);
    }
    for (float x : {-26.0f, 26.0f}) {
        Beam(wood, Vec3(x, 8.5f, -8), Vec3(2.5f, 17, 2.5f));
        Beam(wood, Vec3(x, 17, 11), Vec3(2.5f, 34, 2.5f));
        Beam(wood, Vec3(x, 24, 1), Vec3(2.5f, 1.5f, 22));
        // This rail under the seat reaches up to 16.75, into the slats that begin at 16.4, and
        // ties the front leg to the back post.
        Beam(wood, Vec3(x, 15.5f, 1), Vec3(2, 2.5f, 20));
    }
    file.AddNode("bench", wood, Kit::Textured(Teak));
    return file.Bytes();
}

std::vector<uint8_t> StoneBench() {
    Kit::ModelFile file("data\\accessory\\bench2.qvm");
    Part stone;
    Beam(stone, Vec3(0, 15, 0), Vec3(56, 4, 17));
    for (float x : {-19.0f, 19.0f}) {
        Matrix m;
        m.SetTranslation(x, 0, 0);
        // The profile gives radius and height pairs from the ground up. Its last height, 13, is
        // the underside of the slab (15 less half of 4), so a change to either has to move the
        // other.
        Kit::Lathe(stone, {{7, 0}, {7, 1}, {5, 3}, {4.5f, 10}, {6, 13}}, 8, m, Uv, false, true);
    }
    file.AddNode("bench", stone, Kit::Textured(Stone));
    return file.Bytes();
}

std::vector<uint8_t> PicnicTable() {
    Kit::ModelFile file("data\\accessory\\table1.qvm");
    Part wood;
    for (int i = 0; i < 5; ++i) {
        Beam(wood, Vec3(0, 29, -12 + i * 6), Vec3(72, 1.5f, 5.5f));
    }
    for (float z : {-25.0f, 25.0f}) {
        for (int i = 0; i < 2; ++i) {
            // Each seat is two boards, 3 to either side of its centre line, which leaves half a
            // unit between them.
            Beam(wood, Vec3(0, 17, z + (i == 0 ? -3 : 3)), Vec3(72, 1.5f, 5.5f));
        }
    }
    for (float x : {-28.0f, 28.0f}) {
        // A-frames under the top and the seats.
        Beam(wood, Vec3(x, 14.5f, -14), Vec3(3, 33, 3), 0, 0);
        Beam(wood, Vec3(x, 14.5f, 14), Vec3(3, 33, 3), 0, 0);
        // The lower bearer spans both seats and the upper one, 30 long, only the top. Each reaches
        // half a unit into the boards it carries, so no gap shows between them.
        Beam(wood, Vec3(x, 15.5f, 0), Vec3(3, 2.5f, 60));
        Beam(wood, Vec3(x, 27.5f, 0), Vec3(3, 2.5f, 30));
    }
    file.AddNode("table", wood, Kit::Textured(Cedar));
    return file.Bytes();
}

// Leafy growth spilling over a planter's rim.
void Greenery(Part& part, const Vec3& at, float width, float height) {
    // The upright cards give the growth its side view, and the level disc at two fifths of the
    // height fills it out when seen from above. Both go into the caller's Part, so several plants
    // can share one node.
    Kit::CrossedCards(part, at, width, height, 3, 0.3f, {});
    Kit::Disc(part, at + Vec3(0, height * 0.4f, 0), width * 0.5f, 8, true, {});
}

std::vector<uint8_t> BoxPlanter() {
    Kit::ModelFile file("data\\accessory\\planter1.qvm");
    Part wood;
    Beam(wood, Vec3(0, 8, -7.5f), Vec3(36, 16, 1.5f));
    Beam(wood, Vec3(0, 8, 7.5f), Vec3(36, 16, 1.5f));
    // The end boards are 14 deep between long boards whose inner faces are 13.5 apart, so they run
    // a quarter unit into each and close the corners.
    Beam(wood, Vec3(-17.25f, 8, 0), Vec3(1.5f, 16, 14));
    Beam(wood, Vec3(17.25f, 8, 0), Vec3(1.5f, 16, 14));
    for (float x : {-17.0f, 17.0f}) {
        for (float z : {-7.5f, 7.5f}) {
            Beam(wood, Vec3(x, 8.5f, z), Vec3(3, 17, 3));
        }
    }
    Part soil;
    Beam(soil, Vec3(0, 14, 0), Vec3(33, 1, 13));
    Part plants;
    for (float x : {-10.0f, 0.0f, 10.0f}) {
        // Planted at 13, below the soil's surface at 14.5, so the lower edges of the leaves are
        // buried. At 14 wide and 10 apart, neighbours overlap into one row.
        Greenery(plants, Vec3(x, 13, 0), 14, 14);
    }
    file.AddNode("planter", wood, Kit::Textured(Cedar));
    file.AddNode("soil", soil, Kit::Textured(Soil));
    file.AddNode("plants_wind1", plants, Kit::Textured(Leaves));
    return file.Bytes();
}

std::vector<uint8_t> PotPlanter() {
    Kit::ModelFile file("data\\accessory\\planter2.qvm");
    Part pot;
    Kit::Lathe(pot, {{6, 0}, {6.5f, 0.5f}, {8.5f, 15}, {9.5f, 15.5f}, {10, 18}, {9, 18.2f}}, 16, Matrix(), Uv, true,
               false);
    Part soil;
    Kit::Disc(soil, Vec3(0, 16.5f, 0), 8.6f, 16, false, {});
    Part plant;
    // The growth is 22 wide against a rim 20 across, so it hangs over the pot's edge.
    Greenery(plant, Vec3(0, 16, 0), 22, 20);
    file.AddNode("pot", pot, Kit::Textured(Terracotta));
    file.AddNode("soil", soil, Kit::Textured(Soil));
    file.AddNode("plant_wind1", plant, Kit::Textured(Leaves));
    return file.Bytes();
}

std::vector<uint8_t> BirdBath() {
    Kit::ModelFile file("data\\accessory\\birdbath1.qvm");
    Part stone;
    // One profile makes both sides of the bowl: it climbs the outside to the lip at 31, then turns
    // inward and down to the basin at 28.
    Kit::Lathe(stone,
               {{9, 0},
                {9, 2},
                {6, 3.5f},
                {3.2f, 6},
                {2.6f, 18},
                {3.4f, 24},
                {5, 26},
                {13, 28},
                {14, 30},
                {13, 31},
                {11, 29.5f},
                {3, 28}},
               16, Matrix(), Uv, true, false);
    Part water;
    // At this height the basin is about 11.1 in radius, so the disc's edge is hidden inside the
    // stone. A smaller disc would leave a ring of air around the water.
    Kit::Disc(water, Vec3(0, 29.6f, 0), 11.5f, 16, false, {});
    file.AddNode("bath", stone, Kit::Textured(Stone));
    file.AddNode("water", water, Kit::Solid(0.32f, 0.46f, 0.54f));
    return file.Bytes();
}

std::vector<uint8_t> SteppingStones() {
    Kit::ModelFile file("data\\accessory\\steppingstones1.qvm");
    Part stones;
    for (int i = 0; i < 5; ++i) {
        const float z = -40.0f + float(i) * 20.0f;
        // The sine sways the path to either side: the five stones lie at x of about 0, 5.3, 4.9,
        // -0.9 and -5.7.
        const float x = 6.0f * std::sin(float(i) * 1.1f);
        const float r = Kit::Random(501, i, 1, 7.0f, 9.0f);
        Kit::Blob(
            stones, Vec3(x, 0.8f, z), Vec3(r, 1.6f, r * Kit::Random(501, i, 2, 0.75f, 0.95f)), 1,
            [i](const Vec3& d) { return 0.06f * std::sin(d.x * 5 + float(i)) * std::cos(d.z * 4); }, Uv);
    }
    // The stones' lower halves sink into the ground.
    for (MeshVertex& v : stones.vertices) {
        // A blob centred at 0.8 with a half height of 1.6 reaches down to about -0.8; clamping
        // flattens its underside at -0.4, still below the ground, and leaves the top alone.
        v.y = std::max(v.y, -0.4f);
    }
    file.AddNode("stones", stones, Kit::Textured(Stone));
    return file.Bytes();
}

// Stacks the pieces from the ground up, each placed at the height where the one below ends: base
// to 4, shaft to 18, platform to 21, posts to 30, roof to 36.5, finial on top. A piece made taller
// means moving all those above it.
std::vector<uint8_t> StoneLantern() {
    Kit::ModelFile file("data\\accessory\\lantern1.qvm");
    Part stone;
    auto at = [](float y) {
        Matrix m;
        m.SetTranslation(0, y, 0);
        return m;
    };
    Kit::Lathe(stone, {{9, 0}, {9, 3}, {7, 4}}, 6, at(0), Uv, false, true);
    Kit::Lathe(stone, {{3.5f, 0}, {3, 14}}, 8, at(4), Uv, false, false);
    Kit::Lathe(stone, {{6.5f, 0}, {7, 3}}, 6, at(18), Uv, true, true);
    // The light chamber: four corner posts under a roof, open between them.
    for (int k = 0; k < 4; ++k) {
        // Starting at an eighth of a turn puts the posts at the corners, about 3 from the axis in
        // x and in z.
        const float a = Pi * 0.25f + Pi * 0.5f * float(k);
        Beam(stone, Vec3(std::cos(a) * 4.2f, 25.5f, std::sin(a) * 4.2f), Vec3(2, 9, 2), 0, -a);
    }
    Kit::Lathe(stone, {{12, 0}, {12, 1}, {8, 3.5f}, {2, 6}, {0.5f, 6.5f}}, 6, at(30), Uv, true, false);
    Kit::Lathe(stone, {{1.8f, 0}, {2.2f, 1.5f}, {1.2f, 3.5f}, {0.05f, 4.2f}}, 8, at(36.5f), Uv, false, false);
    Part glow;
    // The paper box stops half a unit short of the platform and the roof, and its upright edges
    // fall inside the four posts.
    Kit::Box(glow, B(-3.2f, 21.5f, -3.2f, 3.2f, 29.5f, 3.2f), Matrix(), Uv);
    file.AddNode("lantern", stone, Kit::Textured(Stone));
    file.AddNode("paper", glow, Kit::Solid(0.9f, 0.86f, 0.72f));
    return file.Bytes();
}

std::vector<uint8_t> Arbour() {
    Kit::ModelFile file("data\\accessory\\arbour1.qvm");
    Part wood;
    const float halfWidth = 30.0f;
    const float halfDepth = 12.0f;
    for (float x : {-halfWidth, halfWidth}) {
        for (float z : {-halfDepth, halfDepth}) {
            Beam(wood, Vec3(x, 42, z), Vec3(4, 84, 4));
        }
        // Lattice on the sides.
        for (int i = 0; i < 9; ++i) {
            Beam(wood, Vec3(x, 12 + i * 8.0f, 0), Vec3(1.2f, 1.2f, 2 * halfDepth));
        }
        for (int i = -2; i <= 2; ++i) {
            Beam(wood, Vec3(x, 46, float(i) * 4.5f), Vec3(1.2f, 72, 1.2f));
        }
    }
    // Beams across the top with curved ends, and the arch under them.
    for (float z : {-halfDepth - 2, halfDepth + 2}) {
        // Set 2 beyond the post centres, so each beam runs along the outer faces of its posts and
        // bites one unit into them.
        Beam(wood, Vec3(0, 86, z), Vec3(2 * halfWidth + 20, 6, 2));
    }
    for (int i = 0; i < 8; ++i) {
        // Eight rafters have seven gaps, hence the 7: they run from x = -36 to 36, about 10.3
        // apart.
        const float x = -halfWidth - 6 + float(i) * (2 * halfWidth + 12) / 7.0f;
        Beam(wood, Vec3(x, 90, 0), Vec3(2, 3, 2 * halfDepth + 12));
    }
    const int pieces = 10;
    for (float z : {-halfDepth, halfDepth}) {
        for (int i = 0; i < pieces; ++i) {
            const float a0 = Pi * float(i) / pieces;
            const float a1 = Pi * float(i + 1) / pieces;
            // Half an ellipse from (-30, 70) over a crown at 82 to (30, 70). The minus sign makes
            // x grow with the angle, so atan2 below stays within a quarter turn either way.
            const Vec3 p0(-std::cos(a0) * halfWidth, 70 + std::sin(a0) * 12, z);
            const Vec3 p1(-std::cos(a1) * halfWidth, 70 + std::sin(a1) * 12, z);
            Beam(wood, (p0 + p1) * 0.5f, Vec3((p1 - p0).Length() + 0.6f, 3, 2), std::atan2(p1.y - p0.y, p1.x - p0.x));
        }
    }
    file.AddNode("arbour", wood, Kit::Textured(Cedar));
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    // Paired with DeleteLibraries at the end; all textures and models are made between the two
    // calls.
    App::Get().CreateLibraries();
    const Art::SurfaceLook cedar{Rgb8(120, 82, 52), Rgb8(186, 140, 96), 6, 0.6f};
    const Art::SurfaceLook teak{Rgb8(82, 56, 36), Rgb8(140, 100, 66), 6, 0.5f};
    const Art::SurfaceLook stone{Rgb8(116, 114, 108), Rgb8(178, 174, 164), 3, 0.5f};
    const Art::SurfaceLook terracotta{Rgb8(150, 76, 46), Rgb8(200, 116, 74), 0, 0.3f};
    const Art::SurfaceLook soil{Rgb8(50, 36, 24), Rgb8(96, 72, 50), 0, 0.9f};
    out.Save("accessory/textures/cedar.jpg", EncodeJpeg(Art::WoodTexture(256, cedar, 601).ToImage(false)));
    out.Save("accessory/textures/teak.jpg", EncodeJpeg(Art::WoodTexture(256, teak, 602).ToImage(false)));
    out.Save("accessory/textures/stone.jpg", EncodeJpeg(Art::StoneTexture(256, stone, 603).ToImage(false)));
    out.Save("accessory/textures/terracotta.jpg", EncodeJpeg(Art::StoneTexture(128, terracotta, 604).ToImage(false)));
    out.Save("accessory/textures/soil.jpg", EncodeJpeg(Art::StoneTexture(128, soil, 605).ToImage(false)));
    Art::FoliageLook leaves;
    leaves.dark = Rgb8(40, 90, 36);
    leaves.light = Rgb8(110, 160, 70);
    leaves.blossom = Rgb8(240, 120, 160);
    leaves.blossomShare = 0.15f;
    // The leaves are saved as TGA because JPEG has no alpha channel, and the cards need their
    // transparent surroundings.
    out.Save("accessory/textures/planter_leaves.tga", EncodeTga(Art::FoliageCard(128, leaves, 606).ToImage(true)));

    out.Save("accessory/bridge1.qvm", Bridge());
    out.Save("accessory/bench1.qvm", WoodenBench());
    out.Save("accessory/bench2.qvm", StoneBench());
    out.Save("accessory/table1.qvm", PicnicTable());
    out.Save("accessory/planter1.qvm", BoxPlanter());
    out.Save("accessory/planter2.qvm", PotPlanter());
    out.Save("accessory/birdbath1.qvm", BirdBath());
    out.Save("accessory/steppingstones1.qvm", SteppingStones());
    out.Save("accessory/lantern1.qvm", StoneLantern());
    out.Save("accessory/arbour1.qvm", Arbour());
    App::Get().DeleteLibraries();
    return out.Finish();
}
