// The layouts of the sample water gardens. Every garden stands on the default ground (2688 units a side,
// its middle at 1344, 1344), in inches, with +z to the north. Positions are rounded to half an inch so that
// the files read cleanly and come out the same on every build.
#include "Gardens.h"

#include "SampleStage.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ControlPointOutline.h"
#include "document/View.h"
#include "geometry/Vector.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/Tree.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Samples {
namespace {

constexpr float Pi = 3.14159265f;
// The lamps' warm white.
constexpr uint32_t WarmLight = 0xFFFFE0B0u;

float Half(float value) { return std::round(value * 2.0f) / 2.0f; }
Vec3 At(float x, float z) { return Vec3(Half(x), 0, Half(z)); }

// A small integer hash in [0, 1): the same scatter on every build.
float Scatter(uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7feb352du;
    seed ^= seed >> 15;
    seed *= 0x846ca68bu;
    seed ^= seed >> 16;
    return float(seed & 0xFFFFu) / 65536.0f;
}

// A closed outline round the centre: an ellipse with a little wobble, so that it looks dug by hand.
std::vector<Vec3> Outline(const Vec3& centre, float rx, float rz, int points, float wobble, float phase = 0.7f) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) / float(points) * 2 * Pi;
        const float k = 1.0f + wobble * std::sin(a * 3.0f + phase) * std::cos(a * 2.0f);
        out.push_back(At(centre.x + std::cos(a) * rx * k, centre.z + std::sin(a) * rz * k));
    }
    return out;
}

// A kidney: an ellipse pinched in on its south side.
std::vector<Vec3> Kidney(const Vec3& centre, float rx, float rz, int points) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) / float(points) * 2 * Pi;
        const float pinch = 1.0f - 0.38f * std::exp(-8.0f * (a - 1.5f * Pi) * (a - 1.5f * Pi));
        out.push_back(At(centre.x + std::cos(a) * rx, centre.z + std::sin(a) * rz * pinch));
    }
    return out;
}

// A rectangle, counter-clockwise from its south-west corner.
std::vector<Vec3> Box(float x0, float z0, float x1, float z1) {
    return {At(x0, z0), At(x1, z0), At(x1, z1), At(x0, z1)};
}

Settings& GetSettings() { return *App::Get().GetSettings(); }

Region* Ground(SampleStage& stage, const std::vector<Vec3>& outline, const char* texture, float sharpness = 0.0f,
               float height = 0.0f) {
    auto* region = stage.Make<Region>();
    region->Create(outline, std::vector<float>(outline.size(), sharpness));
    region->SetProp(Region::RowMaterial, texture, nullptr);
    if (height != 0.0f) {
        region->SetProp(Region::RowHeight, std::to_string(int(height)).c_str(), nullptr);
    }
    return region;
}

Path* Walk(SampleStage& stage, const std::vector<Vec3>& line, float width, const char* texture,
           float sharpness = 0.0f) {
    auto* path = stage.Make<Path>();
    path->Create(line, std::vector<float>(line.size(), sharpness), std::vector<float>(line.size(), width));
    path->SetProp(Region::RowMaterial, texture, nullptr);
    return path;
}

Pond* Water(SampleStage& stage, const std::vector<Vec3>& outline, float depth, const char* liner, const char* rock,
            float rockSize = 16.0f, float sharpness = 0.0f) {
    auto* pond = stage.Make<Pond>();
    pond->Create(outline, std::vector<float>(outline.size(), sharpness), depth, rockSize, false, rock, true);
    pond->SetProp(Region::RowMaterial, liner, nullptr);
    return pond;
}

// Leaves the rim bare between the points (a stream's mouth, a beach, a deck's edge).
void BareRim(Pond& pond, std::initializer_list<int> points) {
    for (int point : points) {
        pond.GetOutline()->Channel(0).values[size_t(point)] = 0.0f;
    }
    pond.Rebuild(3);
}

void Turn(Object& object, float degrees) {
    object.SetProp(Accessory::PropRotateY, std::to_string(int(degrees)).c_str(), nullptr);
}

void PlantAt(SampleStage& stage, const char* name, const Vec3& at, float turn = 0.0f) {
    auto* plant = stage.Make<Plant>();
    plant->Create(std::string("data\\plant\\") + name + ".qvm", at, 0.0f);
    if (turn != 0.0f) {
        Turn(*plant, turn);
    }
}

void TreeAt(SampleStage& stage, const char* name, const Vec3& at, float turn = 0.0f) {
    auto* tree = stage.Make<Tree>();
    tree->Create(std::string("data\\tree\\") + name + ".qvm", at, 0.0f);
    if (turn != 0.0f) {
        Turn(*tree, turn);
    }
}

void RockAt(SampleStage& stage, int model, const Vec3& at, const char* texture, float turn = 0.0f) {
    auto* rock = stage.Make<Rock>();
    rock->Create("data\\rock\\model\\rock" + std::to_string(model) + ".qvm", at, 0.0f, texture);
    if (turn != 0.0f) {
        Turn(*rock, turn);
    }
}

void AccessoryAt(SampleStage& stage, const char* name, const Vec3& at, float turn = 0.0f) {
    auto* accessory = stage.Make<Accessory>();
    accessory->SetPlacement(std::string("data\\accessory\\") + name + ".qvm", at, Vec3(), Vec3(), 0.0f, false, true);
    if (turn != 0.0f) {
        Turn(*accessory, turn);
    }
}

void LampAt(SampleStage& stage, const Vec3& at, bool spot = false, float turn = 0.0f) {
    auto* lamp = stage.Make<Light>();
    lamp->Create(spot ? "data\\light\\Garden Light2.qvm" : "data\\light\\Garden Light1.qvm", at, 0.0f, WarmLight);
    if (turn != 0.0f) {
        Turn(*lamp, turn);
    }
}

// Plants of the names in a drift along an arc round the centre, from angle a0 to a1 (degrees), each a
// little off the arc and turned its own way.
void Drift(SampleStage& stage, std::initializer_list<const char*> names, const Vec3& centre, float rx, float rz,
           float a0, float a1, int count, uint32_t seed, float spread = 18.0f) {
    const std::vector<const char*> list(names);
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? float(i) / float(count - 1) : 0.5f;
        const float a = (a0 + (a1 - a0) * t) * Pi / 180.0f;
        const float jitter = (Scatter(seed + uint32_t(i) * 7u) - 0.5f) * 2.0f * spread;
        const Vec3 at = At(centre.x + std::cos(a) * (rx + jitter), centre.z + std::sin(a) * (rz + jitter));
        PlantAt(stage, list[size_t(i) % list.size()], at, std::floor(Scatter(seed * 3u + uint32_t(i)) * 360.0f));
    }
}

// ---- A small backyard: a kidney pond with a rock rim, fed over a waterfall on a planted mound ----
void Backyard(SampleStage& stage) {
    GetSettings().SetTimeOfDay(2);
    Ground(stage, Box(744, 744, 1944, 1944), "data\\region\\lawn_fine.jpg", 1.0f);
    // The planted bed and the mound behind the pond.
    Ground(stage, Outline(Vec3(1344, 0, 1660), 330, 190, 12, 0.06f), "data\\region\\bark_mulch.jpg");
    Ground(stage, Outline(Vec3(1344, 0, 1700), 200, 130, 10, 0.08f), "data\\region\\bark_mulch.jpg", 0.0f, 30);
    stage.Settle();

    Pond* pond = Water(stage, Kidney(Vec3(1320, 0, 1300), 230, 150, 14), 30.0f, "data\\region\\gravel_pea.jpg",
                       "data\\rock\\rock35.jpg");
    // The stream's mouth on the north rim.
    BareRim(*pond, {3, 4});

    auto* waterfall = stage.Make<Waterfall>();
    waterfall->Create("data\\waterfall\\waterfall1.qvm", At(1344, 1720), 0.0f);
    Turn(*waterfall, 180);
    auto* stream = stage.Make<Stream>();
    stream->Create({At(1344, 1652), At(1328, 1560), At(1350, 1500), At(1340, 1440)}, {1, 0, 0, 1}, {30, 32, 36, 40});
    stream->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);

    // A path of stepping slabs from the lawn's south side round the pond's east end.
    Walk(stage, {At(1344, 760), At(1400, 980), At(1590, 1120), At(1640, 1340), At(1560, 1560)}, 36,
         "data\\region\\flagstone.jpg");

    Drift(stage, {"hosta", "astilbe", "ostrich fern", "heuchera"}, Vec3(1344, 0, 1660), 280, 150, 200, 340, 9, 11);
    Drift(stage, {"siberian iris", "cattail", "rush"}, Vec3(1320, 0, 1300), 265, 185, 160, 230, 4, 21, 8);
    Drift(stage, {"daylily", "blue fescue", "lavender"}, Vec3(1320, 0, 1300), 270, 190, 260, 320, 5, 31, 8);
    TreeAt(stage, "japanese maple", At(1120, 1640));
    TreeAt(stage, "rhododendron", At(1560, 1700), 40);
    TreeAt(stage, "azalea", At(1490, 1760), 120);
    TreeAt(stage, "white birch", At(1000, 1820));
    TreeAt(stage, "dogwood", At(1750, 1560));
    RockAt(stage, 3, At(1470, 1640), "data\\rock\\rock35.jpg", 30);
    RockAt(stage, 7, At(1220, 1610), "data\\rock\\rock35.jpg", 200);
    AccessoryAt(stage, "bench1", At(1000, 1180), 90);
    LampAt(stage, At(1450, 1010));
    LampAt(stage, At(1620, 1460));
    stage.Settle();
}

// ---- A formal garden: a rectangular pool with a fountain, clipped hedges, paths, edging and a deck ----
void Formal(SampleStage& stage) {
    GetSettings().SetTimeOfDay(1);
    Ground(stage, Box(864, 744, 1824, 1944), "data\\region\\lawn_rye.jpg", 1.0f);
    // The gravel court round the pool, and the walks on the garden's axes.
    Ground(stage, Box(1104, 1104, 1584, 1584), "data\\region\\decomposed_granite.jpg", 1.0f);
    Walk(stage, {At(1344, 760), At(1344, 1104)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    Walk(stage, {At(1584, 1344), At(1760, 1344)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    Walk(stage, {At(928, 1344), At(1104, 1344)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    stage.Settle();

    Pond* pool = Water(stage, Box(1224, 1254, 1464, 1434), 24.0f, "data\\region\\slate_pavers.jpg",
                       "data\\rock\\rock33.jpg", 10.0f, 1.0f);
    for (size_t i = 0; i < pool->GetOutline()->Channel(0).values.size(); ++i) {
        pool->GetOutline()->Channel(0).values[i] = 0.0f;
    }
    pool->Rebuild(3);
    // A stone kerb round the pool.
    auto* kerb = stage.Make<Edging>();
    const std::vector<Vec3> rim = Box(1216, 1246, 1472, 1442);
    kerb->Create(rim, std::vector<float>(rim.size(), 1.0f), true, std::vector<float>(rim.size(), 8.0f),
                 std::vector<float>(rim.size(), 6.0f));
    kerb->SetProp(RetWall::PropTexture, "data\\retwall\\limestone_cap.jpg", nullptr);

    auto* fountain = stage.Make<Fountain>();
    fountain->Create("data\\fountain\\cascade.qvm", At(1344, 1344), 0.0f);

    // Clipped box hedges along the court's sides, two staggered rows thick and broken by the walks.
    for (int row = 0; row < 2; ++row) {
        const float inset = float(row) * 14.0f;
        const float shift = float(row) * 11.0f;
        for (float along = 1124 + shift; along <= 1564; along += 22) {
            if (std::fabs(along - 1344) < 50) {
                continue;
            }
            TreeAt(stage, "boxwood", At(along, 1124 + inset));
            TreeAt(stage, "boxwood", At(along, 1564 - inset));
            TreeAt(stage, "boxwood", At(1124 + inset, along));
            TreeAt(stage, "boxwood", At(1564 - inset, along));
        }
    }
    // Columns at the court's corners and lavender in the pool's corners.
    for (const Vec3& corner : Box(1084, 1084, 1604, 1604)) {
        TreeAt(stage, "italian cypress", corner);
    }
    for (const Vec3& corner : Box(1190, 1220, 1498, 1468)) {
        PlantAt(stage, "lavender", corner);
    }

    // The deck at the north end of the axis, looking down the pool.
    auto* deck = stage.Make<Deck>();
    deck->Create(Box(1224, 1640, 1464, 1800), "data\\deck_fence\\redwood.jpg", 18.0f, 0.0f, 1, false);
    Walk(stage, {At(1344, 1584), At(1344, 1640)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    AccessoryAt(stage, "bench2", At(1344, 1760), 180);
    AccessoryAt(stage, "planter1", At(1250, 1670));
    AccessoryAt(stage, "planter1", At(1438, 1670));
    // Borders of roses' stand-ins and grasses against the lawn.
    Drift(stage, {"salvia", "shasta daisy", "veronica"}, Vec3(1344, 0, 1344), 580, 580, 200, 250, 6, 41, 6);
    Drift(stage, {"salvia", "shasta daisy", "veronica"}, Vec3(1344, 0, 1344), 580, 580, 290, 340, 6, 43, 6);
    LampAt(stage, At(1300, 1080));
    LampAt(stage, At(1388, 1080));
    stage.Settle();
}

// ---- A sloping lot: a stream runs down a shaped hillside into a pond, with stepping stones ----
void Hillside(SampleStage& stage) {
    GetSettings().SetTimeOfDay(3);
    Ground(stage, Box(744, 744, 1944, 2104), "data\\region\\lawn_meadow.jpg", 1.0f);
    // The hill: three height grids rising to the north, the stream's course along their middle.
    const struct {
        float z;
        float low;
        float high;
    } terraces[] = {{1560, 0, 30}, {1800, 30, 60}, {2040, 60, 84}};
    for (const auto& terrace : terraces) {
        auto* grid = stage.Make<HeightGrid>();
        grid->Create(At(1344, terrace.z), 600, 240, 0.0f);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                const float rise = terrace.low + (terrace.high - terrace.low) * float(row) / 4.0f;
                // The flanks stand a little higher than the stream's bed.
                const float flank = std::fabs(float(column) - 2.0f) * 4.0f;
                grid->GetNet().SetPointHeight(row * 5 + column, rise + flank);
            }
        }
        grid->Rebuild(1);
    }
    stage.Settle();

    Pond* pond = Water(stage, Outline(Vec3(1344, 0, 1230), 240, 160, 14, 0.1f, 1.9f), 30.0f,
                       "data\\region\\gravel_river.jpg", "data\\rock\\rock31.jpg");
    BareRim(*pond, {3, 4});
    auto* stream = stage.Make<Stream>();
    stream->Create({At(1330, 2060), At(1380, 1900), At(1300, 1740), At(1370, 1580), At(1346, 1470), At(1340, 1372)},
                   {1, 0, 0, 0, 0, 1}, {26, 30, 34, 38, 42, 46});
    stream->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);
    // Stepping stones across the stream on the middle terrace, and a path up the hill beside it.
    AccessoryAt(stage, "steppingstones1", At(1318, 1760), 90);
    Walk(stage, {At(1000, 1020), At(1060, 1400), At(1120, 1760), At(1180, 2060)}, 40, "data\\region\\wood_chips.jpg");
    Walk(stage, {At(1120, 1760), At(1318, 1760), At(1520, 1780)}, 30, "data\\region\\wood_chips.jpg");
    for (int i = 0; i < 8; ++i) {
        const float z = 1460 + float(i) * 80;
        RockAt(stage, 1 + i % 5, At(1430 + Scatter(51u + uint32_t(i)) * 40, z), "data\\rock\\rock31.jpg",
               Scatter(61u + uint32_t(i)) * 360);
        RockAt(stage, 6 + i % 5, At(1240 - Scatter(71u + uint32_t(i)) * 40, z + 30), "data\\rock\\rock31.jpg",
               Scatter(81u + uint32_t(i)) * 360);
    }
    Drift(stage, {"ostrich fern", "maidenhair fern", "hosta", "ligularia"}, Vec3(1344, 0, 1760), 150, 300, 100, 260, 12,
          91, 14);
    Drift(stage, {"siberian iris", "sedge", "rush", "papyrus"}, Vec3(1344, 0, 1230), 275, 195, 190, 350, 7, 101, 8);
    TreeAt(stage, "white pine", At(1000, 2000));
    TreeAt(stage, "sugar maple", At(1700, 2040));
    TreeAt(stage, "fir", At(1820, 1820));
    TreeAt(stage, "white birch", At(1640, 1560));
    TreeAt(stage, "juniper", At(1560, 1880));
    TreeAt(stage, "weeping willow", At(1820, 1180));
    AccessoryAt(stage, "bench2", At(1040, 1180), 70);
    stage.Settle();
}

} // namespace

const std::vector<SampleGarden>& GetSampleGardens() {
    static const std::vector<SampleGarden> gardens = {
        {"Backyard Pond", Backyard, Vec3(1344, 420, 760), Vec3(1344, 20, 1380)},
        {"Formal Pool", Formal, Vec3(1344, 360, 820), Vec3(1344, 20, 1400)},
        {"Hillside Stream", Hillside, Vec3(1150, 380, 760), Vec3(1344, 40, 1560)},
    };
    return gardens;
}

} // namespace Samples
