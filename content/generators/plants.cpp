// The plants of the catalogue, each a row of numbers for one of a few forms: strap-leaved clumps (daylily,
// iris), grasses, rosettes of broad leaves (hosta), ferns, ground covers, flower spikes, daisies and the
// plants of the water's edge. Every plant gets its own leaf and flower pictures, painted from its colours,
// and a model of a few hundred triangles at most: foliage and flowers are pictures on cards and straps.
// The foliage nodes sway in the wind ("leaves_wind1"), stalks and flowers a little more. Also the plants'
// detail texture, grey around mid grey.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "core/App.h"
#include "modelkit/Art.h"
#include "modelkit/Kit.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;
using Kit::Uv;

namespace {

// Turns each row of a plant table into textures and a model. PlantModel picks a builder by the
// row's form; the builder saves its pictures through Pictures, fills the leaf, stalk and flower
// parts of a Built, and leaves the texture names there for PlantModel to make nodes from. Shape
// jitter is drawn by the row's seed, an item number and a channel number. The App's libraries must
// exist while models are built, so main creates them first and deletes them after the last one.
constexpr float Pi = 3.1415927f;

// The form picks the builder in PlantModel and with it the meaning of the loosely named numbers in
// Species. A new form needs a case in that switch, or its leaves stay empty.
enum class Form { Straps, Grass, Rosette, Fern, Mound, Spikes, Daisies, WaterLily, Reeds };

// One plant of the catalogue.
struct Species {
    // Keep this unique, since the model and its pictures are named from it. It also steers shape:
    // BuildStraps tests for "yucca" and BuildSpikes for "astilbe", so renaming those rows changes
    // how they look.
    const char* file; // below data/plant/, without ".qvm"
    Form form;
    float height; // inches
    float spread;
    Rgba leafDark;
    Rgba leafLight;
    // Straps and rosettes leave out their flowers when alpha is 0, and mounds their blossoms.
    // Spikes, daisies and water lilies do not test it, so their rows need a real colour.
    Rgba flower; // alpha 0 for none
    Rgba flowerEdge;
    Rgba flowerCentre;
    // Mounds, spikes and daisies ignore this and have 0 in their rows. For grasses it is the
    // number of blades in the picture, not of cards; for reeds a third of it becomes stems.
    int leaves;       // straps, blades, leaves or fronds
    int flowers;      // stalks or heads
    // Reeds choose their kind of head by this number: between 0.5 and 2 a cattail, above 5 a
    // papyrus, otherwise a plume. Grasses hand it to the blade picture, and rosettes do not read
    // it.
    float flowerSize; // inches across
    uint32_t seed;
    // Straps read it as leaf width, ferns as arch, mounds as the share of blossoms. For rosettes
    // the size is the leaf's breadth and a minus sign sets a flag in the leaf's look. For water
    // lilies, above 0.5 means a lotus.
    float variant = 0;   // what each form makes of it: leaf width, arch, roundness
    // Only LeafyBase reads this, so it matters for spikes and daisies alone.
    float layer = 0.42f; // the radius of a leafy clump's layer across its top, as a part of the spread
};

Rgba C(int r, int g, int b) { return Rgb8(r, g, b); }
// Builders test the alpha, not the colour, so black with alpha 1 would still count as a flower.
const Rgba None{0, 0, 0, 0};

// The catalogue. The first row is the Add tool's default.
const std::vector<Species>& Catalogue() {
    // Built on the first call and shared after that. The values follow the order of the fields in
    // Species, and a row that stops early takes the defaults for variant and layer. Give a new row
    // its own seed, or it repeats the random shape of another plant of its form.
    static const std::vector<Species> plants = {
        // Strap-leaved perennials: arching leaves from the crown, flowers on stalks above them.
        {"daylily", Form::Straps, 30, 30, C(52, 96, 38), C(118, 160, 70), C(236, 132, 34), C(198, 78, 20),
         C(120, 80, 20), 26, 7, 5, 101, 1.2f},
        {"bearded iris", Form::Straps, 28, 18, C(70, 112, 96), C(128, 168, 140), C(104, 86, 196), C(62, 40, 150),
         C(230, 200, 70), 14, 4, 5, 102, 1.6f},
        {"siberian iris", Form::Straps, 34, 20, C(56, 100, 50), C(110, 150, 80), C(84, 62, 170), C(50, 30, 120),
         C(240, 240, 230), 30, 8, 3.5f, 103, 0.7f},
        {"agapanthus", Form::Straps, 32, 28, C(48, 98, 44), C(104, 150, 70), C(104, 140, 226), C(70, 100, 200),
         C(200, 210, 250), 22, 5, 8, 104, 1.1f},
        {"crocosmia", Form::Straps, 36, 20, C(62, 110, 40), C(120, 164, 70), C(238, 88, 30), C(190, 40, 20),
         C(250, 190, 60), 22, 6, 3, 105, 0.8f},
        {"liriope", Form::Straps, 14, 18, C(34, 70, 30), C(80, 120, 56), C(140, 96, 190), C(100, 60, 160),
         C(160, 120, 200), 34, 6, 2, 106, 0.45f},
        {"yucca", Form::Straps, 36, 36, C(70, 104, 70), C(150, 170, 110), C(246, 240, 214), C(220, 214, 180),
         C(200, 190, 150), 30, 1, 6, 107, 1.4f},
        {"flax", Form::Straps, 40, 34, C(90, 44, 40), C(150, 80, 60), None, None, None, 22, 0, 0, 108, 1.3f},
        // Grasses: clumps of blades on crossed cards, plumes where they flower.
        {"fountain grass", Form::Grass, 36, 40, C(82, 110, 50), C(174, 176, 110), C(220, 200, 170), None, None, 60, 0,
         0.3f, 111, 0.45f},
        {"blue fescue", Form::Grass, 10, 12, C(78, 110, 120), C(150, 180, 190), None, None, None, 70, 0, 0, 112, 0.25f},
        {"feather reed grass", Form::Grass, 60, 24, C(90, 116, 52), C(200, 176, 110), C(214, 180, 120), None, None, 50,
         0, 0.3f, 113, 0.1f},
        {"pampas grass", Form::Grass, 84, 60, C(92, 112, 70), C(170, 170, 120), C(244, 236, 220), None, None, 70, 0,
         0.35f, 114, 0.4f},
        {"mondo grass", Form::Grass, 8, 12, C(20, 44, 24), C(60, 96, 50), None, None, None, 60, 0, 0, 115, 0.5f},
        {"sedge", Form::Grass, 18, 22, C(70, 98, 38), C(150, 160, 80), None, None, None, 60, 0, 0, 116, 0.55f},
        {"forest grass", Form::Grass, 16, 24, C(130, 150, 40), C(220, 210, 90), None, None, None, 44, 0, 0, 117, 0.75f},
        {"zebra grass", Form::Grass, 60, 40, C(70, 104, 48), C(210, 200, 130), C(190, 150, 130), None, None, 50, 0,
         0.25f, 118, 0.35f},
        // Rosettes of broad leaves.
        {"hosta", Form::Rosette, 18, 30, C(50, 92, 84), C(106, 150, 132), C(190, 170, 220), C(150, 120, 200),
         C(200, 190, 230), 14, 3, 1, 121, 0.6f},
        {"variegated hosta", Form::Rosette, 16, 26, C(46, 100, 40), C(110, 160, 70), C(220, 210, 240), C(180, 160, 220),
         C(230, 230, 240), 13, 3, 1, 122, -0.55f},
        {"heuchera", Form::Rosette, 12, 16, C(72, 30, 52), C(140, 70, 100), C(236, 120, 140), C(200, 80, 110),
         C(240, 170, 180), 16, 5, 0.5f, 123, 0.85f},
        {"bergenia", Form::Rosette, 14, 20, C(44, 84, 30), C(100, 140, 50), C(230, 100, 160), C(190, 60, 130),
         C(240, 160, 200), 11, 3, 1, 124, 0.8f},
        {"lambs ear", Form::Rosette, 10, 18, C(130, 146, 132), C(196, 206, 196), None, None, None, 18, 0, 0, 125, 0.4f},
        {"ligularia", Form::Rosette, 30, 32, C(40, 76, 30), C(96, 130, 50), C(246, 190, 30), C(220, 150, 20),
         C(200, 130, 20), 12, 4, 1.5f, 126, 0.95f},
        // Ferns.
        {"ostrich fern", Form::Fern, 40, 34, C(52, 108, 38), C(120, 176, 70), None, None, None, 12, 0, 0, 131, 0.3f},
        {"painted fern", Form::Fern, 16, 22, C(104, 112, 120), C(170, 170, 180), None, None, None, 11, 0, 0, 132, 0.6f},
        {"sword fern", Form::Fern, 30, 36, C(32, 78, 34), C(80, 130, 60), None, None, None, 16, 0, 0, 133, 0.5f},
        {"maidenhair fern", Form::Fern, 18, 20, C(60, 120, 50), C(130, 190, 90), None, None, None, 10, 0, 0, 134, 0.7f},
        // Ground covers: low mats, some in flower.
        {"creeping thyme", Form::Mound, 3, 24, C(60, 90, 50), C(110, 140, 80), C(210, 110, 180), C(170, 70, 150), None,
         0, 0, 0, 141, 0.35f},
        {"sedum", Form::Mound, 5, 20, C(90, 130, 60), C(160, 190, 90), C(246, 210, 40), C(220, 170, 20), None, 0, 0, 0,
         142, 0.3f},
        {"ajuga", Form::Mound, 6, 20, C(60, 40, 70), C(110, 80, 110), C(90, 80, 210), C(60, 50, 170), None, 0, 0, 0,
         143, 0.2f},
        {"creeping phlox", Form::Mound, 5, 26, C(50, 96, 40), C(100, 150, 70), C(236, 150, 200), C(210, 100, 170), None,
         0, 0, 0, 144, 0.6f},
        {"vinca", Form::Mound, 6, 30, C(30, 70, 30), C(70, 120, 56), C(120, 120, 230), C(90, 90, 200), None, 0, 0, 0,
         145, 0.12f},
        {"moss", Form::Mound, 2, 24, C(60, 100, 30), C(130, 170, 60), None, None, None, 0, 0, 0, 146, 0},
        // Flower spikes above leafy clumps.
        // Lavender's spikes stand close over the middle of the clump: its leafy layer keeps under them.
        {"lavender", Form::Spikes, 24, 28, C(56, 76, 54), C(102, 126, 90), C(140, 110, 200), C(100, 70, 170),
         C(90, 100, 80), 0, 28, 1, 151, 0.5f, 0.26f},
        {"salvia", Form::Spikes, 20, 20, C(50, 90, 44), C(100, 140, 70), C(96, 60, 190), C(70, 40, 150), C(60, 70, 50),
         0, 18, 1, 152, 0.6f},
        {"lupine", Form::Spikes, 36, 24, C(60, 110, 50), C(120, 170, 90), C(110, 120, 230), C(230, 110, 170),
         C(70, 100, 50), 0, 9, 2.5f, 153, 0.8f},
        {"foxglove", Form::Spikes, 48, 22, C(50, 90, 40), C(100, 140, 70), C(216, 120, 190), C(170, 70, 150),
         C(80, 110, 60), 0, 5, 3, 154, 0.85f},
        {"astilbe", Form::Spikes, 26, 22, C(40, 80, 36), C(90, 130, 60), C(236, 120, 160), C(200, 80, 130),
         C(110, 70, 60), 0, 9, 2.5f, 155, 0.7f},
        {"veronica", Form::Spikes, 18, 18, C(54, 96, 44), C(110, 150, 80), C(70, 90, 210), C(50, 60, 170),
         C(70, 100, 60), 0, 16, 1, 156, 0.6f},
        // Daisies: heads on stems over leafy bases.
        {"coneflower", Form::Daisies, 34, 24, C(50, 86, 40), C(100, 136, 66), C(210, 110, 170), C(170, 70, 140),
         C(150, 80, 30), 0, 9, 4, 161, 0.55f},
        {"black eyed susan", Form::Daisies, 26, 22, C(50, 90, 36), C(110, 146, 60), C(250, 190, 30), C(230, 150, 20),
         C(60, 30, 20), 0, 14, 3, 162, 0.3f},
        {"shasta daisy", Form::Daisies, 28, 22, C(40, 90, 40), C(90, 140, 70), C(250, 250, 246), C(230, 230, 224),
         C(240, 200, 40), 0, 11, 3.5f, 163, 0.3f},
        {"coreopsis", Form::Daisies, 18, 20, C(60, 100, 40), C(120, 160, 70), C(250, 210, 50), C(240, 180, 30),
         C(180, 110, 30), 0, 16, 2, 164, 0.2f},
        // The water's edge: lilies on the surface, reeds, rushes and cattails beside it.
        {"water lily", Form::WaterLily, 4, 40, C(40, 96, 44), C(90, 150, 70), C(250, 180, 210), C(230, 130, 180),
         C(250, 220, 80), 9, 3, 5, 171, 0},
        {"white water lily", Form::WaterLily, 4, 36, C(46, 104, 50), C(100, 160, 80), C(252, 250, 244),
         C(230, 230, 220), C(250, 220, 70), 8, 2, 5, 172, 0},
        {"lotus", Form::WaterLily, 36, 40, C(60, 120, 70), C(120, 176, 110), C(240, 160, 190), C(220, 100, 150),
         C(230, 210, 90), 6, 2, 7, 173, 1},
        {"cattail", Form::Reeds, 72, 24, C(80, 110, 50), C(150, 170, 90), C(92, 58, 34), None, None, 26, 5, 1.2f, 181,
         0},
        {"reed", Form::Reeds, 84, 30, C(90, 120, 60), C(170, 180, 110), C(170, 140, 120), None, None, 34, 6, 0, 182,
         0.5f},
        {"rush", Form::Reeds, 30, 18, C(50, 90, 40), C(90, 130, 60), C(120, 90, 50), None, None, 40, 0, 0, 183, 0.05f},
        {"papyrus", Form::Reeds, 60, 36, C(60, 110, 40), C(140, 180, 80), C(130, 170, 70), None, None, 12, 12, 10, 184,
         1},
    };
    return plants;
}

// Models store names with backslashes below "data", while Output is given the relative name with
// forward slashes. "plant/textures/flax_leaf.jpg" becomes "data\plant\textures\flax_leaf.jpg".
std::string DataPath(const std::string& relative) {
    std::string path = "data\\" + relative;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// Only picture names go through here: "blue fescue" gives "blue_fescue_blades.tga", but its model
// file keeps the space. Two rows that differ only by space and underscore would overwrite each
// other's pictures.
std::string Base(const Species& s) {
    std::string name;
    for (const char* c = s.file; *c != '\0'; ++c) {
        name += *c == ' ' ? '_' : *c;
    }
    return name;
}

// Writes a picture once and names it for the model.
class Pictures {
public:
    // Keeps a reference, so the Output must outlive this object; main declares it first.
    explicit Pictures(Output& output) : out(output) {}
    // For pictures cut out by their alpha. The file is saved at once, while the model is still
    // being built, and the returned name is what the model's material needs.
    std::string Tga(const std::string& name, const Picture& picture) {
        const std::string relative = "plant/textures/" + name + ".tga";
        out.Save(relative, EncodeTga(picture.ToImage(true)));
        return DataPath(relative);
    }
    // Drops the alpha, so it suits only pictures that fill their whole surface, such as the strap
    // leaves.
    std::string Jpg(const std::string& name, const Picture& picture) {
        const std::string relative = "plant/textures/" + name + ".jpg";
        out.Save(relative, EncodeJpeg(picture.ToImage(false)));
        return DataPath(relative);
    }

private:
    Output& out;
};

// The curved spine of a leaf rising from the crown: up at its start, arching out and over.
std::vector<Vec3> ArchingSpine(const Vec3& base, float heading, float length, float rise, float arch, int segments) {
    // Gives segments + 1 points, the first exactly at the base; segments must be above 0 because t
    // divides by it.
    std::vector<Vec3> spine;
    for (int i = 0; i <= segments; ++i) {
        const float t = float(i) / float(segments);
        // The outward run grows with the square of t while the height follows a quarter sine less
        // a cubic droop. With length 30, rise 0.95 and arch 0.4 the tip ends 16.5 out and about
        // 22.2 up. A larger arch moves it further out and lower.
        const float out = length * (0.15f * t + arch * t * t);
        const float up = length * rise * (std::sin(t * Pi * 0.5f) - 0.55f * arch * t * t * t);
        spine.push_back(base + Kit::TurnY(Vec3(out, up, 0), heading));
    }
    return spine;
}

// Returns one width per spine point, so pass the same segment count as for the spine. The width
// starts at half, reaches full at 15 percent of the length, then narrows along a curve to tipShare
// of the full width at the tip.
std::vector<float> TaperedWidths(float width, int segments, float tipShare) {
    std::vector<float> widths;
    for (int i = 0; i <= segments; ++i) {
        const float t = float(i) / float(segments);
        widths.push_back(
            width * (t < 0.15f ? 0.5f + t * 3.3f : 1.0f - (1.0f - tipShare) * std::pow((t - 0.15f) / 0.85f, 1.4f)));
    }
    return widths;
}

// Spines run out along X before they are turned, so Z turned by the same heading lies square to
// the leaf and gives its blade a direction to widen in.
Vec3 Across(float heading) { return Kit::TurnY(Vec3(0, 0, 1), heading); }

// A flower looking up and out at the top of a stalk: two cards, one lying and one upright, crossed.
void FlowerHead(Part& part, const Vec3& at, float size, float tilt) {
    // Only this card uses the tilt. A flower of size 5 with tilt 0.6 gets a card that runs 3 along
    // Z while rising 0.75. The cards are not turned with the stalk's heading.
    Kit::Card(part, at - Vec3(0, size * 0.05f, 0), Vec3(size, 0, 0), Vec3(0, size * 0.15f, size * tilt), {});
    // This one lies level and starts half a size back, so that it is centred over the stalk and
    // shows the flower from above.
    Kit::Card(part, at + Vec3(0, 0, -size * 0.5f), Vec3(size, 0, 0), Vec3(0, 0, size), {});
    Kit::CrossedCards(part, at - Vec3(0, size * 0.3f, 0), size * 0.9f, size * 0.7f, 1, 0.8f, {});
}

// Starts empty for each plant. A part left empty makes no stalk or flower node, and flowers
// without a texture name are drawn in the plain flower colour, which is how the heads of reeds
// work.
struct Built {
    Part leaves;
    Part stalks;
    Part flowers;
    std::string leafTexture;
    std::string flowerTexture;
    Material stalkMaterial;
};

// Leaves are real curved straps sharing one opaque picture, and each flower is a tube with a head
// of cards on top.
void BuildStraps(const Species& s, Pictures& pictures, Built& b) {
    b.leafTexture = pictures.Jpg(Base(s) + "_leaf", Art::StrapTexture(16, 128, s.leafDark, s.leafLight, s.seed));
    const float width = s.variant * 1.0f;
    for (int i = 0; i < s.leaves; ++i) {
        // The jitter is at most 0.4 of the step between leaves, so neighbours vary but keep their
        // order and no wide gap opens.
        const float heading = 2 * Pi * (float(i) + 0.4f * Kit::Random(s.seed, i, 1)) / float(s.leaves);
        const float length = s.height * Kit::Random(s.seed, i, 2, 0.75f, 1.15f);
        // The yucca's leaves stay nearly straight. Making a std::string compares the letters;
        // comparing two plain pointers would not.
        const float arch = s.file == std::string("yucca") ? 0.1f : Kit::Random(s.seed, i, 3, 0.25f, 0.6f);
        const Vec3 base = Kit::TurnY(Vec3(Kit::Random(s.seed, i, 4, 0.2f, 1.2f), 0, 0), heading);
        const int segments = 6;
        Kit::Strap(b.leaves, ArchingSpine(base, heading, length, 0.95f, arch, segments),
                   TaperedWidths(width, segments, 0.05f), Across(heading), {});
    }
    // Flax has neither colour nor count, so it skips all this and gets no stalks or flowers.
    if (s.flower.a > 0 && s.flowers > 0) {
        Art::FlowerLook look{s.flower, s.flowerEdge, s.flowerCentre, 6, 0.7f, 0.24f, 0.15f, true};
        b.flowerTexture = pictures.Tga(Base(s) + "_flower", Art::FlowerCard(64, look, s.seed));
        for (int i = 0; i < s.flowers; ++i) {
            // Channels from 20 up keep the flowers' random values apart from those of the leaves,
            // which use 1 to 4 with the same item numbers.
            const float heading = 2 * Pi * Kit::Random(s.seed, i, 20);
            const float top = s.height * Kit::Random(s.seed, i, 21, 1.0f, 1.3f);
            const Vec3 head = Kit::TurnY(Vec3(s.spread * Kit::Random(s.seed, i, 22, 0.05f, 0.22f), top, 0), heading);
            // The three points need three radii. The stalk starts at a fifth of the head's
            // distance from the centre and leans out as it rises, so the stalks gather at the
            // foot.
            Kit::Tube(b.stalks,
                      {Vec3(head.x * 0.2f, 0, head.z * 0.2f), Vec3(head.x * 0.7f, top * 0.6f, head.z * 0.7f), head},
                      {0.22f, 0.18f, 0.14f}, 4, 1, 0.05f);
            FlowerHead(b.flowers, head, s.flowerSize, 0.6f);
        }
    }
}

// The geometry is the same handful of cards for each grass, scaled by spread and height. The
// number of blades and their look go into the one picture that all of the cards share.
void BuildGrass(const Species& s, Pictures& pictures, Built& b) {
    Art::GrassLook look{s.leafDark, s.leafLight, s.leaves, 2.6f, s.variant, s.flower, s.flowerSize};
    b.leafTexture = pictures.Tga(Base(s) + "_blades", Art::GrassCard(128, 128, look, s.seed));
    // An upright inner clump and a ring of cards leaning out around it, over a tuft that shows from above.
    Kit::CrossedCards(b.leaves, Vec3(), s.spread * 0.8f, s.height, 3, 0.3f, {});
    // The texture window from 0.2 to 0.8 takes the middle of the blade picture, away from its
    // borders.
    Kit::Disc(b.leaves, Vec3(0, s.height * 0.3f, 0), s.spread * 0.3f, 8, true, {0.2f, 0.2f, 0.8f, 0.8f});
    for (int i = 0; i < 5; ++i) {
        // Cards stand 72 degrees apart and the jitter stays under one radian, about 57 degrees, so
        // no card passes its neighbour.
        const float heading = 2 * Pi * float(i) / 5.0f + Kit::Random(s.seed, i, 1);
        const Vec3 out = Kit::TurnY(Vec3(1, 0, 0), heading);
        const Vec3 base = out * (s.spread * 0.12f);
        // Each card leans outwards. Fountain grass, 36 high and 40 across, starts its cards 4.8
        // from the centre and ends them 17.4 out and 30.6 up, inside its half spread of 20.
        Kit::Card(b.leaves, base, Kit::TurnY(Vec3(0, 0, 1), heading) * (s.spread * 0.7f),
                  Vec3(0, s.height * 0.85f, 0) + out * (s.height * 0.35f), {});
    }
}

void BuildRosette(const Species& s, Pictures& pictures, Built& b) {
    // The sign and the size of variant are split here: -0.55 gives a breadth of 0.55 and turns the
    // last flag on.
    Art::LeafLook look{s.leafDark, s.leafLight, Scale(s.leafLight, 1.15f), std::fabs(s.variant), s.variant < 0};
    b.leafTexture = pictures.Tga(Base(s) + "_leaf", Art::LeafCard(64, 128, look, s.seed));
    const float length = s.spread * 0.5f;
    for (int i = 0; i < s.leaves; ++i) {
        // Steps of 0.618 of a turn, the golden ratio, spread any number of leaves without lining
        // them up; the jitter adds up to a tenth of a turn.
        const float heading = 2 * Pi * (float(i) * 0.618f + 0.1f * Kit::Random(s.seed, i, 1));
        // Each third leaf, from the first on, belongs to the heart of the plant: shorter and
        // steeper than the outer ones.
        const bool inner = i % 3 == 0;
        const float l = length * (inner ? 0.7f : 1.0f) * Kit::Random(s.seed, i, 2, 0.85f, 1.1f);
        const float rise = inner ? 1.0f : 0.55f;
        const int segments = 4;
        std::vector<Vec3> spine;
        for (int k = 0; k <= segments; ++k) {
            const float t = float(k) / float(segments);
            // The sine runs past its peak, so the leaf rises, arches and droops. An outer leaf of
            // the hosta, 18 high, is about 8.7 up at its middle and 4.0 at its tip.
            spine.push_back(Kit::TurnY(Vec3(l * t, s.height * rise * std::sin(t * Pi * 0.85f) * 0.9f, 0), heading));
        }
        const float w = l * std::fabs(s.variant) * 1.6f;
        // The strap keeps one width all along, because the alpha of the picture cuts the outline
        // of the leaf.
        Kit::Strap(b.leaves, spine, std::vector<float>(spine.size(), w), Across(heading), {});
    }
    if (s.flower.a > 0 && s.flowers > 0) {
        Art::SpikeLook spike{s.flower, s.flowerEdge, Scale(s.leafDark, 0.8f), 30, 2.2f, 0.4f, false};
        b.flowerTexture = pictures.Tga(Base(s) + "_flower", Art::SpikeCard(32, 128, spike, s.seed));
        for (int i = 0; i < s.flowers; ++i) {
            const float heading = 2 * Pi * Kit::Random(s.seed, i, 30);
            const Vec3 base = Kit::TurnY(Vec3(s.spread * 0.08f, 0, 0), heading);
            // Flower cards stand on the ground and reach 1.5 times the plant's height, so they
            // clear the leaves: 27 for the hosta. Their width comes from the height too.
            Kit::CrossedCards(b.flowers, base, s.height * 0.35f, s.height * 1.5f, 2, heading, {});
        }
    }
}

// Fronds take their length from the height, and the spread is not read: how far a fern reaches
// follows from its arch. To widen one, raise variant.
void BuildFern(const Species& s, Pictures& pictures, Built& b) {
    Art::FrondLook look{s.leafDark, s.leafLight, Scale(s.leafDark, 0.7f), 18, 0.48f, 5, 0.22f, true};
    b.leafTexture = pictures.Tga(Base(s) + "_frond", Art::FrondCard(64, 128, look, s.seed));
    for (int i = 0; i < s.leaves; ++i) {
        const float heading = 2 * Pi * (float(i) + 0.3f * Kit::Random(s.seed, i, 1)) / float(s.leaves);
        const float length = s.height * Kit::Random(s.seed, i, 2, 0.85f, 1.15f);
        const int segments = 6;
        // The ostrich fern passes an arch of 0.45, so a frond 40 long ends 24 out and about 30 up.
        // All fronds start at the same point.
        const std::vector<Vec3> spine = ArchingSpine(Vec3(), heading, length, 1.0f, s.variant + 0.15f, segments);
        std::vector<float> widths;
        for (int k = 0; k <= segments; ++k) {
            // The first point is narrowed to 0.4 so the fronds do not form a broad block where
            // they meet.
            widths.push_back(length * 0.34f * (k == 0 ? 0.4f : 1.0f));
        }
        Kit::Strap(b.leaves, spine, widths, Across(heading), {});
    }
}

void BuildMound(const Species& s, Pictures& pictures, Built& b) {
    Art::FoliageLook look;
    look.dark = s.leafDark;
    look.light = s.leafLight;
    look.leafLength = 7;
    look.leafWidth = 3.5f;
    look.leaves = 700;
    look.twigs = false;
    look.rounded = true;
    look.blossom = s.flower;
    // Blossoms are painted into the mat itself, so a mound has no separate flower part. The test
    // on alpha keeps a flowerless row free of blossoms whatever its variant says.
    look.blossomShare = s.flower.a > 0 ? s.variant : 0;
    look.blossomSize = 2.2f;
    b.leafTexture = pictures.Tga(Base(s) + "_mat", Art::FoliageCard(128, look, s.seed));
    // A low dome: a mat on the ground, a smaller one on top, and a skirt of cards sloping down to the rim.
    Kit::Disc(b.leaves, Vec3(0, s.height * 0.3f, 0), s.spread * 0.5f, 10, true, {});
    Kit::Disc(b.leaves, Vec3(0, s.height * 0.9f, 0), s.spread * 0.3f, 8, true, {0.2f, 0.2f, 0.8f, 0.8f});
    for (int i = 0; i < 6; ++i) {
        const float heading = 2 * Pi * float(i) / 6.0f + 0.3f;
        const Vec3 out = Kit::TurnY(Vec3(1, 0, 0), heading);
        const Vec3 side = Kit::TurnY(Vec3(0, 0, 1), heading);
        // A skirt card starts at 0.42 of the spread and climbs inwards to 0.20, at 0.75 of the
        // height. That ends below the upper mat, which has a radius of 0.3 and lies at 0.9, so its
        // upper edge is covered from above.
        Kit::Card(b.leaves, out * (s.spread * 0.42f), side * (s.spread * 0.45f),
                  Vec3(0, s.height * 0.75f, 0) - out * (s.spread * 0.22f), {0, 0.3f, 1, 1});
    }
}

// A leafy base of crossed cards for the flowering forms.
void LeafyBase(const Species& s, Pictures& pictures, Built& b, float height, float spread) {
    Art::FoliageLook look;
    look.dark = s.leafDark;
    look.light = s.leafLight;
    look.leafLength = 16;
    // Here variant widens the painted leaves: lavender's 0.5 gives 5.5 and coneflower's 0.55 gives
    // 5.75.
    look.leafWidth = 5.0f * (0.6f + s.variant);
    look.leaves = 200;
    look.twigs = false;
    // This sets the leaf texture for the caller, which then adds only its flowers.
    b.leafTexture = pictures.Tga(Base(s) + "_leaves", Art::FoliageCard(128, look, s.seed));
    // The cards start a little below the ground, so their lower edge is not seen hovering.
    Kit::CrossedCards(b.leaves, Vec3(0, -height * 0.08f, 0), spread, height, 3, 0.5f, {});
    // A leafy layer across the clump, so that it shows as a plant from above too.
    Kit::Disc(b.leaves, Vec3(0, height * 0.55f, 0), spread * s.layer, 8, true, {0.15f, 0.15f, 0.85f, 0.85f});
}

// Leaves fill the lower 0.45 of the height and the spikes rise out of them. Each spike is a pair
// of crossed cards with no tube below it, so spikes make no stalk node.
void BuildSpikes(const Species& s, Pictures& pictures, Built& b) {
    LeafyBase(s, pictures, b, s.height * 0.45f, s.spread);
    Art::SpikeLook look{s.flower, s.flowerEdge, s.flowerCentre, 46, 3.5f, 0.7f, s.file == std::string("astilbe")};
    b.flowerTexture = pictures.Tga(Base(s) + "_spike", Art::SpikeCard(32, 128, look, s.seed));
    for (int i = 0; i < s.flowers; ++i) {
        const float heading = 2 * Pi * (float(i) * 0.618f);
        // The square root spreads the spikes evenly over a disc of 0.32 of the spread, instead of
        // bunching them in the middle.
        const float r = s.spread * 0.32f * std::sqrt(Kit::Random(s.seed, i, 1));
        const float top = s.height * Kit::Random(s.seed, i, 2, 0.8f, 1.05f);
        const Vec3 base = Kit::TurnY(Vec3(r, s.height * 0.25f, 0), heading);
        const float spikeLength = top * 0.55f;
        // Taking off a quarter of the height cancels the height already in base, so the card
        // starts at 0.45 of top and ends exactly at top. For a top of 24 it runs from 10.8 to 24.
        Kit::CrossedCards(b.flowers, base + Vec3(0, top * 0.45f - s.height * 0.25f, 0),
                          s.flowerSize * (s.variant + 0.4f) * 2.0f, spikeLength, 2, heading, {});
    }
}

// Works like BuildSpikes, but each head is a cluster of cards on a thin tube, so daisies do get a
// stalk node.
void BuildDaisies(const Species& s, Pictures& pictures, Built& b) {
    LeafyBase(s, pictures, b, s.height * 0.5f, s.spread);
    Art::FlowerLook look{s.flower, s.flowerEdge, s.flowerCentre, 14, 0.55f, 0.12f, 0.26f, false};
    b.flowerTexture = pictures.Tga(Base(s) + "_flower", Art::FlowerCard(64, look, s.seed));
    for (int i = 0; i < s.flowers; ++i) {
        const float heading = 2 * Pi * (float(i) * 0.618f);
        const float r = s.spread * 0.4f * std::sqrt(Kit::Random(s.seed, i, 1));
        const float top = s.height * Kit::Random(s.seed, i, 2, 0.75f, 1.0f);
        const Vec3 head = Kit::TurnY(Vec3(r, top, 0), heading);
        // Stems begin at a fifth of the height and nearer the centre than their heads, so that
        // their open lower ends stay within the foliage.
        Kit::Tube(b.stalks, {Vec3(head.x * 0.3f, s.height * 0.2f, head.z * 0.3f), head}, {0.15f, 0.12f}, 3, 1, 0.05f);
        // The head looks up and a little out.
        FlowerHead(b.flowers, head, s.flowerSize, 0.5f);
    }
}

void BuildWaterLily(const Species& s, Pictures& pictures, Built& b) {
    Art::LeafLook pad{s.leafDark, s.leafLight, Scale(s.leafLight, 1.1f), 1.0f, false};
    b.leafTexture = pictures.Tga(Base(s) + "_pad", Art::LeafCard(64, 64, pad, s.seed));
    // The one switch between floating lilies and the lotus, which holds leaves and flowers above
    // the water on stalks. Only the lotus reads the height.
    const bool lotus = s.variant > 0.5f;
    for (int i = 0; i < s.leaves; ++i) {
        const float heading = 2 * Pi * (float(i) * 0.618f) + Kit::Random(s.seed, i, 1);
        // The lower limit of 0.1 keeps pads off the very centre: with a spread of 40 they lie
        // between 5.3 and 16.8 from it.
        const float r = s.spread * 0.42f * std::sqrt(Kit::Random(s.seed, i, 2, 0.1f, 1.0f));
        const float size = s.spread * Kit::Random(s.seed, i, 3, 0.22f, 0.32f);
        const float height = lotus ? s.height * Kit::Random(s.seed, i, 4, 0.4f, 0.9f) : 0.3f;
        const Vec3 at = Kit::TurnY(Vec3(r, height, 0), heading);
        if (lotus) {
            Kit::Tube(b.stalks, {Vec3(at.x * 0.3f, 0, at.z * 0.3f), at}, {0.25f, 0.2f}, 4, 1, 0.05f);
        }
        // The pad lies flat (a lotus leaf cups a little), turned so its notch points anywhere.
        const Vec3 right = Kit::TurnY(Vec3(size, 0, 0), heading);
        const Vec3 up = Kit::TurnY(Vec3(0, lotus ? size * 0.15f : 0.0f, size), heading);
        // Moving back by half of up centres the pad on its point, which for a lotus is the top of
        // the stalk.
        Kit::Card(b.leaves, at - up * 0.5f, right, up, {});
    }
    Art::FlowerLook look{s.flower, s.flowerEdge, s.flowerCentre, 12, 0.65f, 0.16f, 0.2f, true};
    b.flowerTexture = pictures.Tga(Base(s) + "_flower", Art::FlowerCard(64, look, s.seed));
    for (int i = 0; i < s.flowers; ++i) {
        const float heading = 2 * Pi * Kit::Random(s.seed, i, 10);
        // Lotus flowers stand at full height, above leaves that reach at most 0.9 of it; lily
        // flowers sit just over their pads at 0.3.
        const Vec3 head =
            Kit::TurnY(Vec3(s.spread * Kit::Random(s.seed, i, 11, 0.05f, 0.3f), lotus ? s.height : 1.0f, 0), heading);
        if (lotus) {
            Kit::Tube(b.stalks, {Vec3(head.x * 0.2f, 0, head.z * 0.2f), head}, {0.25f, 0.2f}, 4, 1, 0.05f);
        }
        FlowerHead(b.flowers, head, s.flowerSize, 0.3f);
    }
}

void BuildReeds(const Species& s, Pictures& pictures, Built& b) {
    // Plumes are switched off in the blade picture, since the heads are built as geometry on the
    // stems below.
    Art::GrassLook look{s.leafDark, s.leafLight, 24, 2.2f, s.variant * 0.4f, None, 0};
    b.leafTexture = pictures.Tga(Base(s) + "_blades", Art::GrassCard(64, 128, look, s.seed));
    Kit::CrossedCards(b.leaves, Vec3(), s.spread * 0.6f, s.height * 0.8f, 3, 0.1f, {});
    // Upright stems, some with heads: cattails' brown cylinders, reeds' plumes, papyrus' umbrellas.
    const bool cattail = s.flowerSize > 0.5f && s.flowerSize < 2;
    const bool papyrus = s.flowerSize > 5;
    // Whole division: the cattail's 26 gives 8 stems, of which the first 5 carry heads. Papyrus
    // asks for 12 heads but has only 4 stems, so each of them gets one.
    for (int i = 0; i < s.leaves / 3; ++i) {
        const float heading = 2 * Pi * (float(i) * 0.618f);
        const float r = s.spread * 0.25f * std::sqrt(Kit::Random(s.seed, i, 1));
        const float top = s.height * Kit::Random(s.seed, i, 2, 0.7f, 1.0f);
        const Vec3 base = Kit::TurnY(Vec3(r, 0, 0), heading);
        const Vec3 tip = base + Kit::TurnY(Vec3(s.height * 0.08f * Kit::Random(s.seed, i, 3), top, 0), heading);
        Kit::Tube(b.stalks, {base, (base + tip) * 0.5f, tip}, {0.3f, 0.24f, 0.1f}, 3, 1, 0.02f);
        if (i < s.flowers) {
            if (cattail) {
                // The head sits from 9 to 1 below the tip, leaving the bare end of the stem above
                // it. These are fixed lengths and do not scale with the plant's height.
                Kit::Tube(b.flowers, {tip - Vec3(0, 9, 0), tip - Vec3(0, 5, 0), tip - Vec3(0, 1, 0)},
                          {0.55f, 0.6f, 0.5f}, 6, 1, 0.1f);
            } else if (papyrus) {
                // A burst of thin rays, drooping at their ends.
                for (int k = 0; k < 7; ++k) {
                    const float a = heading + 2 * Pi * float(k) / 7.0f;
                    const Vec3 out = Kit::TurnY(Vec3(s.flowerSize * 0.5f, 0, 0), a);
                    // With a flower size of 10 a ray is 5 long, climbs 1.5 at 0.6 of its way and
                    // comes down to 0.5 above the tip.
                    Kit::Strap(b.flowers, {tip, tip + out * 0.6f + Vec3(0, 1.5f, 0), tip + out + Vec3(0, 0.5f, 0)},
                               {0.35f, 0.25f, 0.1f}, Kit::TurnY(Vec3(0, 0, 1), a), {});
                }
            } else {
                // The plume starts 6 below the tip and is 10 tall, so it ends 4 above it.
                Kit::CrossedCards(b.flowers, tip - Vec3(0, 6, 0), 4, 10, 2, heading, {});
            }
        }
    }
}

// Building comes first because the materials need the texture names the builder leaves behind.
// Leaves always get a node; stalks and flowers only if something was put in them.
std::vector<uint8_t> PlantModel(const Species& s, Pictures& pictures) {
    Built b;
    switch (s.form) {
    case Form::Straps:
        BuildStraps(s, pictures, b);
        break;
    case Form::Grass:
        BuildGrass(s, pictures, b);
        break;
    case Form::Rosette:
        BuildRosette(s, pictures, b);
        break;
    case Form::Fern:
        BuildFern(s, pictures, b);
        break;
    case Form::Mound:
        BuildMound(s, pictures, b);
        break;
    case Form::Spikes:
        BuildSpikes(s, pictures, b);
        break;
    case Form::Daisies:
        BuildDaisies(s, pictures, b);
        break;
    case Form::WaterLily:
        BuildWaterLily(s, pictures, b);
        break;
    case Form::Reeds:
        BuildReeds(s, pictures, b);
        break;
    }
    Kit::ModelFile file(DataPath(std::string("plant/") + s.file + ".qvm"));
    file.AddNode("leaves_wind1", b.leaves, Kit::Textured(b.leafTexture));
    if (!b.stalks.IsEmpty()) {
        // Papyrus, the reed with a flower size above 5, takes its stems from the flower colour so
        // they match the rays; other plants use a darker leaf colour.
        const Rgba stem = s.form == Form::Reeds && s.flowerSize > 5 ? s.flower : Scale(s.leafDark, 0.9f);
        file.AddNode("stalks_wind2", b.stalks, Kit::Solid(stem.r, stem.g, stem.b));
    }
    if (!b.flowers.IsEmpty()) {
        if (b.flowerTexture.empty()) {
            file.AddNode("heads_wind2", b.flowers, Kit::Solid(s.flower.r, s.flower.g, s.flower.b));
        } else {
            file.AddNode("flowers_wind2", b.flowers, Kit::Textured(b.flowerTexture));
        }
    }
    return file.Bytes();
}

// Leafy grain around mid grey, seamless, for every mesh of plants and trees.
Picture PlantDetail() {
    constexpr int size = 256;
    Noise noise(191);
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size;
            const float v = (float(y) + 0.5f) / size;
            // The coordinates run over 24 cells and the pattern repeats after 24, so left and
            // right, and top and bottom, join without a seam. Change both numbers together.
            const CellSample cell = noise.Cells(u * 24.0f, v * 24.0f, Period{24, 24});
            // On the border between two cells both distances are equal and this is 0, which draws
            // a dark line; it reaches 1 once they differ by a third.
            const float vein = Clamp01((cell.second - cell.nearest) * 3.0f);
            const float grain = noise.FractalValue(u, v, 64, Octaves{2, 0.5f}, true);
            const float level = 0.5f + 0.12f * (vein - 0.5f) + 0.08f * grain;
            picture.At(x, y) = Rgba{level, level, level, 1};
        }
    }
    // Done last, because cell interiors outweigh the lines and would leave the average off mid
    // grey.
    SetMeanLevel(picture, 128.0f / 255.0f);
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    Pictures pictures(out);
    for (const Species& s : Catalogue()) {
        // PlantModel runs before Save is entered, so a plant's pictures are written ahead of the
        // model that names them.
        out.Save(std::string("plant/") + s.file + ".qvm", PlantModel(s, pictures));
    }
    out.Save("plant/detail/plant_detail.jpg", EncodeJpeg(PlantDetail().ToImage(false)));
    App::Get().DeleteLibraries();
    return out.Finish();
}
